#pragma once
// OndoTreeView::ModelAdapter: shows any QAbstractItemModel in a TreeView, column 0 as nodes, each
// branch read when it first opens, followed through the model's signals, with the selection kept in
// step with a QItemSelectionModel.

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

/// Shows a model in a tree view: the rows of column 0 under the root index become nodes.
///
/// - Lazily: a branch's rows are read when it first opens (fetchMore() called first where
///   canFetchMore() says so); until then a row with children is a node with children on demand.
///   A branch whose rows arrive later (a model that reads in the background) opens empty and fills
///   as the model inserts them. Expanding all in the tree opens only what is loaded.
/// - Incrementally: dataChanged(), rowsInserted(), rowsRemoved() and rowsMoved() change only the
///   nodes they name; a moved row is read again at its new place, its branch unloaded (a selection
///   it took with it follows the current index there).
///   layoutChanged() and modelReset() rebuild the loaded branches (one persistent index is kept
///   per loaded branch, none per row), keeping their expansion and the selection.
/// - Drawn from the display, decoration (through imageSource(), which the adapter sets on the
///   view), check-state, font, foreground and background roles. A row without a check state has
///   no check box where the tree shows check boxes (turn them on with TreeView::setCheckBoxes());
///   a check the user toggles is written back with setData(), and undone when the model refuses.
/// - The selection is single: the tree's selected node and the selection model's current index
///   follow each other, whichever the user moved (the adapter's own selection model unless one is
///   given); a new model or root index shows the selection model's current index.
///
/// - Whatever the model does: every call into it (and every call that may raise a signal of the
///   tree or the selection model) is checked afterwards, so a model may change its rows, emit
///   signals or destroy the view from inside any of its methods, and a handler may destroy the view
///   in any signal the adapter raises. A change the model makes from inside its own methods, deep
///   in the adapter's calls, is read afresh once they return; a model that changes its rows
///   whenever they are read is given up on with a warning. Signals with indexes of another model
///   or rows the model does not have change nothing.
/// - A destroyed model leaves nothing behind: its nodes go at once (with the view, when the model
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
    /// The node showing `index`'s row; null while its branch is not loaded or for an index of
    /// another model.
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
