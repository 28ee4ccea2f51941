#pragma once
// OndoTreeView::ModelAdapter: shows any QAbstractItemModel in a TreeView, column 0 as rows, each
// branch a virtual branch of the tree whose rows are read from the model only as the tree shows
// them, followed through the model's signals, with the selection kept in step with a
// QItemSelectionModel. TreeView::setModel() makes one and owns it.

#include <OndoTreeView/node.h>
#include <OndoTreeView/ondotreeview_export.h>

#include <QModelIndex>
#include <QObject>
#include <memory>

class QAbstractItemModel;
class QItemSelectionModel;

namespace OndoTreeView {

class ImageSource;
class TreeView;

/// Shows a model in a tree view: the rows of column 0 under the root index are the tree's rows.
///
/// - Lazily, per row: a branch that opens reads its number of rows (after fetchMore() where
///   canFetchMore() says so) and is given to the tree as a virtual branch (rowsource.h); a row's
///   data(), flags() and hasChildren() are read only while the tree paints, hit-tests or hands out
///   that row (or asks about it: type-ahead, assistive technology). A row becomes a node of the
///   tree when something must outlive a paint (expanded, selected, held by a Node handle). A
///   branch whose model fetches in pages is asked for the next page from the event loop as rows
///   near its end are read. A branch whose rows arrive later (a model that reads in the
///   background) opens empty and fills as the model inserts them. Expanding all opens only what is
///   read.
/// - Incrementally: dataChanged() repaints the rows it names (the nodes among them read again);
///   rowsInserted(), rowsRemoved() and rowsMoved() insert, remove and move the tree's rows, a
///   moved row keeping its node, its subtree and its expansion. layoutChanged() maps the rows
///   that are nodes to their new places through one persistent index each, reading no row;
///   modelReset() reads the top level again and opens again the expanded rows it finds at their
///   places with their captions, reading only the rows along the way.
/// - Drawn from the display, decoration (through imageSource(), which the adapter sets on the
///   view), check-state, font, foreground, background, tool-tip and status-tip roles. A row
///   without a check state has no check box where the tree shows check boxes (turn them on with
///   TreeView::setCheckBoxes()).
/// - Edited in the model: a check the user toggles is written with setData(Qt::CheckStateRole)
///   where the row is Qt::ItemIsUserCheckable, a label edit with setData(Qt::EditRole); the row
///   then shows what the model holds (the old state or caption where it refused). A row without
///   Qt::ItemIsEnabled is drawn disabled and passed over by the keyboard, one without
///   Qt::ItemIsSelectable takes no selection, one without Qt::ItemIsEditable opens no label editor.
/// - The selection is kept in step with a selection model (the adapter's own unless one is given),
///   both ways, whoever changed either side: the user, code, or another view on the same selection
///   model. The tree's selected ranges of siblings are whole rows of the selection model, one
///   QItemSelectionRange each, and its current node the current index; the selection model's
///   ranges are ranges of the tree, in the branches they lie in (read, not opened, where the tree
///   had not read them), and make no node of the rows they cover; so selecting a million rows is one
///   range either way. After a layout change or a reset of the model, and with a new model, root
///   index or selection model, the tree's selection is read again from the selection model, which
///   Qt keeps up to date. In TreeView::SingleSelection the tree follows the current index alone,
///   and a change of the tree's current node leaves its row the only one the selection model
///   selects.
///
/// - Whatever the model does: every call into it (and every call that may raise a signal of the
///   tree or the selection model) is checked afterwards, so a model may emit signals or destroy
///   the view from inside its methods, and a handler may destroy the view in any signal the
///   adapter raises, with one exception: while the tree reads a row (which it does as it paints) a
///   model must not destroy the view. A change the model makes from inside its own methods, while
///   a row is read or deep in the adapter's calls, is read afresh from the event loop; a model
///   that changes its rows whenever they are read is given up on with a warning. Signals with
///   indexes of another model, rows the model does not have, or counts that disagree with the
///   model's make the adapter read the shown branches afresh.
/// - A destroyed model leaves nothing behind: its rows go at once (with the view, when the model
///   goes while the view is being destroyed), and the next model shown starts clean.
///
/// The adapter belongs to its view (as its child object) and owns neither the view nor the model.
class ONDOTREEVIEW_EXPORT ModelAdapter : public QObject {
    Q_OBJECT

public:
    /// An adapter showing nothing yet in `view`, which becomes its parent.
    explicit ModelAdapter(TreeView* view);
    ~ModelAdapter() override;

    TreeView* view() const;            ///< the tree the adapter fills
    QAbstractItemModel* model() const; ///< the shown model; null for none
    /// Shows `model` (null: nothing) from its invisible root, in place of every node of the tree.
    /// The adapter's own selection model follows the new model.
    void setModel(QAbstractItemModel* model);
    /// The index whose children are the top-level nodes; invalid for the model's root.
    QModelIndex rootIndex() const;
    /// Shows the children of `index` (of the shown model) as the top-level nodes.
    void setRootIndex(const QModelIndex& index);

    /// The selection model the tree's selection follows; the adapter's own unless one was given.
    QItemSelectionModel* selectionModel() const;
    /// Follows `selectionModel` (over the shown model) from now on; null: the adapter's own again.
    /// The adapter does not own it.
    void setSelectionModel(QItemSelectionModel* selectionModel);

    /// The image source that draws the model's decorations.
    ImageSource* imageSource() const;

    /// The model index (column 0) a node of the tree shows; invalid for a node of no shown row.
    QModelIndex indexOf(const Node& node) const;
    /// The node showing `index`'s row (the row becomes a node); null while its branch is not
    /// loaded or for an index of another model.
    Node nodeOf(const QModelIndex& index) const;
    /// The node showing `index`'s row, loading the branches down to it first; null for an index
    /// that is not below the root index.
    Node loadNode(const QModelIndex& index);
    /// Whether the children of `index` have been read.
    bool isLoaded(const QModelIndex& index) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace OndoTreeView
