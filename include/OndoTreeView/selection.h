#pragma once
// The selection of a tree view, as ranges of siblings, and the selected nodes read one by one.
// A selection is kept per parent as runs of positions, so selecting every row of a branch of any
// size, virtual rows included, is one range and makes no record for the rows it covers.

#include <OndoTreeView/node.h>
#include <OndoTreeView/ondotreeview_export.h>

#include <QList>
#include <QMetaType>
#include <cstdint>
#include <memory>

class QObject;

namespace OndoTreeView {

/// A run of selected siblings: the children of `parent` (null: the root nodes) at the positions
/// `first` to `last`, both included. Ranges name positions as they were when the range was made.
struct ONDOTREEVIEW_EXPORT NodeRange {
    Node parent;   ///< the siblings' parent; null for the root nodes
    int first = 0; ///< the first position
    int last = -1; ///< the last position, included
    /// The positions the range covers.
    int count() const { return last - first + 1; }
    /// True for the same parent and positions.
    bool operator==(const NodeRange& other) const {
        return parent == other.parent && first == other.first && last == other.last;
    }
    /// True when they differ in parent or positions.
    bool operator!=(const NodeRange& other) const { return !(*this == other); }
};

/// Ranges of selected siblings, in display order: a range comes before the ranges of the
/// branches below its nodes.
using NodeSelection = QList<NodeRange>;

/// The selected nodes in display order, read lazily: iterating makes a handle for each node it
/// reaches and no more, so reading the first few of a selection of 10^8 virtual rows is as quick as
/// reading the first few of ten. A snapshot: it answers the selection as it was when it was made;
/// nodes removed since are skipped.
class ONDOTREEVIEW_EXPORT SelectedNodes {
public:
    class Walk;
    /// Walks the nodes forward, one handle at a time; copies share their place.
    class ONDOTREEVIEW_EXPORT const_iterator {
    public:
        using value_type = Node;                ///< what it yields
        using difference_type = std::ptrdiff_t; ///< for the standard algorithms
        const_iterator() = default;             ///< the end
        /// The node it stands on.
        Node operator*() const { return m_node; }
        /// Steps to the next selected node.
        const_iterator& operator++();
        /// True when both stand on the same node, or both at the end.
        bool operator==(const const_iterator& other) const { return m_node == other.m_node; }
        /// True when they stand on different nodes.
        bool operator!=(const const_iterator& other) const { return m_node != other.m_node; }

    private:
        friend class SelectedNodes;
        std::shared_ptr<Walk> m_walk;
        Node m_node;
    };

    SelectedNodes() = default;
    /// For the tree's own use: the ranges of the tree `tree`.
    SelectedNodes(NodeSelection ranges, const QObject* tree);

    /// The first selected node.
    const_iterator begin() const;
    /// Past the last selected node.
    const_iterator end() const { return {}; }
    /// Whether no node is selected.
    bool isEmpty() const { return m_ranges.isEmpty(); }
    /// The number of selected nodes.
    qint64 count() const;
    /// Every selected node, in display order (a handle each: for selections of modest size).
    QList<Node> toList() const;
    /// The ranges the nodes come from.
    const NodeSelection& ranges() const { return m_ranges; }

private:
    NodeSelection m_ranges;
    const QObject* m_tree = nullptr;
};

} // namespace OndoTreeView

Q_DECLARE_METATYPE(OndoTreeView::NodeRange)
