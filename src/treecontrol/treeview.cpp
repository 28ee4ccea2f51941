// The tree view: construction, the links between the widget and its node store (the listener) and
// its controller (the host), scrolling and the deferred layout. The order of events of each gesture
// and the decided meanings of the settings are documented in treeview.h; the settings themselves
// are set in treeview_properties.cpp.

#include "treecontrol/treeview.h"

#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/gdi/imagelist.h"
#include "treecontrol/corenames.h"
#include "treecontrol/treeaccessible.h"
#include "treecontrol/treeview_p.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <type_traits>
#include <utility>

namespace ondo {

TreeView::TreeView(QWidget* parent)
    : QAbstractScrollArea(parent), platform::Control(this), m_model(std::make_unique<TreeModel>(this)),
      m_view(std::make_unique<TreeViewState>(*this, *m_model)) {
    // The view hears of a change first, so it has dropped its holds before assistive technology
    // reads the tree again.
    m_model->AddListener(&m_view->listener);
    m_model->Colours() = ProgramTreeColours();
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
void ViewHost::StartDrag(const OndoTreeView::Node& node, QPoint pressPos) {
    m_view.StartDrag(Node(node), pressPos);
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

void SetBarSteps(QScrollBar* bar, int page, int single) {
    // Each setting repaints the bar, even with the value it has.
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    if (bar->singleStep() != single)
        bar->setSingleStep(single);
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
    SetBarSteps(vbar, visible, 1);
    vbar->setValue(v.layout.TopRow());
    QScrollBar* hbar = horizontalScrollBar();
    SetBarRange(hbar, std::max(0, v.contentWidth - viewport()->width()));
    SetBarSteps(hbar, std::max(1, viewport()->width()), TreeLayout::kIndentWidth);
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
    // Scrolling within the bar's range moves the bar at once and needs no layout. A range still
    // to grow (rows added since the last layout) waits for the queued layout, and so does a
    // label edit, which the bar's move commits: its commit keeps its place after the handler.
    QScrollBar* vbar = verticalScrollBar();
    if (!m_view->layoutQueued && !m_view->editor && row <= vbar->maximum())
        vbar->setValue(row);
    else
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

// --- Rows ---------------------------------------------------------------------------------------

int TreeView::RowHeight() const {
    return m_view->layout.RowHeight();
}

QRect TreeView::VisualRect(const Node& node) const {
    if (node.IsNothing() || TreeModel::ModelOf(node.Data()) != m_model.get())
        return {};
    return m_view->layout.BoxesOf(node.Data()).label;
}

Node TreeView::NodeAt(QPoint viewportPos) const {
    return Node(m_view->layout.HitTest(viewportPos).node);
}

} // namespace ondo
