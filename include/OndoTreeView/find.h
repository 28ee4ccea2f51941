#pragma once
// Finding nodes by their captions across the whole tree, collapsed branches included, read lazily
// in display order.

#include <OndoTreeView/node.h>
#include <OndoTreeView/ondotreeview_export.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <Qt>
#include <cstddef>
#include <memory>

namespace OndoTreeView {

/// Which nodes a search reaches.
enum FindScope {
    /// The nodes the tree holds, collapsed branches included; nothing is loaded (the default).
    LoadedNodes,
    /// As LoadedNodes, and every node marked as having children on demand that the search reaches
    /// is loaded (fetchChildren() is raised for it, without opening it) and its children searched.
    LoadOnDemand,
};

/// The nodes whose captions match a text, in display order (a node, then its subtree, then its
/// next sibling), over every loaded node whether its branch is open or not; TreeView::findNodes()
/// makes it. Read lazily: iterating looks for the next match only when it steps, so reading the
/// first match of 10^6 nodes stops at that match.
///
/// The flags mean what they mean to QAbstractItemModel::match(), on the caption alone:
/// Qt::MatchExactly compares the whole caption, case-sensitively; Qt::MatchFixedString the whole
/// caption too, ignoring case unless Qt::MatchCaseSensitive is given, as for Qt::MatchContains,
/// Qt::MatchStartsWith and Qt::MatchEndsWith; Qt::MatchWildcard matches the whole caption against
/// the text as a wildcard pattern, Qt::MatchRegularExpression looks for a match of the text as a
/// regular expression anywhere in the caption (both case-sensitive only with
/// Qt::MatchCaseSensitive). Qt::MatchWrap goes on past the last node with the first one, up to the
/// node the search started from. Qt::MatchRecursive means nothing here: a search always descends.
///
/// Rows of a virtual branch that are not nodes are searched by their source (RowSource::findRow());
/// a match among them is handed out as a node, which the row becomes. A source that does not search
/// has those rows passed over; the branch's nodes are searched all the same.
///
/// The walk goes on from the match it last handed out, in the tree as it is then: nodes added
/// after it in display order are found, and the range ends once that match has left the tree or
/// the tree is destroyed. With LoadOnDemand a handler of fetchChildren() may do anything (remove
/// nodes, destroy the tree): the range then ends when the node being loaded left the tree, or the
/// tree went, and stays safe to read.
class ONDOTREEVIEW_EXPORT NodeMatches {
public:
    class Walk;
    /// Walks the matches forward, one at a time; copies share their place.
    class ONDOTREEVIEW_EXPORT const_iterator {
    public:
        using value_type = Node;                ///< what it yields
        using difference_type = std::ptrdiff_t; ///< for the standard algorithms
        const_iterator() = default;             ///< the end
        /// The node it stands on.
        Node operator*() const { return m_node; }
        /// Steps to the next match.
        const_iterator& operator++();
        /// True when both stand on the same node, or both at the end.
        bool operator==(const const_iterator& other) const { return m_node == other.m_node; }
        /// True when they stand on different nodes.
        bool operator!=(const const_iterator& other) const { return m_node != other.m_node; }

    private:
        friend class NodeMatches;
        std::shared_ptr<Walk> m_walk;
        Node m_node;
    };

    NodeMatches() = default;
    /// For the tree's own use: the search of `text` with `flags` from `from` in the tree `tree`.
    NodeMatches(const QString& text, Qt::MatchFlags flags, const Node& from, FindScope scope,
                const QObject* tree);

    /// The first match; every call starts a new walk.
    const_iterator begin() const;
    /// Past the last match.
    const_iterator end() const { return {}; }
    /// Whether nothing matches (walks up to the first match).
    bool isEmpty() const { return begin() == end(); }
    /// Every match, in display order (walks the whole range).
    QList<Node> toList() const;

    /// The text searched for.
    const QString& text() const { return m_text; }
    /// How the text is compared.
    Qt::MatchFlags flags() const { return m_flags; }
    /// Where the search starts; null: at the first node.
    const Node& from() const { return m_from; }
    /// Which nodes it reaches.
    FindScope scope() const { return m_scope; }

private:
    QString m_text;
    Qt::MatchFlags m_flags = Qt::MatchContains;
    Node m_from;
    FindScope m_scope = LoadedNodes;
    QPointer<const QObject> m_tree;
};

} // namespace OndoTreeView
