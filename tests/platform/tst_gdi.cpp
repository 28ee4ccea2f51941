// The drawing objects: device contexts and what they draw on, selection and deletion rules, image
// lists drawn by handle and into contexts, icons, pictures, colours and the file-information lookup
// with the system image list.

#include "platform/gdi/fileinfo.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/ole.h"
#include "platform/shellns/shellns.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/gditest.h"

using namespace platform;
using gdi::Kind;
using gdi::LiveObjects;
using gditest::Canvas;
using gditest::LiveCounts;
using gditest::Near;

namespace {

// An icon of one colour; with `large` set it also has a 32-pixel image of that other colour.
QIcon SolidIcon(QColor colour, std::optional<QColor> large = std::nullopt) {
    // QIcon keeps each pixmap it is given and serves the one that suits the requested size, so the
    // colour that ends up on a canvas tells which image was used.
    QIcon icon;
    QPixmap small(16, 16);
    small.fill(colour);
    icon.addPixmap(small);
    if (large) {
        QPixmap big(32, 32);
        big.fill(*large);
        icon.addPixmap(big);
    }
    return icon;
}

// Runs one lookup and folds both outcomes into one number: -1 when SHGetFileInfoA returns 0,
// otherwise the icon index it wrote. The raw return value goes to `result` on success and on
// failure; with the icon-index flag it is the handle of the system image list.
std::int32_t LookUp(const char* name, std::uint32_t flags, std::uint32_t attributes = FILE_ATTRIBUTE_NORMAL,
                    std::uint32_t* result = nullptr) {
    SHFILEINFOA info;
    // A value that is neither a real index nor the -1 for failure, so a call that succeeds without
    // writing an index shows up as -7.
    info.iIcon = -7;
    const std::uint32_t r = SHGetFileInfoA(name, attributes, &info, sizeof(info), flags);
    if (result)
        *result = r;
    return r == 0 ? -1 : info.iIcon;
}

// With the attributes flag the name and the passed attributes decide alone, so the named item need
// not exist.
constexpr std::uint32_t kByName = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
// Without the attributes flag the item itself is examined, and a missing one makes the lookup
// fail.
constexpr std::uint32_t kOnDisk = SHGFI_SYSICONINDEX | SHGFI_SMALLICON;

} // namespace

// Qt Test runs the private slots in order, calling each _data slot first to fill the rows of its
// namesake. There is no cleanup slot, so each test frees the handles it makes. Object counts are
// compared with a snapshot from the same test, not with fixed numbers, because the platform may
// hold objects of its own.
class TestGdi : public QObject {
    Q_OBJECT
private slots:
    void bitmapsTakeTheFormatOfTheirContext();
    void selectionAndDeletionRules();
    void fillRectWithBrushOrSystemColour();
    void drawEx_data();
    void drawEx();
    void drawStateDisabledGreysAtTheGivenSize();
    void getIconGivesAnIconTheCallerDestroys();
    void imageListsByHandle();
    void drawImageListImageTakesTheSharperImageOnDenseScreens();
    void pictures_data();
    void pictures();
    void pictureCreationFailures();
    void translateColour_data();
    void translateColour();
    void lookupByName_data();
    void lookupByName();
    void lookupOnDisk();
    void lookupAddsEachIconOnce();
    void systemListsShareOneIndexSpace();
    void virtualFoldersHaveIconsOfTheirOwn();
};

void TestGdi::bitmapsTakeTheFormatOfTheirContext() {
    // Snapshot of the live object counts; the comparison at the end fails if any handle made in
    // between is still alive.
    const LiveCounts before;
    // The device name is given in lower case here and in capitals in the other tests; both must
    // open the screen.
    const Handle display = CreateDCA("display", nullptr, nullptr, nullptr);
    QVERIFY(display != 0);
    QVERIFY(CreateDCA("PRINTER", nullptr, nullptr, nullptr) == 0);
    const int depth = GetDeviceCaps(display, BITSPIXEL);
    QVERIFY(depth == 24 || depth == 32);
    const Handle memory = CreateCompatibleDC(display);
    // A new memory context holds a monochrome bitmap: what is made compatible with it is monochrome.
    QCOMPARE(GetDeviceCaps(memory, BITSPIXEL), 1);
    // This has to come before the colour bitmap is selected: compatibility follows the bitmap the
    // context holds at that moment, and afterwards the result would have the screen's depth.
    const Handle mono = CreateCompatibleBitmap(memory, 4, 4);
    const Handle colour = CreateCompatibleBitmap(display, 4, 4);
    // SelectObject returns what it replaces, so the calls form a chain: stock gives way to colour,
    // colour to mono, mono to stock. The depth reported by the context follows each swap.
    const Handle stock = SelectObject(memory, colour);
    QCOMPARE(GetDeviceCaps(memory, BITSPIXEL), depth);
    QCOMPARE(SelectObject(memory, mono), colour);
    QCOMPARE(GetDeviceCaps(memory, BITSPIXEL), 1);
    QCOMPARE(SelectObject(memory, stock), mono);
    // A zero width, a negative height and an unknown context each give handle 0 and create
    // nothing, which the final count confirms.
    QVERIFY(CreateCompatibleBitmap(display, 0, 4) == 0);
    QVERIFY(CreateCompatibleBitmap(display, 4, -1) == 0);
    QVERIFY(CreateCompatibleBitmap(0x7777, 4, 4) == 0);
    // Both bitmaps can go only because the stock bitmap was selected back; one that is still
    // selected refuses deletion.
    QVERIFY(DeleteObject(mono) && DeleteObject(colour));
    QVERIFY(DeleteDC(memory) && DeleteDC(display));
    QVERIFY(!DeleteDC(display));
    QVERIFY(LiveCounts() == before);
}

void TestGdi::selectionAndDeletionRules() {
    const LiveCounts before;
    const Handle display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // Two memory contexts are needed to show that a bitmap held by one is refused by the other.
    const Handle a = CreateCompatibleDC(display);
    const Handle b = CreateCompatibleDC(display);
    const Handle bmp = CreateCompatibleBitmap(display, 8, 8);
    const Handle brush = CreateSolidBrush(RGB(1, 2, 3));

    QCOMPARE(SelectObject(display, bmp), Handle(0)); // not into the screen
    const Handle stockA = SelectObject(a, bmp);
    QVERIFY(stockA != 0);
    QCOMPARE(SelectObject(b, bmp), Handle(0)); // one context at a time
    QVERIFY(!DeleteObject(bmp));               // still selected
    // Bitmap and brush occupy separate places in a context: selecting the brush returns the stock
    // brush, not the bitmap, and leaves the bitmap selected.
    const Handle stockBrush = SelectObject(a, brush);
    QVERIFY(stockBrush != 0);
    QVERIFY(!DeleteObject(brush));
    QVERIFY(!DeleteObject(a)); // a context is no object for DeleteObject
    // Selecting the stock brush back hands over the test's brush and frees it, so the first
    // deletion succeeds and the second finds a dead handle.
    QCOMPARE(SelectObject(a, stockBrush), brush);
    QVERIFY(DeleteObject(brush));
    QVERIFY(!DeleteObject(brush));
    QCOMPARE(SelectObject(a, stockA), bmp);
    QVERIFY(SelectObject(b, bmp) != 0); // free again
    // Deleting the context frees its bitmap for deletion.
    QVERIFY(DeleteDC(b));
    QVERIFY(DeleteObject(bmp));
    QVERIFY(DeleteObject(stockA)); // the stock bitmap survives a deletion attempt
    // The context still reports one bit per pixel, so it still has its stock bitmap although
    // DeleteObject on that bitmap returned true.
    QVERIFY(GetDeviceCaps(a, BITSPIXEL) == 1);
    DeleteDC(a);
    DeleteDC(display);
    QVERIFY(LiveCounts() == before);
}

void TestGdi::fillRectWithBrushOrSystemColour() {
    Canvas canvas(10, 10, RGB(0, 0, 0));
    const Handle brush = CreateSolidBrush(RGB(10, 200, 30));
    // The rectangle runs from 2 up to but not including 5 across, and from 3 up to but not
    // including 6 down. Its corner pixels are therefore (2, 3) and (4, 5), and the two checks
    // after those look one pixel beyond.
    QVERIFY(FillRect(canvas.dc, RECT{2, 3, 5, 6}, brush));
    DeleteObject(brush);
    QCOMPARE(canvas.Pixel(2, 3), QColor(10, 200, 30));
    QCOMPARE(canvas.Pixel(4, 5), QColor(10, 200, 30));
    QCOMPARE(canvas.Pixel(5, 5), QColor(0, 0, 0)); // right and bottom are outside
    QCOMPARE(canvas.Pixel(4, 6), QColor(0, 0, 0));
    // A small number in place of a brush handle means a system colour index plus one. The offset
    // keeps index 0 apart from a null brush, which the next fill expects to be refused.
    QVERIFY(FillRect(canvas.dc, RECT{0, 0, 1, 1}, COLOR_HIGHLIGHT + 1));
    QCOMPARE(GetPixel(canvas.dc, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
    QVERIFY(!FillRect(canvas.dc, RECT{0, 0, 1, 1}, 0));
    // The canvas is 10 pixels wide, so its last column is 9 and column 10 already lies outside.
    QCOMPARE(GetPixel(canvas.dc, 10, 0), CLR_INVALID);
}

void TestGdi::drawEx_data() {
    QTest::addColumn<std::uint32_t>("style");
    QTest::addColumn<std::uint32_t>("background");
    QTest::addColumn<std::uint32_t>("foreground");
    QTest::addColumn<QColor>("expected");
    // Read at run time because the highlight colour depends on the system's colours, so the
    // expected blend has to be computed from it.
    const QColor highlight = ColorFromRgb(GetSysColor(COLOR_HIGHLIGHT));
    const QColor red(255, 0, 0);
    // The image is pure red; the canvas pure white.
    QTest::newRow("normal") << ILD_TRANSPARENT << CLR_NONE << CLR_NONE << red;
    // Half of red 255 is 127.5 and half of blue 255 is the same; the expected colour rounds one up
    // and the other down. The test compares with Near, so the rounding of a half does not matter.
    QTest::newRow("blend50 with blue")
        << (ILD_TRANSPARENT | ILD_BLEND50) << CLR_NONE << RGB(0, 0, 255) << QColor(128, 0, 127);
    // A quarter of the blue goes in: red keeps 255 * 3 / 4 = 191.25, and blue gets 255 / 4 =
    // 63.75, hence 191 and 64.
    QTest::newRow("blend25 with blue")
        << (ILD_TRANSPARENT | ILD_BLEND25) << CLR_NONE << RGB(0, 0, 255) << QColor(191, 0, 64);
    QTest::newRow("blend50 default is highlight")
        << ILD_BLEND50 << CLR_NONE << CLR_DEFAULT
        << QColor((255 + highlight.red()) / 2, highlight.green() / 2, highlight.blue() / 2);
    // With no foreground colour the image turns half transparent over the white canvas: red stays
    // 255, while green and blue become half of 255, about 128.
    QTest::newRow("blend50 none blends with what is below")
        << ILD_BLEND50 << CLR_NONE << CLR_NONE << QColor(255, 128, 128);
}

void TestGdi::drawEx() {
    QFETCH(std::uint32_t, style);
    QFETCH(std::uint32_t, background);
    QFETCH(std::uint32_t, foreground);
    QFETCH(QColor, expected);
    const LiveCounts before;
    {
        const Handle list = CreateImageList(QSize(16, 16), {SolidIcon(Qt::red)});
        Canvas canvas(40, 40);
        // Width and height 0 mean the list's own image size. From (5, 7), 16 pixels reach (20,
        // 22), so columns 4 and 21 and row 23 must stay white.
        QVERIFY(ImageList_DrawEx(list, 0, canvas.dc, 5, 7, 0, 0, background, foreground, style));
        QVERIFY2(Near(canvas.Pixel(5, 7), expected), qPrintable(canvas.Pixel(5, 7).name()));
        QVERIFY(Near(canvas.Pixel(20, 22), expected));
        QCOMPARE(canvas.Pixel(21, 22), QColor(Qt::white));
        QCOMPARE(canvas.Pixel(20, 23), QColor(Qt::white));
        QCOMPARE(canvas.Pixel(4, 7), QColor(Qt::white));
        // The list has one image, so index 1 is just past its end. These refused calls aim at (0,
        // 0), and the white pixel checked there afterwards shows that they painted nothing.
        QVERIFY(!ImageList_DrawEx(list, 1, canvas.dc, 0, 0, 0, 0, background, foreground, style));
        QVERIFY(!ImageList_DrawEx(list, -1, canvas.dc, 0, 0, 0, 0, background, foreground, style));
        QVERIFY(!ImageList_DrawEx(0, 0, canvas.dc, 0, 0, 0, 0, background, foreground, style));
        QCOMPARE(canvas.Pixel(0, 0), QColor(Qt::white));
        // The list is destroyed and the canvas goes out of scope with this block, both before the
        // counts are compared.
        QVERIFY(DestroyImageList(list));
    }
    QVERIFY(LiveCounts() == before);
}

void TestGdi::drawStateDisabledGreysAtTheGivenSize() {
    const LiveCounts before;
    {
        const Handle list = CreateImageList(QSize(16, 16), {SolidIcon(QColor(200, 30, 60))});
        const Handle icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
        Canvas canvas(40, 40, RGB(0, 0, 255));
        // The 16-pixel icon is stretched to 20 by 10, so from (2, 3) it covers columns 2 to 21 and
        // rows 3 to 12. The checks below take its two opposite corners and the pixels just beyond
        // the second.
        QVERIFY(DrawStateA(canvas.dc, 0, nullptr, icon, 0, 2, 3, 20, 10, DST_ICON | DSS_DISABLED));
        const QColor inside = canvas.Pixel(2, 3);
        // Equal channels are what makes it grey; the exact shade is left open.
        QVERIFY(inside.red() == inside.green() && inside.green() == inside.blue());
        QCOMPARE(canvas.Pixel(21, 12), inside);
        QCOMPARE(canvas.Pixel(22, 12), QColor(0, 0, 255));
        QCOMPARE(canvas.Pixel(21, 13), QColor(0, 0, 255));
        // At its own size the icon would cover rows 30 to 45, but the canvas ends at row 39, so
        // (15, 39) is the lowest visible pixel of its last column.
        QVERIFY(DrawStateA(canvas.dc, 0, nullptr, icon, 0, 0, 30, 0, 0, DST_ICON | DSS_NORMAL));
        QCOMPARE(canvas.Pixel(15, 39), QColor(200, 30, 60)); // its own size when given none
        QVERIFY(!DrawStateA(canvas.dc, 0, nullptr, 0, 0, 0, 0, 16, 16, DST_ICON));
        QVERIFY(DestroyIcon(icon));
        // The number is the same as before, but DestroyIcon has made the handle invalid, so
        // drawing by it must fail like drawing by 0.
        QVERIFY(!DrawStateA(canvas.dc, 0, nullptr, icon, 0, 0, 0, 16, 16, DST_ICON));
        DestroyImageList(list);
    }
    QVERIFY(LiveCounts() == before);
}

void TestGdi::getIconGivesAnIconTheCallerDestroys() {
    // Two colours make a wrong index visible: image 1 must come out blue, and index 2 is the first
    // one past the end.
    const Handle list = CreateImageList(QSize(24, 24), {SolidIcon(Qt::green), SolidIcon(Qt::blue)});
    const std::size_t icons = LiveObjects(Kind::Icon);
    const Handle icon = ImageList_GetIcon(list, 1, ILD_TRANSPARENT);
    QVERIFY(icon != 0);
    QCOMPARE(LiveObjects(Kind::Icon), icons + 1);
    QCOMPARE(ImageList_GetIcon(list, 2, ILD_TRANSPARENT), Handle(0));
    QCOMPARE(ImageList_GetIcon(0, 0, ILD_TRANSPARENT), Handle(0));
    // The icon outlives its list.
    DestroyImageList(list);
    // The picture serves to look inside the icon once its list is gone: the width shows the list's
    // image size, the centre pixel shows which image was taken.
    PictureRef picture;
    PICTDESC desc;
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = PICTYPE_ICON;
    desc.icon = PICTDESC_ICON{icon};
    // False leaves ownership with the caller, so the DestroyIcon below succeeds although the
    // picture still refers to the icon.
    QCOMPARE(OleCreatePictureIndirect(&desc, false, picture), S_OK);
    QCOMPARE(picture->Width(), 24);
    QCOMPARE(picture->Image().pixelColor(12, 12), QColor(Qt::blue));
    QVERIFY(DestroyIcon(icon));
    QVERIFY(!DestroyIcon(icon));
    QCOMPARE(LiveObjects(Kind::Icon), icons);
}

void TestGdi::imageListsByHandle() {
    const std::size_t lists = LiveObjects(Kind::ImageList);
    // Width and height differ so that swapping them would be noticed. The icons hold only 16-pixel
    // images, yet the list reports the size it was created with.
    const Handle list = CreateImageList(QSize(20, 18), {SolidIcon(Qt::red), SolidIcon(Qt::blue)});
    QCOMPARE(LiveObjects(Kind::ImageList), lists + 1);
    QCOMPARE(ImageListImageSize(list), QSize(20, 18));
    QCOMPARE(ImageListImageCount(list), 2);
    QCOMPARE(CreateImageList(QSize(0, 16), {}), Handle(0));
    QVERIFY(DestroyImageList(list));
    QVERIFY(!DestroyImageList(list));
    // A dead handle is answered with an invalid size and a count of 0, so callers can ask without
    // checking the handle first.
    QCOMPARE(ImageListImageSize(list), QSize());
    QCOMPARE(ImageListImageCount(list), 0);
    QCOMPARE(LiveObjects(Kind::ImageList), lists);
}

void TestGdi::drawImageListImageTakesTheSharperImageOnDenseScreens() {
    // Red exists at 16 pixels and blue at 32, so the colour drawn tells which of the two was
    // picked.
    const Handle list = CreateImageList(QSize(16, 16), {SolidIcon(Qt::red, QColor(Qt::blue))});
    for (const qreal dpr : {1.0, 2.0}) {
        // The canvas is always 24 logical pixels wide. At ratio 2 that is 48 device pixels, and
        // the 16-pixel target covers 32 of them, which is exactly the blue image.
        QImage image(QSize(24, 24) * dpr, QImage::Format_ARGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        QPainter p(&image);
        QVERIFY(DrawImageListImage(p, list, 0, QRect(4, 4, 16, 16)));
        QVERIFY(!DrawImageListImage(p, list, 1, QRect(0, 0, 16, 16)));
        QVERIFY(!DrawImageListImage(p, 0, 0, QRect(0, 0, 16, 16)));
        p.end();
        const QColor expected = dpr > 1 ? QColor(Qt::blue) : QColor(Qt::red);
        // The painter works in logical coordinates and pixelColor in device pixels, so positions
        // are scaled. At ratio 2 the image covers 8 to 39: (8, 8) and (39, 39) are inside, (40,
        // 40) is outside.
        QCOMPARE(image.pixelColor(QPoint(4, 4) * dpr), expected);
        QCOMPARE(image.pixelColor(QPoint(20, 20) * dpr - QPoint(1, 1)), expected);
        QCOMPARE(image.pixelColor(QPoint(20, 20) * dpr), QColor(Qt::white));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    }
    DestroyImageList(list);
}

void TestGdi::pictures_data() {
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("own");
    QTest::newRow("icon, owned") << true << true;
    QTest::newRow("icon, not owned") << true << false;
    QTest::newRow("bitmap, owned") << false << true;
    QTest::newRow("bitmap, not owned") << false << false;
}

void TestGdi::pictures() {
    QFETCH(bool, icon);
    QFETCH(bool, own);
    const Kind kind = icon ? Kind::Icon : Kind::Bitmap;
    // Only the kind under test is counted, so the list and the screen context made below do not
    // affect the figure.
    const std::size_t live = LiveObjects(kind);
    const Handle list = CreateImageList(QSize(16, 16), {SolidIcon(Qt::red)});
    const Handle display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    // The bitmap is 7 by 5 and the icon 16 square, so the size checks can tell the kinds apart and
    // would notice swapped sides.
    const Handle handle =
        icon ? ImageList_GetIcon(list, 0, ILD_NORMAL) : CreateCompatibleBitmap(display, 7, 5);
    // Context and list go before the picture is made; the bitmap and the icon must not depend on
    // what they came from.
    DeleteDC(display);
    DestroyImageList(list);
    PICTDESC desc;
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = icon ? PICTYPE_ICON : PICTYPE_BITMAP;
    if (icon)
        desc.icon = PICTDESC_ICON{handle};
    else
        desc.bmp = PICTDESC_BMP{handle, 0};
    PictureRef picture;
    QCOMPARE(OleCreatePictureIndirect(&desc, own, picture), S_OK);
    QVERIFY(picture);
    QCOMPARE(picture->Type(), desc.picType);
    QCOMPARE(picture->Handle(), handle);
    QCOMPARE(picture->Width(), icon ? 16 : 7);
    QCOMPARE(picture->Height(), icon ? 16 : 5);
    // Copies share one picture, so resetting the first must not release the handle; only the last
    // reference may do that.
    PictureRef second = picture;
    picture.reset();
    QCOMPARE(LiveObjects(kind), live + 1); // a reference is left
    second.reset();
    // An owning picture deletes its handle along with itself, bringing the count back. Otherwise
    // the object survives and the caller still has to delete it, which the next step does.
    QCOMPARE(LiveObjects(kind), own ? live : live + 1);
    if (!own)
        QVERIFY(icon ? DestroyIcon(handle) : DeleteObject(handle));
    QCOMPARE(LiveObjects(kind), live);
}

void TestGdi::pictureCreationFailures() {
    const Handle display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const Handle bmp = CreateCompatibleBitmap(display, 2, 2);
    // Starts out as a real picture so that the first failing call can be seen to clear it.
    PictureRef picture = std::make_shared<Picture>(PICTYPE_NONE, 0, false);
    PICTDESC desc;
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = PICTYPE_ICON;
    desc.icon = PICTDESC_ICON{bmp}; // a bitmap is no icon
    QCOMPARE(OleCreatePictureIndirect(&desc, true, picture), E_INVALIDARG);
    QVERIFY(!picture);
    desc.picType = PICTYPE_BITMAP;
    desc.bmp = PICTDESC_BMP{bmp, 0};
    // The type and the handle are valid here, so only the wrong structure size can cause the
    // refusal. The right size is restored afterwards so that the metafile case fails on its type
    // alone.
    desc.cbSizeofstruct = 16;
    QCOMPARE(OleCreatePictureIndirect(&desc, true, picture), E_INVALIDARG);
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = PICTYPE_METAFILE;
    QCOMPARE(OleCreatePictureIndirect(&desc, true, picture), E_INVALIDARG);
    QCOMPARE(OleCreatePictureIndirect(nullptr, true, picture), E_POINTER);
    QVERIFY(!picture);
    // The failures left the bitmap with its owner.
    QVERIFY(DeleteObject(bmp));
    desc.picType = PICTYPE_BITMAP;
    // The same description fails once its bitmap has been deleted, because the handle no longer
    // names a live object.
    QCOMPARE(OleCreatePictureIndirect(&desc, true, picture), E_INVALIDARG); // gone now
    DeleteDC(display);
}

void TestGdi::translateColour_data() {
    QTest::addColumn<std::uint32_t>("colour");
    QTest::addColumn<bool>("translates");
    QTest::addColumn<std::uint32_t>("rgb");
    // Expected values come from the application's palette, so the rows hold under any desktop
    // colours.
    const QPalette pal = QGuiApplication::palette();
    QTest::newRow("rgb") << RGB(12, 34, 56) << true << RGB(12, 34, 56);
    QTest::newRow("white") << 0x00FFFFFFu << true << 0x00FFFFFFu;
    // A system colour is written as the top bit plus an index in the low byte: 0x80000005 is index
    // 5, which maps to the palette's Base colour.
    QTest::newRow("window") << 0x80000005u << true
                            << RgbFromColor(pal.color(QPalette::Active, QPalette::Base));
    QTest::newRow("button face") << 0x8000000Fu << true
                                 << RgbFromColor(pal.color(QPalette::Active, QPalette::Button));
    // Index 0x1E, or 30, is the last that translates; the next row tries 31.
    QTest::newRow("menu bar, last index")
        << 0x8000001Eu << true << RgbFromColor(pal.color(QPalette::Active, QPalette::Window));
    QTest::newRow("index past the table") << 0x8000001Fu << false << 0u;
    // The low byte is the valid index 5, but a further bit is set between it and the flag, so the
    // value is refused, not masked down to the index.
    QTest::newRow("system flag with more bits") << 0x80010005u << false << 0u;
    QTest::newRow("palette index form") << 0x01000005u << false << 0u;
    QTest::newRow("minus one") << 0xFFFFFFFFu << false << 0u;
}

void TestGdi::translateColour() {
    QFETCH(std::uint32_t, colour);
    QFETCH(bool, translates);
    QFETCH(std::uint32_t, rgb);
    // Preset to a value that none of the literal rows expects, so a success that writes nothing
    // does not pass for a translation.
    std::uint32_t out = 0xABCDEFu;
    const HRESULT hr = OleTranslateColor(colour, 0, &out);
    QCOMPARE(hr == S_OK, translates);
    if (translates)
        QCOMPARE(out, rgb);
    // For the system form the index alone, 15 for 0x8000000F for example, must give the same
    // colour through GetSysColor, so the two functions cannot drift apart.
    if ((colour & 0xFFFFFF00u) == 0x80000000u && translates)
        QCOMPARE(GetSysColor(static_cast<int>(colour & 0xFF)), rgb);
}

void TestGdi::lookupByName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<std::uint32_t>("attributes");
    QTest::addColumn<int>("index");
    QTest::newRow("an extension alone")
        << QByteArray(".txt") << FILE_ATTRIBUTE_NORMAL << int(kIconTextDocument);
    QTest::newRow("upper-case extension")
        << QByteArray("NOTES.TXT") << FILE_ATTRIBUTE_NORMAL << int(kIconTextDocument);
    QTest::newRow("path that does not exist")
        << QByteArray("/no/such/dir/readme.txt") << FILE_ATTRIBUTE_NORMAL << int(kIconTextDocument);
    QTest::newRow("program") << QByteArray("setup.exe") << FILE_ATTRIBUTE_NORMAL << int(kIconApplication);
    QTest::newRow("unknown extension")
        << QByteArray("data.zzqx") << FILE_ATTRIBUTE_NORMAL << int(kIconGenericFile);
    QTest::newRow("no extension") << QByteArray("Makefile-ish") << FILE_ATTRIBUTE_NORMAL
                                  << int(kIconGenericFile);
    // The directory attribute outweighs the extension: a folder named like a text file still gets
    // the folder icon.
    QTest::newRow("directory attribute")
        << QByteArray("photos.txt") << FILE_ATTRIBUTE_DIRECTORY << int(kIconFolder);
    // The byte 0xE9 followed by a dot is not a valid UTF-8 sequence; the extension behind it must
    // still be recognised.
    QTest::newRow("not valid UTF-8") << QByteArray("caf\xe9.txt") << FILE_ATTRIBUTE_NORMAL
                                     << int(kIconTextDocument);
    // The -1 comes from LookUp, which turns a return value of 0 into it.
    QTest::newRow("empty name fails") << QByteArray("") << FILE_ATTRIBUTE_NORMAL << -1;
}

void TestGdi::lookupByName() {
    QFETCH(QByteArray, name);
    QFETCH(std::uint32_t, attributes);
    QFETCH(int, index);
    QCOMPARE(LookUp(name.constData(), kByName, attributes), index);
    // Without the small-icon flag the lookup refers to the large list, where the same name must
    // have the same index.
    QCOMPARE(LookUp(name.constData(), kByName & ~SHGFI_SMALLICON, attributes), index);
}

void TestGdi::lookupOnDisk() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file closes as the lambda returns, so its content is on disk before a lookup reads it.
    auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write(QStringLiteral("plain"), "just some words of text\n");
    // An ELF signature under a .txt name, so name and content disagree. The literal is split after
    // \x7f because the E would otherwise be read as another hexadecimal digit.
    write(QStringLiteral("looks-like.txt"), QByteArray("\x7f"
                                                       "ELF\x02\x01\x01",
                                                       7) +
                                                QByteArray(64, '\0'));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.txt")));
    const QByteArray base = QFile::encodeName(dir.path()) + '/';

    QCOMPARE(LookUp(base + "plain", kOnDisk), int(kIconTextDocument)); // by content, not by name
    // Only the text icon is ruled out; which icon a program file gets is left open.
    QVERIFY(LookUp(base + "looks-like.txt", kOnDisk) != int(kIconTextDocument));
    QCOMPARE(LookUp(base + "sub.txt", kOnDisk), int(kIconFolder));
    QCOMPARE(LookUp(base + "sub.txt", kByName), int(kIconTextDocument)); // the name alone says text
    // Starts at 1 so that the 0 checked below must have come from the lookup.
    std::uint32_t result = 1;
    QCOMPARE(LookUp(base + "missing.txt", kOnDisk, FILE_ATTRIBUTE_NORMAL, &result), -1);
    QCOMPARE(result, 0u);
    // A missing item leaves the record as it was.
    SHFILEINFOA info;
    info.iIcon = 42;
    QCOMPARE(
        SHGetFileInfoA((base + "missing").constData(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), kOnDisk),
        0u);
    QCOMPARE(info.iIcon, 42);
    // The file exists, so the refusal comes from the size argument, which does not match the
    // record.
    QCOMPARE(SHGetFileInfoA((base + "plain").constData(), FILE_ATTRIBUTE_NORMAL, &info, 100, kOnDisk), 0u);
}

void TestGdi::lookupAddsEachIconOnce() {
    // Without a theme that has this icon there is nothing to add to the lists, and the checks
    // below would have no subject.
    if (gdi::SystemIconThemeName().isEmpty() || !QIcon::hasThemeIcon(QStringLiteral("image-x-generic")))
        QSKIP("no icon theme installed");
    std::uint32_t small = 0;
    LookUp(".txt", kByName, FILE_ATTRIBUTE_NORMAL, &small);
    const int count = ImageListImageCount(small);
    const int png = LookUp("holiday.png", kByName);
    // The first places belong to a fixed set of icons; those found through the theme come after
    // them.
    QVERIFY(png >= kSystemIconHeadCount);
    // Holds whether or not an earlier lookup already added the icon. With 12 images before, a new
    // one gets index 12 and the count becomes 13; one already at index 9 leaves the count at 12.
    QCOMPARE(ImageListImageCount(small), qMax(count, png + 1));
    const int after = ImageListImageCount(small);
    QCOMPARE(LookUp("other.PNG", kByName), png);
    QCOMPARE(LookUp("x.jpg", kByName), LookUp("y.png", kByName)); // both image-x-generic
    QCOMPARE(LookUp("holiday.png", kByName & ~SHGFI_SMALLICON), png);
    // The repeated lookups, with another case, another name and the large size, must all have
    // reused the entry instead of adding one.
    QCOMPARE(ImageListImageCount(small), after);
}

void TestGdi::systemListsShareOneIndexSpace() {
    std::uint32_t small = 0;
    std::uint32_t large = 0;
    LookUp(".txt", kByName, FILE_ATTRIBUTE_NORMAL, &small);
    LookUp(".txt", SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES, FILE_ATTRIBUTE_NORMAL, &large);
    QVERIFY(small != 0 && large != 0 && small != large);
    QCOMPARE(ImageListImageSize(small), QSize(16, 16));
    QCOMPARE(ImageListImageSize(large), QSize(32, 32));
    QVERIFY(ImageListImageCount(small) >= kSystemIconHeadCount);
    // The index is of no interest here; the call is made for its possible side effect on the two
    // lists, whose counts must stay equal.
    LookUp("song.mp3", kByName); // may add one, to both
    QCOMPARE(ImageListImageCount(large), ImageListImageCount(small));
    // Lookups without the icon-index flag succeed without naming a list.
    QCOMPARE(SHGetFileInfoA(".txt", FILE_ATTRIBUTE_NORMAL, nullptr, 0, SHGFI_USEFILEATTRIBUTES), 1u);
    // The platform's lists are never destroyed by a caller, and do not count as the caller's.
    const std::size_t lists = LiveObjects(Kind::ImageList);
    QVERIFY(!DestroyImageList(small));
    QVERIFY(!DestroyImageList(large));
    QCOMPARE(ImageListImageCount(small), ImageListImageCount(large));
    QCOMPARE(LiveObjects(Kind::ImageList), lists);
    // Every index draws, in both sizes.
    for (int i = 0; i < ImageListImageCount(small); ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // Both sizes go onto one image, so the comparison with a blank one shows that something
        // was painted, while the result of each call is checked separately.
        QVERIFY(DrawImageListImage(p, small, i, QRect(0, 0, 16, 16)));
        QVERIFY(DrawImageListImage(p, large, i, QRect(0, 0, 32, 32)));
        p.end();
        QVERIFY2(
            image !=
                [] {
                    QImage blank(32, 32, QImage::Format_ARGB32);
                    blank.fill(Qt::transparent);
                    return blank;
                }(),
            qPrintable(QString::number(i)));
    }
    // The switch affects the whole process, so it has to be turned on again before the next test
    // looks up icons. The last check shows that the indexes survive this.
    gdi::SetSystemImageListAvailable(false);
    QCOMPARE(LookUp(".txt", kByName), -1);
    gdi::SetSystemImageListAvailable(true);
    QCOMPARE(LookUp(".txt", kByName), int(kIconTextDocument));
}

void TestGdi::virtualFoldersHaveIconsOfTheirOwn() {
    // A set drops duplicates, so its size at the end is the number of different icons.
    QSet<int> indexes;
    for (const auto& folder : shellns::VirtualFolders()) {
        const int index = LookUp(folder.path, kByName);
        QVERIFY(index >= 0);
        QCOMPARE(LookUp(folder.path, kOnDisk), index); // the namespace has them, on disk or not
        // The path is matched without regard to case, like the extensions.
        QCOMPARE(LookUp(QByteArray(folder.path).toLower(), kByName), index);
        indexes.insert(index);
    }
    // The checks above hold without a theme. Distinct icons need one, so only the remaining part
    // is skipped.
    if (gdi::SystemIconThemeName().isEmpty())
        QSKIP("no icon theme installed");
    // Equal sizes mean that no two folders share an index.
    QCOMPARE(indexes.size(), int(shellns::VirtualFolders().size()));
    QVERIFY(indexes.contains(kIconComputer));
    // An unknown class identifier exists nowhere on disk.
    QCOMPARE(LookUp("::{00000000-0000-0000-0000-000000000000}", kOnDisk), -1);
}

// Supplies main() with an application object, which the pixmaps and the palette need. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestGdi)
#include "tst_gdi.moc"
