// The tree view: construction, settings and the design-time property bag, and the link between the
// node store and the widget (its listener, scrolling and the deferred layout).
// The order of events of each gesture and the decided meanings of the settings are documented in
// treeview.h.

#include "treecontrol/treeview.h"

#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/gdi/imagelist.h"
#include "platform/runtime/errors.h"
#include "treecontrol/treeaccessible.h"
#include "treecontrol/treemodel.h"
#include "treecontrol/treeview_p.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <type_traits>
#include <utility>

namespace ondo {

using platform::OleColor;
using platform::RuntimeError;
using platform::SystemColour;

namespace {

[[noreturn]] void FailValue(const QString& what) {
    throw RuntimeError(platform::kErrInvalidProperty, QStringLiteral("Invalid property value: %1").arg(what));
}

[[noreturn]] void FailType(const QString& key, const char* type) {
    throw RuntimeError(
        platform::kErrTypeMismatch,
        QStringLiteral("Type mismatch: the setting \"%1\" needs %2").arg(key, QLatin1String(type)));
}

void CheckRange(const char* name, int value, int low, int high) {
    if (value < low || value > high)
        FailValue(QStringLiteral("%1 must be %2 to %3, not %4")
                      .arg(QLatin1String(name))
                      .arg(low)
                      .arg(high)
                      .arg(value));
}

void CheckColour(const char* name, OleColor colour) {
    if (!platform::ResolveColour(colour))
        FailValue(QStringLiteral("%1 0x%2 is not a colour")
                      .arg(QLatin1String(name))
                      .arg(colour, 8, 16, QLatin1Char('0')));
}

} // namespace

TreeView::TreeView(QWidget* parent)
    : QAbstractScrollArea(parent), platform::Control(this), m_model(std::make_unique<TreeModel>(this)),
      m_view(std::make_unique<TreeViewState>(*this, *m_model)) {
    // The view hears of a change first, so it has dropped its holds before assistive technology
    // reads the tree again.
    m_model->AddListener(&m_view->listener);
    InstallTreeAccessibility();
    m_view->accessibility = MakeTreeAccessibilityListener(this);
    m_model->AddListener(m_view->accessibility.get());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_Hover, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetBorderStyle(1);
    m_view->autoExpandTimer.setSingleShot(true);
    connect(&m_view->autoExpandTimer, &QTimer::timeout, this, [this] {
        const Node target = m_view->dropTarget;
        if (!target.IsNothing() && !target.Removed() && m_view->s.dragAutoExpand != 0)
            m_view->controller.ExpandByUser(target.Data());
    });
    UpdateMetrics();
}

TreeView::~TreeView() {
    m_view->destroying = true;
    DetachTreeAccessibility(this);
    m_model->RemoveListener(m_view->accessibility.get());
    if (QLineEdit* editor = m_view->editor.data()) {
        // The editor's own destruction sends events; the filter must not see a half-destroyed editor.
        editor->removeEventFilter(this);
        delete editor;
    }
    m_model.reset();
    m_view.reset();
}

// --- The property bag -------------------------------------------------------------------------

namespace {

std::int32_t AsInt(const PropertyValue& value, const QString& key) {
    if (const auto* v = std::get_if<std::int32_t>(&value))
        return *v;
    FailType(key, "a 32-bit integer");
}

bool AsBool(const PropertyValue& value, const QString& key) {
    if (const auto* v = std::get_if<bool>(&value))
        return *v;
    FailType(key, "a Boolean");
}

using ApplyFn = void (*)(TreeView&, const PropertyValue&, const QString&);

template <void (TreeView::*Set)(int)> void ApplyInt(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(AsInt(v, k));
}
template <void (TreeView::*Set)(bool)> void ApplyBool(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(AsBool(v, k));
}
template <void (TreeView::*Set)(OleColor)>
void ApplyColour(TreeView& t, const PropertyValue& v, const QString& k) {
    (t.*Set)(static_cast<OleColor>(AsInt(v, k)));
}

// The extents are stored in HIMETRIC units (1/2540 inch).
void ApplyExtentX(TreeView& t, const PropertyValue& v, const QString& k) {
    t.resize(platform::TwipsToPixelsX(AsInt(v, k) * 1440.0 / 2540.0), t.height());
}
void ApplyExtentY(TreeView& t, const PropertyValue& v, const QString& k) {
    t.resize(t.width(), platform::TwipsToPixelsY(AsInt(v, k) * 1440.0 / 2540.0));
}
void ApplyFont(TreeView& t, const PropertyValue& v, const QString& k) {
    if (const auto* f = std::get_if<platform::FontObject>(&v))
        t.SetFont(*f);
    else
        FailType(k, "a font object");
}

struct StoredSetting {
    QLatin1StringView key;
    ApplyFn apply;
};

const StoredSetting kStoredSettings[] = {
    {QLatin1StringView("_extentx"), &ApplyExtentX},
    {QLatin1StringView("_extenty"), &ApplyExtentY},
    {QLatin1StringView("backcolor"), &ApplyColour<&TreeView::SetBackColor>},
    {QLatin1StringView("forecolor"), &ApplyColour<&TreeView::SetForeColor>},
    {QLatin1StringView("linecolor"), &ApplyColour<&TreeView::SetLineColor>},
    {QLatin1StringView("selectedbackcolor"), &ApplyColour<&TreeView::SetSelectedBackColor>},
    {QLatin1StringView("selectedforecolor"), &ApplyColour<&TreeView::SetSelectedForeColor>},
    {QLatin1StringView("borderstyle"), &ApplyInt<&TreeView::SetBorderStyle>},
    {QLatin1StringView("linestyle"), &ApplyInt<&TreeView::SetLineStyle>},
    {QLatin1StringView("style"), &ApplyInt<&TreeView::SetStyle>},
    {QLatin1StringView("oledropmode"), &ApplyInt<&TreeView::SetOleDropMode>},
    {QLatin1StringView("dragautoexpand"), &ApplyInt<&TreeView::SetDragAutoExpand>},
    {QLatin1StringView("checkboxes"), &ApplyBool<&TreeView::SetCheckboxes>},
    {QLatin1StringView("nocustomdraw"), &ApplyBool<&TreeView::SetNoCustomDraw>},
    {QLatin1StringView("historystyle"), &ApplyBool<&TreeView::SetHistoryStyle>},
    {QLatin1StringView("fullrowselect"), &ApplyBool<&TreeView::SetFullRowSelect>},
    {QLatin1StringView("singlesel"), &ApplyBool<&TreeView::SetSingleSel>},
    {QLatin1StringView("labeledit"), &ApplyBool<&TreeView::SetLabelEdit>},
    {QLatin1StringView("font"), &ApplyFont},
};

} // namespace

void TreeView::ReadProperties(const PropertyBag& bag) {
    for (const auto& [rawKey, value] : bag.entries) {
        const QString key = rawKey.toLower();
        for (const StoredSetting& setting : kStoredSettings) {
            if (setting.key == key) {
                setting.apply(*this, value, key);
                break;
            }
        }
        // Any other key belongs to a newer or older design: ignored.
    }
}

// --- Run-time properties ----------------------------------------------------------------------

Nodes TreeView::GetNodes() {
    return Nodes(this, Node());
}

Node TreeView::SelectedItem() const {
    return Node(m_model->Selected());
}

platform::Handle TreeView::ImageList() const {
    return m_view->s.imageList;
}

template <class T> void TreeView::Apply(T& setting, T value, Refresh refresh) {
    setting = std::move(value);
    SyncSettings();
    switch (refresh) {
    case Refresh::None:
        break;
    case Refresh::HotAndRepaint:
        m_view->controller.SetHot(nullptr);
        [[fallthrough]];
    case Refresh::Repaint:
        viewport()->update();
        break;
    case Refresh::Metrics:
        UpdateMetrics();
        break;
    }
}

void TreeView::SetImageList(platform::Handle hIml) {
    Apply(m_view->s.imageList, std::uint32_t(hIml), Refresh::Metrics);
}

bool TreeView::HistoryStyle() const {
    return m_view->s.historyStyle;
}
void TreeView::SetHistoryStyle(bool on) {
    Apply(m_view->s.historyStyle, on, Refresh::HotAndRepaint);
}

bool TreeView::ItemNumbering() const {
    return m_view->s.itemNumbering;
}
void TreeView::SetItemNumbering(bool on) {
    Apply(m_view->s.itemNumbering, on, Refresh::Repaint);
}

bool TreeView::DemoOption() const {
    return m_view->s.demoOption;
}
void TreeView::SetDemoOption(bool on) {
    Apply(m_view->s.demoOption, on, Refresh::HotAndRepaint);
}

std::int32_t TreeView::ColourSetting1() const {
    return m_view->s.colourSetting1;
}
void TreeView::SetColourSetting1(std::int32_t value) {
    Apply(m_view->s.colourSetting1, value, Refresh::Repaint);
}

std::int32_t TreeView::ColourSetting2() const {
    return m_view->s.colourSetting2;
}
void TreeView::SetColourSetting2(std::int32_t value) {
    Apply(m_view->s.colourSetting2, value, Refresh::Repaint);
}

std::int32_t TreeView::ColourSetting3() const {
    return m_view->s.colourSetting3;
}
void TreeView::SetColourSetting3(std::int32_t value) {
    Apply(m_view->s.colourSetting3, value, Refresh::Repaint);
}

int TreeView::Style() const {
    return m_view->s.style;
}
void TreeView::SetStyle(int style) {
    CheckRange("style", style, 0, 7);
    Apply(m_view->s.style, style, Refresh::Metrics);
}

int TreeView::LineStyle() const {
    return m_view->s.lineStyle;
}
void TreeView::SetLineStyle(int lineStyle) {
    CheckRange("linestyle", lineStyle, 0, 1);
    Apply(m_view->s.lineStyle, lineStyle, Refresh::Repaint);
}

int TreeView::BorderStyle() const {
    return m_view->s.borderStyle;
}
void TreeView::SetBorderStyle(int borderStyle) {
    CheckRange("borderstyle", borderStyle, 0, 1);
    Apply(m_view->s.borderStyle, borderStyle, Refresh::None);
    if (borderStyle == 0) {
        setFrameStyle(QFrame::NoFrame);
    } else {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setLineWidth(1);
    }
}

bool TreeView::Checkboxes() const {
    return m_view->s.checkboxes;
}
void TreeView::SetCheckboxes(bool on) {
    Apply(m_view->s.checkboxes, on, Refresh::Metrics);
}

bool TreeView::FullRowSelect() const {
    return m_view->s.fullRowSelect;
}
void TreeView::SetFullRowSelect(bool on) {
    Apply(m_view->s.fullRowSelect, on, Refresh::Repaint);
}

bool TreeView::LabelEdit() const {
    return m_view->s.labelEdit;
}
void TreeView::SetLabelEdit(bool on) {
    Apply(m_view->s.labelEdit, on, Refresh::None);
}

bool TreeView::SingleSel() const {
    return m_view->s.singleSel;
}
void TreeView::SetSingleSel(bool on) {
    Apply(m_view->s.singleSel, on, Refresh::None);
}

bool TreeView::NoCustomDraw() const {
    return m_view->s.noCustomDraw;
}
void TreeView::SetNoCustomDraw(bool on) {
    Apply(m_view->s.noCustomDraw, on, Refresh::Repaint);
}

int TreeView::OleDropMode() const {
    return m_view->s.oleDropMode;
}
void TreeView::SetOleDropMode(int mode) {
    CheckRange("oledropmode", mode, 0, 1);
    Apply(m_view->s.oleDropMode, mode, Refresh::None);
    setAcceptDrops(mode == 1);
    viewport()->setAcceptDrops(mode == 1);
}

int TreeView::DragAutoExpand() const {
    return m_view->s.dragAutoExpand;
}
void TreeView::SetDragAutoExpand(int value) {
    Apply(m_view->s.dragAutoExpand, value, Refresh::None);
}

OleColor TreeView::BackColor() const {
    return m_model->Colours().back;
}
void TreeView::SetBackColor(OleColor colour) {
    CheckColour("backcolor", colour);
    Apply(m_model->Colours().back, colour, Refresh::Repaint);
}

OleColor TreeView::ForeColor() const {
    return m_model->Colours().fore;
}
void TreeView::SetForeColor(OleColor colour) {
    CheckColour("forecolor", colour);
    Apply(m_model->Colours().fore, colour, Refresh::Repaint);
}

OleColor TreeView::LineColor() const {
    return m_view->s.lineColor;
}
void TreeView::SetLineColor(OleColor colour) {
    CheckColour("linecolor", colour);
    Apply(m_view->s.lineColor, colour, Refresh::Repaint);
}

OleColor TreeView::SelectedBackColor() const {
    return m_model->Colours().selectedBack;
}
void TreeView::SetSelectedBackColor(OleColor colour) {
    CheckColour("selectedbackcolor", colour);
    Apply(m_model->Colours().selectedBack, colour, Refresh::Repaint);
}

OleColor TreeView::SelectedForeColor() const {
    return m_model->Colours().selectedFore;
}
void TreeView::SetSelectedForeColor(OleColor colour) {
    CheckColour("selectedforecolor", colour);
    Apply(m_model->Colours().selectedFore, colour, Refresh::Repaint);
}

platform::FontObject TreeView::Font() const {
    return m_view->s.font;
}
void TreeView::SetFont(const platform::FontObject& font) {
    Apply(m_view->s.font, font, Refresh::Metrics);
}

bool TreeView::EventsSuppressed() const {
    return m_view->eventsSuppressed;
}
void TreeView::SetEventsSuppressed(bool suppressed) {
    Apply(m_view->eventsSuppressed, suppressed, Refresh::None);
}

// --- Model changes and the deferred layout ----------------------------------------------------

void ViewListener::NodeInserted(NodeData*, std::int32_t) {
    m_view.OnStoreChange(true, false, false);
}
void ViewListener::RowsRemoved(std::int32_t, std::int32_t) {
    m_view.OnStoreChange(true, true, false);
}
void ViewListener::Cleared() {
    m_view.OnStoreChange(true, true, true);
}
void ViewListener::ExpansionChanged(NodeData*, std::int32_t) {
    m_view.OnStoreChange(true, false, false);
}
void ViewListener::SelectionChanged(NodeData*, NodeData*) {
    m_view.OnStoreChange(false, false, false);
}
void ViewListener::NodeChanged(NodeData*, NodeChange) {
    m_view.OnStoreChange(false, false, false);
}
void ViewListener::ShowRequested(NodeData* node) {
    m_view.ScrollToNode(node);
}

bool ViewHost::Raise(TreeEvent& event) {
    return m_view.RaiseEvent(event);
}
bool ViewHost::HasFocus() const {
    return m_view.hasFocus();
}
void ViewHost::ScrollToNode(NodeData* node) {
    m_view.ScrollToNode(node);
}
void ViewHost::SetTopRow(std::int32_t row) {
    m_view.SetTopRow(row);
}
void ViewHost::Repaint() {
    m_view.viewport()->update();
}
bool ViewHost::Editing() const {
    return m_view.m_view->editor;
}
void ViewHost::StartLabelEdit(NodeData* node) {
    m_view.StartLabelEdit(node);
}
void ViewHost::CommitLabelEdit() {
    m_view.FinishLabelEdit(true);
}
void ViewHost::StartDrag(const Node& node, QPoint pressPos) {
    m_view.StartDrag(node, pressPos);
}

void TreeView::OnStoreChange(bool rows, bool removal, bool cleared) {
    if (!m_view || m_view->destroying)
        return;
    if (removal) {
        // Drop every hold on nodes that have left the tree.
        TreeViewState& v = *m_view;
        v.controller.DropRemoved();
        if (v.dropTarget.Removed())
            v.dropTarget = Node();
        if (v.editNode.Removed())
            FinishLabelEdit(false);
        if (cleared) {
            v.contentWidth = 0;
            v.layout.SetTopRow(0);
        }
    }
    if (rows)
        QueueLayout();
    RepaintRows();
}

void TreeView::RepaintRows() {
    // One repaint request per batch of changes (the log appends one node per mouse movement):
    // the next paint clears the flag.
    if (m_view->repaintQueued)
        return;
    m_view->repaintQueued = true;
    viewport()->update();
}

void TreeView::QueueLayout() {
    if (m_view->layoutQueued)
        return;
    m_view->layoutQueued = true;
    QMetaObject::invokeMethod(this, &TreeView::DoLayout, Qt::QueuedConnection);
}

int TreeView::VisibleRows() const {
    return m_view->layout.VisibleRows();
}

namespace {

void SetBarRange(QScrollBar* bar, int maximum) {
    if (bar->minimum() == 0 && bar->maximum() == maximum)
        return;
    // The scroll area lays out and repaints all its parts on every range change; that is needed
    // only when the bar appears or disappears, not while the log grows under a shown bar.
    const bool staysShown = bar->maximum() > 0 && maximum > 0;
    const QSignalBlocker block(staysShown ? bar : nullptr);
    bar->setRange(0, maximum);
}

} // namespace

void TreeView::DoLayout() {
    TreeViewState& v = *m_view;
    v.layoutQueued = false;
    v.layout.SetViewportSize(viewport()->size());
    const std::int32_t rows = m_model->RowCount();
    const int visible = VisibleRows();
    const std::int32_t maxTop = std::max(0, rows - visible);
    v.layout.SetTopRow(std::clamp(v.layout.TopRow(), 0, maxTop));
    QScrollBar* vbar = verticalScrollBar();
    SetBarRange(vbar, maxTop);
    vbar->setPageStep(visible);
    vbar->setSingleStep(1);
    vbar->setValue(v.layout.TopRow());
    QScrollBar* hbar = horizontalScrollBar();
    SetBarRange(hbar, std::max(0, v.contentWidth - viewport()->width()));
    hbar->setPageStep(std::max(1, viewport()->width()));
    hbar->setSingleStep(TreeLayout::kIndentWidth);
    // A range change with the bar's signals blocked may have moved its value silently.
    v.layout.SetXOffset(hbar->value());
}

void TreeView::SetTopRow(std::int32_t row) {
    const std::int32_t maxTop = std::max(0, m_model->RowCount() - VisibleRows());
    row = std::clamp(row, 0, maxTop);
    if (row == m_view->layout.TopRow())
        return;
    m_view->layout.SetTopRow(row);
    RepaintRows();
    QueueLayout();
}

void TreeView::ScrollToNode(NodeData* node) {
    const std::int32_t row = m_model->RowOf(node);
    if (row < 0)
        return;
    const int visible = VisibleRows();
    const std::int32_t top = m_view->layout.TopRow();
    if (row < top)
        SetTopRow(row);
    else if (row >= top + visible)
        SetTopRow(row - visible + 1);
}

void TreeView::NoteRowWidth(int right) {
    // The horizontal extent grows with the widest row drawn or scrolled to so far; measuring every
    // row would cost O(n) per change.
    if (right <= m_view->contentWidth)
        return;
    m_view->contentWidth = right;
    QueueLayout();
}

void TreeView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    m_view->layout.SetViewportSize(viewport()->size());
    DoLayout();
}

void TreeView::scrollContentsBy(int, int) {
    m_view->layout.SetTopRow(verticalScrollBar()->value());
    m_view->layout.SetXOffset(horizontalScrollBar()->value());
    RepaintRows();
    if (m_view->editor)
        FinishLabelEdit(true);
}

void TreeView::SyncSettings() {
    const ViewSettings& s = m_view->s;
    ControllerOptions c;
    c.singleSel = s.singleSel;
    c.historyStyle = s.historyStyle;
    c.labelEdit = s.labelEdit;
    c.checkBoxes = s.checkboxes;
    c.dragNodes = s.oleDropMode == 1;
    c.hotTracking = s.historyStyle || s.demoOption;
    m_view->controller.SetOptions(c);
    LayoutOptions o;
    o.lines = (s.style & 4) != 0 && !s.historyStyle;
    o.buttons = (s.style & 2) != 0 && !s.historyStyle;
    o.rootLines = s.lineStyle == 1;
    o.checkBoxes = s.checkboxes;
    o.itemNumbers = s.itemNumbering;
    o.customDraw = !s.noCustomDraw;
    // Images show only with an image list that gives its images a size.
    const QSize listSize = platform::ImageListImageSize(s.imageList);
    if ((s.style & 1) != 0 && !listSize.isEmpty())
        o.imageSize = listSize;
    m_view->layout.SetOptions(o);
}

void TreeView::UpdateMetrics() {
    TreeViewState& v = *m_view;
    v.font = v.s.font.ToQFont();
    v.layout.SetFont(v.font);
    SyncSettings();
    QWidget::setFont(v.font);
    QueueLayout();
    viewport()->update();
}

const TreeLayout& TreeView::Layout() const {
    return m_view->layout;
}

TreeController& TreeView::Controller() const {
    return m_view->controller;
}

// --- Rows for tests and accessibility ---------------------------------------------------------

int TreeView::RowCount() const {
    return m_model->RowCount();
}

Node TreeView::NodeAtRow(int row) const {
    return Node(m_model->NodeAtRow(row));
}

int TreeView::RowOfNode(const Node& node) const {
    if (node.IsNothing() || TreeModel::ModelOf(node.Data()) != m_model.get())
        return -1;
    return m_model->RowOf(node.Data());
}

int TreeView::RowHeight() const {
    return m_view->layout.RowHeight();
}

QRect TreeView::VisualRect(const Node& node) const {
    if (RowOfNode(node) < 0)
        return {};
    return m_view->layout.BoxesOf(node.Data()).label;
}

Node TreeView::NodeAt(QPoint viewportPos) const {
    return Node(m_view->layout.HitTest(viewportPos).node);
}

bool TreeView::CheckIndex() const {
    return m_model->CheckIndex();
}

} // namespace ondo
