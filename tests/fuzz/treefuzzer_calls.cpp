// The operations on the calls of Qt's tree views: edit(), the expanding and collapsing calls,
// scrollTo() and keyboardSearch(). Each is a change made by code, so it runs in a CodeCall scope,
// which fails the run for any signal it raises but the fetches of the on-demand nodes it opens.
// Where no handler reacted, the call's outcome is checked against the reference: which nodes
// opened, closed and were fetched, where the row landed, which node the search found.
// The flip of the layout direction is here too, as an operation of its own.

#include "treefuzzer.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <algorithm>
#include <unordered_map>

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

QString HintName(TreeView::ScrollHint hint) {
    switch (hint) {
    case TreeView::EnsureVisible:
        return QStringLiteral("EnsureVisible");
    case TreeView::PositionAtTop:
        return QStringLiteral("PositionAtTop");
    case TreeView::PositionAtBottom:
        return QStringLiteral("PositionAtBottom");
    case TreeView::PositionAtCenter:
        return QStringLiteral("PositionAtCenter");
    }
    return QStringLiteral("?");
}

// The rows the viewport shows in full, as scrolling counts them: at least one.
int WholeRows(const TreeView* v) {
    return std::max(1, v->viewport()->height() / std::max(1, v->rowHeight()));
}

} // namespace

std::vector<TreeFuzzer::NodeState> TreeFuzzer::Snapshot() const {
    std::vector<NodeState> states;
    states.reserve(m_ref.Size());
    for (const ReferenceTree::Entry* e : m_ref.Nodes())
        states.push_back({e->handle, e->handle.isExpanded(), e->onDemand, m_ref.Depth(e)});
    return states;
}

bool TreeFuzzer::CheckExpansion(const char* call, const std::vector<NodeState>& before,
                                const std::function<bool(const NodeState&)>& opened, bool closesOthers,
                                int fetches) {
    const QString name = QString::fromLatin1(call);
    int expectedFetches = 0;
    for (const NodeState& s : before) {
        const ReferenceTree::Entry* e = m_ref.Find(s.handle);
        if (!FUZZ_EXPECT(e, QStringLiteral("%1() removed %2").arg(name, Label(s.handle))))
            return false;
        const Node& n = s.handle;
        if (opened(s)) {
            // A node closed on demand is fetched first; the fetch handler added nothing here.
            const bool fetched = s.onDemand && !s.expanded;
            expectedFetches += fetched ? 1 : 0;
            if (!FUZZ_EXPECT(e->onDemand == (s.onDemand && !fetched),
                             QStringLiteral("%1() %2 %3, closed on demand")
                                 .arg(name, fetched ? "did not fetch" : "fetched", Label(n))) ||
                !FUZZ_EXPECT(n.childCount() == 0 || n.isExpanded(),
                             QStringLiteral("%1() left %2 with %3 children closed")
                                 .arg(name, Label(n))
                                 .arg(n.childCount())) ||
                !FUZZ_EXPECT(
                    !fetched || n.childCount() > 0 || !n.isExpanded(),
                    QStringLiteral("%1() opened %2, fetched and still childless").arg(name, Label(n))))
                return false;
            continue;
        }
        if (!FUZZ_EXPECT(e->onDemand == s.onDemand,
                         QStringLiteral("%1() fetched %2, which it does not open").arg(name, Label(n))) ||
            !FUZZ_EXPECT(closesOthers ? !n.isExpanded() : n.isExpanded() == s.expanded,
                         QStringLiteral("%1() %2 %3, which it leaves %4")
                             .arg(name, n.isExpanded() ? "opened" : "closed", Label(n),
                                  closesOthers ? "closed" : "alone")))
            return false;
    }
    return FUZZ_EXPECT(m_fetches - fetches == expectedFetches,
                       QStringLiteral("%1() raised %2 fetches, %3 expected")
                           .arg(name)
                           .arg(m_fetches - fetches)
                           .arg(expectedFetches));
}

void TreeFuzzer::OpEdit() {
    const Node selected = View()->selectedNode();
    const Node node = !selected.isNull() && m_dice.Chance(0.3) ? selected : PickAny();
    const bool open = Editor() != nullptr;
    // A node a filter hides has no row to edit on.
    const bool expected = m_ref.Contains(node) && !open && !FilterHidden().count(m_ref.Find(node));
    // The editor takes the focus; from outside the tree that is the tree's focus gain.
    QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && (focus == View() || View()->isAncestorOf(focus));
    Say(QStringLiteral("edit(%1)%2").arg(Label(node), open ? " with an editor open" : ""));
    const int reactions = m_stats.reactions;
    bool done = false;
    {
        const CodeCall call(*this, "edit", !focusInside);
        done = View()->edit(node);
    }
    if (!Alive() || !m_failure.isEmpty())
        return;
    if (!FUZZ_EXPECT(done == expected, QStringLiteral("edit() answered %1").arg(done)) || !done ||
        reactions != m_stats.reactions)
        return;
    for (Node p = node.parent(); !p.isNull(); p = p.parent())
        if (!FUZZ_EXPECT(p.isExpanded(), QStringLiteral("edit() left ancestor %1 closed").arg(Label(p))))
            return;
    const int row = View()->rowOf(node);
    const int top = View()->rowOf(View()->firstVisibleNode());
    if (!FUZZ_EXPECT(row >= top && row < top + WholeRows(View()),
                     QStringLiteral("edit() left row %1 out of view below top row %2").arg(row).arg(top)))
        return;
    QLineEdit* editor = Editor();
    if (!FUZZ_EXPECT(editor && editor->text() == node.text(),
                     QStringLiteral("edit() opened no editor on the caption of %1").arg(Label(node))))
        return;
    // The editor starts where the caption starts: at its left edge left to right, at its right
    // edge right to left.
    const QRect label = View()->partRect(node, TreeView::HitLabel);
    const QRect box = editor->geometry();
    const bool rtl = View()->layoutDirection() == Qt::RightToLeft;
    FUZZ_EXPECT(box.intersects(label) && (rtl ? box.right() == label.right() : box.left() == label.left()),
                QStringLiteral("%1: the editor at %2,%3 %4x%5 is not over the caption at %6,%7 %8x%9")
                    .arg(rtl ? "right to left" : "left to right")
                    .arg(box.x())
                    .arg(box.y())
                    .arg(box.width())
                    .arg(box.height())
                    .arg(label.x())
                    .arg(label.y())
                    .arg(label.width())
                    .arg(label.height()));
}

void TreeFuzzer::OpExpandAll() {
    Say(QStringLiteral("expandAll()"));
    const std::vector<NodeState> before = Snapshot();
    const int fetches = m_fetches;
    {
        const CodeCall call(*this, "expandAll");
        View()->expandAll();
    }
    if (!Alive() || !m_failure.isEmpty())
        return;
    // Every node with children opens; nothing is fetched, so every mark stays.
    if (!FUZZ_EXPECT(m_fetches == fetches, QStringLiteral("expandAll() fetched")))
        return;
    for (const NodeState& s : before) {
        const ReferenceTree::Entry* e = m_ref.Find(s.handle);
        if (!FUZZ_EXPECT(e && e->onDemand == s.onDemand,
                         QStringLiteral("expandAll() changed %1").arg(Label(s.handle))) ||
            !FUZZ_EXPECT(s.handle.childCount() == 0 || s.handle.isExpanded(),
                         QStringLiteral("expandAll() left %1 with children closed").arg(Label(s.handle))))
            return;
    }
}

void TreeFuzzer::OpCollapseAll() {
    Say(QStringLiteral("collapseAll()"));
    const int fetches = m_fetches;
    {
        const CodeCall call(*this, "collapseAll");
        View()->collapseAll();
    }
    if (!Alive() || !m_failure.isEmpty() ||
        !FUZZ_EXPECT(m_fetches == fetches, QStringLiteral("collapseAll() fetched")))
        return;
    for (const ReferenceTree::Entry* e : m_ref.Nodes())
        if (!FUZZ_EXPECT(!e->handle.isExpanded(),
                         QStringLiteral("collapseAll() left %1 open").arg(Label(e->handle))))
            return;
}

void TreeFuzzer::OpExpandRecursively() {
    const Node node = PickAny();
    const int depth = m_dice.Pick(std::vector<int>{-1, -1, 0, 1, 1, 2, 3});
    const bool live = m_ref.Contains(node);
    Say(QStringLiteral("expandRecursively(%1, %2)").arg(Label(node)).arg(depth));
    // Each node's level below `node`: 0 for the node itself, -1 outside its subtree.
    std::unordered_map<const void*, int> below;
    const std::vector<NodeState> before = Snapshot();
    if (live)
        for (const NodeState& s : before) {
            int level = 0;
            Node p = s.handle;
            while (!p.isNull() && p != node) {
                p = p.parent();
                ++level;
            }
            below[s.handle.data_ptr()] = p.isNull() ? -1 : level;
        }
    const int reactions = m_stats.reactions;
    const int fetches = m_fetches;
    bool done = false;
    {
        const CodeCall call(*this, "expandRecursively");
        done = View()->expandRecursively(node, depth);
    }
    if (!m_failure.isEmpty())
        return;
    // A fetch handler may have removed the node, or the whole tree with it.
    const bool stays = Alive() && m_ref.Contains(node);
    if (!FUZZ_EXPECT(done == (live && stays),
                     QStringLiteral("expandRecursively() answered %1 for %2 %3")
                         .arg(done)
                         .arg(stays ? "a node in the tree" : "a node not in the tree", Label(node))) ||
        !done || reactions != m_stats.reactions)
        return;
    CheckExpansion(
        "expandRecursively", before,
        [&](const NodeState& s) {
            const int level = below[s.handle.data_ptr()];
            return level >= 0 && (depth < 0 || level <= depth);
        },
        false, fetches);
}

void TreeFuzzer::OpExpandToDepth() {
    const int depth = m_dice.Pick(std::vector<int>{-1, 0, 0, 1, 1, 2, 3, 6});
    Say(QStringLiteral("expandToDepth(%1)").arg(depth));
    const std::vector<NodeState> before = Snapshot();
    const int reactions = m_stats.reactions;
    const int fetches = m_fetches;
    {
        const CodeCall call(*this, "expandToDepth");
        View()->expandToDepth(depth);
    }
    if (!Alive() || !m_failure.isEmpty() || reactions != m_stats.reactions)
        return;
    // Levels 0 to `depth` open, deeper ones close.
    CheckExpansion(
        "expandToDepth", before, [depth](const NodeState& s) { return s.level <= depth; }, true, fetches);
}

void TreeFuzzer::OpScrollTo() {
    const Node node = PickAny();
    const auto hint = static_cast<TreeView::ScrollHint>(m_dice.Below(4));
    const bool live = m_ref.Contains(node);
    TreeView* v = View();
    // The top row keeps its number while the call opens the node's ancestors.
    const int topBefore = v->rowOf(v->firstVisibleNode());
    Say(QStringLiteral("scrollTo(%1, %2)").arg(Label(node), HintName(hint)));
    const int fetches = m_fetches;
    bool done = false;
    {
        const CodeCall call(*this, "scrollTo");
        done = v->scrollTo(node, hint);
    }
    if (!Alive() || !m_failure.isEmpty())
        return;
    if (!FUZZ_EXPECT(done == live, QStringLiteral("scrollTo() answered %1").arg(done)) || !done ||
        !FUZZ_EXPECT(m_fetches == fetches, QStringLiteral("scrollTo() fetched")))
        return;
    for (Node p = node.parent(); !p.isNull(); p = p.parent())
        if (!FUZZ_EXPECT(p.isExpanded(), QStringLiteral("scrollTo() left ancestor %1 closed").arg(Label(p))))
            return;
    // A node a filter hides stays hidden: nothing scrolls to it.
    if (FilterHidden().count(m_ref.Find(node)))
        return;
    // Where the hint puts the row, as far as the scroll range allows.
    const int row = v->rowOf(node);
    const int visible = WholeRows(v);
    const int maxTop = std::max(0, v->rowCount() - visible);
    const int top = v->rowOf(v->firstVisibleNode());
    int expected = top;
    switch (hint) {
    case TreeView::EnsureVisible:
        // The fewest rows: none when the row is in view already.
        if (topBefore >= 0)
            expected = row < topBefore              ? std::min(row, maxTop)
                       : row >= topBefore + visible ? row - visible + 1
                                                    : topBefore;
        break;
    case TreeView::PositionAtTop:
        expected = std::clamp(row, 0, maxTop);
        break;
    case TreeView::PositionAtBottom:
        expected = std::clamp(row - visible + 1, 0, maxTop);
        break;
    case TreeView::PositionAtCenter:
        expected = std::clamp(row - (visible - 1) / 2, 0, maxTop);
        break;
    }
    FUZZ_EXPECT(top == expected && row >= top && row < top + visible,
                QStringLiteral("scrollTo(%1, %2) put row %3 of %4 at %5 from the top, with %6 whole rows in "
                               "view; top row %7 expected (%8 before)")
                    .arg(Label(node), HintName(hint))
                    .arg(row)
                    .arg(v->rowCount())
                    .arg(row - top)
                    .arg(visible)
                    .arg(expected)
                    .arg(topBefore));
}

void TreeFuzzer::OpKeyboardSearch() {
    QString search;
    const int how = m_dice.Below(10);
    const Node source = PickLive();
    if (how < 6 && !source.isNull())
        search = source.text().left(m_dice.Between(1, 3));
    else if (how < 8)
        search = QChar('a' + m_dice.Below(26));
    else if (how < 9)
        search = m_dice.Chance(0.5) ? QStringLiteral("AL") : QStringLiteral("node 1");
    if (m_dice.Chance(0.3))
        search = search.toUpper();
    TreeView* v = View();
    // With a keyboard input interval of 0 every search starts a new prefix: the node it finds is
    // the first shown one whose caption starts with it, from the row after the selection (or its
    // nearest shown ancestor) on, wrapping around.
    const bool fresh = QGuiApplication::styleHints()->keyboardInputInterval() == 0;
    const Node selectedBefore = v->selectedNode();
    Node expected = selectedBefore;
    if (fresh && !search.isEmpty()) {
        const std::vector<const ReferenceTree::Entry*> rows = ShownRows();
        const int count = static_cast<int>(rows.size());
        Node anchor = selectedBefore;
        while (!anchor.isNull() && v->rowOf(anchor) < 0)
            anchor = anchor.parent();
        const int from = anchor.isNull() ? 0 : v->rowOf(anchor) + 1;
        for (int i = 0; i < count; ++i) {
            const ReferenceTree::Entry* e = rows[static_cast<std::size_t>((from + i) % count)];
            if (e->text.startsWith(search, Qt::CaseInsensitive)) {
                expected = e->handle;
                break;
            }
        }
    }
    Say(QStringLiteral("keyboardSearch('%1')%2").arg(search, fresh ? "" : " within the input interval"));
    const int reactions = m_stats.reactions;
    {
        const CodeCall call(*this, "keyboardSearch", false, true);
        v->keyboardSearch(search);
    }
    // The node found is checked unless a handler of the selection's signals changed the tree.
    if (!Alive() || !m_failure.isEmpty() || m_stats.reactions != reactions)
        return;
    const Node selected = v->selectedNode();
    if (fresh &&
        !FUZZ_EXPECT(selected == expected, QStringLiteral("keyboardSearch('%1') selected %2, %3 expected")
                                               .arg(search, Label(selected), Label(expected))))
        return;
    // A node found is selected and scrolled into view.
    if (selected == selectedBefore)
        return;
    const int row = v->rowOf(selected);
    const int top = v->rowOf(v->firstVisibleNode());
    FUZZ_EXPECT(row >= 0 && row >= top && row < top + WholeRows(v),
                QStringLiteral("keyboardSearch('%1') selected %2 at row %3, out of view below top row %4")
                    .arg(search, Label(selected))
                    .arg(row)
                    .arg(top));
}

void TreeFuzzer::OpLayoutDirection() {
    FlipDirection();
}

void TreeFuzzer::RandomViewCall() {
    if (!Alive())
        return;
    TreeView* v = View();
    const Node node = PickAny();
    switch (m_dice.Below(7)) {
    case 0: {
        Say(QStringLiteral("edit(%1)").arg(Label(node)));
        QWidget* focus = QApplication::focusWidget();
        const CodeCall call(*this, "edit", !(focus && (focus == v || v->isAncestorOf(focus))));
        static_cast<void>(v->edit(node));
        break;
    }
    case 1: {
        Say(QStringLiteral("expandAll()"));
        const CodeCall call(*this, "expandAll");
        v->expandAll();
        break;
    }
    case 2: {
        Say(QStringLiteral("collapseAll()"));
        const CodeCall call(*this, "collapseAll");
        v->collapseAll();
        break;
    }
    case 3: {
        const int depth = m_dice.Between(-1, 2);
        Say(QStringLiteral("expandRecursively(%1, %2)").arg(Label(node)).arg(depth));
        const CodeCall call(*this, "expandRecursively");
        static_cast<void>(v->expandRecursively(node, depth));
        break;
    }
    case 4: {
        const int depth = m_dice.Between(-1, 2);
        Say(QStringLiteral("expandToDepth(%1)").arg(depth));
        const CodeCall call(*this, "expandToDepth");
        v->expandToDepth(depth);
        break;
    }
    case 5: {
        const auto hint = static_cast<TreeView::ScrollHint>(m_dice.Below(4));
        Say(QStringLiteral("scrollTo(%1, %2)").arg(Label(node), HintName(hint)));
        const CodeCall call(*this, "scrollTo");
        static_cast<void>(v->scrollTo(node, hint));
        break;
    }
    default: {
        const QString search = node.text().left(1);
        Say(QStringLiteral("keyboardSearch('%1')").arg(search));
        const CodeCall call(*this, "keyboardSearch", false, true);
        v->keyboardSearch(search);
        break;
    }
    }
}

} // namespace fuzz
