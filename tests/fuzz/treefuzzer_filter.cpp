// The fuzzer's filters: a text filter with the match types worked out naively here, a predicate on
// the caption's length, clearing, testing again and changing the mode, interleaved with every other
// operation. The reference works out which nodes a filter hides from its own captions and
// structure; the rows (ShownRows()) leave them out, and after each operation the selection and the
// current node the tree moved off hidden rows are taken into the reference where the rule says so.

#include "treefuzzer.h"

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

bool TreeFuzzer::FilterMatches(const ReferenceTree::Entry* e) const {
    if (m_filterKind == FilterKind::Predicate)
        return e->text.size() % m_filterDivisor == 0;
    const Qt::CaseSensitivity cs =
        m_filterFlags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (static_cast<int>(m_filterFlags & Qt::MatchTypeMask)) {
    case Qt::MatchExactly:
        return e->text == m_filterText;
    case Qt::MatchFixedString:
        return e->text.compare(m_filterText, cs) == 0;
    case Qt::MatchStartsWith:
        return e->text.startsWith(m_filterText, cs);
    case Qt::MatchEndsWith:
        return e->text.endsWith(m_filterText, cs);
    default:
        return e->text.contains(m_filterText, cs);
    }
}

std::unordered_set<const ReferenceTree::Entry*> TreeFuzzer::FilterHidden() const {
    std::unordered_set<const ReferenceTree::Entry*> hidden;
    if (m_filterKind == FilterKind::None || m_filterMode == TreeView::FilterMarkMatches)
        return hidden;
    std::unordered_map<const ReferenceTree::Entry*, bool> matches;
    for (const ReferenceTree::Entry* e : m_ref.Nodes())
        matches[e] = FilterMatches(e);
    // Shown: a match, an ancestor of one, or (keeping subtrees) below one; worked out per node.
    const auto below = [&](const ReferenceTree::Entry* e) {
        std::vector<const ReferenceTree::Entry*> work(e->children.begin(), e->children.end());
        while (!work.empty()) {
            const ReferenceTree::Entry* c = work.back();
            work.pop_back();
            if (matches[c])
                return true;
            work.insert(work.end(), c->children.begin(), c->children.end());
        }
        return false;
    };
    for (const ReferenceTree::Entry* e : m_ref.Nodes()) {
        bool above = false;
        for (const ReferenceTree::Entry* a = e->parent; a && !above; a = a->parent)
            above = matches[a];
        const bool shown = matches[e] || below(e) || (m_filterMode == TreeView::FilterKeepSubtrees && above);
        if (!shown)
            hidden.insert(e);
    }
    return hidden;
}

bool TreeFuzzer::ReconcileFilter() {
    if (m_filterKind == FilterKind::None && !m_filterTouched)
        return true;
    m_filterTouched = m_filterKind != FilterKind::None;
    const std::unordered_set<const ReferenceTree::Entry*> hidden = FilterHidden();
    for (ReferenceTree::Entry* e : m_ref.Nodes()) {
        const bool out = hidden.count(e) != 0;
        if (!FUZZ_EXPECT(e->handle.isFilteredOut() == out,
                         QStringLiteral("%1 is %2filtered out").arg(Label(e->handle), out ? "not " : "")))
            return false;
        // Nodes the filter hid left the selection, reported as they left (the mirror checks the
        // signals); a handler may have shown them again since.
        if (e->selected && !e->handle.isSelected())
            e->selected = false;
    }
    // The current node a hidden row left: OpFilter() checks where it goes; handlers may move it on.
    const Node now = View()->currentNode();
    if (!m_ref.Current() || m_ref.Current()->handle != now)
        m_ref.SetCurrentNode(m_ref.Find(now), QItemSelectionModel::NoUpdate);
    return true;
}

const ReferenceTree::Entry* TreeFuzzer::FilterTarget(const ReferenceTree::Entry* current) const {
    // A node the filter does not hide stays current, shown or inside a collapsed branch.
    const std::unordered_set<const ReferenceTree::Entry*> hidden = FilterHidden();
    bool gone = false;
    for (const ReferenceTree::Entry* a = current; a && !gone; a = a->parent)
        gone = hidden.count(a) != 0;
    if (!gone)
        return current;
    const std::vector<const ReferenceTree::Entry*> rows = ShownRows();
    const std::unordered_set<const ReferenceTree::Entry*> shown(rows.begin(), rows.end());
    // The nearest shown ancestor, else the next shown row, else the previous one.
    for (const ReferenceTree::Entry* a = current->parent; a; a = a->parent)
        if (shown.count(a))
            return a;
    const std::vector<ReferenceTree::Entry*> order = m_ref.PreOrder();
    const auto at = std::find(order.begin(), order.end(), current);
    for (auto it = at; it != order.end(); ++it)
        if (shown.count(*it))
            return *it;
    for (auto it = at; it != order.begin();)
        if (shown.count(*--it))
            return *it;
    return nullptr;
}

void TreeFuzzer::OpFilter() {
    const int reactions = m_stats.reactions;
    const ReferenceTree::Entry* current = m_ref.Current();
    const int what = m_dice.Below(10);
    // Whether the call tests every node, moving the current node off hidden rows; an open label
    // editor keeps its node current: a filter does not close it.
    bool tested = Editor() == nullptr;
    if (what < 4) {
        static const std::vector<QString> texts = {
            QStringLiteral("a"),  QStringLiteral("al"),    QStringLiteral("b"),    QStringLiteral("ga"),
            QStringLiteral("ra"), QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("x"),
        };
        static const std::vector<Qt::MatchFlag> types = {Qt::MatchContains,    Qt::MatchContains,
                                                         Qt::MatchStartsWith,  Qt::MatchEndsWith,
                                                         Qt::MatchFixedString, Qt::MatchExactly};
        const QString text = m_dice.Pick(texts);
        Qt::MatchFlags flags = m_dice.Pick(types);
        if (m_dice.Chance(0.3))
            flags |= Qt::MatchCaseSensitive;
        Say(QStringLiteral("setFilterText('%1', %2)").arg(text).arg(int(flags)));
        m_filterKind = FilterKind::Text;
        m_filterText = text;
        m_filterFlags = flags;
        BySelectionCall("setFilterText", [&] { View()->setFilterText(text, flags); });
    } else if (what < 6) {
        const int divisor = m_dice.Between(1, 4);
        Say(QStringLiteral("setFilter(caption length divisible by %1)").arg(divisor));
        m_filterKind = FilterKind::Predicate;
        m_filterDivisor = divisor;
        BySelectionCall("setFilter", [&] {
            View()->setFilter([divisor](const Node& n) { return n.text().size() % divisor == 0; });
        });
    } else if (what < 8) {
        Say(QStringLiteral("clearFilter()"));
        m_filterKind = FilterKind::None;
        BySelectionCall("clearFilter", [&] { View()->clearFilter(); });
    } else if (what < 9) {
        Say(QStringLiteral("invalidateFilter()"));
        BySelectionCall("invalidateFilter", [&] { View()->invalidateFilter(); });
    } else {
        const auto mode = static_cast<TreeView::FilterMode>(m_dice.Below(3));
        Say(QStringLiteral("setFilterMode(%1)").arg(mode));
        tested = tested && mode != m_filterMode; // the same mode tests nothing again
        m_filterMode = mode;
        BySelectionCall("setFilterMode", [&] { View()->setFilterMode(mode); });
    }
    if (!Alive())
        return;
    m_filterTouched = true;
    FUZZ_EXPECT(View()->isFilterActive() == (m_filterKind != FilterKind::None),
                QStringLiteral("isFilterActive() is %1").arg(View()->isFilterActive()));
    // Unless a handler moved it on, a current node the filter hid went to the nearest shown
    // ancestor, else the next shown row, else the previous one.
    if (!tested || m_stats.reactions != reactions || !current || m_filterKind == FilterKind::None ||
        !m_ref.Find(current->handle))
        return;
    const ReferenceTree::Entry* to = FilterTarget(current);
    const Node expected = to ? to->handle : Node();
    FUZZ_EXPECT(View()->currentNode() == expected,
                QStringLiteral("the filter moved the current node from %1 to %2, %3 expected")
                    .arg(Label(current->handle), Label(View()->currentNode()), Label(expected)));
}

} // namespace fuzz
