#pragma once
// OndoTreeView::RowSource: children that live in the caller's data. A branch given a source and a
// count shows that many rows; the tree asks the source only for the rows it paints, hit-tests,
// hands to assistive technology or gives out as a Node.

#include <OndoTreeView/color.h>
#include <OndoTreeView/ondotreeview_export.h>

#include <QFont>
#include <QList>
#include <QString>
#include <Qt>
#include <memory>

class QObject;

namespace OndoTreeView {

class Node;

/// The rows of a virtual branch (TreeView::setVirtualChildren()). A row takes no record in the tree
/// until something must outlive a paint: it is expanded, selected, edited or checked by the user,
/// formatted by code, or held by a Node handle. It then becomes a node of the tree, which keeps its
/// place as rows are inserted, removed or moved before it (tell the tree of every change: the
/// TreeView members named *VirtualRows), and shows what the source answered when it became one, or
/// last changed (TreeView::changeVirtualRows()).
///
/// The tree calls the source while it lays out, paints, hit-tests, searches and follows the user's
/// input, from deep inside those steps. An answer may tell the tree of changes of the rows or set
/// another source (applied once the answer is done and control is back in the event loop), and may
/// destroy the tree with deleteLater() only: unlike a signal's handler, an answer must not
/// `delete` the tree, since the step that asked reads the tree again once the answer returns.
class ONDOTREEVIEW_EXPORT RowSource {
public:
    /// What a row shows.
    struct Row {
        QString text;           ///< the caption
        QString key;            ///< the key findNode() finds the row's node by, once it is one
        int image = -1;         ///< an index into the tree's image source; -1 for none
        int selectedImage = -1; ///< the image while selected; -1: image
        bool checkable = false; ///< the row has a check box (where the tree shows them)
        Qt::CheckState checkState = Qt::Unchecked; ///< its state
        bool hasChildren = false; ///< the row shows an expand button; opening it raises fetchChildren()
        bool hasFont = false;     ///< `font` is the caption's font
        QFont font;               ///< the caption's font, when hasFont
        Color foreground;         ///< the caption's color; none: the tree's
        Color background;         ///< the row's color; none: the tree's
        QString toolTip;          ///< the row's tool tip; empty for none
        QString statusTip;        ///< the row's status tip; empty for none
        bool enabled = true;      ///< a row not enabled is drawn disabled and skipped by the keyboard
        bool selectable = true;   ///< a row not selectable takes no selection
        bool editable = true;     ///< a row not editable opens no label editor
    };

    /// Answers in `row` what the row at `position` of `parent`'s children (null: the top level)
    /// shows. `row` comes default-made.
    virtual void row(const Node& parent, int position, Row& row) const = 0;
    /// The position among `parent`'s children of the row with `key`; -1 when none has it. The
    /// default, -2, says the source does not find rows by key: findNode() then finds only nodes.
    virtual int positionOfKey(const Node& parent, const QString& key) const;
    /// The first position from `from` on, wrapping around, whose caption starts with `prefix`
    /// (ignoring case); -1 when none does. The default, -2, says the source does not search:
    /// type-ahead then passes over the branch's rows that are not nodes.
    virtual int findPrefix(const Node& parent, const QString& prefix, int from) const;
    /// The first position from `from` on, up to the last one (no wrapping: the tree wraps), whose
    /// caption matches `text` as `flags` say (the meanings of QAbstractItemModel::match(), on the
    /// caption: see find.h); -1 when none does. The default, -2, says the source does not search:
    /// TreeView::findNodes(), findNext(), findPrevious() and type-ahead over all nodes then pass
    /// over the branch's rows that are not nodes (type-ahead still asks findPrefix()).
    virtual int findRow(const Node& parent, const QString& text, Qt::MatchFlags flags, int from) const;
    /// Answers in `positions` (it comes empty), ascending, the positions of `parent`'s rows whose
    /// captions match `text` as `flags` say (as for findRow()), and answers how many there are. A text filter
    /// (TreeView::setFilterText()) asks once per branch when it starts or changes, and again when
    /// the branch is given to the tree or its rows are inserted, removed, moved or reset while
    /// the filter stands: the branch then shows only those rows (all of them in
    /// TreeView::FilterMarkMatches, and below a match in FilterKeepSubtrees), and under
    /// FilterKeepAncestors its parent shows open when any row matches. The rows of the branch that
    /// are nodes show as the answer says for their positions. The default, -2, says the source
    /// cannot filter: the branch's rows then show unfiltered, as they do under a predicate
    /// filter (TreeView::setFilter()).
    virtual int filterRows(const Node& parent, const QString& text, Qt::MatchFlags flags,
                           QList<int>& positions) const;

    /// A source; copies are sources of their own.
    RowSource();
    /// A source no tree watches.
    RowSource(const RowSource& other);
    /// Keeps the trees that watch this source.
    RowSource& operator=(const RowSource& other);
    /// Destroys the source: every branch that uses it loses its virtual rows.
    virtual ~RowSource();
    /// An object destroyed with the source, for whoever must know when it goes.
    QObject* lifetime() const;

private:
    mutable std::unique_ptr<QObject> m_lifetime;
};

} // namespace OndoTreeView
