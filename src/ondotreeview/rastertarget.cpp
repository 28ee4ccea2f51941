/*
 * Tests the painter's device first, then its device transform, and answers the image with its
 * scale only when both pass.
 */
#include "ondotreeview/rastertarget.h"

#include <QPaintEngine>
#include <QPainter>

namespace OndoTreeView {

std::optional<RasterTarget> ExactRasterTarget(QPainter& painter) {
    QPaintDevice* device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return std::nullopt;
    const QTransform t = painter.deviceTransform();
    const qreal ratio = t.m11();
    const auto whole = [](qreal v) {
        return v == qRound(v);
    };
    // Rotation, shear, uneven or mirrored scales fail here; a ratio of 2 with dx 10 passes, 1.5 or
    // dx 10.5 does not.
    if (t.type() > QTransform::TxScale || t.m22() != ratio || ratio < 1 || !whole(ratio) || !whole(t.dx()) ||
        !whole(t.dy()))
        return std::nullopt;
    // The devType() check above is what permits this cast.
    return RasterTarget{static_cast<QImage*>(device), ratio};
}

} // namespace OndoTreeView
