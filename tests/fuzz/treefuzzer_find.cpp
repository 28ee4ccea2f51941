// The fuzzer's find: findNodes() with random texts, flags and starting nodes compared with a plain
// walk of the reference in display order, and findNext() and findPrevious() compared with the same
// walk from the current node: the node they answer, the current node and selection they leave
// (through the reference, which CheckAll() compares), and the ancestors they open.

#include "treefuzzer.h"

#include <unordered_set>

#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace fuzz {

using OndoTreeView::Node;
using OndoTreeView::NodeMatches;
using OndoTreeView::TreeView;
using F = QItemSelectionModel;

namespace {

// The comparison findNodes() documents, written out on whole strings.
bool Matches(const QString& caption, const QString& text, Qt::MatchFlags flags) {
    const Qt::CaseSensitivity cs =
        flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int kind = static_cast<int>(flags.toInt() & 0x07);
    // An empty text is part of every caption, an empty one too (which QString, null, may deny).
    if (text.isEmpty() &&
        (kind == Qt::MatchContains || kind == Qt::MatchStartsWith || kind == Qt::MatchEndsWith))
        return true;
    switch (kind) {
    case Qt::MatchContains:
        return caption.contains(text, cs);
    case Qt::MatchStartsWith:
        return caption.startsWith(text, cs);
    case Qt::MatchEndsWith:
        return caption.endsWith(text, cs);
    case Qt::MatchWildcard: {
        const QRegularExpression rx(QRegularExpression::wildcardToRegularExpression(text),
                                    cs == Qt::CaseSensitive ? QRegularExpression::NoPatternOption
                                                            : QRegularExpression::CaseInsensitiveOption);
        return rx.match(caption).hasMatch();
    }
    default: // Qt::MatchExactly (case-sensitive) and Qt::MatchFixedString
        return caption.compare(text, flags.testFlag(Qt::MatchFixedString) ? cs : Qt::CaseSensitive) == 0;
    }
}

// Whole rows the viewport shows, at least one (as the tree counts them when it scrolls).
int WholeRows(const TreeView* v) {
    return std::max(1, v->viewport()->height() / std::max(1, v->rowHeight()));
}

QString FlagsText(Qt::MatchFlags flags) {
    return QStringLiteral("0x%1").arg(flags.toInt(), 0, 16);
}

} // namespace

QString TreeFuzzer::PickFindText() {
    QString text;
    const int how = m_dice.Below(10);
    const Node source = PickLive();
    if (how < 7 && !source.isNull()) {
        const QString caption = source.text();
        const int at = m_dice.Below(static_cast<int>(caption.size()) + 1);
        text = caption.mid(at, m_dice.Between(0, 4));
    } else if (how < 9) {
        text = QChar('a' + m_dice.Below(26));
    }
    if (m_dice.Chance(0.25))
        text = text.toUpper();
    return text;
}

Qt::MatchFlags TreeFuzzer::PickMatchFlags(QString& text, bool wrapOften) {
    static const Qt::MatchFlag kinds[] = {Qt::MatchContains, Qt::MatchStartsWith,  Qt::MatchEndsWith,
                                          Qt::MatchExactly,  Qt::MatchFixedString, Qt::MatchWildcard};
    Qt::MatchFlags flags = kinds[m_dice.Below(static_cast<int>(std::size(kinds)))];
    if (m_dice.Chance(0.3))
        flags |= Qt::MatchCaseSensitive;
    if (m_dice.Chance(wrapOften ? 0.7 : 0.4))
        flags |= Qt::MatchWrap;
    if ((flags.toInt() & 0x07) == Qt::MatchWildcard)
        text = m_dice.Chance(0.5) ? text + QStringLiteral("*")
                                  : QStringLiteral("*") + text + QStringLiteral("?*");
    return flags;
}

bool TreeFuzzer::CheckFindNodes() {
    QString text = PickFindText();
    const Qt::MatchFlags flags = PickMatchFlags(text, false);
    const Node from = m_dice.Chance(0.3) ? Node() : PickAny();
    // The plain walk: the reference in display order from `from`, then around to it.
    QList<Node> expected;
    const std::vector<ReferenceTree::Entry*> order = m_ref.PreOrder();
    const ReferenceTree::Entry* start = m_ref.Find(from);
    if (from.isNull() || start) {
        const auto n = order.size();
        std::size_t first = 0;
        while (start && order[first] != start)
            ++first;
        const std::size_t steps = start && flags.testFlag(Qt::MatchWrap) ? n : n - first;
        for (std::size_t i = 0; i < steps; ++i) {
            const ReferenceTree::Entry* e = order[(first + i) % n];
            if (Matches(e->text, text, flags))
                expected.push_back(e->handle);
        }
    }
    const QList<Node> found = View()->findNodes(text, flags, from).toList();
    if (found == expected)
        return true;
    QStringList foundLabels, expectedLabels;
    for (const Node& n : found)
        foundLabels << Label(n);
    for (const Node& n : expected)
        expectedLabels << Label(n);
    return FUZZ_EXPECT(false, QStringLiteral("findNodes('%1', %2, %3) found [%4], [%5] expected")
                                  .arg(text, FlagsText(flags), Label(from), foundLabels.join(' '),
                                       expectedLabels.join(' ')));
}

void TreeFuzzer::OpFindNext() {
    const bool forward = m_dice.Chance(0.6);
    QString text = PickFindText();
    const Qt::MatchFlags flags = PickMatchFlags(text, true);
    // The match: the reference in display order from the node after (before) the current node,
    // around to the current node itself with the wrap.
    const std::vector<ReferenceTree::Entry*> order = m_ref.PreOrder();
    const auto n = static_cast<int>(order.size());
    ReferenceTree::Entry* current = m_ref.Current();
    int at = -1;
    for (int i = 0; i < n && current; ++i)
        if (order[static_cast<std::size_t>(i)] == current)
            at = i;
    // Nodes a filter hides are passed over.
    const std::unordered_set<const ReferenceTree::Entry*> hidden = FilterHidden();
    ReferenceTree::Entry* expected = nullptr;
    const int steps = at < 0 ? n : (flags.testFlag(Qt::MatchWrap) ? n : (forward ? n - 1 - at : at));
    for (int i = 0; i < steps && !expected; ++i) {
        const int k = at < 0 ? (forward ? i : n - 1 - i) : (forward ? at + 1 + i : at - 1 - i);
        ReferenceTree::Entry* e = order[static_cast<std::size_t>(((k % n) + n) % n)];
        if (Matches(e->text, text, flags) && !hidden.count(e))
            expected = e;
    }
    const Node expectedNode = expected ? expected->handle : Node();
    Say(QStringLiteral("%1('%2', %3)").arg(forward ? "findNext" : "findPrevious", text, FlagsText(flags)));
    if (expected)
        m_ref.SetCurrentNode(expected, F::ClearAndSelect);
    const int reactions = m_stats.reactions;
    const Node found = BySelectionCall(forward ? "findNext" : "findPrevious", [&] {
        return forward ? View()->findNext(text, flags) : View()->findPrevious(text, flags);
    });
    if (!FUZZ_EXPECT(found == expectedNode,
                     QStringLiteral("it found %1, %2 expected").arg(Label(found), Label(expectedNode))))
        return;
    // Unless a handler of the selection's signals changed the tree: the match is current, its
    // ancestors open, its row in view.
    if (found.isNull() || !Alive() || !m_failure.isEmpty() || m_stats.reactions != reactions)
        return;
    TreeView* v = View();
    if (!FUZZ_EXPECT(v->currentNode() == found,
                     QStringLiteral("the current node is %1").arg(Label(v->currentNode()))))
        return;
    for (Node p = found.parent(); !p.isNull(); p = p.parent())
        if (!FUZZ_EXPECT(p.isExpanded(), QStringLiteral("its ancestor %1 stayed closed").arg(Label(p))))
            return;
    const int row = v->rowOf(found);
    const int top = v->rowOf(v->firstVisibleNode());
    FUZZ_EXPECT(row >= 0 && row >= top && row < top + WholeRows(v),
                QStringLiteral("its row %1 is out of view below top row %2").arg(row).arg(top));
}

} // namespace fuzz
