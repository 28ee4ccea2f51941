// The synthetic events: built as Qt builds the window system's, marked spontaneous, and sent
// through the application's notify() so that its focus handling and event filters see them.

#include "fuzzinput.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace fuzz {

namespace {

// The event lives on the caller's stack and so outlasts a target that its own handler deletes. The
// guard turns null in that case, and the raw pointer must not be used after notify().
bool Deliver(QWidget* target, QEvent* event) {
    QPointer<QWidget> guard(target);
    QSpontaneKeyEvent::setSpontaneous(event);
    qApp->notify(target, event);
    return !guard.isNull();
}

ulong NextTimestamp() {
    // Far apart, so that Qt never takes two presses for a double click of its own.
    static ulong now = 0;
    // One counter serves mouse, wheel and key events alike, so time moves forward across all of
    // them: 1000, 2000, 3000 milliseconds.
    now += 1000;
    return now;
}

} // namespace

bool Input::Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, QPoint pos) {
    if (!target)
        return false;
    // `pos` is in the target's pixels; the global position is worked out from it so that the two
    // agree.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, modifiers,
                      QPointingDevice::primaryPointingDevice());
    event.setTimestamp(NextTimestamp());
    return Deliver(target, &event);
}

bool Input::Wheel(QWidget* target, QPoint pos, int angle, bool horizontal, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers) {
    if (!target)
        return false;
    // The turn goes into the angle delta alone, on one axis: 120 gives (0, 120), or (120, 0) when
    // horizontal. The pixel delta stays null, as with a plain wheel.
    const QPoint delta = horizontal ? QPoint(angle, 0) : QPoint(0, angle);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), delta, buttons, modifiers, Qt::NoScrollPhase,
                      false);
    event.setTimestamp(NextTimestamp());
    return Deliver(target, &event);
}

bool Input::Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                const QString& text) {
    if (!target)
        return false;
    QKeyEvent event(type, key, modifiers, text);
    event.setTimestamp(NextTimestamp());
    return Deliver(target, &event);
}

bool Input::Drag(QWidget* target, QEvent::Type type, QPoint pos, Qt::DropActions actions,
                 const QMimeData* data, Qt::KeyboardModifiers modifiers, bool* accepted) {
    if (!target)
        return false;
    // Unlike the other senders, this one calls notify() itself instead of Deliver(), so that it
    // can read the event's answer afterwards; the guard does the same work as there.
    QPointer<QWidget> guard(target);
    bool taken = false;
    switch (type) {
    case QEvent::DragEnter: {
        QDragEnterEvent event(pos, actions, data, Qt::LeftButton, modifiers);
        qApp->notify(target, &event);
        // The event is a local, so its answer can still be read when the target was destroyed
        // while handling it.
        taken = event.isAccepted();
        break;
    }
    case QEvent::DragMove: {
        QDragMoveEvent event(pos, actions, data, Qt::LeftButton, modifiers);
        qApp->notify(target, &event);
        taken = event.isAccepted();
        break;
    }
    case QEvent::Drop: {
        QDropEvent event(pos, actions, data, Qt::LeftButton, modifiers);
        qApp->notify(target, &event);
        taken = event.isAccepted();
        break;
    }
    // A type other than enter, move and drop is sent as a leave. A leave has nothing to refuse, so
    // it counts as taken.
    default: {
        QDragLeaveEvent event;
        qApp->notify(target, &event);
        taken = true;
        break;
    }
    }
    if (accepted)
        *accepted = taken;
    return !guard.isNull();
}

void Input::Hover(QWidget* over, QPoint pos) {
    if (!over)
        return;
    // The cursor is placed in screen pixels, hence the mapping. `over` is not used after this
    // line, because the events processed next may destroy it.
    QCursor::setPos(over->mapToGlobal(pos));
    QCoreApplication::processEvents();
}

void Input::NestedLoop() {
    QEventLoop loop;
    // The timer is set before exec(), since quitting a loop that is not yet running has no effect.
    // Other events that are pending may be handled in the loop as well.
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace fuzz
