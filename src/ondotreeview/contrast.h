#pragma once
// Contrast between colors as the web's accessibility guidelines measure it (relative luminance
// and contrast ratio), and the color choices the tree's painting makes with it: tree lines that
// stand out from the background, and captions that stay readable under a dark palette.

#include <QColor>
#include <QPalette>

namespace OndoTreeView {

// The relative luminance of an opaque color: 0 for black, 1 for white.
double RelativeLuminance(const QColor& color);
// The contrast ratio of two opaque colors, from 1 (alike) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
// Whether the palette is a dark one: its window color darker than its window text.
bool IsDarkPalette(const QPalette& palette);

// The least contrast tree lines and indicators keep against the background, and the least a
// caption keeps against its back color.
inline constexpr double kGraphicsContrast = 3.0;
inline constexpr double kTextContrast = 4.5;

// Tree lines without a color of their own: the palette's Mid where it stands out enough from
// `back`, else Mid blended towards whichever of Text and Base contrasts more with `back`, as far as
// it takes.
QColor UnsetLineColor(const QPalette& palette, const QColor& back);
// A caption's color that contrasts at least kTextContrast with `back`: `fore` itself when it does,
// else whichever of the palette's Text and Base contrasts more.
QColor ReadableTextColor(const QPalette& palette, const QColor& fore, const QColor& back);

} // namespace OndoTreeView
