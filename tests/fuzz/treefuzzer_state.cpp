// Saved states in the tree fuzzer: the fuzzer's tree is saved with its shape, and some operations
// later the state is restored into fresh trees built as the tree was then, at once and loaded
// lazily after the restore, which must show what the saved tree showed; and damaged states, which
// a fresh tree refuses, changing nothing, or restores without losing its consistency.

#include "treefuzzer.h"

#include "ondotreeview/treeview_p.h"

#include <QDataStream>
#include <functional>

using namespace OndoTreeView;

namespace fuzz {

// One node of the fuzzer's tree as it was saved: what builds it and what it showed.
struct SavedShape {
    QString text;
    QString key;
    bool onDemand = false;
    bool expanded = false;
    bool selected = false;
    bool current = false;
    std::vector<SavedShape> children;
};

// A state saved by OpSaveRestore(), restored by its next run.
struct SavedRoundTrip {
    QByteArray bytes;
    TreeView::SelectionMode mode = TreeView::SingleSelection;
    std::vector<SavedShape> shapes;
};

namespace {

std::vector<SavedShape> ShapesOf(const ReferenceTree& ref, const std::vector<ReferenceTree::Entry*>& entries,
                                 const TreeView& view) {
    std::vector<SavedShape> out;
    for (const ReferenceTree::Entry* e : entries) {
        SavedShape s;
        s.text = e->text;
        s.key = e->key;
        s.onDemand = e->onDemand;
        s.expanded = e->handle.isExpanded();
        s.selected = e->handle.isSelected();
        s.current = view.currentNode() == e->handle;
        s.children = ShapesOf(ref, e->children, view);
        out.push_back(std::move(s));
    }
    return out;
}

// Adds `shapes` below `parent`; lazily, a node with children is only marked as having them.
void Build(TreeView& tree, const Node& parent, const std::vector<SavedShape>& shapes, bool lazy) {
    for (const SavedShape& s : shapes) {
        const Node n = tree.addNode(parent, s.key, s.text);
        if (!lazy || s.children.empty())
            Build(tree, n, s.children, lazy);
        if (s.onDemand || (lazy && !s.children.empty()))
            n.setChildrenOnDemand(true);
    }
}

// Loads the lazily built tree level by level by code, as data arriving would, opening nothing.
void Load(TreeView& tree, const Node& parent, const std::vector<SavedShape>& shapes) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const SavedShape& s = shapes[i];
        const Node n = parent.isNull() ? tree.topLevelNode(int(i)) : parent.child(int(i));
        if (!s.children.empty() && n.childCount() == 0) {
            n.setChildrenOnDemand(false);
            Build(tree, n, s.children, true);
            if (s.onDemand)
                n.setChildrenOnDemand(true);
        }
        Load(tree, n, s.children);
    }
}

bool SelectsMany(TreeView::SelectionMode mode) {
    return mode == TreeView::MultiSelection || mode == TreeView::ExtendedSelection ||
           mode == TreeView::ContiguousSelection;
}

// The first node of `tree` that does not show what `shapes` say; empty when none.
QString Differs(const TreeView& tree, const Node& parent, const std::vector<SavedShape>& shapes, bool many) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const SavedShape& s = shapes[i];
        const Node n = parent.isNull() ? tree.topLevelNode(int(i)) : parent.child(int(i));
        const QString where = QStringLiteral("node '%1' at %2").arg(s.text).arg(i);
        if (n.isNull() || n.text() != s.text)
            return where + QStringLiteral(" missing");
        if (!s.children.empty() && n.isExpanded() != s.expanded)
            return where +
                   QStringLiteral(" expanded %1, saved %2 (key '%3', %4 children, on demand %5, parent '%6')")
                       .arg(n.isExpanded())
                       .arg(s.expanded)
                       .arg(s.key)
                       .arg(n.childCount())
                       .arg(n.childrenOnDemand())
                       .arg(parent.text());
        if (many && n.isSelected() != s.selected)
            return where + QStringLiteral(" selected %1, saved %2").arg(n.isSelected()).arg(s.selected);
        if ((tree.currentNode() == n) != s.current)
            return where + QStringLiteral(" current %1, saved %2").arg(!s.current).arg(s.current);
        const QString below = Differs(tree, n, s.children, many);
        if (!below.isEmpty())
            return below;
    }
    return {};
}

// What a tree shows of its nodes: each node's expansion and selection, and the current node.
QString Showing(const TreeView& tree) {
    QString out;
    std::function<void(const Node&)> walk = [&](const Node& parent) {
        const int count = parent.isNull() ? tree.topLevelNodeCount() : parent.childCount();
        for (int i = 0; i < count; ++i) {
            const Node n = parent.isNull() ? tree.topLevelNode(i) : parent.child(i);
            out += QLatin1Char(n.isExpanded() ? 'e' : '-');
            out += QLatin1Char(n.isSelected() ? 's' : '-');
            out += QLatin1Char(tree.currentNode() == n ? 'c' : '-');
            walk(n);
            out += QLatin1Char(')');
        }
    };
    walk(Node());
    return out;
}

} // namespace

void TreeFuzzer::OpSaveRestore() {
    TreeView* v = View();
    if (!m_savedState) {
        Say(QStringLiteral("saveState()"));
        auto saved = std::make_shared<SavedRoundTrip>();
        saved->bytes = v->saveState();
        saved->mode = v->selectionMode();
        saved->shapes = ShapesOf(m_ref, m_ref.Roots(), *v);
        m_savedState = std::move(saved);
        return;
    }
    const std::shared_ptr<SavedRoundTrip> saved = std::exchange(m_savedState, {});
    const bool many = SelectsMany(saved->mode);
    for (const bool lazy : {false, true}) {
        Say(QStringLiteral("restoreState() into a fresh tree%1").arg(lazy ? " loaded lazily" : ""));
        TreeView fresh;
        fresh.setSelectionMode(saved->mode);
        Build(fresh, Node(), saved->shapes, lazy);
        if (!FUZZ_EXPECT(fresh.restoreState(saved->bytes), QStringLiteral("a saved state was refused")))
            return;
        if (lazy)
            Load(fresh, Node(), saved->shapes);
        const QString differs = Differs(fresh, Node(), saved->shapes, many);
        if (!FUZZ_EXPECT(differs.isEmpty(), QStringLiteral("restored: ") + differs) ||
            !FUZZ_EXPECT(TreeViewPrivate::get(&fresh)->model->CheckIndex(),
                         QStringLiteral("the restored tree's index is broken")))
            return;
    }
}

void TreeFuzzer::OpDamagedState() {
    // A state of the tree as it is now, damaged at random, restored into a fresh tree built the same
    // way: refused with nothing changed, or restored leaving the tree consistent.
    TreeView* v = View();
    const std::vector<SavedShape> shapes = ShapesOf(m_ref, m_ref.Roots(), *v);
    QByteArray bytes = v->saveState();
    constexpr int kHeader = 12;
    const int how = m_dice.Below(4);
    if (how == 0) {
        bytes = QByteArray(m_dice.Below(64), '\0');
        for (char& c : bytes)
            c = char(m_dice.Below(256));
    } else if (how == 1) {
        for (int i = m_dice.Below(3) + 1; i > 0 && !bytes.isEmpty(); --i)
            bytes[m_dice.Below(int(bytes.size()))] = char(m_dice.Below(256));
    } else if (how == 2) {
        bytes.truncate(m_dice.Below(int(bytes.size()) + 1));
    } else {
        // The body changed with its length and checksum made to match: only reading it can tell.
        QByteArray body = bytes.mid(kHeader);
        for (int i = m_dice.Below(4) + 1; i > 0 && !body.isEmpty(); --i) {
            if (m_dice.Chance(0.2))
                body.truncate(m_dice.Below(int(body.size())));
            else if (!body.isEmpty())
                body[m_dice.Below(int(body.size()))] = char(m_dice.Below(256));
        }
        QByteArray head = bytes.left(kHeader);
        if (head.size() == kHeader) {
            QDataStream out(&head, QIODevice::WriteOnly);
            out.skipRawData(6);
            out << quint32(body.size()) << quint16(qChecksum(body));
        }
        bytes = head + body;
    }
    const bool lazy = m_dice.Chance(0.3);
    Say(QStringLiteral("restoreState() of a damaged state (%1, %2 bytes)%3")
            .arg(how)
            .arg(bytes.size())
            .arg(lazy ? " lazily" : ""));
    TreeView fresh;
    fresh.setSelectionMode(v->selectionMode());
    Build(fresh, Node(), shapes, lazy);
    fresh.topLevelNode(0).setExpanded(true);
    const QString before = Showing(fresh);
    const bool restored = fresh.restoreState(bytes);
    if (!restored &&
        !FUZZ_EXPECT(Showing(fresh) == before, QStringLiteral("a refused state changed the tree")))
        return;
    if (lazy)
        Load(fresh, Node(), shapes);
    qint64 counted = 0;
    for (const NodeRange& r : fresh.selection())
        counted += r.last - r.first + 1;
    FUZZ_EXPECT(TreeViewPrivate::get(&fresh)->model->CheckIndex() && counted == fresh.selectionCount(),
                QStringLiteral("a damaged state broke the tree"));
}

} // namespace fuzz
