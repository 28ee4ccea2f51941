#pragma once
// Window handles (hWnd): every form and every control with a window registers its widget here and
// gets a 32-bit handle that maps back to the widget while it lives. Also the pointer functions that
// work in screen and client pixels, and the point a context menu being asked for belongs to.

#include "platform/handles/handles.h"

#include <cstdint>

class QWidget;

namespace platform {

// Registers the widget (idempotent) and returns its handle. The handle is dropped automatically
// when the widget is destroyed.
Handle WindowHandleOf(QWidget* widget);
// The widget a handle names, or null when it names none (or the widget is gone).
QWidget* WidgetOfHandle(Handle hWnd);
std::size_t LiveWindowHandles();

struct POINTAPI {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The pointer's position in screen pixels. Returns true.
bool GetCursorPos(POINTAPI& point);
// Turns a point in screen pixels into pixels relative to the client area of the window named by
// hWnd. False, with the point unchanged, when the handle names no window.
bool ScreenToClient(Handle hWnd, POINTAPI& point);

// The point, in pixels relative to the client area of the window named by hWnd, that the context
// menu being asked for belongs to: the pointer's position when the mouse asked for it, the point
// the control gave when the keyboard did (see ContextMenuRequest). The pointer never moves. False,
// with the point unchanged, when the handle names no window.
bool ContextMenuPoint(Handle hWnd, POINTAPI& point);

// While one lives, a control is raising a request for a context menu of its window hWnd: from the
// mouse, or from the keyboard for `point` of its client area. A handler that opens a menu asks
// ContextMenuPoint() where; a request raised inside another's handler shadows it.
class ContextMenuRequest {
public:
    explicit ContextMenuRequest(Handle hWnd);        // from the mouse: at the pointer
    ContextMenuRequest(Handle hWnd, POINTAPI point); // from the keyboard: at `point`
    ~ContextMenuRequest();
    ContextMenuRequest(const ContextMenuRequest&) = delete;
    ContextMenuRequest& operator=(const ContextMenuRequest&) = delete;

private:
    friend bool ContextMenuPoint(Handle, POINTAPI&);
    const ContextMenuRequest* m_outer; // the request whose handler raised this one, if any
    Handle m_hWnd;
    bool m_keyboard;
    POINTAPI m_point;
};

} // namespace platform
