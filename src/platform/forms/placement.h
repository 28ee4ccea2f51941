#pragma once
// Keeping a window's first place on the screen: the area windows may take (the primary screen
// without its panels), and the smallest move that brings a window and its frame into it.

#include <QRect>

namespace platform {

// The primary screen's available geometry in pixels; a null rectangle without a screen.
QRect AvailableScreenArea();

// The client area `client` (pixels) moved as little as possible so that the window, with room for
// the frame a window manager adds, lies inside `area`: moved left or up when it reaches past the
// right or bottom edge, right or down when it starts before the left or top edge; a window larger
// than the area keeps its top left corner inside. Its size is kept. A null area changes nothing.
QRect KeptWithin(const QRect& client, const QRect& area);

} // namespace platform
