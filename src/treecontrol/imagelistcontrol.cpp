// The image-list control and its eight built-in images, drawn here on a 16-unit grid.

#include "treecontrol/imagelistcontrol.h"

#include "platform/gdi/imagelist.h"
#include "platform/runtime/errors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>
#include <variant>

namespace ondo {

namespace {

// Must match the cases in DrawImage(): indices 0 to 6 have their own case and 7 falls to the
// default, so a count of 9 would add a second clock.
constexpr int kBuiltInCount = 8;

// The width is in grid units, because Render() scales the painter: 1.0 comes out as 1 pixel at
// size 16 and 3 pixels at size 48.
QPen Outline(const QColor& c, qreal width = 1.0) {
    QPen pen(c, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// Corners sit on half units so that a 1-unit outline fills whole pixels at size 16: the edge at x
// = 1.5 covers 1 to 2. The front flap is painted second, with the same pen, to cover the lower
// part of the back.
void DrawFolder(QPainter& p) {
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.setPen(Outline(QColor(0xa8, 0x7a, 0x1e)));
    p.setBrush(QColor(0xf0, 0xc8, 0x5a));
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(1.5, 13.5);
    front.lineTo(3, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(14.5, 13.5);
    front.closeSubpath();
    p.setBrush(QColor(0xf8, 0xdc, 0x84));
    p.drawPath(front);
}

void DrawDocument(QPainter& p) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13.5, 5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(Outline(QColor(0x70, 0x78, 0x84)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(10, 1.5);
    fold.lineTo(10, 5);
    fold.lineTo(13.5, 5);
    // The fold is an open path, and a brush would fill it as a closed triangle, so the brush goes
    // before it is drawn.
    p.setBrush(Qt::NoBrush);
    p.drawPath(fold);
    p.setPen(Outline(QColor(0x5a, 0x8a, 0xc8)));
    for (qreal y : {7.5, 9.5, 11.5})
        p.drawLine(QPointF(5.5, y), QPointF(11.5, y));
}

// Ten points 36 degrees apart, starting straight up, alternate between radius 7 (tips) and 3
// (notches). Point 0 is (8, 1.6) and point 1 about (9.8, 6.2). The centre is at y = 8.6 rather
// than 8 because the lower tips reach down only to about 14.3, which leaves the star roughly
// centred in the grid.
void DrawStar(QPainter& p) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? 7.0 : 3.0;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(8 + r * qCos(a), 8.6 + r * qSin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(Outline(QColor(0xc0, 0x7a, 0x10)));
    p.setBrush(QColor(0xf8, 0xc8, 0x28));
    p.drawPath(star);
}

// Four curves run from the bottom tip round and back to it, mirrored about x = 8: a control point
// at 5.6 on the left has its partner at 10.4. Move both sides together to keep the shape even.
void DrawHeart(QPainter& p) {
    QPainterPath heart;
    heart.moveTo(8, 14);
    heart.cubicTo(1, 9.5, 0.5, 4.5, 3.5, 2.8);
    heart.cubicTo(5.6, 1.7, 7.4, 2.8, 8, 4.6);
    heart.cubicTo(8.6, 2.8, 10.4, 1.7, 12.5, 2.8);
    heart.cubicTo(15.5, 4.5, 15, 9.5, 8, 14);
    p.setPen(Outline(QColor(0x9a, 0x1c, 0x2c)));
    p.setBrush(QColor(0xe0, 0x3c, 0x50));
    p.drawPath(heart);
    p.setPen(Outline(QColor(0xf4, 0x9c, 0xa8), 1.2));
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so this
    // highlight runs from 100 to 170 degrees, on the upper left.
    p.drawArc(QRectF(3, 4, 4, 4), 100 * 16, 70 * 16);
}

void DrawGear(QPainter& p) {
    QPainterPath gear;
    constexpr int kTeeth = 8;
    // Each tooth takes four of the 32 points, 11.25 degrees apart: two at radius 7.2 and two at
    // 5.4. The first tooth has its top at 0 and 11.25 degrees and its gap at 22.5 and 33.75.
    for (int i = 0; i < kTeeth * 4; ++i) {
        const qreal a = i * 2 * M_PI / (kTeeth * 4);
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? 7.2 : 5.4;
        const QPointF pt(8 + r * qCos(a), 8 + r * qSin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(QPointF(8, 8), 2.2, 2.2);
    // With odd-even filling the circle inside the outline becomes a hole, so the background shows
    // through the hub.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Outline(QColor(0x50, 0x58, 0x64)));
    p.setBrush(QColor(0x9a, 0xa4, 0xb0));
    p.drawPath(gear);
}

void DrawGlobe(QPainter& p) {
    const QRectF ball(1.5, 1.5, 13, 13);
    p.setPen(Outline(QColor(0x1c, 0x50, 0x9a)));
    p.setBrush(QColor(0x4a, 0x90, 0xe0));
    p.drawEllipse(ball);
    // Without this the ellipse of the meridian would be filled and hide the ball's colour.
    p.setBrush(Qt::NoBrush);
    p.setPen(Outline(QColor(0xd8, 0xea, 0xfc), 0.9));
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(8, 1.8), QPointF(8, 14.2));
    p.drawLine(QPointF(1.8, 8), QPointF(14.2, 8));
    // The two parallels are parts of ellipses that reach beyond the grid. Only the 140 degrees
    // facing the equator are drawn: the upper arc sags to y = 6.5 and the lower one rises to y =
    // 9.5.
    p.drawArc(QRectF(2.5, -1.5, 11, 8), 200 * 16, 140 * 16);
    p.drawArc(QRectF(2.5, 9.5, 11, 8), 20 * 16, 140 * 16);
}

void DrawLeaf(QPainter& p) {
    QPainterPath leaf;
    leaf.moveTo(2, 14);
    leaf.cubicTo(1, 6, 6, 1.5, 14.5, 1.5);
    leaf.cubicTo(14.5, 10, 9, 14.5, 2, 14);
    p.setPen(Outline(QColor(0x2a, 0x6c, 0x24)));
    p.setBrush(QColor(0x5c, 0xb8, 0x48));
    p.drawPath(leaf);
    p.setPen(Outline(QColor(0xcc, 0xee, 0xb8), 0.9));
    // The midrib follows x + y = 16, and both side veins start on it, at (6.5, 9.5) and (9, 7). A
    // moved midrib needs new starting points for them.
    p.drawLine(QPointF(2.5, 13.5), QPointF(12.5, 3.5));
    p.drawLine(QPointF(6.5, 9.5), QPointF(6.5, 6));
    p.drawLine(QPointF(9, 7), QPointF(11.5, 7));
}

void DrawClock(QPainter& p) {
    p.setPen(Outline(QColor(0x38, 0x3c, 0x48), 1.2));
    p.setBrush(QColor(0xfc, 0xfc, 0xf4));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Outline(QColor(0x8a, 0x90, 0x9c), 0.9));
    // Steps of 3 give the four quarter marks only. For i = 3 the angle is 90 degrees, which is
    // downwards here as y grows down, and the mark runs from (8, 13.2) to (8, 14).
    for (int i = 0; i < 12; i += 3) {
        const qreal a = i * M_PI / 6;
        p.drawLine(QPointF(8 + 5.2 * qCos(a), 8 + 5.2 * qSin(a)), QPointF(8 + 6 * qCos(a), 8 + 6 * qSin(a)));
    }
    p.setPen(Outline(QColor(0x20, 0x24, 0x30), 1.3));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    p.setPen(Outline(QColor(0xd0, 0x30, 0x30), 0.8));
    p.drawLine(QPointF(8, 8), QPointF(5, 11));
}

// The case numbers are the positions of the images in the list, so changing their order changes
// which picture an existing image number shows.
void DrawImage(int index, QPainter& p) {
    switch (index) {
    case 0:
        DrawFolder(p);
        break;
    case 1:
        DrawDocument(p);
        break;
    case 2:
        DrawStar(p);
        break;
    case 3:
        DrawHeart(p);
        break;
    case 4:
        DrawGear(p);
        break;
    case 5:
        DrawGlobe(p);
        break;
    case 6:
        DrawLeaf(p);
        break;
    default:
        DrawClock(p);
        break;
    }
}

QPixmap Render(int index, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared first; the parts no shape covers stay
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Maps the 16-unit grid onto the bitmap: at 32 pixels the factor is 2, and a point at 8 lands
    // on pixel 16.
    p.scale(pixels / 16.0, pixels / 16.0);
    DrawImage(index, p);
    p.end();
    return QPixmap::fromImage(image);
}

[[noreturn]] void FailType(const QString& key, const char* type) {
    throw platform::RuntimeError(
        platform::kErrTypeMismatch,
        QStringLiteral("Type mismatch: the setting \"%1\" needs %2").arg(key, QLatin1String(type)));
}

} // namespace

// Each icon gets three separately drawn pixmaps, for size 16 those of 16, 32 and 48 pixels, so a
// dense screen gets a real drawing and not an enlarged one.
std::vector<QIcon> ImageListControl::BuiltInImages(int size) {
    std::vector<QIcon> icons;
    for (int i = 0; i < kBuiltInCount; ++i) {
        QIcon icon;
        for (int scale : {1, 2, 3})
            icon.addPixmap(Render(i, size * scale));
        icons.push_back(icon);
    }
    return icons;
}

ImageListControl::ImageListControl(QObject* parent) : QObject(parent) {
    SetImages(16, BuiltInImages(16));
}

ImageListControl::~ImageListControl() {
    if (m_hIml)
        platform::DestroyImageList(m_hIml);
}

// The new list is made before the old one is destroyed, so an exception while making it leaves the
// control as it was. The handle changes with each call, and one read earlier from hImageList() is
// no longer valid afterwards.
void ImageListControl::SetImages(int size, const std::vector<QIcon>& images) {
    const platform::Handle made = platform::CreateImageList(QSize(size, size), images);
    if (m_hIml)
        platform::DestroyImageList(m_hIml);
    m_hIml = made;
    m_size = size;
    m_count = static_cast<std::int32_t>(images.size());
}

std::int16_t ImageListControl::ImageCount() const {
    return static_cast<std::int16_t>(m_count);
}

// Keys match in any letter case and unknown ones are passed over. A value of the wrong type throws
// at its entry, and images already replaced by an earlier entry stay replaced.
void ImageListControl::ReadProperties(const PropertyBag& bag) {
    for (const auto& [rawKey, value] : bag.entries) {
        const QString key = rawKey.toLower();
        if (key == QLatin1String("_extentx") || key == QLatin1String("_extenty") ||
            key == QLatin1String("size") || key == QLatin1String("version") ||
            key == QLatin1String("keycount")) {
            if (!std::holds_alternative<std::int32_t>(value))
                FailType(key, "a 32-bit integer");
        } else if (key == QLatin1String("keys")) {
            if (!std::holds_alternative<QString>(value))
                FailType(key, "a string");
        } else if (key == QLatin1String("images")) {
            const auto* data = std::get_if<QByteArray>(&value);
            if (!data)
                FailType(key, "a byte array");
            // A PNG strip of square images replaces the images; other data keeps them.
            QImage strip;
            // The height is tested first because it is the divisor. A 64 x 16 strip gives four
            // images; 40 x 16 leaves a remainder of 8 and is turned down, as is 16 x 64, which is
            // taller than wide.
            if (strip.loadFromData(*data, "PNG") && strip.height() > 0 &&
                strip.width() % strip.height() == 0) {
                const int side = strip.height();
                std::vector<QIcon> icons;
                for (int x = 0; x < strip.width(); x += side)
                    icons.emplace_back(QPixmap::fromImage(strip.copy(x, 0, side, side)));
                // The side of the strip becomes the image size, whatever the "size" entry says,
                // and the number of images follows the strip.
                SetImages(side, icons);
            }
        }
    }
}

} // namespace ondo
