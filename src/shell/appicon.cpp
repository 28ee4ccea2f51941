// The main window's icon, drawn by code: a root node with three children joined by tree lines,
// each node a small rounded square. The 256-colour images keep the glyph's shading; the 16-colour
// ones map it onto the classic 16-colour palette.

#include "shell/appicon.h"

#include <QPainter>
#include <QPainterPath>
#include <climits>

namespace {

QImage DrawGlyph(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, size >= 32);
    const double u = size / 16.0; // the glyph is designed on a 16 x 16 grid

    // Tree lines: a trunk down from the root, a branch to each child.
    QPen line(QColor(0x40, 0x40, 0x40), qMax(1.0, u));
    line.setCapStyle(Qt::FlatCap);
    p.setPen(line);
    const double trunkX = 3.5 * u;
    p.drawLine(QPointF(trunkX, 5 * u), QPointF(trunkX, 13.5 * u));
    for (double y : {7.5, 10.5, 13.5})
        p.drawLine(QPointF(trunkX, y * u), QPointF(8 * u, y * u));

    auto node = [&](QRectF r, QColor top, QColor bottom) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(QPen(bottom.darker(160), qMax(1.0, u * 0.75)));
        p.setBrush(g);
        p.drawRoundedRect(r, 1.2 * u, 1.2 * u);
    };
    node(QRectF(1 * u, 0.5 * u, 5 * u, 4.5 * u), QColor(0xff, 0xe0, 0x70), QColor(0xd0, 0x90, 0x10));
    node(QRectF(8 * u, 6 * u, 7 * u, 3 * u), QColor(0x9d, 0xe0, 0x8a), QColor(0x3a, 0x8c, 0x2e));
    node(QRectF(8 * u, 9 * u, 7 * u, 3 * u), QColor(0x8c, 0xc8, 0xf0), QColor(0x25, 0x6c, 0xb8));
    node(QRectF(8 * u, 12 * u, 7 * u, 3 * u), QColor(0xf0, 0xa0, 0xa0), QColor(0xb8, 0x30, 0x30));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The classic 16-colour palette, with transparency in place of one of its greys.
QList<QRgb> SixteenColours() {
    return {qRgba(0, 0, 0, 0),   qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),
            qRgb(128, 128, 0),   qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128),
            qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 0, 0),   qRgb(0, 255, 0),
            qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255)};
}

// 255 colours (a 6 x 6 x 6 cube and a grey ramp) and transparency.
QList<QRgb> TwoHundredFiftySixColours() {
    QList<QRgb> table{qRgba(0, 0, 0, 0)};
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.append(qRgb(r * 51, g * 51, b * 51));
    while (table.size() < 256) {
        const int grey = (table.size() - 217) * 255 / 38;
        table.append(qRgb(grey, grey, grey));
    }
    return table;
}

// Maps an image onto a colour table: pixels under half opacity become the transparent entry 0,
// the others the nearest opaque entry.
QImage ToIndexed(const QImage& source, const QList<QRgb>& table) {
    QImage out(source.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            const QRgb px = source.pixel(x, y);
            if (qAlpha(px) < 128) {
                out.setPixel(x, y, 0);
                continue;
            }
            int best = 1;
            int bestDistance = INT_MAX;
            for (int i = 1; i < table.size(); ++i) {
                const int dr = qRed(px) - qRed(table[i]);
                const int dg = qGreen(px) - qGreen(table[i]);
                const int db = qBlue(px) - qBlue(table[i]);
                const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
                if (d < bestDistance) {
                    bestDistance = d;
                    best = i;
                }
            }
            out.setPixel(x, y, static_cast<uint>(best));
        }
    }
    return out;
}

} // namespace

std::vector<QImage> MainWindowIconImages() {
    std::vector<QImage> images;
    for (int size : {16, 32}) {
        const QImage glyph = DrawGlyph(size);
        images.push_back(ToIndexed(glyph, SixteenColours()));
        images.push_back(ToIndexed(glyph, TwoHundredFiftySixColours()));
    }
    return images;
}

QIcon MainWindowIcon() {
    // One icon for the process, made at the first use. The window system asks a window's icon for
    // its pixmaps at every size it has, and Qt keeps each in its process-wide pixmap cache under
    // the icon's cache key: an icon of its own per window would leave its pixmaps there after the
    // window is gone. Like the forms collection it is left to the process's end.
    static const QIcon* const icon = [] {
        auto* made = new QIcon;
        // The 256-colour images go first: for each size the icon then prefers the richer one.
        const std::vector<QImage> images = MainWindowIconImages();
        for (int i : {1, 0, 3, 2})
            made->addPixmap(QPixmap::fromImage(images[static_cast<std::size_t>(i)]));
        return made;
    }();
    return *icon;
}
