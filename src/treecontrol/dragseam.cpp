// The drag seam: the real Qt drag unless a test installed a runner.

#include "treecontrol/dragseam.h"

#include <QDrag>

namespace ondo {

namespace {

DragRunner& Runner() {
    static DragRunner runner;
    return runner;
}

} // namespace

void SetDragRunner(DragRunner runner) {
    Runner() = std::move(runner);
}

Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions allowed, Qt::DropAction preferred) {
    if (Runner())
        return Runner()(drag, allowed, preferred);
    return drag.exec(allowed, preferred);
}

} // namespace ondo
