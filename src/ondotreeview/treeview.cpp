// The tree view: construction, the links between the widget and its node store (the listener) and
// its controller (the host), scrolling, the deferred layout, and the node and row members. The order
// of signals of each gesture and the meanings of the settings are documented in treeview.h; the
// settings themselves are set in treeview_properties.cpp.

#include <OndoTreeView/treeview.h>

#include "ondotreeview/treeaccessible.h"
#include "ondotreeview/treescrollbar.h"
#include "ondotreeview/treestate.h"
#include "ondotreeview/treeview_p.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <type_traits>
#include <utility>

namespace OndoTreeView {

TreeViewPrivate::TreeViewPrivate(TreeView& view)
    : q(view), model(std::make_unique<TreeModel>(&view)), layout(*model, caches), listener(*this),
      host(*this), controller(&view, *model, layout, host) {
    s.lineColor = DefaultColor(TreeView::LineColor);
    s.buttonColor = DefaultColor(TreeView::ButtonColor);
    s.checkMarkColor = DefaultColor(TreeView::CheckMarkColor);
    s.itemNumberColor = DefaultColor(TreeView::ItemNumberColor);
}

TreeView::TreeView(QWidget* parent)
    : QAbstractScrollArea(parent), d(std::make_unique<TreeViewPrivate>(*this)) {
    // The view hears of a change first, so it has dropped its holds before assistive technology
    // reads the tree again.
    d->model->AddListener(&d->listener);
    InstallTreeAccessibility();
    d->accessibility = MakeTreeAccessibilityListener(this, *d->model);
    d->model->AddListener(d->accessibility.get());
    d->model->SetSelectionReporter([p = d.get()] { return p->ReportSelection(); });
    d->model->SetCheckReporter([p = d.get()](NodeData* node, Qt::CheckState state) {
        const Node n(node);
        return p->Raise([&] { emit p->q.checkStateChanged(n, state); });
    });
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_Hover, false);
    setVerticalScrollBar(new TreeScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new TreeScrollBar(Qt::Horizontal, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setLineWidth(1);
    d->autoExpandTimer.setSingleShot(true);
    connect(&d->autoExpandTimer, &QTimer::timeout, this, [this] {
        const Node target = d->dropTarget;
        if (!target.isNull() && !target.isRemoved() && d->s.dragAutoExpand)
            static_cast<void>(d->controller.ExpandByUser(target.data_ptr())); // the timer's last step
    });
    d->UpdateMetrics();
}

TreeView::~TreeView() {
    // Most steps that ask a row source read the tree again once the answer returns: an answer
    // destroys the tree with deleteLater() only (rowsource.h). The store itself survives it.
    if (d->model->Answering())
        qWarning("OndoTreeView::TreeView: deleted inside a row source's answer; use deleteLater()");
    d->destroying = true;
    // A source that is a child of the tree goes after this body, when the tree is no more.
    QObject::disconnect(d->imageSourceGone);
    for (const TreeViewPrivate::VirtualBranch& branch : d->virtualBranches)
        QObject::disconnect(branch.gone);
    DetachTreeAccessibility(this);
    d->model->RemoveListener(d->accessibility.get());
    d->controller.Detach();
    if (QLineEdit* editor = d->editor.data()) {
        // The editor's own destruction sends events; the filter must not see a half-destroyed editor.
        editor->removeEventFilter(this);
        delete editor;
    }
    d->model.reset();
    d.reset();
}

// --- The host and the deferred layout ---------------------------------------------------------

Alive ViewHost::Raise(TreeEvent& event) {
    return m_view.RaiseEvent(event);
}
bool ViewHost::HasFocus() const {
    return m_view.q.hasFocus();
}
bool ViewHost::ActivatesOnSingleClick() const {
    return m_view.q.style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, &m_view.q);
}
void ViewHost::ScrollToNode(NodeData* node) {
    m_view.ScrollToNode(node);
}
void ViewHost::SetTopRow(std::int32_t row) {
    m_view.SetTopRow(row);
}
void ViewHost::RepaintNode(const NodeData* node) {
    m_view.RepaintNode(node);
}
bool ViewHost::Editing() const {
    return m_view.editor;
}
Alive ViewHost::StartLabelEdit(NodeData* node) {
    return m_view.StartLabelEdit(node);
}
Alive ViewHost::CommitLabelEdit() {
    return m_view.FinishLabelEdit(true);
}
Alive ViewHost::StartDrag(const Node& node, QPoint pressPos) {
    return m_view.StartDrag(node, pressPos);
}

Alive ViewHost::ReportSelection() {
    return m_view.ReportSelection();
}

void TreeViewPrivate::QueueLayout() {
    if (layoutQueued)
        return;
    layoutQueued = true;
    QMetaObject::invokeMethod(
        &q, [this] { DoLayout(); }, Qt::QueuedConnection);
}

int TreeViewPrivate::VisibleRows() const {
    return layout.VisibleRows();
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

void TreeViewPrivate::DoLayout() {
    layoutQueued = false;
    QWidget* viewport = q.viewport();
    layout.SetViewportSize(viewport->size());
    const std::int32_t rows = model->RowCount();
    const int visible = VisibleRows();
    const std::int32_t maxTop = std::max(0, rows - visible);
    layout.SetTopRow(std::clamp(layout.TopRow(), 0, maxTop));
    QScrollBar* vbar = q.verticalScrollBar();
    SetBarRange(vbar, maxTop);
    SetBarSteps(vbar, visible, 1);
    vbar->setValue(layout.TopRow());
    QScrollBar* hbar = q.horizontalScrollBar();
    SetBarRange(hbar, std::max(0, contentWidth - viewport->width()));
    SetBarSteps(hbar, std::max(1, viewport->width()), TreeLayout::kIndentWidth);
    if (pendingState)
        pendingState->LaidOut();
    // A range change with the bar's signals blocked may have moved its value silently.
    layout.SetXOffset(hbar->value());
    SyncScroll();
    SyncBand();
}

void TreeViewPrivate::SetTopRow(std::int32_t row) {
    const std::int32_t maxTop = std::max(0, model->RowCount() - VisibleRows());
    row = std::clamp(row, 0, maxTop);
    if (row == layout.TopRow())
        return;
    layout.SetTopRow(row);
    SyncScroll();
    // Scrolling within the bar's range moves the bar at once and needs no layout. A range still
    // to grow (rows added since the last layout) waits for the queued layout, and so does a
    // label edit, which the bar's move commits: its commit keeps its place after the handler.
    QScrollBar* vbar = q.verticalScrollBar();
    if (!layoutQueued && !editor && row <= vbar->maximum())
        vbar->setValue(row);
    else
        QueueLayout();
}

void TreeViewPrivate::ScrollToNode(NodeData* node) {
    const std::int32_t row = model->RowOf(node);
    if (row < 0)
        return;
    const int visible = VisibleRows();
    const std::int32_t top = layout.TopRow();
    if (row >= top + visible)
        SetTopRow(row - visible + 1);
    else
        RevealBelowBand(row);
}

void TreeViewPrivate::RevealBelowBand(std::int32_t row) {
    // Without sticky ancestors the band is empty and this scrolls only a row above the top.
    const std::int32_t top = layout.TopRow();
    if (row < top || row < top + static_cast<std::int32_t>(layout.PinnedRows().size()))
        SetTopRow(layout.TopShowing(row));
}

void TreeViewPrivate::NoteRowWidth(int right) {
    // The horizontal extent grows with the widest row drawn or scrolled to so far; measuring every
    // row would cost O(n) per change.
    if (right <= contentWidth)
        return;
    contentWidth = right;
    QueueLayout();
}

void TreeView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    d->layout.SetViewportSize(viewport()->size());
    d->DoLayout();
}

void TreeView::scrollContentsBy(int dx, int) {
    // A horizontal scroll after a restore wins over the restored offset still waiting.
    if (dx != 0 && d->pendingState)
        d->pendingState->ScrolledAcross();
    d->layout.SetTopRow(verticalScrollBar()->value());
    d->layout.SetXOffset(horizontalScrollBar()->value());
    d->SyncScroll();
    // Scrolling commits an open edit. This runs inside the scroll bar's value change, which goes
    // on after it: the commit's signal is raised from the event loop, where a handler may destroy
    // the view.
    if (d->editor)
        d->FinishLabelEditLater();
}

void TreeViewPrivate::SyncSettings() {
    ControllerOptions c;
    c.singleExpand = s.singleExpand;
    c.historyStyle = s.historyStyle;
    c.labelEdit = s.labelEditing;
    c.checkBoxes = s.checkBoxes;
    c.dragNodes = s.dragMode == TreeView::ManualDrag;
    c.hotTracking = s.historyStyle || s.hotTracking;
    c.selectionMode = s.selectionMode;
    controller.SetOptions(c);
    LayoutOptions o;
    o.lines = s.parts.testFlag(TreeView::Lines) && !s.historyStyle;
    o.buttons = s.parts.testFlag(TreeView::Buttons) && !s.historyStyle;
    o.rootLines = s.lineStyle == TreeView::RootLines;
    o.checkBoxes = s.checkBoxes;
    o.itemNumbers = s.itemNumbers;
    o.nodeFormatting = s.nodeFormatting;
    o.rightToLeft = q.layoutDirection() == Qt::RightToLeft;
    o.stickyAncestors = s.stickyAncestors;
    // Images show only with an image source that gives its images a size.
    const QSize imageSize = s.images ? s.images->size() : QSize();
    if (s.parts.testFlag(TreeView::Images) && !imageSize.isEmpty())
        o.imageSize = imageSize;
    layout.SetOptions(o);
}

void TreeViewPrivate::UpdateMetrics() {
    layout.SetFont(q.font());
    SyncSettings();
    QueueLayout();
    RepaintAll();
}

// --- Nodes ------------------------------------------------------------------------------------

NodeData* TreeViewPrivate::Own(const Node& node) const {
    NodeData* data = node.data_ptr();
    return data && TreeModel::ModelOf(data) == model.get() ? data : nullptr;
}

Node TreeView::insertNode(const Node& parent, int position, const QString& key, const QString& text,
                          int image, int selectedImage) {
    NodeData* owner = parent.isNull() ? d->model->Root() : d->Own(parent);
    if (!owner)
        return Node();
    const auto count = static_cast<int>(owner->ChildCount());
    if (position < -1 || position > count)
        return Node();
    const std::size_t at = position == -1 ? SIZE_MAX : static_cast<std::size_t>(position);
    return Node(d->model->Insert(owner, at, key, text, image, selectedImage));
}

Node TreeView::addNode(const Node& parent, const QString& key, const QString& text, int image,
                       int selectedImage) {
    return insertNode(parent, -1, key, text, image, selectedImage);
}

int TreeView::topLevelNodeCount() const {
    return static_cast<int>(d->model->Root()->ChildCount());
}

Node TreeView::topLevelNode(int position) const {
    if (position < 0)
        return Node();
    return Node(d->model->ChildAt(d->model->Root(), static_cast<std::size_t>(position)));
}

Node TreeView::findNode(const QString& key) const {
    if (NodeData* found = d->model->FindKey(key))
        return Node(found);
    // The rows of virtual branches that are not nodes yet, through their sources' answers.
    if (key.isEmpty() || d->model->Answering())
        return Node();
    d->PruneVirtualBranches();
    const std::vector<TreeViewPrivate::VirtualBranch> branches = d->virtualBranches;
    for (const TreeViewPrivate::VirtualBranch& b : branches) {
        NodeData* owner = d->VirtualParent(b.parent);
        if (!owner || owner->children->Source() != b.source)
            continue;
        int position = -2;
        {
            const TreeModel::AnswerScope answering(*d->model);
            position = b.source->positionOfKey(b.parent, key);
        }
        if (position >= 0 && position < owner->children->Count())
            return Node(d->model->ChildAt(owner, static_cast<std::size_t>(position)));
    }
    return Node();
}

void TreeView::clear() {
    if (d->pendingState)
        d->pendingState->Drop();
    d->model->RemoveChildren(d->model->Root());
}

bool TreeView::removeChildren(const Node& parent) {
    NodeData* owner = parent.isNull() ? d->model->Root() : d->Own(parent);
    if (!owner || !d->model->RemoveChildren(owner))
        return false;
    // While a filter stands, ancestors the removal hides leave the selection, as told.
    if (d->model->FilterStands())
        static_cast<void>(d->model->Report());
    return true;
}

Node TreeView::selectedNode() const {
    return Node(d->model->Current());
}

// --- Calls of Qt's tree views ----------------------------------------------------------------

bool TreeView::edit(const Node& node) {
    return d->OpenEditor(d->Own(node));
}

namespace {

// Every node below `top` in preorder, `visit` deciding for each whether to go below it; the nodes
// are held by handles, so that a visit may change the tree (a fetch handler adds children, removes
// nodes or destroys the view: visit then answers Alive::No and the walk stops).
template <class Visit> Alive WalkBelow(NodeData* top, Visit&& visit) {
    std::vector<std::pair<Node, int>> work; // a node and its depth below `top`
    const auto pushChildren = [&work](NodeData* n, int depth) {
        if (!n->children)
            return;
        // Nodes only: the rows of a virtual branch that are not nodes have nothing below them.
        const std::vector<NodeData*> kids = n->children->RecordsInOrder();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            work.emplace_back(Node(*it), depth);
    };
    pushChildren(top, 0);
    while (!work.empty()) {
        auto [node, depth] = std::move(work.back());
        work.pop_back();
        if (node.isRemoved())
            continue;
        bool below = false;
        if (!visit(node.data_ptr(), depth, below))
            return Alive::No;
        if (below && !node.isRemoved())
            pushChildren(node.data_ptr(), depth + 1);
    }
    return Alive::Yes;
}

} // namespace

void TreeView::expandAll() {
    TreeModel& m = *d->model;
    static_cast<void>(WalkBelow(m.Root(), [&m](NodeData* n, int, bool& below) {
        if (n->children)
            m.SetExpanded(n, true);
        below = true;
        return Alive::Yes;
    }));
}

void TreeView::collapseAll() {
    TreeModel& m = *d->model;
    static_cast<void>(WalkBelow(m.Root(), [&m](NodeData* n, int, bool& below) {
        m.SetExpanded(n, false);
        below = n->children != nullptr;
        return Alive::Yes;
    }));
}

namespace {

// Opens `n` by code: an on-demand node loads its children first. Alive::No when that destroyed the
// tree.
Alive OpenByCode(TreeModel& m, NodeData* n) {
    if (n->Has(kOnDemand))
        return m.OpenOnDemand(n);
    if (n->children)
        m.SetExpanded(n, true);
    return Alive::Yes;
}

} // namespace

bool TreeView::expandRecursively(const Node& node, int depth) {
    NodeData* top = d->Own(node);
    if (!top)
        return false;
    const Node keep(top);
    TreeModel& m = *d->model;
    if (!OpenByCode(m, top) || keep.isRemoved())
        return false;
    if (depth == 0)
        return true;
    // A view gone in a fetch handler took the store with it: the walk stops at once.
    return WalkBelow(top,
                     [&m, depth](NodeData* n, int level, bool& below) {
                         if (depth >= 0 && level >= depth)
                             return Alive::Yes;
                         below = true;
                         return OpenByCode(m, n);
                     }) == Alive::Yes &&
           !keep.isRemoved();
}

void TreeView::expandToDepth(int depth) {
    TreeModel& m = *d->model;
    static_cast<void>(WalkBelow(m.Root(), [&m, depth](NodeData* n, int level, bool& below) {
        if (level > depth) {
            m.SetExpanded(n, false);
            below = n->children != nullptr;
            return Alive::Yes;
        }
        below = true;
        return OpenByCode(m, n);
    }));
}

bool TreeView::scrollTo(const Node& node, ScrollHint hint) {
    NodeData* data = d->Own(node);
    if (!data)
        return false;
    for (NodeData* p = data->parent; p && !p->Has(kIsRoot); p = p->parent)
        d->model->SetExpanded(p, true);
    const std::int32_t row = d->model->RowOf(data);
    if (row < 0)
        return true; // a filter hides the node: there is no row to scroll to
    const int visible = d->VisibleRows();
    switch (hint) {
    case EnsureVisible:
        d->ScrollToNode(data);
        break;
    case PositionAtTop:
        d->SetTopRow(d->layout.TopShowing(row));
        break;
    case PositionAtBottom:
        d->SetTopRow(row - visible + 1);
        break;
    case PositionAtCenter:
        d->SetTopRow(row - (visible - 1) / 2);
        break;
    }
    // Whatever the hint, the row does not end under the pinned ancestors.
    d->RevealBelowBand(row);
    return true;
}

void TreeView::keyboardSearch(const QString& search) {
    if (NodeData* found = d->controller.TypeAheadSearch().Type(*d->model, search)) {
        if (!d->model->IsShown(found)) // found in a collapsed branch (TypeAheadAllNodes)
            d->model->ShowNode(found);
        d->model->SetCurrent(found);
        d->ScrollToNode(found);
        // A change made by code raises selectionChanged() and currentNodeChanged() at once.
        (void)d->ReportSelection();
    }
}

Node TreeView::firstVisibleNode() const {
    return Node(d->model->NodeAtRow(d->layout.TopRow()));
}

Node TreeView::lastVisibleNode() const {
    const TreeLayout& layout = d->layout;
    const std::int32_t last = layout.RowAt(std::max(0, viewport()->height() - 1));
    return Node(d->model->NodeAtRow(std::min(last, d->model->RowCount() - 1)));
}

// --- Rows ---------------------------------------------------------------------------------------

int TreeView::rowCount() const {
    return d->model->RowCount();
}

Node TreeView::nodeAtRow(int row) const {
    return Node(d->model->NodeAtRow(row));
}

int TreeView::rowOf(const Node& node) const {
    NodeData* data = d->Own(node);
    return data ? d->model->RowOf(data) : -1;
}

int TreeView::rowHeight() const {
    return d->layout.RowHeight();
}

Node TreeView::nodeAt(const QPoint& viewportPos) const {
    return Node(d->layout.NodeAt(viewportPos));
}

TreeView::HitPart TreeView::hitPart(const QPoint& viewportPos) const {
    return static_cast<HitPart>(d->layout.HitTest(viewportPos).part);
}

QRect TreeView::visualRect(const Node& node) const {
    return partRect(node, HitLabel);
}

QRect TreeView::partRect(const Node& node, HitPart part) const {
    NodeData* data = d->Own(node);
    if (!data)
        return {};
    const RowBoxes g = d->layout.BoxesOf(data);
    const RowBoxes v = d->layout.Visual(g);
    switch (part) {
    case HitImage:
        return v.image;
    case HitLabel:
        return v.label;
    case HitButton:
        return v.button;
    case HitCheckBox:
        return v.check;
    case HitIndent:
    case HitRight:
    case HitNowhere:
        break;
    }
    return v.row;
}

} // namespace OndoTreeView
