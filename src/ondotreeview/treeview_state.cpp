// The tree view's saved state: saveState() and restoreState() (treestate.h holds the state's form
// and its application).

#include "ondotreeview/treestate.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QScrollBar>

namespace OndoTreeView {

QByteArray TreeView::saveState() const {
    // The top row's node is named like any other: a row of a virtual branch becomes a node for it,
    // as firstVisibleNode() makes it one.
    const Node top(d->model->NodeAtRow(d->layout.TopRow()));
    return EncodeState(CaptureState(*d->model, top.data_ptr(), horizontalScrollBar()->value(), 0));
}

bool TreeView::restoreState(const QByteArray& state) {
    SavedState read;
    if (!DecodeState(state, read))
        return false;
    if (!d->pendingState)
        d->pendingState = std::make_unique<PendingState>(*d);
    d->pendingState->Restore(std::move(read));
    // The restored selection and current node are reported as any change by code is; a handler
    // may destroy the tree, which is not read again.
    static_cast<void>(d->ReportSelection());
    return true;
}

} // namespace OndoTreeView
