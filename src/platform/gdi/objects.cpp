// The tables of drawing objects with their stock objects and live counts, and painting onto a
// bitmap whatever its format.

#include "platform/gdi/objects.h"

#include <QPainter>

namespace platform::gdi {

namespace {

// Handle ranges, one per kind; window handles start at 0x10000.
constexpr Handle kFirstDeviceContext = 0x01000001;
constexpr Handle kFirstBitmap = 0x02000001;
constexpr Handle kFirstBrush = 0x03000001;
constexpr Handle kFirstIcon = 0x04000001;
constexpr Handle kFirstImageList = 0x05000001;

} // namespace

HandleTable<DeviceContextObject>& DeviceContexts() {
    static HandleTable<DeviceContextObject> table(kFirstDeviceContext);
    return table;
}

// The first bitmap is the stock 1 x 1 monochrome bitmap that every memory context starts with.
HandleTable<BitmapObject>& Bitmaps() {
    static HandleTable<BitmapObject> table = [] {
        HandleTable<BitmapObject> t(kFirstBitmap);
        auto stock = std::make_unique<BitmapObject>();
        stock->image = QImage(1, 1, QImage::Format_Mono);
        stock->image.fill(1);
        stock->stock = true;
        t.Insert(std::move(stock));
        return t;
    }();
    return table;
}

Handle StockBitmap() {
    return kFirstBitmap;
}

// The first brush is the stock white brush that every context starts with.
HandleTable<BrushObject>& Brushes() {
    static HandleTable<BrushObject> table = [] {
        HandleTable<BrushObject> t(kFirstBrush);
        auto stock = std::make_unique<BrushObject>();
        stock->colour = Qt::white;
        stock->stock = true;
        t.Insert(std::move(stock));
        return t;
    }();
    return table;
}

Handle StockBrush() {
    return kFirstBrush;
}

HandleTable<IconObject>& Icons() {
    static HandleTable<IconObject> table(kFirstIcon);
    return table;
}

HandleTable<ImageListObject>& ImageLists() {
    static HandleTable<ImageListObject> table(kFirstImageList);
    return table;
}

std::size_t& PlatformOwnedImageLists() {
    static std::size_t count = 0;
    return count;
}

QImage* DeviceContextObject::Target() {
    if (display)
        return nullptr;
    if (auto* bmp = Bitmaps().Get(bitmap))
        return &bmp->image;
    return nullptr;
}

std::size_t LiveObjects(Kind kind) {
    switch (kind) {
    case Kind::DeviceContext:
        return DeviceContexts().LiveCount();
    case Kind::Bitmap:
        return Bitmaps().LiveCount() - 1;
    case Kind::Brush:
        return Brushes().LiveCount() - 1;
    case Kind::Icon:
        return Icons().LiveCount();
    case Kind::ImageList:
        return ImageLists().LiveCount() - PlatformOwnedImageLists();
    }
    return 0;
}

} // namespace platform::gdi

namespace platform::gdi {

void PaintOn(QImage& target, const std::function<void(QPainter&)>& paint) {
    if (target.format() != QImage::Format_Mono) {
        QPainter p(&target);
        paint(p);
        return;
    }
    QImage colour = target.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&colour);
        paint(p);
    }
    target = colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

} // namespace platform::gdi
