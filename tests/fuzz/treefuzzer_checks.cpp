// The comparison of the tree with the reference after an operation: every node's place, caption,
// key and mark; the rows (the pre-order walk of nodes whose ancestors are all expanded, as the
// tree says they are); the selection; findNode() with duplicate keys; the removed handles; and
// the hit test against the parts' boxes, in either layout direction, and the parts' order along the
// row; the first and last visible nodes. Each check names the node and what differs.

#include "treefuzzer.h"

#include <QLineEdit>
#include <unordered_map>

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

// Removed handles compared per check, taken in turn; their setters are tried on a few.
constexpr int kRemovedPerCheck = 40;
// Both limits apply per reference, and a check goes through the removed handles of the tree and of
// the other tree in turn. With enough removed in each, that makes up to 80 handles compared and
// setters tried on up to 6.
constexpr int kRemovedSettersPerCheck = 3;

} // namespace

// The checks are chained with short-circuit operators, so the first one that fails ends the pass
// and its report is the one that stands. The structure of both trees comes first because the later
// checks go through the reference's handles and count on them being nodes of the view.
bool TreeFuzzer::CheckAll() {
    // A view that is gone with no failure recorded counts as a pass. Once a failure is recorded,
    // further calls answer false without comparing anything or raising the check count.
    if (!Alive() || !m_failure.isEmpty())
        return m_failure.isEmpty();
    ++m_stats.checks;
    QLineEdit* editor = Editor();
    // Editors are told apart by pointer, so one that stays open over several checks is counted
    // once. One that opens and closes between two checks is not counted.
    if (editor && editor != m_lastEditor) {
        ++m_stats.labelEdits;
        m_lastEditor = editor;
    }
    if (View()->layoutDirection() == Qt::RightToLeft)
        ++m_stats.rightToLeftChecks;
    if (!CheckStructure(View(), m_ref, "tree") || !CheckStructure(m_otherTree, m_otherRef, "other tree") ||
        !CheckRows() || !CheckFind() || !CheckFindNodes() || !CheckRemovedHandles() || !CheckGeometry() ||
        !CheckVisibleNodes())
        return false;
    return ReconcileFilter() && CheckSelection() && CheckCheckStates();
}

// Compares one view with its reference in both directions: the roots by index, then from each node
// up to its parent and down to its children. Expansion plays no part, so nodes under collapsed
// parents are compared too. The word in which only serves the messages.
bool TreeFuzzer::CheckStructure(TreeView* view, const ReferenceTree& ref, const char* which) {
    const QString tree = QString::fromLatin1(which);
    const auto& roots = ref.Roots();
    // The counts have to agree before the loop below asks for roots by index. Equal counts and
    // equal handles at each index together also rule out a surplus root in the view.
    if (!FUZZ_EXPECT(view->topLevelNodeCount() == static_cast<int>(roots.size()),
                     QStringLiteral("the %1 has %2 root nodes, %3 expected")
                         .arg(tree)
                         .arg(view->topLevelNodeCount())
                         .arg(roots.size())))
        return false;
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (!FUZZ_EXPECT(
                view->topLevelNode(static_cast<int>(i)) == roots[i]->handle,
                QStringLiteral("root %1 of the %2 is %3, %4 expected")
                    .arg(i)
                    .arg(tree, Label(view->topLevelNode(static_cast<int>(i))), Label(roots[i]->handle))))
            return false;
    // The walk covers the reference's entries only. A node that the view holds in excess still
    // shows up, as a wrong root count above or a wrong child count at its parent.
    for (const ReferenceTree::Entry* e : ref.Nodes()) {
        const Node& n = e->handle;
        const QString name = Label(n);
        if (!FUZZ_EXPECT(!n.isRemoved() && n.tree() == view,
                         QStringLiteral("%1 left the %2").arg(name, tree)) ||
            !FUZZ_EXPECT(n.text() == e->text, QStringLiteral("%1 has caption '%2', '%3' expected")
                                                  .arg(name, n.text().left(40), e->text.left(40))) ||
            !FUZZ_EXPECT(n.key() == e->key,
                         QStringLiteral("%1 has key '%2', '%3' expected").arg(name, n.key(), e->key)) ||
            !FUZZ_EXPECT(n.childrenOnDemand() == e->onDemand,
                         QStringLiteral("%1 is %2 on demand").arg(name, e->onDemand ? "not" : "")))
            return false;
        // A root entry has no parent entry, so the view is expected to answer a null Node for it.
        const Node parent = e->parent ? e->parent->handle : Node();
        if (!FUZZ_EXPECT(
                n.parent() == parent,
                QStringLiteral("%1 has parent %2, %3 expected").arg(name, Label(n.parent()), Label(parent))))
            return false;
        // For a root, e->parent is null and the sibling list is that of the roots, so roots and
        // inner nodes share the same position check. The position is the index in that list: the
        // third sibling is expected at 2.
        const auto& siblings = ref.ChildrenOf(e->parent);
        const int position =
            static_cast<int>(std::find(siblings.begin(), siblings.end(), e) - siblings.begin());
        if (!FUZZ_EXPECT(n.position() == position, QStringLiteral("%1 is at position %2, %3 expected")
                                                       .arg(name)
                                                       .arg(n.position())
                                                       .arg(position)))
            return false;
        const int count = static_cast<int>(e->children.size());
        if (!FUZZ_EXPECT(
                n.childCount() == count,
                QStringLiteral("%1 has %2 children, %3 expected").arg(name).arg(n.childCount()).arg(count)))
            return false;
        for (int i = 0; i < count; ++i)
            if (!FUZZ_EXPECT(n.child(i) == e->children[static_cast<std::size_t>(i)]->handle,
                             QStringLiteral("child %1 of %2 is %3").arg(i).arg(name, Label(n.child(i)))))
                return false;
        // Probes one step past either end. A node with 3 children is asked for child -1 and child
        // 3, a leaf for -1 and 0, and each answer must be null.
        if (!FUZZ_EXPECT(n.child(-1).isNull() && n.child(count).isNull(),
                         QStringLiteral("%1 answers a child out of range").arg(name)))
            return false;
    }
    return true;
}

// Builds the expected rows with an explicit stack instead of recursion. With roots A and B, and A
// expanded over A1 and A2, the stack starts as B, A; popping A pushes A2, A1, and the rows come
// out as A, A1, A2, B.
std::vector<const ReferenceTree::Entry*> TreeFuzzer::ShownRows() const {
    std::vector<const ReferenceTree::Entry*> rows;
    // The roots go in reversed because the stack is popped from its end, which has to be the first
    // root. The children are pushed reversed for the same reason.
    std::vector<const ReferenceTree::Entry*> work(m_ref.Roots().rbegin(), m_ref.Roots().rend());
    const std::unordered_set<const ReferenceTree::Entry*> hidden = FilterHidden();
    while (!work.empty()) {
        const ReferenceTree::Entry* e = work.back();
        work.pop_back();
        if (hidden.count(e))
            continue; // a filter hides it with its subtree
        rows.push_back(e);
        // The expansion state is read from the view's node, not from the reference. Children of a
        // collapsed node never reach the stack, so their whole subtree stays out of the rows.
        if (e->handle.isExpanded())
            work.insert(work.end(), e->children.rbegin(), e->children.rend());
    }
    return rows;
}

// Tests the mapping both ways: nodeAtRow() for each expected row, then rowOf() for each node of
// the reference, shown or not.
bool TreeFuzzer::CheckRows() {
    TreeView* v = View();
    const std::vector<const ReferenceTree::Entry*> rows = ShownRows();
    const int count = static_cast<int>(rows.size());
    if (!FUZZ_EXPECT(v->rowCount() == count,
                     QStringLiteral("%1 rows, %2 expected").arg(v->rowCount()).arg(count)))
        return false;
    // Keyed by the handle's data pointer, which serves as the node's identity here, so that
    // looking up each node below needs no search through the rows.
    std::unordered_map<const void*, int> rowOf;
    for (int i = 0; i < count; ++i) {
        const Node& n = rows[static_cast<std::size_t>(i)]->handle;
        rowOf[n.data_ptr()] = i;
        if (!FUZZ_EXPECT(
                v->nodeAtRow(i) == n,
                QStringLiteral("row %1 shows %2, %3 expected").arg(i).arg(Label(v->nodeAtRow(i)), Label(n))))
            return false;
    }
    if (!FUZZ_EXPECT(v->nodeAtRow(-1).isNull() && v->nodeAtRow(count).isNull(),
                     QStringLiteral("a row out of range shows a node")))
        return false;
    for (const ReferenceTree::Entry* e : m_ref.Nodes()) {
        auto it = rowOf.find(e->handle.data_ptr());
        // A node missing from the map is under a collapsed ancestor or hidden by the filter, and
        // its row must be -1.
        const int expected = it == rowOf.end() ? -1 : it->second;
        if (!FUZZ_EXPECT(v->rowOf(e->handle) == expected, QStringLiteral("rowOf(%1) is %2, %3 expected")
                                                              .arg(Label(e->handle))
                                                              .arg(v->rowOf(e->handle))
                                                              .arg(expected)))
            return false;
    }
    return FUZZ_EXPECT(v->rowOf(Node()) == -1 && v->rowOf(PickForeign()) == -1 &&
                           v->rowOf(PickRemoved()) == -1,
                       QStringLiteral("rowOf of a node not in the tree is not -1"));
}

bool TreeFuzzer::CheckFind() {
    // None of these keys has to be present or absent, since the reference decides what is
    // expected. They cover the null key, a key numbered one past the current serial, and the keys
    // of a removed and a foreign node.
    std::vector<QString> keys = {QString(), QStringLiteral("k%1").arg(m_keySerial + 1), PickRemoved().key(),
                                 PickForeign().key()};
    for (int i = 0; i < 6; ++i)
        keys.push_back(PickLive().key());
    for (const QString& key : keys) {
        const Node found = View()->findNode(key);
        // Where several nodes share a key, only the reference's first one is accepted; another
        // node with the same key fails.
        const Node expected = m_ref.FirstWithKey(key);
        if (!FUZZ_EXPECT(
                found == expected,
                QStringLiteral("findNode('%1') is %2, %3 expected").arg(key, Label(found), Label(expected))))
            return false;
        // The same keys go to the other tree, measured against its own reference, so a key held by
        // one tree must not change what the other answers.
        const Node other = m_otherTree->findNode(key);
        if (!FUZZ_EXPECT(other == m_otherRef.FirstWithKey(key),
                         QStringLiteral("the other tree's findNode('%1') is %2").arg(key, Label(other))))
            return false;
    }
    return true;
}

bool TreeFuzzer::CheckRemovedHandles() {
    for (const ReferenceTree* ref : {&m_ref, &m_otherRef}) {
        const auto& removed = ref->RemovedHandles();
        // Skipped before the draw below, which needs at least one handle to choose from.
        if (removed.empty())
            continue;
        const int size = static_cast<int>(removed.size());
        // Starts at a random handle and wraps around. With 100 removed handles and a start of 90,
        // the loop takes 90 to 99 and then 0 to 29; with 10 or fewer it takes each one once.
        const int start = m_dice.Below(size);
        for (int k = 0; k < std::min(size, kRemovedPerCheck); ++k) {
            const ReferenceTree::Removed& r = removed[static_cast<std::size_t>((start + k) % size)];
            const Node& n = r.handle;
            const QString name = Label(n);
            if (!FUZZ_EXPECT(n.isRemoved() && n.tree() == nullptr,
                             QStringLiteral("%1 is back in a tree").arg(name)) ||
                !FUZZ_EXPECT(n.text() == r.text && n.key() == r.key,
                             QStringLiteral("%1 reads caption '%2' key '%3', '%4' '%5' expected")
                                 .arg(name, n.text().left(40), n.key(), r.text.left(40), r.key)) ||
                !FUZZ_EXPECT(n.childCount() == 0 && n.child(0).isNull() && n.parent().isNull() &&
                                 n.position() == -1 && !n.isSelected() && View()->rowOf(n) == -1,
                             QStringLiteral("%1 still has a place in a tree").arg(name)))
                return false;
            // The setters are tried on the first handles after the random start, so different
            // handles get their turn from check to check.
            if (k >= kRemovedSettersPerCheck)
                continue;
            // The setters that need a tree refuse; the tree refuses the handle as a parent.
            if (!FUZZ_EXPECT(!n.setExpanded(true) && !n.setSelected(true) && !n.setChecked(true) &&
                                 !n.ensureVisible() && !n.remove() && !n.setChildrenOnDemand(true),
                             QStringLiteral("a setter of removed %1 answered true").arg(name)) ||
                !FUZZ_EXPECT(View()->insertNode(n, -1, QStringLiteral("never"), QString()).isNull() &&
                                 !View()->removeChildren(n),
                             QStringLiteral("the tree took removed %1 as a parent").arg(name)))
                return false;
        }
    }
    return true;
}

bool TreeFuzzer::CheckGeometry() {
    TreeView* v = View();
    const QRect area = v->viewport()->rect();
    // Without room for a full row there is little to hit. The early return also keeps the height
    // drawn from below positive.
    if (area.height() < v->rowHeight() || area.width() < 2)
        return true;
    for (int k = 0; k < 3; ++k) {
        const Node n = v->nodeAt(QPoint(area.width() / 2, m_dice.Below(area.height())));
        if (n.isNull())
            continue;
        // Membership is settled before the parts are measured, so the geometry checks only ask
        // about nodes the reference knows.
        if (!FUZZ_EXPECT(m_ref.Contains(n),
                         QStringLiteral("nodeAt answers %1, not in the tree").arg(Label(n))) ||
            !CheckPartOrder(n))
            return false;
        for (auto part :
             {TreeView::HitButton, TreeView::HitCheckBox, TreeView::HitImage, TreeView::HitLabel}) {
            const QRect box = v->partRect(n, part);
            // An empty box means the node has no such part at present. A box whose middle lies
            // outside the viewport cannot be hit there, for instance when scrolled off to the
            // side.
            if (box.isEmpty() || !area.contains(box.center()))
                continue;
            const Node at = v->nodeAt(box.center());
            const TreeView::HitPart hit = v->hitPart(box.center());
            if (!FUZZ_EXPECT(at == n && hit == part,
                             QStringLiteral("the middle of part %1 of %2 hits part %3 of %4")
                                 .arg(part)
                                 .arg(Label(n))
                                 .arg(hit)
                                 .arg(Label(at))))
                return false;
        }
    }
    // Below the last row there is nothing.
    const int rows = v->rowCount();
    const QRect last = rows > 0 ? v->partRect(v->nodeAtRow(rows - 1), TreeView::HitIndent) : QRect();
    const int below = rows == 0 ? 0 : last.isEmpty() ? -1 : last.bottom() + 1;
    if (below >= 0 && below < area.height()) {
        const QPoint p(area.width() / 2, below + (area.height() - below) / 2);
        if (!FUZZ_EXPECT(v->nodeAt(p).isNull() && v->hitPart(p) == TreeView::HitNowhere,
                         QStringLiteral("below the rows, %1,%2 hits %3")
                             .arg(p.x())
                             .arg(p.y())
                             .arg(Label(v->nodeAt(p)))))
            return false;
    }
    return true;
}

bool TreeFuzzer::CheckPartOrder(const Node& node) {
    // Along the row, in reading order: the expand button, the check box, the image, the caption.
    // Left to right each lies left of the next; right to left each lies right of the next, as the
    // row mirrored across the viewport puts them.
    TreeView* v = View();
    const bool rtl = v->layoutDirection() == Qt::RightToLeft;
    // Starts empty, so the first part present has nothing to be compared with. Absent parts leave
    // it unchanged, and a caption may be compared directly with the button.
    QRect previous;
    TreeView::HitPart previousPart = TreeView::HitNowhere;
    for (auto part : {TreeView::HitButton, TreeView::HitCheckBox, TreeView::HitImage, TreeView::HitLabel}) {
        const QRect box = v->partRect(node, part);
        if (box.isEmpty())
            continue;
        // QRect's left() and right() are both inside the box, so the strict comparison also
        // forbids sharing a column. Left to right, after a button on columns 10 to 19, the next
        // part passes at 20 and fails at 19.
        if (!previous.isEmpty() &&
            !FUZZ_EXPECT(rtl ? box.right() < previous.left() : box.left() > previous.right(),
                         QStringLiteral("%1: part %2 of %3 at %4..%5 is not %6 of part %7 at %8..%9")
                             .arg(rtl ? "right to left" : "left to right")
                             .arg(part)
                             .arg(Label(node))
                             .arg(box.left())
                             .arg(box.right())
                             .arg(rtl ? "left" : "right")
                             .arg(previousPart)
                             .arg(previous.left())
                             .arg(previous.right())))
            return false;
        previous = box;
        previousPart = part;
    }
    return true;
}

bool TreeFuzzer::CheckVisibleNodes() {
    // The first visible node is the one on the viewport's top line, the last the one on its bottom
    // line, or the last row when the rows end above it.
    TreeView* v = View();
    const QRect area = v->viewport()->rect();
    if (area.isEmpty())
        return true;
    const Node first = v->firstVisibleNode();
    const Node last = v->lastVisibleNode();
    const Node top = v->nodeAt(QPoint(area.width() / 2, 0));
    if (!FUZZ_EXPECT(
            first == top,
            QStringLiteral("firstVisibleNode() is %1, the top row shows %2").arg(Label(first), Label(top))))
        return false;
    // After a removal the top row may lie past the last row until the queued layout moves it back:
    // the viewport shows no row then, while lastVisibleNode() answers the last row, above the
    // viewport. The comparison takes up again once the top line shows a node.
    if (top.isNull())
        return v->rowCount() > 0 ||
               FUZZ_EXPECT(last.isNull(),
                           QStringLiteral("lastVisibleNode() of a tree without rows is %1").arg(Label(last)));
    const Node bottom = v->nodeAt(QPoint(area.width() / 2, area.height() - 1));
    // The top line shows a node at this point, so there is at least one row and rowCount() - 1 is
    // valid. With 5 rows ending above the bottom line, row 4 is expected.
    const Node expected = bottom.isNull() ? v->nodeAtRow(v->rowCount() - 1) : bottom;
    return FUZZ_EXPECT(last == expected,
                       QStringLiteral("lastVisibleNode() is %1 (row %2), %3 (row %4) expected")
                           .arg(Label(last))
                           .arg(v->rowOf(last))
                           .arg(Label(expected))
                           .arg(v->rowOf(expected)));
}

} // namespace fuzz
