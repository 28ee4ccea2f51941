// Image lists by handle: made from icons, drawn with a painter at the painter's pixel density, and
// rendered to exact sizes for drawing into device contexts.

#include "platform/gdi/imagelist.h"

#include "platform/gdi/objects.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

namespace platform {

namespace {

const QIcon* ImageOf(Handle hIml, int index) {
    const auto* list = gdi::ImageLists().Get(hIml);
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->images->size())
        return nullptr;
    return &(*list->images)[static_cast<std::size_t>(index)];
}

} // namespace

bool DrawImageListImage(QPainter& painter, Handle hIml, int index, const QRect& target) {
    const QIcon* icon = ImageOf(hIml, index);
    if (!icon || target.isEmpty())
        return false;
    // On a dense screen the icon's larger pixmap (the large list's image) gives the sharper cell.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap pixmap = icon->pixmap(target.size(), dpr);
    if (!pixmap.isNull()) {
        const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(target, pixmap); // scaled to fill the cell, as image lists draw
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    }
    return true;
}

QSize ImageListImageSize(Handle hIml) {
    const auto* list = gdi::ImageLists().Get(hIml);
    return list ? list->imageSize : QSize();
}

int ImageListImageCount(Handle hIml) {
    const auto* list = gdi::ImageLists().Get(hIml);
    return list ? static_cast<int>(list->images->size()) : 0;
}

Handle CreateImageList(QSize imageSize, const std::vector<QIcon>& images) {
    if (imageSize.isEmpty())
        return 0;
    auto list = std::make_unique<gdi::ImageListObject>();
    list->imageSize = imageSize;
    list->images = std::make_shared<std::vector<QIcon>>(images);
    return gdi::ImageLists().Insert(std::move(list));
}

bool DestroyImageList(Handle hIml) {
    const auto* list = gdi::ImageLists().Get(hIml);
    if (!list || list->platformOwned)
        return false;
    return gdi::ImageLists().Remove(hIml);
}

} // namespace platform

namespace platform::gdi {

QImage RenderIcon(const QIcon& icon, QSize size, qreal devicePixelRatio) {
    const QSize device = (QSizeF(size) * devicePixelRatio).toSize();
    QImage out(device, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(devicePixelRatio);
    if (device.isEmpty())
        return out;
    const QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
    if (!pixmap.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(QPoint(0, 0), size), pixmap);
    }
    return out;
}

} // namespace platform::gdi
