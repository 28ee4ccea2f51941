#pragma once
// Helpers of the tests that read colours off the screen: a dark palette as a dark desktop theme
// gives it, the contrast ratio of two colours, and the pixels of a box that stand out most.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace contrasttest {

// Dark window and base, light text, a blue selection.
inline QPalette DarkPalette() {
    const QColor window(0x35, 0x35, 0x35), base(0x24, 0x24, 0x24), text(0xe6, 0xe6, 0xe6);
    QPalette p(text, window, window.lighter(160), window.darker(160), window.lighter(125), text, text, base,
               window);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xc0));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// The contrast ratio of two opaque colours, from 1 to 21, computed on its own here so that the
// tests do not take the tree's arithmetic on trust.
inline double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of `box` that contrasts most with `background`: the ink of a caption or an indicator.
inline QColor Ink(const QImage& image, const QRect& box, const QColor& background) {
    QColor ink = background;
    double best = 0.0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (const double r = Contrast(c, background); r > best) {
                best = r;
                ink = c;
            }
        }
    return ink;
}

inline double MaxContrast(const QImage& image, const QRect& box, const QColor& background) {
    return Contrast(Ink(image, box, background), background);
}

} // namespace contrasttest
