#pragma once
// The gdi objects behind the handles: one table per kind, with distinct handle ranges so that a
// handle of one kind never names an object of another. Internal to the gdi library.

#include "platform/gdi/gdi.h"
#include "platform/handles/handles.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace platform::gdi {

// An image list: images of one size. The system image list's small and large lists share one
// vector of icons, so an index names the same icon in both.
struct ImageListObject {
    QSize imageSize;
    std::shared_ptr<std::vector<QIcon>> images;
    bool platformOwned = false;
};

// A bitmap is a QImage; while it is selected into a device context it records which one.
struct BitmapObject {
    QImage image;
    Handle selectedInto = 0;
    bool stock = false; // the platform's, never deleted
};

struct BrushObject {
    QColor colour;
    bool stock = false;
    int selections = 0; // contexts it is selected into
};

// An icon handle: the icon and the size it was made for.
struct IconObject {
    QIcon icon;
    QSize size;
};

// A device context draws onto the bitmap selected into it. A memory context starts with a 1 x 1
// monochrome bitmap of its own, as a new memory context does; "DISPLAY" stands for the screen.
struct DeviceContextObject {
    bool display = false;
    Handle bitmap = 0; // the selected bitmap (a memory context starts with the stock one)
    Handle brush = 0;  // the selected brush (the stock white brush at first)
    // The image drawing lands on; null for the display.
    QImage* Target();
};

HandleTable<DeviceContextObject>& DeviceContexts();
HandleTable<BitmapObject>& Bitmaps();
HandleTable<BrushObject>& Brushes();
HandleTable<IconObject>& Icons();
HandleTable<ImageListObject>& ImageLists();
Handle StockBitmap();
Handle StockBrush();
// Image lists in the table that the platform owns (the system image list's two).
std::size_t& PlatformOwnedImageLists();

// The icon rendered to exactly `size` device-independent pixels at the device pixel ratio, taking
// the icon's sharpest fitting pixmap and scaling it when the icon has no pixmap of that size.
QImage RenderIcon(const QIcon& icon, QSize size, qreal devicePixelRatio = 1.0);

// Paints onto a bitmap's image. QPainter cannot paint on a monochrome image, so one is painted
// in colour and brought back to black and white by brightness.
void PaintOn(QImage& target, const std::function<void(QPainter&)>& paint);

} // namespace platform::gdi
