#pragma once
// What the drawing tests share: the live counts of every kind of drawing object, a memory context
// drawing onto a display-compatible bitmap, and a tolerant colour comparison.

#include "platform/gdi/gdi.h"
#include "platform/handles/syscolors.h"

#include <QColor>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace gditest {

using platform::Handle;

// Live counts of every kind, so a test can show that nothing was left behind.
struct LiveCounts {
    std::size_t dc = platform::gdi::LiveObjects(platform::gdi::Kind::DeviceContext);
    std::size_t bitmap = platform::gdi::LiveObjects(platform::gdi::Kind::Bitmap);
    std::size_t brush = platform::gdi::LiveObjects(platform::gdi::Kind::Brush);
    std::size_t icon = platform::gdi::LiveObjects(platform::gdi::Kind::Icon);
    std::size_t list = platform::gdi::LiveObjects(platform::gdi::Kind::ImageList);
    bool operator==(const LiveCounts&) const = default;
};

// A memory context with a display-compatible bitmap of the given size, filled with `background`.
struct Canvas {
    Handle display = platform::CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    Handle dc = platform::CreateCompatibleDC(display);
    Handle bitmap;
    Handle replaced;
    Canvas(int w, int h, std::uint32_t background = platform::RGB(255, 255, 255)) {
        bitmap = platform::CreateCompatibleBitmap(display, w, h);
        replaced = platform::SelectObject(dc, bitmap);
        const Handle brush = platform::CreateSolidBrush(background);
        platform::FillRect(dc, platform::RECT{0, 0, w, h}, brush);
        platform::DeleteObject(brush);
    }
    ~Canvas() {
        platform::SelectObject(dc, replaced);
        platform::DeleteObject(bitmap);
        platform::DeleteDC(dc);
        platform::DeleteDC(display);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    QColor Pixel(int x, int y) const { return platform::ColorFromRgb(platform::GetPixel(dc, x, y)); }
};

inline bool Near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

} // namespace gditest
