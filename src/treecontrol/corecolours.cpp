// The program's colour values translated into the core's colours and back.

#include "treecontrol/corenames.h"

namespace ondo {

using platform::OleColor;
using platform::SystemColour;

Colour CoreColour(OleColor colour) {
    if ((colour & 0xff000000u) == 0)
        return Colour::fixed(platform::ColorFromRgb(colour), colour);
    if ((colour & 0xffffff00u) == platform::kSystemColourFlag) {
        if (auto slot = platform::SystemColourSlot(static_cast<int>(colour & 0xff)))
            return Colour::fromPalette(slot->group, slot->role, colour);
    }
    return Colour::none(colour);
}

TreeColours ProgramTreeColours() {
    TreeColours c;
    c.back = CoreColour(SystemColour(platform::COLOR_WINDOW));
    c.fore = CoreColour(SystemColour(platform::COLOR_WINDOWTEXT));
    c.selectedBack = CoreColour(SystemColour(platform::COLOR_HIGHLIGHT));
    c.selectedFore = CoreColour(SystemColour(platform::COLOR_HIGHLIGHTTEXT));
    c.hotFore = CoreColour(SystemColour(platform::COLOR_HOTLIGHT));
    c.unfocusedBack = CoreColour(SystemColour(platform::COLOR_BTNFACE));
    c.unfocusedFore = CoreColour(SystemColour(platform::COLOR_BTNTEXT));
    c.defaultSelectedBack = c.selectedBack;
    c.defaultSelectedFore = c.selectedFore;
    return c;
}

} // namespace ondo
