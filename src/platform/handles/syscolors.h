#pragma once
// Colours in the program's 32-bit form: an RGB value 0x00BBGGRR, or 0x80000000 plus a system colour
// index (COLOR_ indexes 0 to 30). System colours resolve through one table from index to a role of
// the application's palette, so a dark theme gives dark system colours.

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace platform {

using OleColor = std::uint32_t;

constexpr OleColor kSystemColourFlag = 0x80000000u;
constexpr int kSystemColourCount = 31;

enum SystemColourIndex : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
    COLOR_MENUHILIGHT = 29,
    COLOR_MENUBAR = 30,
};
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;

constexpr OleColor SystemColour(int index) {
    return kSystemColourFlag | static_cast<OleColor>(index);
}
constexpr OleColor RGB(int r, int g, int b) {
    return static_cast<OleColor>(r & 0xff) | (static_cast<OleColor>(g & 0xff) << 8) |
           (static_cast<OleColor>(b & 0xff) << 16);
}

// The palette role and colour group behind a system colour index; nullopt for an unknown index.
struct PaletteSlot {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
std::optional<PaletteSlot> SystemColourSlot(int index);

// The colour of a system colour index in the given palette (the application's when omitted), as
// 0x00BBGGRR; nullopt for an unknown index.
std::optional<OleColor> SystemColourRgb(int index, const QPalette* palette = nullptr);

// Resolves a colour in the program's form to a QColor. An RGB value (top byte 0) passes; a system
// colour resolves through the palette; anything else gives nullopt.
std::optional<QColor> ResolveColour(OleColor colour, const QPalette* palette = nullptr);

QColor ColorFromRgb(OleColor rgb);
OleColor RgbFromColor(const QColor& color);

} // namespace platform
