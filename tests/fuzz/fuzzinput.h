#pragma once
// User input as the window system delivers it, one event at a time: each is spontaneous (so Qt
// moves the focus on a press, as for a real click) and goes to a receiver that may be destroyed by
// the event itself, so each send reports whether the receiver survived. Qt Test's own helpers send
// several events per call (a press and its release, a modifier and its key) to one pointer, which a
// handler that deletes the tree would leave dangling.

#include <QEvent>
#include <QMimeData>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <Qt>

namespace fuzz {

class Input {
public:
    // A press, release, double click or move at `pos` in `target`'s pixels, with `buttons` held
    // after it. False when the target is gone afterwards.
    static bool Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers, QPoint pos);
    // A wheel turn by `angle` eighths of a degree (vertical, or horizontal with `horizontal`).
    static bool Wheel(QWidget* target, QPoint pos, int angle, bool horizontal, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers);
    // A key press or release as the focus widget receives it.
    static bool Key(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text);
    // A drag entering, moving over, dropping on or leaving `target`; `accepted` tells whether the
    // target took it (a drag the target refused is not dropped there). `action` is the drop's.
    static bool Drag(QWidget* target, QEvent::Type type, QPoint pos, Qt::DropActions actions,
                     const QMimeData* data, Qt::KeyboardModifiers modifiers, bool* accepted);
    // Moves the pointer through the window system (the platform sends the move and any enter or
    // leave), then delivers what it sent.
    static void Hover(QWidget* over, QPoint pos);
    // Runs a nested event loop that a zero timer ends, as a brief modal loop does.
    static void NestedLoop();
};

} // namespace fuzz
