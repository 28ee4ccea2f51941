#pragma once
// Where a painter's pixels land when copying them is exact: a raster image, onto which the widget
// is mapped by a whole scale and whole pixels. Pixels kept from such a paint and drawn again at the
// same logical place fall on the same device pixels and subpixels as when first drawn.

#include <QImage>
#include <optional>

class QPainter;

namespace OndoTreeView {

struct RasterTarget {
    QImage* image = nullptr;
    qreal ratio = 1; // device pixels per logical pixel, whole
};

// Null where the painter paints elsewhere (a printer, a picture, a pixmap of another platform) or
// by a fractional scale or offset.
std::optional<RasterTarget> ExactRasterTarget(QPainter& painter);

} // namespace OndoTreeView
