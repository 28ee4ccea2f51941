#pragma once
// The tree view's private side: its settings, the node store, the row layout, the controller, the
// drop target, the label editor, and the listener and host through which the node store and the
// controller reach the widget. The widget's files (treeview*.cpp) and its accessibility
// (treeaccessible*.cpp) work on it; nothing outside the core sees it.

#include "ondotreeview/callout.h"
#include "ondotreeview/captionimages.h"
#include "ondotreeview/inputwatch.h"
#include "ondotreeview/nodecolors.h"
#include "ondotreeview/nodedata.h"
#include "ondotreeview/paintcaches.h"
#include "ondotreeview/treecontroller.h"
#include "ondotreeview/treelayout.h"
#include "ondotreeview/treelistener.h"
#include "ondotreeview/treemodel.h"
#include <OndoTreeView/treeview.h>

#include <QPointer>
#include <QStyleOption>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QLineEdit;
class QPainter;

namespace OndoTreeView {

class PendingState;

// Walks the shown rows in display order from a given row, keeping the chain of ancestors so tree
// lines and indentation can be drawn without looking anything up twice.
class RowCursor {
public:
    explicit RowCursor(TreeModel& model) : m_model(model) {}
    bool Seek(std::int32_t row);
    // Stands on `node` as a pinned ancestor drawn at the place of `row` (see TreeLayout::PinnedAt).
    void Pin(NodeData* node, std::int32_t row);
    bool Pinned() const { return m_pinned; }
    void Next();
    NodeData* Node() const { return m_chain.empty() ? nullptr : m_chain.back(); }
    int Depth() const { return static_cast<int>(m_chain.size()) - 1; }
    std::int32_t Row() const { return m_row; }
    // Whether the ancestor at `level` (0 = root level) has a sibling after it.
    bool HasNextSibling(int level) const { return m_hasNext[static_cast<std::size_t>(level)]; }

private:
    TreeModel& m_model;
    std::vector<NodeData*> m_chain;
    std::vector<bool> m_hasNext;
    std::int32_t m_row = -1;
    bool m_pinned = false;
    void Chain(NodeData* node);
    // Next() while a filter stands.
    void NextFiltered();
};

struct ViewSettings {
    TreeView::DisplayParts parts = TreeView::Images | TreeView::Buttons | TreeView::Lines;
    TreeView::LineStyle lineStyle = TreeView::RootLines;
    TreeView::BorderStyle borderStyle = TreeView::SunkenBorder;
    TreeView::DragMode dragMode = TreeView::NoDrag;
    TreeView::SelectionMode selectionMode = TreeView::SingleSelection;
    TreeView::CheckMode checkMode = TreeView::IndependentChecks;
    bool dragAutoExpand = false;
    bool checkBoxes = false;
    bool fullRowSelect = false;
    bool labelEditing = false;
    bool singleExpand = false;
    bool nodeFormatting = true;
    bool historyStyle = false;
    bool itemNumbers = false;
    bool hotTracking = false;
    bool alternatingRowColors = false;
    bool captionToolTips = false;
    bool stickyAncestors = false;
    // The colors of the roles the node store does not keep.
    Color lineColor;
    Color buttonColor;
    Color checkMarkColor;
    Color itemNumberColor;
    ImageSource* images = nullptr;
};

// Tells the view what changed in its node store: it repaints the rows whose pixels changed, lays
// out again, and drops its holds on nodes that left the tree (treeview_repaint.cpp).
class TextMatch;

class ViewListener : public TreeListener {
public:
    explicit ViewListener(TreeViewPrivate& view) : m_view(view) {}
    bool WantsRows() const override;
    void NodeInserted(NodeData*, std::int32_t) override;
    void RowsInserted(NodeData*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;
    void NodeMoved(NodeData*, std::int32_t, std::int32_t) override;
    void RowsRemoved(NodeData*, bool, std::int32_t, std::int32_t) override;
    void Cleared() override;
    void RowsReset() override;
    void ExpansionChanged(NodeData*, std::int32_t) override;
    void CurrentChanged(NodeData*, NodeData*) override;
    void SelectionSpansChanged(const SelectionSet::Spans& selected,
                               const SelectionSet::Spans& deselected) override;
    void NodeChanged(NodeData*, NodeChange) override;
    void ShowRequested(NodeData* node) override;
    Alive OpenRequested(NodeData* node) override;

private:
    TreeViewPrivate& m_view;
};

// What the controller asks of the view: raising its events, scrolling, repainting, the label
// editor and the drag.
class ViewHost : public ControllerHost {
public:
    explicit ViewHost(TreeViewPrivate& view) : m_view(view) {}
    Alive Raise(TreeEvent& event) override;
    bool HasFocus() const override;
    bool ActivatesOnSingleClick() const override;
    void ScrollToNode(NodeData* node) override;
    void SetTopRow(std::int32_t row) override;
    void RepaintNode(const NodeData* node) override;
    bool Editing() const override;
    Alive StartLabelEdit(NodeData* node) override;
    Alive CommitLabelEdit() override;
    Alive StartDrag(const Node& node, QPoint pressPos) override;
    Alive ReportSelection() override;

private:
    TreeViewPrivate& m_view;
};

// What every row of one paint event is drawn with: the colors that are the same on every row and
// which indicators the style draws (treeview_paint.cpp).
struct PaintSetup {
    QStyleOption option; // the tree's state and palette, for the style's indicators
    bool styleButtons = false;
    bool styleCheckBoxes = false;
    bool selectedForeSet = false;
    bool darkPalette = false;
    QColor treeBack;      // the tree's back color, under buttons and check boxes
    QColor alternateBack; // every other row's, with alternatingRowColors
    QColor button;        // check-box frames and expand buttons, when classic
    QColor tick;          // check marks, when classic
    QColor line;          // tree lines
    QColor itemNumber;
    bool captionImages = false;                     // captions may come from their images (see CaptionImages)
    qreal ratio = 1;                                // the viewport's device pixel ratio
    QImage::Format format = QImage::Format_Invalid; // of the image painted on
};

class TreeViewPrivate {
public:
    explicit TreeViewPrivate(TreeView& view);

    static TreeViewPrivate* get(const TreeView* view) { return view ? view->d.get() : nullptr; }

    // Model and layout.
    enum class StoreChange : std::uint8_t {
        Rows = 0x1,    // rows appeared, went or moved: the scroll range is laid out again
        Removal = 0x2, // nodes left the tree: holds on them go
        Cleared = 0x4, // every node left the tree
    };
    void OnStoreChange(StoreChange change);
    friend StoreChange operator|(StoreChange a, StoreChange b) {
        return static_cast<StoreChange>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
    }
    friend bool operator&(StoreChange a, StoreChange b) {
        return (static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b)) != 0;
    }
    void QueueLayout();
    void DoLayout();

    // Repaints (treeview_repaint.cpp). A change repaints the rows whose pixels it changes, in the
    // viewport's pixels at the rows it shows now; a scroll moves the pixels shown (SyncScroll), so
    // that what is marked for repainting moves with them. Rows are absolute; INT32_MAX: to the end.
    void RepaintAll();
    void RepaintRows(std::int32_t first, std::int32_t last);
    void RepaintNode(const NodeData* node);
    // The layout's scroll position became the one shown: moves the pixels, or repaints them all.
    void SyncScroll();
    // A paint begins; `full` when it covers the whole viewport.
    void PaintStarts(bool full);
    void UpdateMetrics();
    int VisibleRows() const;
    void SetTopRow(std::int32_t row);
    void ScrollToNode(NodeData* node);
    // Scrolls, when `row` is under the pinned band or above it, so that it shows right below the
    // band.
    void RevealBelowBand(std::int32_t row);
    void NoteRowWidth(int right);
    // The layout's options and the controller's, as the settings give them.
    void SyncSettings();
    // Sets one setting, refreshes what it changes and announces a change.
    enum class Refresh { None, Repaint, Metrics, HotAndRepaint };
    template <class T, class Signal> void Apply(T& setting, T value, Refresh refresh, Signal changed);
    // The record of `node` when it is a node of this tree, else null.
    NodeData* Own(const Node& node) const;

    // Colors (treeview_properties.cpp).
    Color& ColorSlot(TreeView::ColorRole role);
    const Color& ColorSlot(TreeView::ColorRole role) const;
    static Color DefaultColor(TreeView::ColorRole role);
    // Stores a role's color and whether it counts as set; signals when either changed.
    void SetColor(TreeView::ColorRole role, const Color& color, bool set);
    QColor Resolved(const Color& color, TreeView::ColorRole fallback) const;
    // The color drawn for `color`: itself, or when none the tree's for the role, or its default.
    Color Effective(const Color& color, TreeView::ColorRole fallback) const;

    // Painting (treeview_paint.cpp): what every row is drawn with, then one row; PaintRow returns
    // the row's right edge (the caption's or the item number's).
    PaintSetup SetUpPaint() const;
    int PaintRow(QPainter& painter, NodeData* node, const RowCursor& cursor, const PaintSetup& setup);

    // Signals (treeview_input.cpp). Raise emits one through `emitter` and then drops the followed
    // press if a handler's modal loop took input. Every signal of the tree goes out through it.
    template <class F> Alive Raise(F&& emitter);
    Alive RaiseEvent(TreeEvent& event);
    void UpdateInfoTip(QPoint viewportPos, QPoint globalPos);
    // The pointer is over `node`'s row (null: none): its status tip goes to the tree's window.
    Alive UpdateStatusTip(NodeData* node);

    // Label editing (treeview_edit.cpp). Closing the editor calls out only when it commits.
    Alive StartLabelEdit(NodeData* node);
    // Opens the editor on a node, calling nothing out; false when it cannot.
    bool OpenEditor(NodeData* node);
    Alive FinishLabelEdit(bool commit);
    // Closes the editor at once and raises its commit from the event loop: for closes inside a
    // call of Qt's own (a scroll bar's value change), which must not see the view go.
    void FinishLabelEditLater();

    // Selection (treeview_selection.cpp). ReportSelection raises selectionChanged() and
    // currentNodeChanged() for what the store recorded since the last report.
    Alive ReportSelection();
    // The spans as the public ranges, in display order.
    NodeSelection ToRanges(SelectionSet::Spans spans) const;
    // Applies a QItemSelectionModel command to spans, as the selection mode allows.
    void ApplyCommand(const SelectionSet::Spans& spans, QItemSelectionModel::SelectionFlags command);

    // Drag and drop (treeview_drag.cpp).
    Alive StartDrag(const Node& node, QPoint pressPos);
    void SetDropTarget(NodeData* node);

    TreeView& q;
    std::unique_ptr<TreeModel> model;
    // The filter's settings (treeview_filter.cpp); the text filter that stands, null for none or a
    // predicate.
    TreeView::FilterMode filterMode = TreeView::FilterKeepAncestors;
    bool filterHighlight = true;
    std::shared_ptr<const TextMatch> filterText;
    ViewSettings s;
    std::array<bool, 8> colorSet{}; // per ColorRole: assigned since the tree was made
    PaintCaches caches;             // every cache of the paint (paintcaches.h)
    TreeLayout layout;              // metrics, the scroll position in rows, and each row's boxes

    // The widest row seen so far, which sets the horizontal extent.
    int contentWidth = 0;
    bool layoutQueued = false;
    // The repaint under way: everything, or the rows marked since the last paint (a budget of
    // them, beyond which everything is); the scroll position the viewport's pixels show.
    bool repaintAll = false;
    int rowRepaints = 0;
    std::int32_t paintedTop = 0;
    int paintedX = 0;
    // The pinned band the last paint drew (its nodes, compared only, never read): a layout that
    // finds the band changed (rows appended into a pinned branch) repaints it.
    std::vector<const NodeData*> paintedBand;
    // The band's place: its rows are repainted, never moved, on a scroll, and a node's pinned row
    // with the node (treeview_repaint.cpp).
    void RepaintBand(int extra);
    void SyncBand();

    bool focused = false; // the tree or its label editor holds the focus
    bool destroying = false;

    QMetaObject::Connection imageSourceGone; // the image source's end, while one is set
    QPointer<ModelAdapter> modelAdapter;     // the adapter setModel() made, a child of the tree

    // The branches whose children a row source gives, with the end of each source.
    struct VirtualBranch {
        Node parent; // null: the root nodes
        RowSource* source = nullptr;
        QMetaObject::Connection gone;
    };
    std::vector<VirtualBranch> virtualBranches;
    // The record of a virtual branch's parent (null: the root nodes) in this tree; null otherwise.
    NodeData* VirtualParent(const Node& parent) const;
    // Forgets the branches whose parent left the tree or whose children are no longer virtual.
    void PruneVirtualBranches();

    Node statusTipNode;          // the row the last status tip was decided for
    bool statusTipShown = false; // a status tip was sent and not cleared since

    Node dropTarget;
    bool dragging = false;
    QTimer autoExpandTimer;
    QPointer<QLineEdit> editor;
    Node editNode;

    // A restored state's part still waiting for its nodes (treestate.h); made by the first
    // restoreState() and kept until the view goes.
    std::unique_ptr<PendingState> pendingState;

    ViewListener listener;
    ViewHost host;
    TreeController controller; // the user's gestures; after the layout it reads and the host it calls
    std::unique_ptr<TreeListener> accessibility; // tells assistive technology what changed
};

template <class F> Alive TreeViewPrivate::Raise(F&& emitter) {
    // A view being destroyed raises nothing, and what called it is to stop.
    if (destroying)
        return Alive::No;
    QPointer<TreeView> self(&q);
    bool sawInput = false;
    {
        InputWatch watch;
        std::forward<F>(emitter)();
        sawInput = watch.sawInput();
    }
    if (!self)
        return Alive::No;
    if (sawInput)
        controller.NoteModalInput();
    return Alive::Yes;
}

// The row layout and the controller of a tree, for its accessibility.
inline const TreeLayout& LayoutOf(const TreeView* tree) {
    return TreeViewPrivate::get(tree)->layout;
}
inline TreeController& ControllerOf(const TreeView* tree) {
    return TreeViewPrivate::get(tree)->controller;
}

} // namespace OndoTreeView
