#pragma once
// Keeping a window's first place on the screen: the area windows may take (the primary screen
// without its panels), the smallest move that brings a window and its frame into it, and the
// shrinking of a window too large for it.

#include <QRect>

namespace platform {

// The primary screen's available geometry in pixels; a null rectangle without a screen.
QRect AvailableScreenArea();

// The client area `client` (pixels) moved as little as possible so that the window, with room for
// the frame a window manager adds, lies inside `area`: moved left or up when it reaches past the
// right or bottom edge, right or down when it starts before the left or top edge; a window larger
// than the area keeps its top left corner inside. Its size is kept. A null area changes nothing.
QRect KeptWithin(const QRect& client, const QRect& area);

// The client area `client` made no wider and no taller than leaves room in `area` for the frame
// (the room KeptWithin keeps), then kept within `area` as KeptWithin keeps it. A client area that
// fits keeps its size; one that does not keeps its top left corner where KeptWithin would put it.
// A null area changes nothing.
QRect FittedWithin(const QRect& client, const QRect& area);

} // namespace platform
