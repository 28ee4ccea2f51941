// The key, button and shift codes of control events. The keys with codes of their own are one
// table; the letters, digits and function keys run in blocks and are computed.

#include "platform/controls/keycodes.h"

#include <QKeyEvent>

namespace platform {

namespace {

struct KeyCodeEntry {
    int key;
    std::int16_t code;
    // Must stay 0 where the keypad key shares the main key's code, as Enter does (13 on both).
    std::int16_t keypadCode; // 0: the same as `code`
};

// Punctuation follows the US layout; a shifted digit reports its symbol, and its code is the
// digit's, as the key is the same.
constexpr KeyCodeEntry kKeyCodes[] = {
    {Qt::Key_Backspace, 8, 0},    {Qt::Key_Tab, 9, 0},           {Qt::Key_Backtab, 9, 0},
    {Qt::Key_Clear, 12, 0},       {Qt::Key_Return, 13, 0},       {Qt::Key_Enter, 13, 0},
    {Qt::Key_Shift, 16, 0},       {Qt::Key_Control, 17, 0},      {Qt::Key_Alt, 18, 0},
    {Qt::Key_Pause, 19, 0},       {Qt::Key_CapsLock, 20, 0},     {Qt::Key_Escape, 27, 0},
    {Qt::Key_Space, 32, 0},       {Qt::Key_PageUp, 33, 0},       {Qt::Key_PageDown, 34, 0},
    {Qt::Key_End, 35, 0},         {Qt::Key_Home, 36, 0},         {Qt::Key_Left, 37, 0},
    {Qt::Key_Up, 38, 0},          {Qt::Key_Right, 39, 0},        {Qt::Key_Down, 40, 0},
    {Qt::Key_Print, 44, 0},       {Qt::Key_Insert, 45, 0},       {Qt::Key_Delete, 46, 0},
    {Qt::Key_Meta, 91, 0},        {Qt::Key_Menu, 93, 0},         {Qt::Key_Asterisk, '8', 106},
    {Qt::Key_Plus, 187, 107},     {Qt::Key_Minus, 189, 109},     {Qt::Key_Period, 190, 110},
    {Qt::Key_Slash, 191, 111},    {Qt::Key_NumLock, 144, 0},     {Qt::Key_ScrollLock, 145, 0},
    {Qt::Key_Semicolon, 186, 0},  {Qt::Key_Colon, 186, 0},       {Qt::Key_Equal, 187, 0},
    {Qt::Key_Comma, 188, 0},      {Qt::Key_Less, 188, 0},        {Qt::Key_Underscore, 189, 0},
    {Qt::Key_Greater, 190, 0},    {Qt::Key_Question, 191, 0},    {Qt::Key_QuoteLeft, 192, 0},
    {Qt::Key_AsciiTilde, 192, 0}, {Qt::Key_BracketLeft, 219, 0}, {Qt::Key_BraceLeft, 219, 0},
    {Qt::Key_Backslash, 220, 0},  {Qt::Key_Bar, 220, 0},         {Qt::Key_BracketRight, 221, 0},
    {Qt::Key_BraceRight, 221, 0}, {Qt::Key_Apostrophe, 222, 0},  {Qt::Key_QuoteDbl, 222, 0},
    {Qt::Key_Exclam, '1', 0},     {Qt::Key_At, '2', 0},          {Qt::Key_NumberSign, '3', 0},
    {Qt::Key_Dollar, '4', 0},     {Qt::Key_Percent, '5', 0},     {Qt::Key_AsciiCircum, '6', 0},
    {Qt::Key_Ampersand, '7', 0},  {Qt::Key_ParenLeft, '9', 0},   {Qt::Key_ParenRight, '0', 0},
};

// Base for the keypad digits, which run upwards from it: keypad 7 is 0x60 + 7 = 103.
constexpr std::int16_t kKeypadZero = 0x60;
constexpr std::int16_t kF1 = 112;

} // namespace

// Tries the computed blocks first, then the table. The keypad flag changes the result only for
// digits and for table rows with a keypadCode, so Home gives 36 either way.
std::int16_t VirtualKeyCode(int k, bool keypad) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return static_cast<std::int16_t>(k);
    // Off the keypad a digit's Qt key value is already its code: 7 gives 55.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return static_cast<std::int16_t>(keypad ? kKeypadZero + (k - Qt::Key_0) : k);
    // Relies on Qt numbering F1 to F24 without gaps: F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return static_cast<std::int16_t>(kF1 + (k - Qt::Key_F1));
    // The first matching row wins, so a key needs a single row. Asterisk gives 56, the code of
    // "8", on the main keys and 106 on the keypad.
    for (const KeyCodeEntry& e : kKeyCodes)
        if (e.key == k)
            return keypad && e.keypadCode != 0 ? e.keypadCode : e.code;
    return 0;
}

std::int16_t VirtualKey(const QKeyEvent* event) {
    return VirtualKeyCode(event->key(), event->modifiers() & Qt::KeypadModifier);
}

// Takes only the first UTF-16 unit of the event's text. The result is signed, so units from 0x8000
// up come out negative; test for "types none" with == 0, not with <= 0.
std::int16_t CharCode(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    const char16_t c = text.at(0).unicode();
    // Qt can give Delete the text 0x7f, so an empty-text test alone would not catch it. VirtualKey
    // still reports the key as 46.
    if (c == 0x7f)
        return 0; // Delete types nothing
    return static_cast<std::int16_t>(c);
}

// Takes a single button; for a combination of held buttons use ButtonsCode, since a combined value
// matches no case here and gives 0.
std::int16_t ButtonCode(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

// Each button has its own bit, so left and middle together give 1 | 4 = 5. Other buttons add
// nothing.
std::int16_t ButtonsCode(Qt::MouseButtons b) {
    return static_cast<std::int16_t>((b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) |
                                     (b & Qt::MiddleButton ? 4 : 0));
}

// Ctrl+Shift gives 1 | 2 = 3. Other modifiers, such as Meta and the keypad flag, are left out, so
// they never disturb a comparison with an exact shift code.
std::int16_t ShiftCode(Qt::KeyboardModifiers m) {
    return static_cast<std::int16_t>((m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
                                     (m & Qt::AltModifier ? 4 : 0));
}

} // namespace platform
