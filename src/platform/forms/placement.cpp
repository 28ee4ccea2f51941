// Keeping a window's first place on the screen.
//
// Decision: the frame a window manager puts around a window is not known before the window is
// shown, and window managers differ in where they put it (around the client area asked for, or
// with its top left corner at the place asked for). Room is kept for either: a title bar of up to
// 32 pixels and borders of up to 4 pixels, above and left of the client area and again below and
// right of it. A window shrunk to fit keeps that room too, so it fits under either kind of window
// manager; it never shrinks below one pixel.

#include "platform/forms/placement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <algorithm>

namespace platform {
namespace {

constexpr int kTitleBar = 32;
constexpr int kBorder = 4;

// The smallest shift of [start, start + length) into [low, high]; the low end wins when the span is
// longer than the range.
int Shift(int start, int length, int low, int high) {
    int shift = std::min(0, high - (start + length));
    return std::max(shift, low - start);
}

// Room for the frame in each direction: before (left, above) and after (right, below) the client
// area; see KeptWithin.
constexpr int kBefore[2] = {kBorder, kTitleBar};
constexpr int kAfter[2] = {kBorder + kBorder, kTitleBar + kBorder};

} // namespace

QRect AvailableScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QRect KeptWithin(const QRect& client, const QRect& area) {
    if (area.isNull())
        return client;
    // Around the client area asked for, the frame takes a border left and right and the title bar
    // above; from the place asked for, it takes two borders to the right and the title bar and a
    // border below. Room is kept for both.
    const int dx = Shift(client.left() - kBefore[0], client.width() + kBefore[0] + kAfter[0], area.left(),
                         area.left() + area.width());
    const int dy = Shift(client.top() - kBefore[1], client.height() + kBefore[1] + kAfter[1], area.top(),
                         area.top() + area.height());
    return client.translated(dx, dy);
}

QRect FittedWithin(const QRect& client, const QRect& area) {
    if (area.isNull())
        return client;
    const int width = std::max(1, area.width() - kBefore[0] - kAfter[0]);
    const int height = std::max(1, area.height() - kBefore[1] - kAfter[1]);
    const QRect fitted(client.topLeft(),
                       QSize(std::min(client.width(), width), std::min(client.height(), height)));
    return KeptWithin(fitted, area);
}

} // namespace platform
