#pragma once
// The screen's twips-per-pixel factors (1440 / the primary screen's logical DPI, 15 at 96 DPI), read
// at the moment of use, and the rounding of twips to whole pixels.

namespace platform {

double TwipsPerPixelX();
double TwipsPerPixelY();

// Twips to the nearest whole pixel, halves away from zero.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);

} // namespace platform
