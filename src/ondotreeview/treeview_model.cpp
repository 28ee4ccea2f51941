// The tree's calls of Qt's item views over a model: setModel() and the index-based members, each
// through the ModelAdapter the tree makes for its first model and owns as a child.

#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/treeview.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>

namespace OndoTreeView {

void TreeView::setModel(QAbstractItemModel* model) {
    if (!d->modelAdapter) {
        if (!model)
            return;
        auto* adapter = new ModelAdapter(this);
        d->modelAdapter = adapter;
        // The node signals again, with the index of the node's row.
        connect(this, &TreeView::nodeClicked, adapter,
                [this, adapter](const Node& n) { emit indexClicked(adapter->indexOf(n)); });
        connect(this, &TreeView::nodeDoubleClicked, adapter,
                [this, adapter](const Node& n) { emit indexDoubleClicked(adapter->indexOf(n)); });
        connect(this, &TreeView::activated, adapter,
                [this, adapter](const Node& n) { emit indexActivated(adapter->indexOf(n)); });
    }
    d->modelAdapter->setModel(model);
    // LinkedChecks links the tree's own nodes; a model's rows show the model's states.
    d->model->SetChecksLinked(!model && d->s.checkMode == LinkedChecks);
}

QAbstractItemModel* TreeView::model() const {
    return d->modelAdapter ? d->modelAdapter->model() : nullptr;
}

ModelAdapter* TreeView::modelAdapter() const {
    return d->modelAdapter;
}

QItemSelectionModel* TreeView::selectionModel() const {
    return d->modelAdapter ? d->modelAdapter->selectionModel() : nullptr;
}

void TreeView::setSelectionModel(QItemSelectionModel* selectionModel) {
    if (d->modelAdapter)
        d->modelAdapter->setSelectionModel(selectionModel);
}

QModelIndex TreeView::rootIndex() const {
    return d->modelAdapter ? d->modelAdapter->rootIndex() : QModelIndex();
}

void TreeView::setRootIndex(const QModelIndex& index) {
    if (d->modelAdapter)
        d->modelAdapter->setRootIndex(index);
}

QModelIndex TreeView::currentIndex() const {
    QItemSelectionModel* selection = selectionModel();
    return selection ? selection->currentIndex() : QModelIndex();
}

void TreeView::setCurrentIndex(const QModelIndex& index) {
    // The adapter follows the selection model's current index into the tree. As in Qt's views, the
    // modes in which a plain click selects the row alone select it alone here too; the others
    // leave the selection as it is.
    QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return;
    const SelectionMode mode = selectionMode();
    if (mode == MultiSelection || mode == NoSelection)
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    else if (index.isValid())
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clear();
}

QModelIndex TreeView::indexAt(const QPoint& viewportPos) const {
    if (!d->modelAdapter)
        return {};
    const Node node = nodeAt(viewportPos);
    return node.isNull() ? QModelIndex() : d->modelAdapter->indexOf(node);
}

void TreeView::expand(const QModelIndex& index) {
    if (d->modelAdapter)
        d->modelAdapter->loadNode(index).setExpanded(true);
}

void TreeView::collapse(const QModelIndex& index) {
    if (d->modelAdapter)
        d->modelAdapter->nodeOf(index).setExpanded(false);
}

bool TreeView::isExpanded(const QModelIndex& index) const {
    return d->modelAdapter && d->modelAdapter->nodeOf(index).isExpanded();
}

bool TreeView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!d->modelAdapter)
        return false;
    const Node node = d->modelAdapter->loadNode(index);
    return !node.isNull() && scrollTo(node, hint);
}

} // namespace OndoTreeView
