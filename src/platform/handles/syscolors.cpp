/*
 * Turns colour references into RGB values and QColors, taking system colours from a Qt palette.
 * ResolveColour tells a plain RGB value from a system colour by its upper bits; a system index
 * then goes through SystemColourSlot to a palette group and role, and SystemColourRgb reads the
 * colour there. Nothing is cached, so a changed palette shows at the next lookup. An unknown index
 * travels back through the chain as an empty optional.
 */
#include "platform/handles/syscolors.h"

#include <QGuiApplication>

namespace platform {

// Gives a place in the palette and not a colour, so one mapping serves whichever palette the
// caller reads. Several indexes share a slot and so cannot differ in colour: COLOR_HIGHLIGHT and
// COLOR_ACTIVECAPTION are both the active Highlight.
std::optional<PaletteSlot> SystemColourSlot(int index) {
    using G = QPalette::ColorGroup;
    using R = QPalette::ColorRole;
    switch (index) {
    case COLOR_SCROLLBAR:
        return PaletteSlot{G::Active, R::Button};
    case COLOR_BACKGROUND:
        return PaletteSlot{G::Active, R::Dark};
    case COLOR_ACTIVECAPTION:
        return PaletteSlot{G::Active, R::Highlight};
    case COLOR_INACTIVECAPTION:
        return PaletteSlot{G::Inactive, R::Mid};
    case COLOR_MENU:
        return PaletteSlot{G::Active, R::Window};
    case COLOR_WINDOW:
        return PaletteSlot{G::Active, R::Base};
    case COLOR_WINDOWFRAME:
        return PaletteSlot{G::Active, R::Shadow};
    case COLOR_MENUTEXT:
        return PaletteSlot{G::Active, R::WindowText};
    case COLOR_WINDOWTEXT:
        return PaletteSlot{G::Active, R::Text};
    case COLOR_CAPTIONTEXT:
        return PaletteSlot{G::Active, R::HighlightedText};
    case COLOR_ACTIVEBORDER:
        return PaletteSlot{G::Active, R::Button};
    case COLOR_INACTIVEBORDER:
        return PaletteSlot{G::Inactive, R::Button};
    case COLOR_APPWORKSPACE:
        return PaletteSlot{G::Active, R::Mid};
    case COLOR_HIGHLIGHT:
        return PaletteSlot{G::Active, R::Highlight};
    case COLOR_HIGHLIGHTTEXT:
        return PaletteSlot{G::Active, R::HighlightedText};
    case COLOR_BTNFACE:
        return PaletteSlot{G::Active, R::Button};
    case COLOR_BTNSHADOW:
        return PaletteSlot{G::Active, R::Mid};
    // Uses the same role as COLOR_WINDOWTEXT; only the Disabled group makes it look grey.
    case COLOR_GRAYTEXT:
        return PaletteSlot{G::Disabled, R::Text};
    case COLOR_BTNTEXT:
        return PaletteSlot{G::Active, R::ButtonText};
    case COLOR_INACTIVECAPTIONTEXT:
        return PaletteSlot{G::Inactive, R::Text};
    case COLOR_BTNHIGHLIGHT:
        return PaletteSlot{G::Active, R::Light};
    case COLOR_3DDKSHADOW:
        return PaletteSlot{G::Active, R::Shadow};
    case COLOR_3DLIGHT:
        return PaletteSlot{G::Active, R::Midlight};
    case COLOR_INFOTEXT:
        return PaletteSlot{G::Active, R::ToolTipText};
    case COLOR_INFOBK:
        return PaletteSlot{G::Active, R::ToolTipBase};
    case 25:
        return PaletteSlot{G::Active, R::Button}; // unnamed index; kept drawable
    case COLOR_HOTLIGHT:
        return PaletteSlot{G::Active, R::Link};
    case COLOR_GRADIENTACTIVECAPTION:
        return PaletteSlot{G::Active, R::Highlight};
    case COLOR_GRADIENTINACTIVECAPTION:
        return PaletteSlot{G::Inactive, R::Midlight};
    case COLOR_MENUHILIGHT:
        return PaletteSlot{G::Active, R::Highlight};
    case COLOR_MENUBAR:
        return PaletteSlot{G::Active, R::Window};
    // No fallback colour is given, so callers can tell an unknown index from a real colour.
    default:
        return std::nullopt;
    }
}

// Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is
// ignored and the result is opaque.
QColor ColorFromRgb(OleColor rgb) {
    return QColor(static_cast<int>(rgb & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                  static_cast<int>((rgb >> 16) & 0xff));
}

// Alpha is dropped, so a translucent palette colour comes out as its plain RGB value.
OleColor RgbFromColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

std::optional<OleColor> SystemColourRgb(int index, const QPalette* palette) {
    const auto slot = SystemColourSlot(index);
    if (!slot)
        return std::nullopt;
    const QPalette pal = palette ? *palette : QGuiApplication::palette();
    return RgbFromColor(pal.color(slot->group, slot->role));
}

std::optional<QColor> ResolveColour(OleColor colour, const QPalette* palette) {
    // A zero top byte means a plain RGB value, so 0 is black and not system colour 0.
    if ((colour & 0xff000000u) == 0)
        return ColorFromRgb(colour);
    // The upper 24 bits must equal the flag exactly, leaving the low byte as the index; a stray
    // bit in between makes the reference invalid.
    if ((colour & 0xffffff00u) == kSystemColourFlag) {
        if (auto rgb = SystemColourRgb(static_cast<int>(colour & 0xff), palette))
            return ColorFromRgb(*rgb);
    }
    // Also reached when the flag is right but the index has no slot.
    return std::nullopt;
}

} // namespace platform
