// Device contexts, bitmaps and brushes. A memory context draws onto the QImage of the bitmap
// selected into it; the display context only answers questions about the screen.

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cstring>
#include <strings.h>

namespace platform {

using namespace gdi;

Handle CreateDCA(const char* driver, const char* device, const char* output, const void* initData) {
    (void)device;
    (void)output;
    (void)initData;
    if (!driver || strcasecmp(driver, "DISPLAY") != 0)
        return 0;
    auto dc = std::make_unique<DeviceContextObject>();
    dc->display = true;
    dc->brush = StockBrush();
    ++Brushes().Get(dc->brush)->selections;
    return DeviceContexts().Insert(std::move(dc));
}

Handle CreateCompatibleDC(Handle hdc) {
    if (hdc != 0 && !DeviceContexts().Get(hdc))
        return 0;
    auto dc = std::make_unique<DeviceContextObject>();
    dc->bitmap = StockBitmap();
    dc->brush = StockBrush();
    ++Brushes().Get(dc->brush)->selections;
    return DeviceContexts().Insert(std::move(dc));
}

bool DeleteDC(Handle hdc) {
    auto dc = DeviceContexts().Take(hdc);
    if (!dc)
        return false;
    // The bitmap still selected stays a valid bitmap, free to be selected elsewhere or deleted.
    if (auto* bmp = Bitmaps().Get(dc->bitmap); bmp && !bmp->stock)
        bmp->selectedInto = 0;
    if (auto* brush = Brushes().Get(dc->brush))
        --brush->selections;
    return true;
}

namespace {

int ScreenDepth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}

int ImageDepth(const QImage& image) {
    return image.format() == QImage::Format_Mono ? 1 : ScreenDepth();
}

} // namespace

int GetDeviceCaps(Handle hdc, int index) {
    auto* dc = DeviceContexts().Get(hdc);
    if (!dc)
        return 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case BITSPIXEL:
        return dc->display ? ScreenDepth() : ImageDepth(*dc->Target());
    case HORZRES:
        return screen ? screen->geometry().width() : 0;
    case VERTRES:
        return screen ? screen->geometry().height() : 0;
    case LOGPIXELSX:
        return screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    case LOGPIXELSY:
        return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
    default:
        return 0;
    }
}

Handle CreateCompatibleBitmap(Handle hdc, int width, int height) {
    auto* dc = DeviceContexts().Get(hdc);
    if (!dc || width <= 0 || height <= 0)
        return 0;
    // A context whose selected bitmap is monochrome makes monochrome bitmaps; the display makes
    // bitmaps in the screen's colour format.
    const bool mono = !dc->display && dc->Target()->format() == QImage::Format_Mono;
    // Past 256 MiB of pixels a bitmap is refused, as an allocation the machine may grant lazily and
    // then fail to back would be worse than a clean failure.
    constexpr std::int64_t kMaxBytes = std::int64_t(256) << 20;
    if (std::int64_t(width) * height * 4 > kMaxBytes)
        return 0;
    QImage image(width, height, mono ? QImage::Format_Mono : QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    image.fill(0);
    auto bmp = std::make_unique<BitmapObject>();
    bmp->image = std::move(image);
    return Bitmaps().Insert(std::move(bmp));
}

Handle CreateSolidBrush(std::uint32_t colour) {
    auto brush = std::make_unique<BrushObject>();
    brush->colour = ColorFromRgb(colour & 0x00FFFFFFu);
    return Brushes().Insert(std::move(brush));
}

Handle SelectObject(Handle hdc, Handle object) {
    auto* dc = DeviceContexts().Get(hdc);
    if (!dc)
        return 0;
    if (auto* bmp = Bitmaps().Get(object)) {
        // Bitmaps go into memory contexts only, and into one at a time.
        if (dc->display)
            return 0;
        if (!bmp->stock && bmp->selectedInto != 0 && bmp->selectedInto != hdc)
            return 0;
        const Handle previous = dc->bitmap;
        if (auto* old = Bitmaps().Get(previous); old && !old->stock)
            old->selectedInto = 0;
        if (!bmp->stock)
            bmp->selectedInto = hdc;
        dc->bitmap = object;
        return previous;
    }
    if (auto* brush = Brushes().Get(object)) {
        const Handle previous = dc->brush;
        if (auto* old = Brushes().Get(previous))
            --old->selections;
        ++brush->selections;
        dc->brush = object;
        return previous;
    }
    return 0;
}

bool DeleteObject(Handle object) {
    if (auto* bmp = Bitmaps().Get(object)) {
        if (bmp->stock)
            return true;
        if (bmp->selectedInto != 0)
            return false;
        return Bitmaps().Remove(object);
    }
    if (auto* brush = Brushes().Get(object)) {
        if (brush->stock)
            return true;
        if (brush->selections > 0)
            return false;
        return Brushes().Remove(object);
    }
    return false;
}

int FillRect(Handle hdc, const RECT& rect, Handle brush) {
    auto* dc = DeviceContexts().Get(hdc);
    if (!dc)
        return 0;
    QColor colour;
    if (auto* b = Brushes().Get(brush)) {
        colour = b->colour;
    } else if (brush >= 1 && brush <= static_cast<Handle>(kSystemColourCount)) {
        const auto rgb = SystemColourRgb(static_cast<int>(brush) - 1);
        if (!rgb)
            return 0;
        colour = ColorFromRgb(*rgb);
    } else {
        return 0;
    }
    QImage* target = dc->Target();
    if (!target)
        return 1; // the screen: nothing of ours to paint
    const QRect area(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    PaintOn(*target, [&](QPainter& p) { p.fillRect(area, colour); });
    return 1;
}

std::uint32_t GetPixel(Handle hdc, int x, int y) {
    auto* dc = DeviceContexts().Get(hdc);
    const QImage* target = dc ? dc->Target() : nullptr;
    if (!target || !target->valid(x, y))
        return CLR_INVALID;
    return RgbFromColor(target->pixelColor(x, y));
}

} // namespace platform
