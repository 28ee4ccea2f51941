#pragma once
// The one place where the tree view hands a drag to the window system. By default it runs the
// real Qt drag; tests install a scripted runner that sees the drag and answers with a drop action.

#include <Qt>
#include <functional>

class QDrag;

namespace ondo {

using DragRunner =
    std::function<Qt::DropAction(QDrag& drag, Qt::DropActions allowed, Qt::DropAction preferred)>;

// Installs a runner (an empty function restores the real drag).
void SetDragRunner(DragRunner runner);
Qt::DropAction RunDrag(QDrag& drag, Qt::DropActions allowed, Qt::DropAction preferred);

} // namespace ondo
