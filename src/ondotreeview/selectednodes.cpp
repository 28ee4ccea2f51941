// The selected nodes in display order, made one at a time from the selection's ranges.
//
// The ranges come sorted by their first nodes' display positions. A range below a node of another
// range comes out between that node and the next: the walk keeps a stack of the ranges it is in,
// and before each next node of the innermost one looks whether the next range starts earlier.

#include "ondotreeview/treemodel.h"
#include <OndoTreeView/selection.h>
#include <OndoTreeView/treeview.h>

#include <QPointer>
#include <algorithm>
#include <vector>

namespace OndoTreeView {

class SelectedNodes::Walk {
public:
    Walk(const NodeSelection& ranges, const QObject* tree) : m_ranges(ranges), m_tree(tree) {}

    // The next selected node; null at the end.
    Node Next() {
        for (;;) {
            if (!m_tree)
                return Node();
            while (!m_stack.empty() && m_stack.back().next > m_ranges[m_stack.back().range].last)
                m_stack.pop_back();
            // The next range starts before the innermost range's next node: it goes first.
            while (m_nextRange < m_ranges.size() &&
                   (m_stack.empty() || Before(m_nextRange, m_ranges[m_nextRange].first, m_stack.back().range,
                                              m_stack.back().next))) {
                if (m_ranges[m_nextRange].count() > 0)
                    m_stack.push_back({m_nextRange, m_ranges[m_nextRange].first});
                ++m_nextRange;
            }
            if (m_stack.empty())
                return Node();
            Active& a = m_stack.back();
            const NodeRange& r = m_ranges[a.range];
            Node n = ChildOf(r.parent, a.next);
            if (n.isNull()) {
                a.next = r.last + 1; // its parent went, or has fewer children now
                continue;
            }
            ++a.next;
            return n;
        }
    }

private:
    struct Active {
        qsizetype range;
        int next;
    };

    Node ChildOf(const Node& parent, int position) const {
        if (parent.isNull())
            return static_cast<const TreeView*>(m_tree.data())->topLevelNode(position);
        if (parent.isRemoved())
            return Node();
        return parent.child(position);
    }
    // The positions from the root down to the node at `position` of range i's parent.
    std::vector<std::int32_t> PathOf(qsizetype i, int position) const {
        const Node& parent = m_ranges[i].parent;
        std::vector<std::int32_t> path;
        if (!parent.isNull()) {
            const TreeModel* m = TreeModel::ModelOf(parent.data_ptr());
            if (m)
                path = m->PathOf(parent.data_ptr());
        }
        path.push_back(position);
        return path;
    }
    bool Before(qsizetype i, int position, qsizetype j, int jPosition) const {
        return PathOf(i, position) < PathOf(j, jPosition);
    }

    NodeSelection m_ranges;
    QPointer<const QObject> m_tree;
    qsizetype m_nextRange = 0;
    std::vector<Active> m_stack;
};

SelectedNodes::SelectedNodes(NodeSelection ranges, const QObject* tree)
    : m_ranges(std::move(ranges)), m_tree(tree) {}

SelectedNodes::const_iterator SelectedNodes::begin() const {
    const_iterator it;
    if (m_ranges.isEmpty() || !m_tree)
        return it;
    it.m_walk = std::make_shared<Walk>(m_ranges, m_tree);
    it.m_node = it.m_walk->Next();
    if (it.m_node.isNull())
        it.m_walk.reset();
    return it;
}

SelectedNodes::const_iterator& SelectedNodes::const_iterator::operator++() {
    m_node = m_walk ? m_walk->Next() : Node();
    if (m_node.isNull())
        m_walk.reset();
    return *this;
}

qint64 SelectedNodes::count() const {
    qint64 n = 0;
    for (const NodeRange& r : m_ranges)
        n += r.count();
    return n;
}

QList<Node> SelectedNodes::toList() const {
    QList<Node> out;
    for (const Node& n : *this)
        out.push_back(n);
    return out;
}

} // namespace OndoTreeView
