#pragma once
// The conversions of the program's colours to the core's and back, and the core's names the
// binding uses, declared once into the binding's namespace.

#include "platform/handles/syscolors.h"

#include <OndoTreeView/color.h>
#include <OndoTreeView/rowstate.h>

namespace ondo {

using OndoTreeView::Color;
using OndoTreeView::RowState;

// A colour in the program's form (0x00BBGGRR, or 0x80000000 + a system colour index) as the core
// keeps it: a system colour becomes the palette slot it follows, so a palette change recolours it;
// the value itself rides along as the tag, so it reads back exactly. A value that names no colour is
// kept as a tag only and drawn as the fall-back.
Color CoreColour(platform::OleColor colour);
// The program's value of a core colour: the value the binding gave it, or for one of the core's
// own defaults (a palette slot without a tag) the system colour that names that slot.
platform::OleColor ProgramColour(const Color& colour);

} // namespace ondo
