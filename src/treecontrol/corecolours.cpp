// The program's colour values translated into the core's colours and back.

#include "treecontrol/corenames.h"

namespace ondo {

using platform::OleColor;
using platform::SystemColour;

Color CoreColour(OleColor colour) {
    if ((colour & 0xff000000u) == 0)
        return Color::fixed(platform::ColorFromRgb(colour), colour);
    if ((colour & 0xffffff00u) == platform::kSystemColourFlag) {
        if (auto slot = platform::SystemColourSlot(static_cast<int>(colour & 0xff)))
            return Color::fromPalette(slot->group, slot->role, colour);
    }
    return Color::none(colour);
}

OleColor ProgramColour(const Color& colour) {
    // A system colour value always has its flag bits set, so a palette colour tagged 0 is one of
    // the core's defaults.
    if (!colour.isPaletteColor() || colour.tag() != 0)
        return colour.tag();
    // The system colours the core's default slots answer to, in the order that picks the one the
    // program names for each slot.
    static constexpr int kDefaults[] = {
        platform::COLOR_WINDOW,        platform::COLOR_WINDOWTEXT, platform::COLOR_HIGHLIGHT,
        platform::COLOR_HIGHLIGHTTEXT, platform::COLOR_HOTLIGHT,   platform::COLOR_BTNFACE,
        platform::COLOR_BTNTEXT,       platform::COLOR_BTNSHADOW,  platform::COLOR_GRAYTEXT,
    };
    for (const int index : kDefaults) {
        const auto slot = platform::SystemColourSlot(index);
        if (slot && slot->group == colour.group() && slot->role == colour.role())
            return SystemColour(index);
    }
    return colour.tag();
}

} // namespace ondo
