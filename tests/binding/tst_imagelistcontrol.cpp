// The image-list control: its eight built-in images, the image list it owns and releases, and its
// design-time settings.

#include "platform/errorof.h"
#include "platform/gdi/imagelist.h"
#include "platform/runtime/errors.h"
#include "treecontrol/imagelistcontrol.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtTest>
#include <set>

using namespace ondo;

using errorof::ErrorOf;

namespace {

QImage Draw(platform::Handle hIml, int index) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    platform::DrawImageListImage(p, hIml, index, QRect(0, 0, 16, 16));
    p.end();
    return image;
}

} // namespace

class TestImageListControl : public QObject {
    Q_OBJECT
private slots:
    void eightDistinctImages();
    void releasesItsImageList();
    void designSettings();
};

void TestImageListControl::eightDistinctImages() {
    ImageListControl control;
    QCOMPARE(control.ImageCount(), std::int16_t(8));
    const platform::Handle h = control.hImageList();
    QVERIFY(h != 0);
    QCOMPARE(platform::ImageListImageSize(h), QSize(16, 16));
    QCOMPARE(platform::ImageListImageCount(h), 8);
    std::set<QByteArray> seen;
    for (int i = 0; i < 8; ++i) {
        const QImage image = Draw(h, i);
        // Every image is drawn (a fair share of its pixels covered) and no two are alike.
        int covered = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                covered += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        QVERIFY2(covered > 40, qPrintable(QString::number(i)));
        seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(seen.size(), std::size_t(8));
    QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    QVERIFY(!platform::DrawImageListImage(p, h, 8, QRect(0, 0, 16, 16))); // there is no ninth
}

void TestImageListControl::releasesItsImageList() {
    platform::Handle h = 0;
    {
        ImageListControl control;
        h = control.hImageList();
        QCOMPARE(platform::ImageListImageCount(h), 8);
    }
    QCOMPARE(platform::ImageListImageCount(h), 0);
    QVERIFY(platform::ImageListImageSize(h).isEmpty());
}

void TestImageListControl::designSettings() {
    ImageListControl control;
    const platform::Handle before = control.hImageList();
    // The stored design: the image data of another format leaves the built-in images in place.
    PropertyBag stored;
    stored.Set("_extentx", 953)
        .Set("_extenty", 953)
        .Set("size", 10332)
        .Set("images", QByteArray(10332, '\x42'))
        .Set("version", 131072)
        .Set("keycount", 9)
        .Set("keys", QString(8, QChar(0xff)));
    control.ReadProperties(stored);
    QCOMPARE(control.ImageCount(), std::int16_t(8));
    QCOMPARE(control.hImageList(), before);

    // A PNG strip of square images replaces them (and the old list is released).
    QImage strip(24 * 3, 24, QImage::Format_ARGB32);
    strip.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(strip.save(&buffer, "PNG"));
    PropertyBag own;
    own.Set("images", png);
    control.ReadProperties(own);
    QCOMPARE(control.ImageCount(), std::int16_t(3));
    QCOMPARE(control.ImageWidth(), 24);
    QCOMPARE(platform::ImageListImageSize(control.hImageList()), QSize(24, 24));
    QCOMPARE(platform::ImageListImageCount(before), 0);

    // A value of the wrong type fails with a clear error.
    PropertyBag wrong;
    wrong.Set("keys", 8);
    QCOMPARE(ErrorOf([&] { control.ReadProperties(wrong); }), int(platform::kErrTypeMismatch));
    PropertyBag wrongImages;
    wrongImages.Set("images", QStringLiteral("not bytes"));
    QCOMPARE(ErrorOf([&] { control.ReadProperties(wrongImages); }), int(platform::kErrTypeMismatch));
}

QTEST_MAIN(TestImageListControl)
#include "tst_imagelistcontrol.moc"
