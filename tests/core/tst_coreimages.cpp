// The core's icon image source: its count and size, an index out of range drawing nothing, and
// each mode drawing the icon's matching Qt mode.

#include <OndoTreeView/imagesource.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

using namespace OndoTreeView;

namespace {

// Solid colour over the full 8 by 8 area that Painted() also uses, so a single pixel tells which
// pixmap was drawn.
QPixmap Filled(QColor colour) {
    QPixmap p(8, 8);
    p.fill(colour);
    return p;
}

// The centre pixel after painting image `index` in `mode` on white.
QColor Painted(const ImageSource& source, int index, ImageSource::Mode mode) {
    QImage image(8, 8, QImage::Format_RGB32);
    // White stands for "nothing drawn": a source that paints nothing leaves it at the centre, so
    // no test icon may be white.
    image.fill(Qt::white);
    QPainter painter(&image);
    source.paint(&painter, QRect(0, 0, 8, 8), index, mode);
    painter.end();
    return image.pixelColor(4, 4);
}

} // namespace

class TestCoreImages : public QObject {
    Q_OBJECT

private slots:
    void countAndSize() {
        IconImageSource source({QIcon(Filled(Qt::red)), QIcon(Filled(Qt::blue))}, QSize(8, 8));
        QCOMPARE(source.count(), 2);
        QCOMPARE(source.size(), QSize(8, 8));
        // The count must follow the replaced list, dropping from 2 to 0.
        source.setIcons({});
        QCOMPARE(source.count(), 0);
    }

    void paintsByIndexAndMode_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<ImageSource::Mode>("mode");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("normal") << 0 << ImageSource::Mode::Normal << QColor(Qt::red);
        QTest::newRow("selected") << 0 << ImageSource::Mode::Selected << QColor(Qt::green);
        QTest::newRow("cut") << 0 << ImageSource::Mode::Cut << QColor(Qt::blue);
        QTest::newRow("second") << 1 << ImageSource::Mode::Normal << QColor(Qt::yellow);
        // With two icons the valid indexes are 0 and 1, so 2 and -1 are the nearest ones outside
        // on either side.
        QTest::newRow("past the end") << 2 << ImageSource::Mode::Normal << QColor(Qt::white);
        QTest::newRow("negative") << -1 << ImageSource::Mode::Normal << QColor(Qt::white);
    }

    void paintsByIndexAndMode() {
        QFETCH(int, index);
        QFETCH(ImageSource::Mode, mode);
        QFETCH(QColor, expected);
        QIcon icon;
        // Each mode gets its own colour, since QIcon would otherwise derive a missing mode from
        // another pixmap; Cut, for example, must give the blue of Disabled.
        icon.addPixmap(Filled(Qt::red), QIcon::Normal);
        icon.addPixmap(Filled(Qt::green), QIcon::Selected);
        icon.addPixmap(Filled(Qt::blue), QIcon::Disabled);
        const IconImageSource source({icon, QIcon(Filled(Qt::yellow))}, QSize(8, 8));
        QCOMPARE(Painted(source, index, mode), expected);
    }
};

// QPixmap needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestCoreImages)
#include "tst_coreimages.moc"
