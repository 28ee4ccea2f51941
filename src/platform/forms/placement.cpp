// Keeping a window's first place on the screen.
//
// Decision: the frame a window manager puts around a window is not known before the window is
// shown, and window managers differ in where they put it (around the client area asked for, or
// with its top left corner at the place asked for). Room is kept for either: a title bar of up to
// 32 pixels and borders of up to 4 pixels, above and left of the client area and again below and
// right of it.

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
    const int before[2] = {kBorder, kTitleBar};
    const int after[2] = {kBorder + kBorder, kTitleBar + kBorder};
    const int dx = Shift(client.left() - before[0], client.width() + before[0] + after[0], area.left(),
                         area.left() + area.width());
    const int dy = Shift(client.top() - before[1], client.height() + before[1] + after[1], area.top(),
                         area.top() + area.height());
    return client.translated(dx, dy);
}

} // namespace platform
