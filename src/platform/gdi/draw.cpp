// Icons and the drawing of image-list images and icons into device contexts: blended for the
// selected and cut looks, greyed for the disabled look.

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <QPainter>

namespace platform {

using namespace gdi;

namespace {

const QIcon* ListImage(const ImageListObject& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.images->size())
        return nullptr;
    return &(*list.images)[static_cast<std::size_t>(index)];
}

// Blends the image's visible pixels with `colour` by `amount` (0 to 1), keeping its alpha.
void Blend(QImage& image, const QColor& colour, qreal amount) {
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.setOpacity(amount);
    p.fillRect(image.rect(), colour);
}

// The disabled look: each pixel turned to a light grey of its brightness, alpha kept.
QImage Greyed(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return out;
}

} // namespace

bool DestroyIcon(Handle hIcon) {
    return Icons().Remove(hIcon);
}

Handle ImageList_GetIcon(Handle hIml, int index, std::uint32_t flags) {
    (void)flags; // images carry their own transparency, so every style gives the same icon
    const auto* list = ImageLists().Get(hIml);
    const QIcon* image = list ? ListImage(*list, index) : nullptr;
    if (!image)
        return 0;
    auto icon = std::make_unique<IconObject>();
    icon->icon = *image;
    icon->size = list->imageSize;
    return Icons().Insert(std::move(icon));
}

bool ImageList_Draw(Handle hIml, int index, Handle hdc, int x, int y, std::uint32_t style) {
    return ImageList_DrawEx(hIml, index, hdc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

bool ImageList_DrawEx(Handle hIml, int index, Handle hdc, int x, int y, int dx, int dy, std::uint32_t rgbBk,
                      std::uint32_t rgbFg, std::uint32_t style) {
    const auto* list = ImageLists().Get(hIml);
    const QIcon* icon = list ? ListImage(*list, index) : nullptr;
    auto* dc = DeviceContexts().Get(hdc);
    if (!icon || !dc)
        return false;
    QImage* target = dc->Target();
    if (!target)
        return true; // the screen: nothing of ours to paint

    QImage image = RenderIcon(*icon, list->imageSize);
    // Width and height cut the image to its top-left part; 0 draws all of it.
    const QRect part(0, 0, dx > 0 ? dx : image.width(), dy > 0 ? dy : image.height());

    qreal opacity = 1.0;
    const qreal blend = (style & ILD_BLEND50) ? 0.5 : (style & ILD_BLEND25) ? 0.25 : 0.0;
    if (blend > 0.0) {
        if (rgbFg == CLR_NONE) {
            opacity = 1.0 - blend; // blended with what is below
        } else {
            const std::uint32_t fg = rgbFg == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : rgbFg;
            Blend(image, ColorFromRgb(fg & 0x00FFFFFFu), blend);
        }
    }
    const bool fillBackground = !(style & ILD_TRANSPARENT) && rgbBk != CLR_NONE && rgbBk != CLR_DEFAULT;
    PaintOn(*target, [&](QPainter& p) {
        if (fillBackground)
            p.fillRect(QRect(QPoint(x, y), part.size()), ColorFromRgb(rgbBk & 0x00FFFFFFu));
        p.setOpacity(opacity);
        p.drawImage(QPoint(x, y), image, part);
    });
    return true;
}

bool DrawStateA(Handle hdc, Handle brush, DRAWSTATEPROC callback, std::intptr_t lData, std::uintptr_t wData,
                int x, int y, int cx, int cy, std::uint32_t flags) {
    (void)brush;
    (void)callback;
    (void)wData;
    auto* dc = DeviceContexts().Get(hdc);
    if (!dc || (flags & 0xF) != DST_ICON)
        return false;
    const auto* icon = Icons().Get(static_cast<Handle>(lData));
    if (!icon)
        return false;
    const QSize size(cx > 0 ? cx : icon->size.width(), cy > 0 ? cy : icon->size.height());
    QImage* target = dc->Target();
    if (!target)
        return true;
    QImage image = RenderIcon(icon->icon, size);
    if (flags & DSS_DISABLED)
        image = Greyed(image);
    PaintOn(*target, [&](QPainter& p) { p.drawImage(QPoint(x, y), image); });
    return true;
}

std::uint32_t GetSysColor(int index) {
    return SystemColourRgb(index).value_or(0);
}

} // namespace platform
