// The screen's twips-per-pixel factors and the rounding of twips to whole pixels.
//
// Decision: without a screen (no GUI application yet) the factors are those of 96 DPI, 15 twips per
// pixel. Pixel values are clamped to the range a widget can take, so an absurd twips value can
// never overflow.

#include "platform/forms/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr double kDefaultTwipsPerPixel = 15.0;

double Factor(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kDefaultTwipsPerPixel;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? 1440.0 / dpi : kDefaultTwipsPerPixel;
}

int ToPixels(double twips, double factor) {
    const double pixels = twips / factor;
    if (!std::isfinite(pixels))
        return 0;
    const double limit = QWIDGETSIZE_MAX;
    // std::round rounds halves away from zero.
    return static_cast<int>(std::round(std::clamp(pixels, -limit, limit)));
}

} // namespace

double TwipsPerPixelX() {
    return Factor(true);
}
double TwipsPerPixelY() {
    return Factor(false);
}

int TwipsToPixelsX(double twips) {
    return ToPixels(twips, TwipsPerPixelX());
}
int TwipsToPixelsY(double twips) {
    return ToPixels(twips, TwipsPerPixelY());
}

} // namespace platform
