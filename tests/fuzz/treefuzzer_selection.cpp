// The selection under the fuzzer: the selection calls as operations and as handlers' reactions,
// each worked out on the reference before the tree is called (a handler's reaction to the signals
// the call raises then comes after it, on both); a mirror that follows selectionChanged() and
// currentNodeChanged() alone; and the comparison of the tree's selection with the reference and
// the mirror. After the user's gestures the reference takes the tree's selection, once the tree
// agrees with itself and with the mirror.

#include "treefuzzer.h"

#include <unordered_map>
#include <unordered_set>

using OndoTreeView::Node;
using OndoTreeView::NodeRange;
using OndoTreeView::NodeSelection;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

using F = QItemSelectionModel;

// Written as two hex digits at least, so that flags that have no single name can be read in the
// log: Select | Rows gives 0x22, ClearAndSelect gives 0x03.
QString FlagsText(F::SelectionFlags flags) {
    return QStringLiteral("0x%1").arg(int(flags), 2, 16, QLatin1Char('0'));
}

// The label function is passed in because naming a node takes the fuzzer's own Label(), which a
// free function cannot reach.
QString RangesText(const NodeSelection& ranges, const std::function<QString(const Node&)>& label) {
    QStringList parts;
    for (const NodeRange& r : ranges)
        parts << QStringLiteral("%1[%2..%3]").arg(label(r.parent)).arg(r.first).arg(r.last);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Six draws in ten take a combination with a plain meaning; the rest take a number below 128,
// which covers the seven flag bits from Clear (1) to Columns (64) and so reaches contradictory
// mixes such as Select with Deselect.
F::SelectionFlags TreeFuzzer::PickFlags() {
    if (m_dice.Chance(0.6))
        return m_dice.Pick(std::vector<F::SelectionFlags>{
            F::Select, F::Deselect, F::Toggle, F::ClearAndSelect, F::Clear, F::SelectCurrent,
            F::ToggleCurrent, F::Select | F::Rows, F::NoUpdate});
    // Any mix, Current, Rows and Columns included.
    return F::SelectionFlags(m_dice.Below(128));
}

TreeView::SelectionMode TreeFuzzer::PickMode() {
    return TreeView::SelectionMode(m_dice.Below(5));
}

// --- The calls, on the reference and the tree ----------------------------------------------------

bool TreeFuzzer::SelectNode(const Node& node, F::SelectionFlags command) {
    // Looked up before the call, because handlers run inside it and may change the tree. After the
    // call the pointer is only compared with null, never followed, so it does not matter whether
    // the entry still exists.
    ReferenceTree::Entry* e = m_ref.Find(node);
    Say(QStringLiteral("select(%1, %2)").arg(Label(node), FlagsText(command)));
    // A node the reference does not hold must be refused, so the reference stays as it was and the
    // expected answer below is false.
    if (e)
        m_ref.ApplyCommand({e}, command);
    const bool done = BySelectionCall("select", [&] { return View()->select(node, command); });
    FUZZ_EXPECT(done == (e != nullptr), QStringLiteral("select(%1) answered %2").arg(Label(node)).arg(done));
    return done;
}

// Draws up to three ranges, some reaching past the children or naming a parent outside the tree.
// One such parent makes the whole call invalid: the tree must then answer false and the reference
// is left alone, even for the good ranges. Indices out of bounds do not make it invalid; they are
// cut to the children that exist.
bool TreeFuzzer::SelectRanges(F::SelectionFlags command) {
    NodeSelection ranges;
    std::vector<ReferenceTree::Entry*> named;
    bool valid = true;
    for (int i = m_dice.Between(0, 3); i > 0; --i) {
        const Node parent = PickParent();
        const ReferenceTree::Entry* p = m_ref.Find(parent);
        // A null parent means the top level and is valid; only a parent that is not null and that
        // the reference cannot find spoils the call.
        if (!parent.isNull() && !p)
            valid = false;
        const auto& children = m_ref.ChildrenOf(p);
        // For a parent that was not found, the children fetched above are not its own, so their
        // number says nothing; 3 merely gives the draws below some bounds to work with.
        const int count = p || parent.isNull() ? static_cast<int>(children.size()) : 3;
        // The bounds run past both ends on purpose. With 3 children, a draw of -2..1 names
        // children 0 and 1 after the cut below, and 2..1 is a reversed range that names none; both
        // leave the call valid.
        const int first = m_dice.Between(-2, count + 1);
        const int last = m_dice.Between(first - 1, count + 2);
        // Ranges of one call do not overlap, so that naming a node twice does not toggle it twice.
        bool overlaps = false;
        for (const NodeRange& r : ranges)
            overlaps = overlaps || (r.parent == parent && r.first <= last && first <= r.last);
        // A range that overlaps is dropped, not drawn again, so the call may carry fewer ranges
        // than the loop count, down to none at all.
        if (overlaps)
            continue;
        ranges.push_back({parent, first, last});
        // Nodes are gathered only while the call is still valid, since the list is not used
        // otherwise. The same cut to 0..count - 1 is what the tree is expected to apply to the
        // ranges it receives uncut.
        if (valid && (p || parent.isNull()))
            for (int at = std::max(0, first); at <= std::min(last, count - 1); ++at)
                named.push_back(children[static_cast<std::size_t>(at)]);
    }
    Say(QStringLiteral("select(%1, %2)")
            .arg(RangesText(ranges, [this](const Node& n) { return Label(n); }), FlagsText(command)));
    // All the ranges go to the reference as one command. Applied range by range, a command with
    // Clear in it would drop what the earlier ranges had just selected.
    if (valid)
        m_ref.ApplyCommand(named, command);
    const bool done = BySelectionCall("select ranges", [&] { return View()->select(ranges, command); });
    FUZZ_EXPECT(done == valid, QStringLiteral("select(ranges) answered %1").arg(done));
    return done;
}

bool TreeFuzzer::SetCurrent(const Node& node, F::SelectionFlags command) {
    ReferenceTree::Entry* e = m_ref.Find(node);
    // Null is an accepted argument here, unlike in SelectNode(): the reference then gets a null
    // entry as its current node. A node that is neither null nor found must be refused.
    const bool valid = e || node.isNull();
    Say(QStringLiteral("setCurrentNode(%1, %2)").arg(Label(node), FlagsText(command)));
    if (valid)
        m_ref.SetCurrentNode(e, command);
    const bool done =
        BySelectionCall("setCurrentNode", [&] { return View()->setCurrentNode(node, command); });
    FUZZ_EXPECT(done == valid, QStringLiteral("setCurrentNode(%1) answered %2").arg(Label(node)).arg(done));
    return done;
}

bool TreeFuzzer::SetSelected(const Node& node, bool selected) {
    ReferenceTree::Entry* e = m_ref.Find(node);
    // The call goes through the node and not through View(), so a node belonging to the other tree
    // is expected to answer true as well. It is not in m_ref, whose selection therefore stays
    // untouched.
    const bool live = e || m_otherRef.Contains(node);
    Say(QStringLiteral("setSelected(%1) of %2").arg(selected).arg(Label(node)));
    if (e)
        m_ref.SetSelected(e, selected);
    const bool done = BySelectionCall("setSelected", [&] { return node.setSelected(selected); });
    FUZZ_EXPECT(done == live, QStringLiteral("setSelected answered %1").arg(done));
    return done;
}

// This call, like selectAll() and clearSelection() below, gives no answer to compare, so a
// disagreement shows only in the mirror as signals arrive or in the next CheckSelection().
void TreeFuzzer::SetMode(TreeView::SelectionMode mode) {
    Say(QStringLiteral("setSelectionMode(%1)").arg(mode));
    m_ref.SetMode(mode);
    BySelectionCall("setSelectionMode", [&] { View()->setSelectionMode(mode); });
}

void TreeFuzzer::SelectAll() {
    Say(QStringLiteral("selectAll()"));
    // The reference is given the rows shown at this moment, so they have to be collected before
    // the tree is called and handlers can change what is shown.
    m_ref.SelectAll(ShownRows());
    BySelectionCall("selectAll", [&] { View()->selectAll(); });
}

void TreeFuzzer::ClearSelection() {
    Say(QStringLiteral("clearSelection()"));
    m_ref.ClearSelection();
    BySelectionCall("clearSelection", [&] { View()->clearSelection(); });
}

void TreeFuzzer::RandomSelectionCall() {
    if (!Alive())
        return;
    switch (m_dice.Below(7)) {
    case 0:
        SelectNode(PickAny(), PickFlags());
        break;
    case 1:
        SelectRanges(PickFlags());
        break;
    case 2:
        // NoUpdate gets its own share on top of the small one it has in PickFlags(), so that
        // moving the current node without a selection command is tried often.
        SetCurrent(PickAny(), m_dice.Chance(0.3) ? F::NoUpdate : PickFlags());
        break;
    case 3:
        SetSelected(PickAny(), m_dice.Chance(0.7));
        break;
    case 4:
        SetMode(PickMode());
        break;
    case 5:
        SelectAll();
        break;
    default:
        ClearSelection();
        break;
    }
}

// --- The operations ----------------------------------------------------------------------------

void TreeFuzzer::OpSelectionMode() {
    SetMode(PickMode());
}

void TreeFuzzer::OpSelect() {
    SelectNode(PickAny(), PickFlags());
}

void TreeFuzzer::OpSelectRanges() {
    SelectRanges(PickFlags());
}

void TreeFuzzer::OpSetCurrent() {
    SetCurrent(PickAny(), m_dice.Chance(0.3) ? F::NoUpdate : PickFlags());
}

void TreeFuzzer::OpSelectAll() {
    SelectAll();
}

void TreeFuzzer::OpClearSelection() {
    ClearSelection();
}

void TreeFuzzer::OpSetSelected() {
    SetSelected(PickAny(), m_dice.Chance(0.75));
}

// --- The mirror --------------------------------------------------------------------------------

void TreeFuzzer::ConnectMirror(FuzzTree* view) {
    // Starts from nothing, so the view must have no selection and no current node when it is
    // connected; otherwise its first signals would not fit the mirror.
    m_mirror.clear();
    m_mirrorCurrent = Node();
    // Connected before the hostile handlers, so that the mirror takes each change before a
    // reaction makes the next one.
    QObject::connect(view, &TreeView::selectionChanged, view,
                     [this](const NodeSelection& selected, const NodeSelection& deselected) {
                         // The mirror has to be updated before OnSignal(), because whatever that
                         // sets off may change the selection again and raise a nested signal,
                         // which is judged against the mirror.
                         MirrorSelection(selected, deselected);
                         OnSignal({"selectionChanged"});
                     });
    QObject::connect(view, &TreeView::currentNodeChanged, view, [this](Node current, Node previous) {
        MirrorCurrent(current, previous);
        OnSignal({"currentNodeChanged", current});
    });
}

// Has to run before each use of the mirror: a node that was removed while selected gets no
// deselection signal, and left in place it would make the mirror larger than the tree's selection.
// The map keeps the Node beside its pointer so that it can be asked whether it was removed.
void TreeFuzzer::PruneMirror() {
    // Nodes leave the selection and the current node silently as they leave the tree.
    std::erase_if(m_mirror, [](const auto& item) { return item.second.isRemoved(); });
    if (m_mirrorCurrent.isRemoved())
        m_mirrorCurrent = Node();
}

// Replays one signal on the mirror and checks that it describes a real change. The ranges are
// resolved against the live tree, so this works only while the signal is being delivered, before
// the children move. It stops at the first failed expectation, leaving the mirror partly updated;
// later signals are then ignored because m_failure is set.
void TreeFuzzer::MirrorSelection(const NodeSelection& selected, const NodeSelection& deselected) {
    if (m_closing || !m_failure.isEmpty() || !Alive())
        return;
    PruneMirror();
    TreeView* v = View();
    Say(QStringLiteral("selectionChanged(+%1, -%2)")
            .arg(RangesText(selected, [this](const Node& n) { return Label(n); }),
                 RangesText(deselected, [this](const Node& n) { return Label(n); })));
    // Each range names nodes of the tree as it is now that the change is made.
    auto apply = [&](const NodeSelection& ranges, bool select) {
        for (const NodeRange& r : ranges) {
            const Node& p = r.parent;
            if (!FUZZ_EXPECT(
                    p.isNull() || (!p.isRemoved() && p.tree() == v),
                    QStringLiteral("selectionChanged names parent %1 outside the tree").arg(Label(p))))
                return false;
            // The bounds are checked against the present child count before any child is fetched,
            // so the loop below never asks for an index that does not exist.
            const int count = p.isNull() ? v->topLevelNodeCount() : p.childCount();
            if (!FUZZ_EXPECT(0 <= r.first && r.first <= r.last && r.last < count,
                             QStringLiteral("selectionChanged names %1[%2..%3] of %4 children")
                                 .arg(Label(p))
                                 .arg(r.first)
                                 .arg(r.last)
                                 .arg(count)))
                return false;
            for (int i = r.first; i <= r.last; ++i) {
                const Node n = p.isNull() ? v->topLevelNode(i) : p.child(i);
                const bool had = m_mirror.count(n.data_ptr()) != 0;
                // Only nodes whose state changes may be named. If the mirror holds child 2, a
                // selected range 1..3 fails at child 2. As the mirror is updated node by node, a
                // node named twice in one list fails the second time too.
                if (!FUZZ_EXPECT(had != select, QStringLiteral("selectionChanged %1 %2, which was %3")
                                                    .arg(select ? "selects" : "deselects", Label(n),
                                                         had ? "selected" : "not selected")))
                    return false;
                if (select)
                    m_mirror.emplace(n.data_ptr(), n);
                else
                    m_mirror.erase(n.data_ptr());
            }
        }
        return true;
    };
    // Deselections go first. A node named in both lists therefore passes only if it was selected
    // before the signal; in the other order it would fail as already selected.
    if (!apply(deselected, false) || !apply(selected, true))
        return;
    // Catches a change the signal left out. With 3 nodes mirrored, a signal of +2 and -1 leaves 4,
    // and the tree must count 4 at this very moment.
    FUZZ_EXPECT(static_cast<qint64>(m_mirror.size()) == v->selectionCount(),
                QStringLiteral("after selectionChanged the signals name %1 selected nodes, the tree %2")
                    .arg(m_mirror.size())
                    .arg(v->selectionCount()));
}

// Each signal must continue from the last one: after A became current, a move to B has to arrive
// as (B, A), and B must already be the tree's current node when it does.
void TreeFuzzer::MirrorCurrent(const Node& current, const Node& previous) {
    if (m_closing || !m_failure.isEmpty() || !Alive())
        return;
    PruneMirror();
    Say(QStringLiteral("currentNodeChanged(%1, %2)").arg(Label(current), Label(previous)));
    // A previous node that has left the tree left the mirror's current node silently.
    FUZZ_EXPECT((previous.isRemoved() ? Node() : previous) == m_mirrorCurrent && current != previous,
                QStringLiteral("currentNodeChanged(%1, %2) after the signals left %3 current")
                    .arg(Label(current), Label(previous), Label(m_mirrorCurrent))) &&
        FUZZ_EXPECT(current == View()->currentNode(),
                    QStringLiteral("currentNodeChanged(%1) while %2 is current")
                        .arg(Label(current), Label(View()->currentNode())));
    m_mirrorCurrent = current;
}

// --- The comparison ------------------------------------------------------------------------------

bool TreeFuzzer::CheckSelectionAlone() {
    // Takes only the shape of the tree from the reference, that is its nodes, their children and
    // their order, and never the reference's selected flags. That is why it can also run when the
    // reference's selection is out of date, as AdoptSelection() needs.
    TreeView* v = View();
    const std::vector<ReferenceTree::Entry*> order = m_ref.PreOrder();
    std::unordered_map<const void*, int> place;
    for (std::size_t i = 0; i < order.size(); ++i)
        place.emplace(order[i]->handle.data_ptr(), static_cast<int>(i));
    // selection(): disjoint ranges of nodes in the tree, in display order.
    std::unordered_set<const void*> seen;
    // Starts below the first place, 0, so that a range beginning at the first top-level node
    // passes.
    int lastPlace = -1;
    const NodeSelection ranges = v->selection();
    for (const NodeRange& r : ranges) {
        const ReferenceTree::Entry* p = m_ref.Find(r.parent);
        if (!FUZZ_EXPECT(r.parent.isNull() || p,
                         QStringLiteral("selection() names parent %1 outside the tree").arg(Label(r.parent))))
            return false;
        const auto& children = m_ref.ChildrenOf(p);
        if (!FUZZ_EXPECT(0 <= r.first && r.first <= r.last && r.last < static_cast<int>(children.size()),
                         QStringLiteral("selection() names %1[%2..%3] of %4 children")
                             .arg(Label(r.parent))
                             .arg(r.first)
                             .arg(r.last)
                             .arg(children.size())))
            return false;
        // Ranges are ordered by their first node only. With A holding A1 and A2, followed by B,
        // the places are 0, 1, 2 and 3; a full selection gives the top level 0..1 at place 0, then
        // A's 0..1 at place 1.
        const int at = place.at(children[static_cast<std::size_t>(r.first)]->handle.data_ptr());
        if (!FUZZ_EXPECT(at > lastPlace,
                         QStringLiteral("selection() is out of display order: %1")
                             .arg(RangesText(ranges, [this](const Node& n) { return Label(n); }))))
            return false;
        lastPlace = at;
        for (int i = r.first; i <= r.last; ++i)
            if (!FUZZ_EXPECT(seen.insert(children[static_cast<std::size_t>(i)]->handle.data_ptr()).second,
                             QStringLiteral("selection() names %1 twice")
                                 .arg(Label(children[static_cast<std::size_t>(i)]->handle))))
                return false;
    }
    // Every node says whether it is selected as the ranges do, and the count agrees.
    for (const ReferenceTree::Entry* e : order) {
        // From here on, the set built from selection() is the yardstick, and the node's own
        // answer, the view's answer, the count and the node list are each held against it.
        const bool in = seen.count(e->handle.data_ptr()) != 0;
        if (!FUZZ_EXPECT(e->handle.isSelected() == in && v->isSelected(e->handle) == in,
                         QStringLiteral("%1 says it is %2selected, selection() says otherwise")
                             .arg(Label(e->handle), in ? "not " : "")))
            return false;
    }
    if (!FUZZ_EXPECT(v->selectionCount() == static_cast<qint64>(seen.size()),
                     QStringLiteral("selectionCount() is %1, selection() names %2")
                         .arg(v->selectionCount())
                         .arg(seen.size())))
        return false;
    // selectedNodes(): the same nodes in display order.
    const OndoTreeView::SelectedNodes nodes = v->selectedNodes();
    // Built by walking the whole tree in pre-order, so the comparison below covers the order of
    // selectedNodes() as well as its contents.
    QList<Node> expected;
    for (const ReferenceTree::Entry* e : order)
        if (seen.count(e->handle.data_ptr()))
            expected.push_back(e->handle);
    QList<Node> walked;
    for (const Node& n : nodes)
        walked.push_back(n);
    if (!FUZZ_EXPECT(walked == expected && nodes.toList() == expected && nodes.count() == expected.size() &&
                         nodes.isEmpty() == expected.isEmpty(),
                     QStringLiteral("selectedNodes() gives %1 nodes, not the %2 selected in display order")
                         .arg(walked.size())
                         .arg(expected.size())))
        return false;
    // The current node is in the tree; in SingleSelection it is the selection.
    const Node current = v->currentNode();
    if (!FUZZ_EXPECT(current.isNull() || m_ref.Contains(current),
                     QStringLiteral("the current node %1 is not in the tree").arg(Label(current))) ||
        !FUZZ_EXPECT(v->selectedNode() == current,
                     QStringLiteral("selectedNode() %1 is not the current node %2")
                         .arg(Label(v->selectedNode()), Label(current))))
        return false;
    if (v->selectionMode() == TreeView::SingleSelection &&
        !FUZZ_EXPECT(expected == (current.isNull() ? QList<Node>{} : QList<Node>{current}),
                     QStringLiteral("in SingleSelection %1 nodes are selected with %2 current")
                         .arg(expected.size())
                         .arg(Label(current))))
        return false;
    // The mirror of the signals holds what the tree holds.
    PruneMirror();
    // Equal sizes and every mirrored node found in the tree's set together prove the two sets
    // equal, so no second loop in the other direction is needed.
    bool same = m_mirror.size() == seen.size();
    for (const auto& item : m_mirror)
        same = same && seen.count(item.first);
    return FUZZ_EXPECT(same, QStringLiteral("the signals leave %1 nodes selected, the tree %2")
                                 .arg(m_mirror.size())
                                 .arg(seen.size())) &&
           FUZZ_EXPECT(m_mirrorCurrent == current, QStringLiteral("the signals leave %1 current, the tree %2")
                                                       .arg(Label(m_mirrorCurrent), Label(current)));
}

// The tree's own consistency is checked first, so that a failure below means it differs from the
// expected selection and not that its answers contradict each other.
bool TreeFuzzer::CheckSelection() {
    if (!CheckSelectionAlone())
        return false;
    TreeView* v = View();
    if (!FUZZ_EXPECT(
            v->selectionMode() == m_ref.Mode(),
            QStringLiteral("selectionMode() is %1, %2 expected").arg(v->selectionMode()).arg(m_ref.Mode())))
        return false;
    for (const ReferenceTree::Entry* e : m_ref.Nodes())
        if (!FUZZ_EXPECT(e->handle.isSelected() == e->selected,
                         QStringLiteral("%1 is %2selected").arg(Label(e->handle), e->selected ? "not " : "")))
            return false;
    const Node current = m_ref.Current() ? m_ref.Current()->handle : Node();
    return FUZZ_EXPECT(
        v->currentNode() == current,
        QStringLiteral("the current node is %1, %2 expected").arg(Label(v->currentNode()), Label(current)));
}

// If the check fails, the reference keeps its old selection and the failure stands; adopting first
// would turn a wrong selection into the expected one.
void TreeFuzzer::AdoptSelection() {
    if (!Alive() || !m_failure.isEmpty() || !CheckSelectionAlone())
        return;
    m_ref.Adopt(*View());
}

} // namespace fuzz
