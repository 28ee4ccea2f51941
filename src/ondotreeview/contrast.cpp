// Relative luminance and contrast ratio, and the line and caption colors chosen with them.

#include "ondotreeview/contrast.h"

#include <cmath>

namespace OndoTreeView {

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor Blend(const QColor& from, const QColor& to, double t) {
    auto mix = [t](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * t));
    };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// Whichever of the palette's Text and Base contrasts more with `back`.
QColor StrongerOf(const QPalette& palette, const QColor& back) {
    const QColor text = palette.color(QPalette::Text);
    const QColor base = palette.color(QPalette::Base);
    return ContrastRatio(text, back) >= ContrastRatio(base, back) ? text : base;
}

} // namespace

double RelativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& palette) {
    return RelativeLuminance(palette.color(QPalette::Window)) <
           RelativeLuminance(palette.color(QPalette::WindowText));
}

QColor UnsetLineColor(const QPalette& palette, const QColor& back) {
    const QColor mid = palette.color(QPalette::Mid).toRgb();
    if (ContrastRatio(mid, back) >= kGraphicsContrast)
        return mid;
    const QColor target = StrongerOf(palette, back).toRgb();
    // In quarters: the line stays as close to the style's Mid as the contrast allows.
    for (int quarter = 1; quarter < 4; ++quarter) {
        const QColor blended = Blend(mid, target, quarter / 4.0);
        if (ContrastRatio(blended, back) >= kGraphicsContrast)
            return blended;
    }
    return target;
}

QColor ReadableTextColor(const QPalette& palette, const QColor& fore, const QColor& back) {
    if (ContrastRatio(fore, back) >= kTextContrast)
        return fore;
    return StrongerOf(palette, back);
}

} // namespace OndoTreeView
