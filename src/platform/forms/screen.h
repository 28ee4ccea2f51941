#pragma once
// The screen's twips-per-pixel factors (1440 / the primary screen's logical DPI, 15 at 96 DPI), read
// at the moment of use, the rounding of twips to whole pixels, and the screens' limit on the size of
// a window.

#include <QSize>

class QWidget;

namespace platform {

double TwipsPerPixelX();
double TwipsPerPixelY();

// Twips to the nearest whole pixel, halves away from zero.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);

// Limits every window of the application, from its showing on, to 4 times the largest screen's
// available size in each direction, recomputed when screens change. Idempotent; nothing happens
// before the GUI application exists.
void KeepWindowsWithinScreens();
// Lays the limit on a window now, before it is shown.
void LimitToScreens(QWidget& window);
// That limit now.
QSize LargestWindowSize();

} // namespace platform
