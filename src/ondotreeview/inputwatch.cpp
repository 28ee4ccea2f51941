// The input watch: an application-wide event filter that only looks.

#include "ondotreeview/inputwatch.h"

#include <QCoreApplication>
#include <QEvent>

namespace OndoTreeView {

InputWatch::InputWatch() {
    // On the application object the filter sees an event before its receiver does; the application
    // must already exist.
    QCoreApplication::instance()->installEventFilter(this);
}

InputWatch::~InputWatch() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputWatch::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd:
        // Nothing resets this, so each handler call needs its own watch.
        m_sawInput = true;
        break;
    default:
        break;
    }
    // True here would swallow events throughout the application, the modal loop's own included.
    return false;
}

} // namespace OndoTreeView
