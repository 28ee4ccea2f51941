#pragma once
// The codes that the platform's control events carry for keys, mouse buttons and modifiers: the
// Windows virtual-key code of a key (KeyDown's KeyCode), the character code it types (KeyPress's
// KeyAscii), a mouse button's code (1 left, 2 right, 4 middle) and the shift code (1 Shift,
// 2 Ctrl, 4 Alt).

#include <Qt>
#include <cstdint>

class QKeyEvent;

namespace platform {

// The virtual-key code of a Qt key (US layout for punctuation); 0 for a key without one. Keys of
// the numeric keypad (`keypad`) have codes of their own for the digits and the operators.
std::int16_t VirtualKeyCode(int key, bool keypad);
// The virtual-key code of a key event.
std::int16_t VirtualKey(const QKeyEvent* event);
// The character code a key event types (KeyAscii); 0 when it types none.
std::int16_t CharCode(const QKeyEvent* event);

// The code of one mouse button: 1 left, 2 right, 4 middle, 0 any other.
std::int16_t ButtonCode(Qt::MouseButton button);
// The codes of the buttons held, or-ed together.
std::int16_t ButtonsCode(Qt::MouseButtons buttons);
// The shift code of the modifiers held: 1 Shift, 2 Ctrl, 4 Alt, or-ed together.
std::int16_t ShiftCode(Qt::KeyboardModifiers modifiers);

} // namespace platform
