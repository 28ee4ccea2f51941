// The tree view: construction, settings and the design-time property bag, the colours of nodes and
// states, and the link between the node store and the widget (scrolling and the deferred layout).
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
    : QAbstractScrollArea(parent), platform::Control(this), m_model(std::make_unique<TreeModel>()),
      m_view(std::make_unique<TreeViewState>()) {
    m_model->SetView(this);
    m_model->SetListener([this](TreeModel::Change c) { OnModelChange(static_cast<int>(c)); });
    InstallTreeAccessibility();
    m_view->accessibility = MakeTreeAccessibilityObserver(this);
    m_model->SetObserver(m_view->accessibility.get());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_Hover, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetBorderStyle(1);
    m_view->autoExpandTimer.setSingleShot(true);
    m_view->editTimer.setSingleShot(true);
    connect(&m_view->editTimer, &QTimer::timeout, this, [this] {
        const Node node = std::exchange(m_view->editPending, Node());
        if (!node.IsNothing() && !node.Removed() && m_model->Selected() == node.Data() && hasFocus())
            StartLabelEdit(node.Data());
    });
    connect(&m_view->autoExpandTimer, &QTimer::timeout, this, [this] {
        const Node target = m_view->dropTarget;
        if (!target.IsNothing() && !target.Removed() && m_view->s.dragAutoExpand != 0)
            ExpandByUser(target.Data());
    });
    UpdateMetrics();
}

TreeView::~TreeView() {
    m_view->destroying = true;
    DetachTreeAccessibility(this);
    m_model->SetObserver(nullptr);
    if (QLineEdit* editor = m_view->editor.data()) {
        // The editor's own destruction sends events; the filter must not see a half-destroyed editor.
        editor->removeEventFilter(this);
        delete editor;
    }
    m_model.reset();
    m_view.reset();
}

// --- The property bag -------------------------------------------------------------------------

void TreeView::ReadProperties(const PropertyBag& bag) {
    for (const auto& [rawKey, value] : bag.entries) {
        const QString key = rawKey.toLower();
        auto asInt = [&]() -> std::int32_t {
            if (const auto* v = std::get_if<std::int32_t>(&value))
                return *v;
            FailType(key, "a 32-bit integer");
        };
        auto asBool = [&]() -> bool {
            if (const auto* v = std::get_if<bool>(&value))
                return *v;
            FailType(key, "a Boolean");
        };
        auto asColour = [&]() -> OleColor {
            return static_cast<OleColor>(asInt());
        };

        if (key == QLatin1String("_extentx")) {
            resize(platform::TwipsToPixelsX(asInt() * 1440.0 / 2540.0), height());
        } else if (key == QLatin1String("_extenty")) {
            resize(width(), platform::TwipsToPixelsY(asInt() * 1440.0 / 2540.0));
        } else if (key == QLatin1String("backcolor")) {
            SetBackColor(asColour());
        } else if (key == QLatin1String("forecolor")) {
            SetForeColor(asColour());
        } else if (key == QLatin1String("linecolor")) {
            SetLineColor(asColour());
        } else if (key == QLatin1String("selectedbackcolor")) {
            SetSelectedBackColor(asColour());
        } else if (key == QLatin1String("selectedforecolor")) {
            SetSelectedForeColor(asColour());
        } else if (key == QLatin1String("borderstyle")) {
            SetBorderStyle(asInt());
        } else if (key == QLatin1String("linestyle")) {
            SetLineStyle(asInt());
        } else if (key == QLatin1String("style")) {
            SetStyle(asInt());
        } else if (key == QLatin1String("oledropmode")) {
            SetOleDropMode(asInt());
        } else if (key == QLatin1String("dragautoexpand")) {
            SetDragAutoExpand(asInt());
        } else if (key == QLatin1String("checkboxes")) {
            SetCheckboxes(asBool());
        } else if (key == QLatin1String("nocustomdraw")) {
            SetNoCustomDraw(asBool());
        } else if (key == QLatin1String("historystyle")) {
            SetHistoryStyle(asBool());
        } else if (key == QLatin1String("fullrowselect")) {
            SetFullRowSelect(asBool());
        } else if (key == QLatin1String("singlesel")) {
            SetSingleSel(asBool());
        } else if (key == QLatin1String("labeledit")) {
            SetLabelEdit(asBool());
        } else if (key == QLatin1String("font")) {
            if (const auto* f = std::get_if<platform::FontObject>(&value))
                SetFont(*f);
            else
                FailType(key, "a font object");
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

void TreeView::SetImageList(platform::Handle hIml) {
    m_view->s.imageList = hIml;
    UpdateMetrics();
}

bool TreeView::HistoryStyle() const {
    return m_view->s.historyStyle;
}

void TreeView::SetHistoryStyle(bool on) {
    m_view->s.historyStyle = on;
    SetHot(nullptr);
    viewport()->update();
}

bool TreeView::ItemNumbering() const {
    return m_view->s.itemNumbering;
}

void TreeView::SetItemNumbering(bool on) {
    m_view->s.itemNumbering = on;
    viewport()->update();
}

bool TreeView::DemoOption() const {
    return m_view->s.demoOption;
}

void TreeView::SetDemoOption(bool on) {
    m_view->s.demoOption = on;
    SetHot(nullptr);
    viewport()->update();
}

std::int32_t TreeView::ColourSetting1() const {
    return m_view->s.colourSetting1;
}

void TreeView::SetColourSetting1(std::int32_t value) {
    m_view->s.colourSetting1 = value;
    viewport()->update();
}

std::int32_t TreeView::ColourSetting2() const {
    return m_view->s.colourSetting2;
}

void TreeView::SetColourSetting2(std::int32_t value) {
    m_view->s.colourSetting2 = value;
    viewport()->update();
}

std::int32_t TreeView::ColourSetting3() const {
    return m_view->s.colourSetting3;
}

void TreeView::SetColourSetting3(std::int32_t value) {
    m_view->s.colourSetting3 = value;
    viewport()->update();
}

int TreeView::Style() const {
    return m_view->s.style;
}

void TreeView::SetStyle(int style) {
    CheckRange("style", style, 0, 7);
    m_view->s.style = style;
    UpdateMetrics();
}

int TreeView::LineStyle() const {
    return m_view->s.lineStyle;
}

void TreeView::SetLineStyle(int lineStyle) {
    CheckRange("linestyle", lineStyle, 0, 1);
    m_view->s.lineStyle = lineStyle;
    viewport()->update();
}

int TreeView::BorderStyle() const {
    return m_view->s.borderStyle;
}

void TreeView::SetBorderStyle(int borderStyle) {
    CheckRange("borderstyle", borderStyle, 0, 1);
    m_view->s.borderStyle = borderStyle;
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
    m_view->s.checkboxes = on;
    UpdateMetrics();
}

bool TreeView::FullRowSelect() const {
    return m_view->s.fullRowSelect;
}

void TreeView::SetFullRowSelect(bool on) {
    m_view->s.fullRowSelect = on;
    viewport()->update();
}

bool TreeView::LabelEdit() const {
    return m_view->s.labelEdit;
}
void TreeView::SetLabelEdit(bool on) {
    m_view->s.labelEdit = on;
}
bool TreeView::SingleSel() const {
    return m_view->s.singleSel;
}
void TreeView::SetSingleSel(bool on) {
    m_view->s.singleSel = on;
}
bool TreeView::NoCustomDraw() const {
    return m_view->s.noCustomDraw;
}

void TreeView::SetNoCustomDraw(bool on) {
    m_view->s.noCustomDraw = on;
    viewport()->update();
}

int TreeView::OleDropMode() const {
    return m_view->s.oleDropMode;
}

void TreeView::SetOleDropMode(int mode) {
    CheckRange("oledropmode", mode, 0, 1);
    m_view->s.oleDropMode = mode;
    setAcceptDrops(mode == 1);
    viewport()->setAcceptDrops(mode == 1);
}

int TreeView::DragAutoExpand() const {
    return m_view->s.dragAutoExpand;
}
void TreeView::SetDragAutoExpand(int value) {
    m_view->s.dragAutoExpand = value;
}

OleColor TreeView::BackColor() const {
    return m_view->s.backColor;
}

void TreeView::SetBackColor(OleColor colour) {
    CheckColour("backcolor", colour);
    m_view->s.backColor = colour;
    viewport()->update();
}

OleColor TreeView::ForeColor() const {
    return m_view->s.foreColor;
}

void TreeView::SetForeColor(OleColor colour) {
    CheckColour("forecolor", colour);
    m_view->s.foreColor = colour;
    viewport()->update();
}

OleColor TreeView::LineColor() const {
    return m_view->s.lineColor;
}

void TreeView::SetLineColor(OleColor colour) {
    CheckColour("linecolor", colour);
    m_view->s.lineColor = colour;
    viewport()->update();
}

OleColor TreeView::SelectedBackColor() const {
    return m_view->s.selectedBackColor;
}

void TreeView::SetSelectedBackColor(OleColor colour) {
    CheckColour("selectedbackcolor", colour);
    m_view->s.selectedBackColor = colour;
    viewport()->update();
}

OleColor TreeView::SelectedForeColor() const {
    return m_view->s.selectedForeColor;
}

void TreeView::SetSelectedForeColor(OleColor colour) {
    CheckColour("selectedforecolor", colour);
    m_view->s.selectedForeColor = colour;
    viewport()->update();
}

platform::FontObject TreeView::Font() const {
    return m_view->s.font;
}

void TreeView::SetFont(const platform::FontObject& font) {
    m_view->s.font = font;
    UpdateMetrics();
}

void TreeView::SetEventsSuppressed(bool suppressed) {
    m_view->eventsSuppressed = suppressed;
}
bool TreeView::EventsSuppressed() const {
    return m_view->eventsSuppressed;
}

// --- Colours ----------------------------------------------------------------------------------

OleColor TreeView::TreeColour(const TreeView* tree, int role) {
    static const ViewSettings defaults;
    const ViewSettings& s = tree ? tree->m_view->s : defaults;
    const bool customSelection = s.selectedBackColor != defaults.selectedBackColor ||
                                 s.selectedForeColor != defaults.selectedForeColor;
    switch (role) {
    case NodeExtra::Back:
    case NodeExtra::StateBack1:
        return s.backColor;
    case NodeExtra::Fore:
        return s.foreColor;
    case NodeExtra::StateFore1:
        return SystemColour(platform::COLOR_HOTLIGHT);
    case NodeExtra::StateBack1 + 2:
        return customSelection ? s.selectedBackColor : SystemColour(platform::COLOR_BTNFACE);
    case NodeExtra::StateFore1 + 2:
        return customSelection ? s.selectedForeColor : SystemColour(platform::COLOR_BTNTEXT);
    case NodeExtra::StateBack1 + 1:
    case NodeExtra::StateBack1 + 3:
        return s.selectedBackColor;
    default: // selected with focus, drop target: fore
        return s.selectedForeColor;
    }
}

OleColor TreeView::NodeColour(const TreeView* tree, const NodeData* node, int role) {
    if (node && node->extra && node->extra->Has(role))
        return node->extra->colours[static_cast<std::size_t>(role)];
    // A hot node keeps its own back colour unless a hot colour was given.
    if (role == NodeExtra::StateBack1)
        return NodeColour(tree, node, NodeExtra::Back);
    return TreeColour(tree, role);
}

// --- Model changes and the deferred layout ----------------------------------------------------

void TreeView::OnModelChange(int change) {
    if (!m_view || m_view->destroying)
        return;
    const auto c = static_cast<TreeModel::Change>(change);
    if (c == TreeModel::Change::Removed || c == TreeModel::Change::Cleared) {
        // Drop every hold on nodes that have left the tree.
        TreeViewState& v = *m_view;
        if (v.press.node.Removed())
            DropPress();
        if (v.hot.Removed())
            v.hot = Node();
        if (v.dropTarget.Removed())
            v.dropTarget = Node();
        if (v.editPending.Removed()) {
            v.editPending = Node();
            v.editTimer.stop();
        }
        if (v.editNode.Removed())
            FinishLabelEdit(false);
        if (c == TreeModel::Change::Cleared) {
            v.contentWidth = 0;
            v.topRow = 0;
        }
    }
    if (c != TreeModel::Change::Looks)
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
    return std::max(1, viewport()->height() / std::max(1, m_view->rowHeight));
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
    const std::int32_t rows = m_model->RowCount();
    const int visible = VisibleRows();
    const std::int32_t maxTop = std::max(0, rows - visible);
    v.topRow = std::clamp(v.topRow, 0, maxTop);
    QScrollBar* vbar = verticalScrollBar();
    SetBarRange(vbar, maxTop);
    vbar->setPageStep(visible);
    vbar->setSingleStep(1);
    vbar->setValue(v.topRow);
    QScrollBar* hbar = horizontalScrollBar();
    SetBarRange(hbar, std::max(0, v.contentWidth - viewport()->width()));
    hbar->setPageStep(std::max(1, viewport()->width()));
    hbar->setSingleStep(std::max(1, indentWidth()));
}

void TreeView::SetTopRow(std::int32_t row) {
    const std::int32_t maxTop = std::max(0, m_model->RowCount() - VisibleRows());
    row = std::clamp(row, 0, maxTop);
    if (row == m_view->topRow)
        return;
    m_view->topRow = row;
    RepaintRows();
    QueueLayout();
}

void TreeView::ScrollToNode(NodeData* node) {
    const std::int32_t row = m_model->RowOf(node);
    if (row < 0)
        return;
    const int visible = VisibleRows();
    if (row < m_view->topRow)
        SetTopRow(row);
    else if (row >= m_view->topRow + visible)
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
    DoLayout();
}

void TreeView::scrollContentsBy(int, int) {
    m_view->topRow = verticalScrollBar()->value();
    RepaintRows();
    if (m_view->editor)
        FinishLabelEdit(true);
}

void TreeView::UpdateMetrics() {
    TreeViewState& v = *m_view;
    v.font = v.s.font.ToQFont();
    v.boldFont = v.font;
    v.boldFont.setBold(true);
    v.rawFonts.SetTreeFonts(v.font, v.boldFont);
    QWidget::setFont(v.font);
    const QFontMetrics fm(v.font);
    int h = fm.height();
    if (ShowsImages())
        h = std::max(h, imageSize().height());
    if (v.s.checkboxes)
        h = std::max(h, checkBoxSize());
    v.rowHeight = h + 2;
    QueueLayout();
    viewport()->update();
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
    return m_view->rowHeight;
}

QRect TreeView::VisualRect(const Node& node) const {
    const int row = RowOfNode(node);
    if (row < 0)
        return {};
    return Geometry(node.Data(), m_model->Depth(node.Data()), row).label;
}

Node TreeView::NodeAt(QPoint viewportPos) const {
    return Node(HitTest(viewportPos).node);
}

bool TreeView::CheckIndex() const {
    return m_model->CheckIndex();
}

} // namespace ondo
