#pragma once
// The node store of one tree: the nodes, the key index, the selection, and the index of shown rows.
// Each node's children are a ChildList (records and runs of virtual rows in chunks, with sums of
// their positions and rows), so row <-> node lookups cost O(depth * log n) and every change updates
// the sums along the path to the root only. The model raises no events; it tells its listeners
// what changed.
//
// Virtual rows have no record. When something must see one as a node (painting, hit-testing,
// assistive technology, a handle), the store makes a transient record for it from its source's
// answer, kept among the last few hundred it made. A transient becomes a node of the tree, in its
// row's place, when a Node handle takes it (Materialize); until then it is in no list and changes
// of its branch drop it.

#include "ondotreeview/callout.h"
#include "ondotreeview/childlist.h"
#include "ondotreeview/keyindex.h"
#include "ondotreeview/nodecolors.h"
#include "ondotreeview/nodedata.h"
#include "ondotreeview/nodeslab.h"
#include "ondotreeview/selectionset.h"
#include "ondotreeview/treelistener.h"
#include <OndoTreeView/node.h>
#include <OndoTreeView/rowsource.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OndoTreeView {

// Told that children arrived in a branch: nodes inserted, virtual rows inserted, or a virtual
// branch's rows reset. A restored state that waits for nodes not loaded yet watches so
// (treestate.h); the store has a watcher only while one waits, so that a tree pays one test per
// insert otherwise. The watcher may expand, select, make current and make virtual rows nodes of
// the tree, and change nothing else.
class ArrivalWatcher {
public:
    virtual ~ArrivalWatcher() = default;
    virtual void ChildrenArrived(NodeData* parent, std::int32_t position, std::int32_t count) = 0;
};

class TreeModel {
public:
    // `owner` is the widget the store belongs to: what a node handle answers for its tree. Nothing
    // of the store reaches the widget through it; changes go out to the listeners.
    explicit TreeModel(QObject* owner = nullptr);
    ~TreeModel();
    TreeModel(const TreeModel&) = delete;
    TreeModel& operator=(const TreeModel&) = delete;

    QObject* Owner() const { return m_owner; }
    // Listeners are told of changes in the order they were added; each removes itself before it
    // goes.
    void AddListener(TreeListener* listener) { m_listeners.push_back(listener); }
    void RemoveListener(TreeListener* listener) { std::erase(m_listeners, listener); }
    // Tells every listener that a node changed (null for Looks: the tree's looks).
    void NoteNodeChanged(NodeData* node, TreeListener::NodeChange change) {
        Tell([&](TreeListener& l) { l.NodeChanged(node, change); });
    }

    // The tree-wide colors a node falls back to where it has none of its own.
    TreeColors& Colors() { return m_colors; }
    const TreeColors& Colors() const { return m_colors; }

    NodeData* Root() { return &m_root; }
    const NodeData* Root() const { return &m_root; }
    static TreeModel* ModelOf(const NodeData* node); // null for a removed node

    // Inserts a new node into parent's children at position (SIZE_MAX: at the end). Null, changing
    // nothing, for a virtual branch or while a source answers; so for the other changes below.
    NodeData* Insert(NodeData* parent, std::size_t position, QStringView key, QStringView text, int image,
                     int selectedImage);
    // Removes the node with its subtree; false for a row of a virtual branch (its source removes it).
    bool Remove(NodeData* node);
    // Removes every child of parent with its subtree; a virtual branch loses its source too.
    bool RemoveChildren(NodeData* parent);
    // Moves a node, with its subtree, to `position` of `parent`'s children (SIZE_MAX: the end).
    // False, changing nothing, for a move into its own subtree, into another tree, into a virtual
    // branch, or of a node not in a list.
    bool Move(NodeData* node, NodeData* parent, std::size_t position);

    NodeData* FindKey(QStringView key);
    std::size_t NodeCount() const { return m_nodeCount; }

    // Rows.
    std::int32_t RowCount() const { return m_root.Inner(); }
    bool IsShown(const NodeData* node) const; // every ancestor expanded
    std::int32_t RowOf(const NodeData* node); // -1 when not shown
    NodeData* NodeAtRow(std::int32_t row);    // null when out of range
    // The parent and position of the child shown at `row`, making no record for a virtual row;
    // `visit(parent, position)` sees every level on the way down, outermost first. False when out
    // of range.
    template <class Visit>
    bool PlaceOfRow(std::int32_t row, NodeData*& parent, std::int32_t& position, Visit&& visit);
    bool PlaceOfRow(std::int32_t row, NodeData*& parent, std::int32_t& position) {
        return PlaceOfRow(row, parent, position, [](NodeData*, std::int32_t) {});
    }
    int Depth(const NodeData* node) const; // 0 for a root node
    NodeData* ChildAt(NodeData* parent, std::size_t i);
    std::size_t PositionOf(const NodeData* node) const; // index among its siblings
    NodeData* NextSibling(NodeData* node);
    NodeData* PrevSibling(NodeData* node);
    bool HasNextSibling(const NodeData* node) const;
    // The next and previous shown rows in display order; null past either end.
    NodeData* NextShown(NodeData* node);
    NodeData* PrevShown(NodeData* node);
    NodeData* LastShown();

    // Expansion by code or by the view (events are the view's business). A transient node is
    // made a node of the tree first.
    void SetExpanded(NodeData* node, bool expanded);
    // Code opens a node marked as having children on demand: the listeners load its children and
    // open it. Alive::No when that destroyed the store.
    Alive OpenOnDemand(NodeData* node);

    // The current node, which the keyboard acts on (a record: a transient is made a node of the
    // tree). While the selection follows it (single selection), it is the selection too.
    NodeData* Current() const { return m_current; }
    void SetCurrent(NodeData* node); // null: none
    void SetSelectionFollowsCurrent(bool follows) { m_selectionFollowsCurrent = follows; }
    bool SelectionFollowsCurrent() const { return m_selectionFollowsCurrent; }
    // Where a range selected with Shift starts.
    NodeData* Anchor() const { return m_anchor; }
    void SetAnchor(NodeData* node);

    // The selection: runs of selected children per parent (selectionset.h). The calls below record
    // what they change until TakeSelectionDelta(); inserting, removing and moving children keep the
    // runs in step and record nothing.
    const SelectionSet& Selection() const { return m_selection; }
    bool IsSelected(const NodeData* node) const;
    enum class SelectOp { Select, Deselect, Toggle };
    void SelectSpans(const SelectionSet::Spans& spans, SelectOp op);
    // Deselects everything but `spans`, and selects them.
    void SelectOnly(const SelectionSet::Spans& spans);
    void ClearSelection() { SelectOnly({}); }
    // The span of one node.
    SelectionSet::Span SpanOf(NodeData* node) const;
    // The shown rows from `first` to `last` (either order) as runs of siblings, across levels, a
    // parent's run before the runs of the branches below it: O(runs * log n).
    SelectionSet::Spans SpansOfRows(std::int32_t first, std::int32_t last);
    // What changed since the last call: the runs selected and deselected, and the current node's
    // move (previous is the node current before, when currentMoved).
    struct SelectionDelta {
        // In the order made; each is an exact change of the store at its time.
        struct Change {
            SelectionSet::Span span;
            bool selected;
        };
        std::vector<Change> changes;
        bool currentMoved = false;
        Node previous;
        bool Empty() const { return changes.empty() && !currentMoved; }
    };
    SelectionDelta TakeSelectionDelta() { return std::exchange(m_delta, {}); }
    // Puts back a current node's move taken with the delta, not yet reported; a later move joins it.
    void KeepCurrentMove(Node previous) {
        if (!m_delta.currentMoved) {
            m_delta.currentMoved = true;
            m_delta.previous = std::move(previous);
        }
    }
    bool SelectionPending() const { return !m_delta.Empty(); }
    // Who raises the recorded changes as signals (the view); without one they are dropped.
    // Report() hands them over; Alive::No when that destroyed the store.
    void SetSelectionReporter(std::function<Alive()> reporter) { m_reporter = std::move(reporter); }
    Alive Report();
    // The rows from a span's first node to its last node's own row; false when none of them shows.
    bool ShownRowsOf(const SelectionSet::Span& span, std::int32_t& firstRow, std::int32_t& lastRow);
    // The positions from the root down to `parent` (none for the root), for ordering spans.
    std::vector<std::int32_t> PathOf(const NodeData* parent) const;
    // Sorts spans in display order: by the display position of their first node.
    void SortSpans(SelectionSet::Spans& spans) const;

    // A node's caption, by code and by label editing alike; also on a removed node, which then
    // tells no one.
    // While a filter stands the node is tested again: Alive::No when the test destroyed the store.
    static Alive SetCaption(NodeData* node, QStringView text);

    // Check states (treemodel_checks.cpp). Independent: each node keeps its own state in its flags.
    // Linked: a parent's state follows its children's, and setting a node sets its whole subtree;
    // the subtree's states are lazy (a stamp on the node set), and each parent that needs them keeps
    // counts of its checked and partly checked children in a side table, so that a change costs
    // O(depth) whatever the subtree's size.
    void SetChecksLinked(bool linked); // O(n) once: builds or drops the counts
    bool ChecksLinked() const { return m_checksLinked; }
    // O(1) independent, O(depth) linked.
    Qt::CheckState CheckStateOf(const NodeData* node) const;
    // Sets a node's state (a transient is made a node of the tree first) and hands each change to
    // the check reporter: the node, then each ancestor whose state changed, innermost first. A
    // linked PartiallyChecked applies to a node without children only. False, changing nothing,
    // for a state the node cannot take. Alive::No when a handler destroyed the store.
    bool SetCheckState(NodeData* node, Qt::CheckState state, Alive* alive = nullptr);
    void SetChecked(NodeData* node, bool checked) {
        static_cast<void>(SetCheckState(node, checked ? Qt::Checked : Qt::Unchecked));
    }
    // Who raises checkStateChanged() (the view); Alive::No when the handler destroyed the store.
    void SetCheckReporter(std::function<Alive(NodeData*, Qt::CheckState)> reporter) {
        m_checkReporter = std::move(reporter);
    }
    // Counts the nodes that left the tree: a caller that raised a signal knows whether its handler
    // removed any.
    std::uint64_t Removals() const { return m_removals; }
    // The children that load for `node` on demand now (null: none); in linked mode they take its
    // state. Answers the node loading before.
    NodeData* SetLoadingChildren(NodeData* node) { return std::exchange(m_loadingChildren, node); }
    // Expands the node's ancestors and asks the listeners to bring it into view.
    void ShowNode(NodeData* node);

    // Virtual rows (rowsource.h). Setting a source replaces the parent's children. While a text
    // filter stands, each change below asks the branch's source again (a call out: Alive::No when
    // the answer destroyed the store).
    Alive SetVirtualChildren(NodeData* parent, RowSource* source, std::int32_t count);
    Alive InsertVirtual(NodeData* parent, std::int32_t position, std::int32_t count);
    Alive RemoveVirtual(NodeData* parent, std::int32_t position, std::int32_t count);
    // Moves `count` children of `parent` from `position` to `destination` of `to`'s children (a
    // position before the move; both virtual branches), the records among them with their subtrees.
    // False, changing nothing, for a move into a moved row's own subtree or out of range; true
    // too when the sources' answers to a text filter destroyed the store.
    bool MoveVirtual(NodeData* parent, std::int32_t position, std::int32_t count, NodeData* to,
                     std::int32_t destination);
    // Rows whose data changed: their nodes read the source again, and they repaint.
    Alive ChangeVirtual(NodeData* parent, std::int32_t position, std::int32_t count);
    // The branch shows `count` rows now; of its nodes, those in `keep` stay, at the positions given.
    Alive ResetVirtual(NodeData* parent, std::int32_t count,
                       const std::vector<std::pair<NodeData*, std::int32_t>>& keep);
    // A transient is taken by a handle: it becomes a node of the tree in its row's place.
    void Materialize(NodeData* transient);

    // Filters (treemodel_filter.cpp). While a filter stands, the nodes it hides are flagged
    // kFilteredOut and show no rows: the row index, and all that reads it, sees the shown rows
    // only. The ancestors of matches are open; the expansion from before the filter comes back
    // when it is cleared, with the user's expansions and collapses made while it stood. Nodes
    // added, moved and renamed while it stands are tested as they change, in O(depth): the counts
    // of matches below each node live in a side table that exists only while a filter stands.
    // A text filter asks the source of each virtual branch (below the root or a node that is not a
    // virtual row) which of its rows match, once per pass and again when the branch's rows are
    // inserted, removed, moved or reset: the rows it does not name show none, and the records in
    // the branch take the answer for their positions. A branch whose source cannot filter, any
    // branch under a predicate filter, and the branches below virtual rows show unfiltered.
    enum class FilterMode { KeepAncestors, KeepSubtrees, MarkMatches };
    // Whether a node matches; `callsOut` when it runs the caller's code, which then runs as a row
    // source's answer does: the tree's nodes do not change while it runs, and it may destroy the
    // tree.
    struct FilterTest {
        std::function<bool(NodeData*)> matches;
        bool callsOut = false;
        // A text filter's text and flags, which virtual branches' sources are asked with.
        bool asksSources = false;
        QString text;
        Qt::MatchFlags flags;
    };
    // Applies the filter to every node (replacing one that stands) and moves the selection and the
    // current node off the rows it hides (told as selection changes, to Report()). Alive::No when a
    // test destroyed the store. Nothing happens while a source answers.
    Alive SetFilter(FilterTest test, FilterMode mode);
    // Tests every node again with the filter that stands.
    Alive Refilter();
    // Applies the filter that stands in another mode.
    Alive SetFilterMode(FilterMode mode);
    // Drops the filter: every node shows again, with the expansion from before the filter, the
    // current node's ancestors open and its row brought into view.
    void ClearFilter();
    bool FilterStands() const { return m_filter != nullptr; }
    FilterMode CurrentFilterMode() const;
    // Whether the filter that stands hides the node; false while none stands.
    bool IsFilteredOut(const NodeData* node) const {
        return m_filter && node && !node->Has(kRemoved) && node->Has(kFilteredOut);
    }
    // Whether the node matches the filter that stands; false while none stands.
    bool IsFilterMatch(const NodeData* node) const {
        return m_filter && node && !node->Has(kRemoved) && node->Has(kFilterMatch);
    }

    // Recounts every row and sum from scratch and compares (a test aid).
    bool CheckIndex();

    // Moves on whenever a transient record may have gone: whoever keeps one without a handle
    // (the painted rows' boxes) knows it is stale once this has moved.
    std::uint64_t TransientEpoch() const { return m_transientEpoch; }
    // Whether the store is inside a call to a row source: the tree's rows must not change then.
    bool Answering() const { return m_answering > 0; }
    // A call to a row source, which may destroy the tree and the store with it while it answers:
    // the scope then leaves the store alone, and Lived() tells the caller.
    struct AnswerScope {
        explicit AnswerScope(TreeModel& m) : model(m), alive(m.m_alive) { ++model.m_answering; }
        ~AnswerScope() {
            if (*alive)
                --model.m_answering;
        }
        AnswerScope(const AnswerScope&) = delete;
        AnswerScope& operator=(const AnswerScope&) = delete;
        bool Lived() const { return *alive; }
        TreeModel& model;
        std::shared_ptr<const bool> alive;
    };

    // The watcher of arriving children; null for none (see ArrivalWatcher).
    void SetArrivalWatcher(ArrivalWatcher* watcher) { m_arrivals = watcher; }

    // Counts the changes told to the listeners: whoever keeps something derived from the rows
    // knows it is stale once this has moved.
    std::uint64_t Generation() const { return m_generation; }

private:
    template <class F> void Tell(F&& tell) {
        ++m_generation;
        for (TreeListener* l : m_listeners)
            tell(*l);
    }
    bool WantsRows() const {
        for (const TreeListener* l : m_listeners)
            if (l->WantsRows())
                return true;
        return false;
    }
    // The rows of `node`'s subtree changed by delta: update the sums up the path to the root.
    void Propagate(NodeData* node, std::int32_t delta);
    // The rows of `parent`'s children changed by delta: the same from the parent's own row.
    void PropagateInner(NodeData* parent, std::int32_t delta);
    // Flags a detached subtree removed, drops it from the key index (unless the whole index is being
    // dropped) and releases the tree's references.
    void Discard(NodeData* top, bool unindex);
    // A record for the virtual row at `position` of `parent`, from its source.
    NodeData* Transient(NodeData* parent, std::int32_t position);
    // InsertVirtual() without the filter's question.
    void InsertVirtualRows(NodeData* parent, std::int32_t position, std::int32_t count);
    void DropTransients(const NodeData* parent);
    // The row where `parent`'s child at `position` shows (-1: not shown, or no listener wants rows).
    std::int32_t ChildRow(NodeData* parent, std::int32_t position);
    void DropAllTransients();
    // Sets what a row's answer says on its record.
    static void ApplyRow(NodeData* d, const RowSource::Row& row);
    void Index(NodeData* node);
    // The spans of every shown row below `parent`'s children from..to: each open child's children,
    // and so on down.
    void AddShownBelow(NodeData* parent, std::int32_t from, std::int32_t to, SelectionSet::Spans& out);
    // Tells the listeners which runs were selected and deselected, and records them.
    // `inOrder`, when given, is the same change as the changes were made, one after another.
    void NoteSelection(SelectionSet::Spans&& selected, SelectionSet::Spans&& deselected,
                       std::vector<SelectionDelta::Change>* inOrder = nullptr);

    // Linked checks (treemodel_checks.cpp). A stamp: a toggle's time and state, which the node's
    // descendants stamped earlier take; and a barrier: the node's subtree takes no stamp of its
    // ancestors made before it (a subtree moved in, a virtual branch whose source answered anew).
    struct CheckStamp {
        std::uint64_t time = 0;
        std::uint64_t barrier = 0;
        Qt::CheckState state = Qt::Unchecked;
        bool hasState = false;
    };
    // The latest stamp that covers a node: among itself and its ancestors, past the barriers.
    struct CheckCover {
        std::uint64_t time = 0;
        Qt::CheckState state = Qt::Unchecked;
        bool any = false;
    };
    // A parent's children by state, valid while no cover is later than `time`.
    struct CheckCounts {
        std::uint64_t time = 0;
        std::int32_t checked = 0;
        std::int32_t partial = 0;
    };
    // What a change of a parent's children needs from before it.
    struct CheckBefore {
        NodeData* parent = nullptr;
        CheckCounts counts;
        Qt::CheckState state = Qt::Unchecked;
        bool hadChildren = false;
    };
    CheckCover CoverOf(const NodeData* node) const;
    CheckCounts CountsOf(const NodeData* parent, const CheckCover& cover) const;
    Qt::CheckState LinkedStateOf(const NodeData* node, const CheckCover& cover) const;
    static Qt::CheckState FlagState(const NodeData* node);
    static Qt::CheckState Derive(const CheckCounts& c, std::int32_t children);
    static void CountState(CheckCounts& c, Qt::CheckState s, int sign);
    CheckStamp& StampOf(NodeData* node);
    void SetStampState(NodeData* node, Qt::CheckState state);
    void StoreCounts(NodeData* parent, const CheckCounts& counts, bool covered);
    // Before and after `parent`'s children change: the counts move by `gone` and `came` (a child's
    // state each), and the ancestors follow. Changes are reported to `changes` when given.
    CheckBefore CheckBeforeChange(NodeData* parent) const;
    void CheckAfterChange(const CheckBefore& before, Qt::CheckState gone, bool hasGone, Qt::CheckState came,
                          bool hasCame, std::vector<std::pair<Node, Qt::CheckState>>* changes);
    // Walks up from `child`, whose state went from `was` to `now`, updating counts.
    void CheckPropagate(NodeData* child, Qt::CheckState was, Qt::CheckState now,
                        std::vector<std::pair<Node, Qt::CheckState>>* changes);
    // Linked hooks of the structural changes.
    void CheckInserted(const CheckBefore& before, NodeData* node);
    void CheckForget(NodeData* node);
    // A virtual branch got new answers (`renew`: its rows show them again): its counts are made from
    // its children, and its ancestors follow.
    void CheckRecountBranch(NodeData* parent, Qt::CheckState was, bool renew);
    // Recounts every node on the paths from each of `from` up to the root, from their children
    // (rows of branches moved between branches nested in each other).
    void CheckRecountPaths(std::initializer_list<NodeData*> from);
    // The state a virtual row answers, without a record.
    Qt::CheckState AnsweredState(NodeData* parent, std::int32_t position);
    // The node keeps the state it shows under `cover` (its cover before a change above it), and no
    // earlier stamp of its ancestors reaches its subtree.
    void PinCheckState(NodeData* node, const CheckCover& cover);
    // Counts a parent's children by the states they show now, from scratch: O(children).
    void RecountChildren(NodeData* parent);
    // Sets the shown descendants of `node` one by one (a filter stands).
    void CheckSetShown(NodeData* node, Qt::CheckState state);
    bool LinkedSet(NodeData* node, Qt::CheckState state,
                   std::vector<std::pair<Node, Qt::CheckState>>& changes);
    struct FilterState;
    // Tests one node against the filter; Alive::No when a predicate destroyed the store.
    Alive FilterTests(NodeData* node, bool& matches);
    // The filter's part of the changes below: what they call while a filter stands.
    Alive FilterInserted(NodeData* node, bool& rowsChanged);
    // The matches at and below a node, taken out when it leaves its place.
    std::int32_t FilterMatchesIn(const NodeData* node) const;
    void FilterRemoved(NodeData* parent, std::int32_t matches);
    void FilterMoved(NodeData* node, NodeData* oldParent, std::int32_t matches);
    Alive FilterCaptionChanged(NodeData* node);
    void FilterExpansionChanged(NodeData* node);
    // Asks the source of `parent`'s virtual rows which of them match the text filter: `answered`
    // false when it cannot. A call out: Alive::No when the answer destroyed the store.
    Alive AskFilterSource(NodeData* parent, bool& answered, std::vector<std::int32_t>& positions);
    // Shows the rows of `parent`'s virtual branch as `matches` (ascending positions; null: every
    // row) says, hiding the others when `hide`; answers the change of the branch's rows.
    std::int32_t ShowFilteredBranch(NodeData* parent, const std::vector<std::int32_t>* matches, bool hide);
    // Whether the filter that stands hides the rows of `parent`'s branch its source does not name.
    bool HidesUnmatched(const NodeData* parent) const;
    // The rows of a virtual branch changed while a filter stands: its source is asked again.
    Alive FilterBranchChanged(NodeData* parent);
    // Shows a branch its source answered for again, as the mode says for its parent now (a match
    // above it came or went); true when it did.
    bool ReshowBranch(NodeData* parent);
    // A transient's filter flags, from its branch's answer.
    void FilterTransient(NodeData* transient) const;
    // Tests every node; `saving`: the first pass of a filter, which saves the expansion.
    Alive FilterPass(bool saving);
    // Adds `delta` matches below every node from `from` up; the nodes whose shown state changes
    // are updated and their rows propagated. True when any changed.
    bool AddMatchesBelow(NodeData* from, std::int32_t delta);
    // Sets a node's shown state and filter expansion from its flags and counts; true on a change.
    bool UpdateFilterShown(NodeData* node);
    // Flags a subtree again after its ancestors' matches changed (for KeepSubtrees); true when a
    // row showed or hid.
    bool ReflagSubtree(NodeData* top);
    // Moves the selection and the current node off the rows the filter hides: the nodes the last
    // change hid, or `everything` selected.
    void LeaveHiddenRows(bool everything = false);
    // Whether any ancestor of `node` matches.
    bool AncestorMatches(const NodeData* node) const;

    // The records' memory, declared first so that it outlives every reference the store holds.
    NodeSlab m_slab;
    RootData m_root;
    KeyIndex m_keys;
    NodeData* m_current = nullptr;
    NodeData* m_anchor = nullptr;
    bool m_selectionFollowsCurrent = true;
    SelectionSet m_selection;
    SelectionDelta m_delta;
    std::function<Alive()> m_reporter;
    std::size_t m_nodeCount = 0;
    // Child-list bytes given back to malloc since the tree was last emptied.
    std::size_t m_listBytesFreed = 0;
    std::uint64_t m_generation = 0;
    QObject* m_owner;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once destroyed
    std::vector<TreeListener*> m_listeners;
    TreeColors m_colors;
    std::deque<NodeData*> m_transients; // held, newest last
    bool m_checksLinked = false;
    std::uint64_t m_checkClock = 0;
    std::uint64_t m_removals = 0;
    NodeData* m_loadingChildren = nullptr;
    std::unordered_map<const NodeData*, CheckStamp> m_checkStamps;  // kCheckMark
    std::unordered_map<const NodeData*, CheckCounts> m_checkCounts; // kCheckCounts
    std::function<Alive(NodeData*, Qt::CheckState)> m_checkReporter;
    std::uint64_t m_transientEpoch = 0;
    int m_answering = 0;
    ArrivalWatcher* m_arrivals = nullptr;
    std::unique_ptr<FilterState> m_filter; // null while no filter stands
};

template <class Visit>
bool TreeModel::PlaceOfRow(std::int32_t row, NodeData*& parent, std::int32_t& position, Visit&& visit) {
    if (row < 0 || row >= RowCount())
        return false;
    NodeData* n = &m_root;
    for (;;) {
        const ChildList& list = *n->children;
        std::int32_t before = 0;
        const std::int32_t at = list.PositionAtRow(row, before);
        visit(n, at);
        NodeData* c = list.At(at);
        if (!c || row == before) {
            parent = n;
            position = at;
            return true;
        }
        row -= before + 1;
        n = c;
    }
}

} // namespace OndoTreeView
