#pragma once
// Window handles (hWnd): every form and every control with a window registers its widget here and
// gets a 32-bit handle that maps back to the widget while it lives. Also the pointer functions that
// work in screen and client pixels.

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

} // namespace platform
