// The fuzzer's check states: setCheckState() by code at any level in either check mode, switches
// of the mode, and moves of nodes, each compared with the reference, which computes every state by
// walking subtrees (referencechecks.cpp). The user's toggles (clicks on boxes, Space, the
// accessibility action) come through the input operations; the reference follows them through
// checkStateChanged(), whose order it checks for the calls made here.

#include "treefuzzer.h"

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

Qt::CheckState RandomCheckState(Dice& dice) {
    const int r = dice.Below(5);
    return r < 2 ? Qt::Checked : r < 4 ? Qt::Unchecked : Qt::PartiallyChecked;
}

} // namespace

void TreeFuzzer::OnCheckStateChanged(const Node& node, Qt::CheckState state) {
    if (m_closing || !Alive() || !m_failure.isEmpty())
        return;
    if (m_recordChecks)
        m_checkSignals.emplace_back(node, state);
    ReferenceTree::Entry* e = m_ref.Find(node);
    if (!FUZZ_EXPECT(e, QStringLiteral("checkStateChanged names %1, not in the tree").arg(Label(node))))
        return;
    // The node set comes first; its ancestors then agree with the reference already.
    if (m_ref.Shown(e) == state)
        return;
    if (!FUZZ_EXPECT(state != Qt::PartiallyChecked || !m_ref.Linked() || e->children.empty(),
                     QStringLiteral("checkStateChanged(%1, partly checked) disagrees with its children")
                         .arg(Label(node))))
        return;
    m_ref.SetCheck(e, state);
}

void TreeFuzzer::OpCheckStates() {
    const int what = m_dice.Below(10);
    if (what == 0) {
        const bool linked = m_dice.Chance(0.6);
        Say(QStringLiteral("setCheckMode(%1)").arg(linked ? "linked" : "independent"));
        View()->setCheckMode(linked ? TreeView::LinkedChecks : TreeView::IndependentChecks);
        m_ref.SetLinked(linked);
        return;
    }
    if (what < 3) {
        // A move, accepted or refused, as the reference decides.
        const Node node = PickLive();
        const Node parent = m_dice.Chance(0.2) ? Node() : m_dice.Chance(0.1) ? PickForeign() : PickLive();
        const int count = parent.isNull() ? View()->topLevelNodeCount() : parent.childCount();
        const int position = m_dice.Chance(0.3) ? -1 : m_dice.Below(count + 2);
        Say(QStringLiteral("moveTo(%1, %2) of %3").arg(Label(parent)).arg(position).arg(Label(node)));
        const bool moved = ByCode("moveTo", [&] { return node.moveTo(parent, position); });
        const bool expected = m_ref.Move(node, parent, position);
        FUZZ_EXPECT(moved == expected, QStringLiteral("moveTo answered %1").arg(moved));
        return;
    }
    const Node node = PickAny();
    const Qt::CheckState state = RandomCheckState(m_dice);
    ReferenceTree::Entry* e = m_ref.Find(node);
    const bool live = e || m_otherRef.Contains(node);
    // The node and its ancestors as they show before the call.
    std::vector<std::pair<Node, Qt::CheckState>> path;
    for (const ReferenceTree::Entry* a = e; a; a = a->parent)
        path.emplace_back(a->handle, m_ref.Shown(a));
    const bool refuses = e && m_ref.Linked() && state == Qt::PartiallyChecked && !e->children.empty();
    Say(QStringLiteral("setCheckState(%1) of %2").arg(int(state)).arg(Label(node)));
    const int reactions = m_stats.reactions;
    m_checkSignals.clear();
    m_recordChecks = true;
    const bool done = ByCode("setCheckState", [&] { return node.setCheckState(state); });
    m_recordChecks = false;
    if (!FUZZ_EXPECT(done == (live && !refuses), QStringLiteral("setCheckState answered %1").arg(done)) ||
        !e || m_stats.reactions != reactions || !Alive())
        return;
    // No handler acted: the node shows the state, and the signals name it (if it changed) and then
    // each ancestor whose state changed, innermost first.
    if (refuses) {
        FUZZ_EXPECT(m_checkSignals.empty(), QStringLiteral("a refused setCheckState raised a signal"));
        return;
    }
    if (m_ref.Find(node))
        FUZZ_EXPECT(node.checkState() == state, QStringLiteral("setCheckState does not read back"));
    std::vector<std::pair<Node, Qt::CheckState>> expected;
    for (const auto& [handle, before] : path) {
        const ReferenceTree::Entry* a = m_ref.Find(handle);
        const Qt::CheckState now = a ? m_ref.Shown(a) : before;
        if (now != before)
            expected.emplace_back(handle, now);
    }
    if (!FUZZ_EXPECT(m_checkSignals.size() == expected.size(),
                     QStringLiteral("setCheckState raised %1 checkStateChanged(), not %2")
                         .arg(m_checkSignals.size())
                         .arg(expected.size())))
        return;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (!FUZZ_EXPECT(m_checkSignals[i] == expected[i],
                         QStringLiteral("checkStateChanged() %1 named %2 with %3, not %4 with %5")
                             .arg(i)
                             .arg(Label(m_checkSignals[i].first))
                             .arg(int(m_checkSignals[i].second))
                             .arg(Label(expected[i].first))
                             .arg(int(expected[i].second))))
            return;
}

bool TreeFuzzer::CheckCheckStates() {
    if (!Alive() || !m_failure.isEmpty())
        return m_failure.isEmpty();
    if (!FUZZ_EXPECT((View()->checkMode() == TreeView::LinkedChecks) == m_ref.Linked(),
                     QStringLiteral("the check mode is not the reference's")))
        return false;
    for (const ReferenceTree::Entry* e : m_ref.Nodes()) {
        const Qt::CheckState shown = e->handle.checkState();
        if (!FUZZ_EXPECT(shown == m_ref.Shown(e), QStringLiteral("node %1 shows check state %2, not %3")
                                                      .arg(Label(e->handle))
                                                      .arg(int(shown))
                                                      .arg(int(m_ref.Shown(e)))))
            return false;
    }
    return true;
}

} // namespace fuzz
