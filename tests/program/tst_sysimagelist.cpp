// cONDOSysImageList: keys to indexes, the choice of list, the handle's life, the drawing styles by
// their pixels, icon copies and pictures, the strip by its pixels, colours. Every test ends with the
// live counts of the drawing objects as they were at its start.

#include "sysimagelist/sysimagelist.h"

#include "platform/gdi/fileinfo.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/imagelist.h"
#include "platform/runtime/errors.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/gditest.h"

using namespace platform;
using gdi::Kind;
using gdi::LiveObjects;
using gditest::Canvas;
using gditest::LiveCounts;
using gditest::Near;

// QTest::addColumn and QFETCH carry values by Qt's meta-type system, so the key columns below need
// Variant declared to it.
Q_DECLARE_METATYPE(platform::Variant)

namespace {

// The icon has one colour throughout, so reading a single pixel is enough to tell which icon of a
// list was drawn.
QIcon SolidIcon(QColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Integer halves of each channel: red (255,0,0) with blue (0,0,255) gives (127,0,127). The
// division drops the remainder, so compare the result with Near and not for equality.
QColor Mix(QColor a, QColor b) {
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Gives a text key. Text("") is a string and so a name to look up, which differs from the empty
// Variant() of numericKeys.
Variant Text(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

// QtTest runs init and cleanup around each data row as well as around each plain test, so a leak
// is reported against the row that caused it. A test's local objects are destroyed before cleanup
// counts.
class TestSysImageList : public QObject {
    Q_OBJECT
private slots:
    void init() { m_before = LiveCounts(); }
    void cleanup();
    void numericKeys_data();
    void numericKeys();
    void nameKeys();
    void listChoice_data();
    void listChoice();
    void handleLifecycle();
    void drawStyles_data();
    void drawStyles();
    void drawIndexesTheListInUse();
    void picturesAndIconCopies();
    void strip_data();
    void strip();
    void stripGivesNothingWithoutListOrKeys();
    void stripFailuresReleaseEverything_data();
    void stripFailuresReleaseEverything();
    void translateColour();
    void picturesFromHandles();
    void systemColourDepth();

private:
    // Taken anew before every row, so objects that an earlier row left behind do not fail the
    // later ones too.
    LiveCounts m_before;
};

// The two resets come before the check because a failing QVERIFY2 returns at once. They belong
// here and not at the end of the tests, since a failed check inside a test would skip them and the
// process-wide settings would reach the next one.
void TestSysImageList::cleanup() {
    gdi::SetSystemImageListAvailable(true);
    QLocale::setDefault(QLocale::c());
    QVERIFY2(LiveCounts() == m_before, "drawing objects were left behind");
}

// Where overflow is true the index column is not read; the 0 there is a filler.
void TestSysImageList::numericKeys_data() {
    QTest::addColumn<Variant>("key");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("overflow");
    const QString c = QStringLiteral("C");
    QTest::newRow("5") << Variant(5.0) << c << 5 << false;
    QTest::newRow("-1") << Variant(-1.0) << c << -1 << false;
    // Conversion does not compare the number with the size of the list. Lists that lack the index
    // are dealt with when drawing, copying or making a strip.
    QTest::newRow("far past the list") << Variant(1e6) << c << 1000000 << false;
    QTest::newRow("empty is 0") << Variant() << c << 0 << false;
    QTest::newRow("text 12") << Text("12") << c << 12 << false;
    QTest::newRow("blanks and sign") << Text(" \t+7  ") << c << 7 << false;
    QTest::newRow("negative text") << Text("-3") << c << -3 << false;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.51 is no
    // tie and gives 3.
    QTest::newRow("half rounds to even, down") << Text("2.5") << c << 2 << false;
    QTest::newRow("half rounds to even, up") << Variant(3.5) << c << 4 << false;
    QTest::newRow("negative half") << Text("-2.5") << c << -2 << false;
    QTest::newRow("not a half") << Text("2.51") << c << 3 << false;
    QTest::newRow("trailing point") << Text("8.") << c << 8 << false;
    QTest::newRow("exponent") << Text("1.5E1") << c << 15 << false;
    // 25e-1 is 2.5, so this row covers a negative exponent and a tie at once and ends at 2.
    QTest::newRow("negative exponent") << Text("25e-1") << c << 2 << false;
    // With the comma as decimal separator the text is 1.5, a tie that goes to the even 2.
    QTest::newRow("locale's separator") << Text("1,5") << QStringLiteral("de_DE") << 2 << false;
    // The point still reads as a decimal point: 6.5 goes to the even 6. Taken as a group
    // separator, it would have given 65.
    QTest::newRow("point in a comma locale") << Text("6.5") << QStringLiteral("de_DE") << 6 << false;
    QTest::newRow("largest") << Text("2147483647") << c << 2147483647 << false;
    // Written as -2147483647 - 1 because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    QTest::newRow("smallest") << Variant(-2147483648.0) << c << int(-2147483647 - 1) << false;
    // The range applies to the rounded value: 2147483647.49 lies above the largest int, yet rounds
    // down into range.
    QTest::newRow("rounds to largest") << Variant(2147483647.49) << c << 2147483647 << false;
    QTest::newRow("one past largest") << Text("2147483648") << c << 0 << true;
    // The tie goes to the even 2147483648, one past the largest int, so this overflows where the
    // .49 row does not.
    QTest::newRow("rounds past largest") << Variant(2147483647.5) << c << 0 << true;
    QTest::newRow("one below smallest") << Variant(-2147483649.0) << c << 0 << true;
    // 1e400 is beyond what a double can hold, so the text is refused as an overflow and does not
    // become a name.
    QTest::newRow("exponent too large") << Text("1e400") << c << 0 << true;
    QTest::newRow("not a number") << Variant(std::nan("")) << c << 0 << true;
}

// Runs each key with and without the second argument, which matters to names only: both calls must
// give the same number or throw the same error.
void TestSysImageList::numericKeys() {
    QFETCH(Variant, key);
    QFETCH(QString, locale);
    QFETCH(int, index);
    QFETCH(bool, overflow);
    // Has to be in force before the conversion, since the rows with a comma depend on the default
    // locale. cleanup() puts the C locale back.
    QLocale::setDefault(QLocale(locale));
    // No list is held and the shell gives none: a number needs no lookup.
    gdi::SetSystemImageListAvailable(false);
    cONDOSysImageList iml;
    if (overflow) {
        QVERIFY_THROWS_EXCEPTION(OverflowError, iml.ItemIndex(key));
        QVERIFY_THROWS_EXCEPTION(OverflowError, iml.ItemIndex(key, true));
    } else {
        QCOMPARE(iml.ItemIndex(key), index);
        QCOMPARE(iml.ItemIndex(key, true), index);
    }
}

void TestSysImageList::nameKeys() {
    QTemporaryDir dir;
    // A directory with a text file's extension: its name says document and the disk says folder,
    // so the two ways of looking it up give different icons.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    const QString folder = dir.filePath(QStringLiteral("folder.txt"));
    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    cONDOSysImageList iml;
    // Texts that only look like numbers are names.
    for (const char* name : {".txt", "12.txt", "1e5.txt", "0x10", "1e", ".5", "1 2", "- 3"}) {
        SHFILEINFOA info;
        const QByteArray utf8 = QByteArray(name);
        // SHGFI_USEFILEATTRIBUTES makes the shell go by the name and the attributes passed,
        // without looking at the disk. The expected index is thus what the shell gives for the
        // bare name, and a key wrongly read as a number would not match it by design.
        const std::uint32_t flags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
        QVERIFY(SHGetFileInfoA(utf8.constData(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), flags) != 0);
        QCOMPARE(iml.ItemIndex(Text(name)), info.iIcon);
    }
    // The loop compares two answers of the same shell; this line ties the answer to a fixed index,
    // so both being wrong alike would show.
    QCOMPARE(iml.ItemIndex(Text(".txt")), int(kIconTextDocument));
    QCOMPARE(iml.ItemIndex(folder), int(kIconTextDocument)); // by its name
    QCOMPARE(iml.ItemIndex(folder, true), int(kIconFolder)); // as it is on disk
    // By name alone the file need not exist, so the extension still decides.
    QCOMPARE(iml.ItemIndex(missing), int(kIconTextDocument));
    // A name the shell cannot resolve gives 0, the list's first icon, never -1.
    QCOMPARE(iml.ItemIndex(missing, true), 0);
    QCOMPARE(iml.ItemIndex(Text("")), 0);
    // Without a system list names fall to 0 as well, whereas numericKeys shows that numbers still
    // convert in this state.
    gdi::SetSystemImageListAvailable(false);
    QCOMPARE(iml.ItemIndex(Text(".txt")), 0);
}

// The width alone decides, at the boundary 32: 31 gives the list of 16 x 16 icons and 32 the other
// one. The comparison is signed, so -40 counts as less than 32 and not as 40.
void TestSysImageList::listChoice_data() {
    QTest::addColumn<int>("sizeX");
    QTest::addColumn<int>("sizeY");
    QTest::addColumn<int>("listSize");
    QTest::newRow("16 x 16") << 16 << 16 << 16;
    QTest::newRow("31 wide") << 31 << 16 << 16;
    QTest::newRow("32 wide") << 32 << 16 << 32;
    QTest::newRow("height alone never chooses") << 16 << 64 << 16;
    QTest::newRow("32 wide, 1 high") << 32 << 1 << 32;
    QTest::newRow("negative") << -40 << 16 << 16;
}

void TestSysImageList::listChoice() {
    QFETCH(int, sizeX);
    QFETCH(int, sizeY);
    QFETCH(int, listSize);
    cONDOSysImageList iml;
    iml.SetIconSizeX(sizeX);
    iml.SetIconSizeY(sizeY);
    QCOMPARE(iml.IconSizeX(), sizeX);
    QCOMPARE(iml.IconSizeY(), sizeY);
    QVERIFY(iml.Create());
    // The list has icons of its own fixed size, while IconSizeX and IconSizeY keep the values set:
    // 31 stays 31 though the icons are 16 wide.
    QCOMPARE(ImageListImageSize(iml.hIml()), QSize(listSize, listSize));
    // Changing the width later keeps the held list until the next Create.
    iml.SetIconSizeX(listSize == 16 ? 32 : 16);
    QCOMPARE(ImageListImageSize(iml.hIml()), QSize(listSize, listSize));
    // Clear takes a list again by the width now set, so the change made above shows here: a held
    // 16 list becomes the 32 one and the reverse.
    iml.Clear();
    QCOMPARE(ImageListImageSize(iml.hIml()), listSize == 16 ? QSize(32, 32) : QSize(16, 16));
}

void TestSysImageList::handleLifecycle() {
    cONDOSysImageList iml;
    QCOMPARE(iml.hIml(), Handle(0));
    QCOMPARE(iml.IconSizeX(), 16);
    QCOMPARE(iml.IconSizeY(), 16);
    QVERIFY(iml.Create());
    const Handle small = iml.hIml();
    QVERIFY(small != 0);
    // Read before Destroy, so the same question put to the old handle afterwards shows whether the
    // shared list is still whole.
    const int count = ImageListImageCount(small);
    iml.Destroy();
    QCOMPARE(iml.hIml(), Handle(0));
    QCOMPARE(ImageListImageCount(small), count); // giving it up destroys nothing
    QVERIFY(iml.Create());
    // The same handle comes back because the list belongs to the system and is lent to every
    // caller, not made for each Create.
    QCOMPARE(iml.hIml(), small);
    gdi::SetSystemImageListAvailable(false);
    QVERIFY(!iml.Create()); // a failed Create after a successful one leaves no handle
    QCOMPARE(iml.hIml(), Handle(0));
    gdi::SetSystemImageListAvailable(true);
    // Clear also works with no list held, the state the failed Create has left.
    iml.Clear();
    QCOMPARE(iml.hIml(), small);
    // Now a list is held and the shell gives none: Clear must drop the old handle and not keep it.
    gdi::SetSystemImageListAvailable(false);
    iml.Clear();
    QCOMPARE(iml.hIml(), Handle(0));
}

// The look column names the expected result in words that drawStyles turns into a colour.
// Precedence as the rows fix it: cut beats disabled and selected, and disabled beats selected.
void TestSysImageList::drawStyles_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<std::uint32_t>("cutColour");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("look");
    const std::uint32_t blue = RGB(0, 0, 255);
    QTest::newRow("normal") << false << false << false << blue << 3 << "red";
    // The four leftmost columns fall outside the canvas; x must keep its sign on its way through
    // the 16-bit argument.
    QTest::newRow("normal at a negative x") << false << false << false << blue << -4 << "red";
    QTest::newRow("selected") << true << false << false << blue << 3 << "highlight";
    QTest::newRow("cut") << false << true << false << blue << 3 << "blue";
    // The high bit marks a system colour whose index is in the low bits; 5 is COLOR_WINDOW. The
    // next row's index names no system colour and falls back to the same window colour.
    QTest::newRow("cut, system colour") << false << true << false << 0x80000005u << 3 << "window";
    QTest::newRow("cut, colour that does not translate")
        << false << true << false << 0x80000077u << 3 << "window";
    QTest::newRow("cut wins over disabled") << false << true << true << blue << 3 << "blue";
    QTest::newRow("selected and cut") << true << true << false << blue << 3 << "blue";
    QTest::newRow("disabled") << false << false << true << blue << 3 << "grey";
    QTest::newRow("disabled, selected has no effect") << true << false << true << blue << 3 << "grey";
}

void TestSysImageList::drawStyles() {
    QFETCH(bool, selected);
    QFETCH(bool, cut);
    QFETCH(bool, disabled);
    QFETCH(std::uint32_t, cutColour);
    QFETCH(int, x);
    QFETCH(QString, look);
    const QColor red(255, 0, 0);
    // Made outside the inner block and destroyed after it, so the canvas and the image list object
    // are gone by then. An external list stays the caller's to destroy.
    const Handle external = CreateImageList(QSize(16, 16), {SolidIcon(red)});
    {
        cONDOSysImageList iml;
        QVERIFY(iml.Create()); // held, but the external list is the one drawn from
        // 20 x 12 differs from the list's 16 x 16 in both directions, so the edges checked below
        // tell which of the two sizes a style used.
        iml.SetIconSizeX(20);
        iml.SetIconSizeY(12);
        const QColor background(0, 255, 0);
        Canvas canvas(48, 48, RgbFromColor(background));
        const int y = 5;
        // Key 0.0 picks the external list's one icon.
        iml.DrawImage(0.0, canvas.dc, static_cast<std::int16_t>(x), y, selected, cut, disabled, cutColour,
                      external);

        QColor expected;
        if (look == QLatin1String("red"))
            expected = red;
        else if (look == QLatin1String("highlight"))
            expected = Mix(red, ColorFromRgb(GetSysColor(COLOR_HIGHLIGHT)));
        else if (look == QLatin1String("blue"))
            expected = Mix(red, QColor(0, 0, 255));
        else if (look == QLatin1String("window"))
            expected = Mix(red, ColorFromRgb(GetSysColor(COLOR_WINDOW)));
        // The disabled look is IconSizeX x IconSizeY; the others are the list's 16 x 16.
        const bool grey = look == QLatin1String("grey");
        const QSize size = grey ? QSize(20, 12) : QSize(16, 16);
        // For x = -4 the icon's first visible column is column 0, hence the qMax.
        const QColor first = canvas.Pixel(qMax(x, 0), y);
        if (grey) {
            // The exact shade is left open; equal channels are enough to tell the disabled look.
            QVERIFY2(first.red() == first.green() && first.green() == first.blue(), qPrintable(first.name()));
            QVERIFY(first != background);
        } else {
            QVERIFY2(Near(first, expected), qPrintable(first.name() + QLatin1Char(' ') + expected.name()));
        }
        // The far corner must match the near one, which it can only do if the icon reaches that
        // far. With x = 3 and y = 5 it is (18, 20) for 16 x 16 and (22, 16) for 20 x 12.
        QCOMPARE(canvas.Pixel(x + size.width() - 1, y + size.height() - 1), first);
        // One pixel beyond the right, lower and upper edges must be untouched. Together with the
        // corner above, this pins the drawn size to the pixel.
        QCOMPARE(canvas.Pixel(x + size.width(), y), background);
        QCOMPARE(canvas.Pixel(x + size.width() - 1, y + size.height()), background);
        QCOMPARE(canvas.Pixel(qMax(x, 0), y - 1), background);
    }
    DestroyImageList(external);
}

void TestSysImageList::drawIndexesTheListInUse() {
    // The order gives the indexes: red is 0 and blue is 1, which the checks below rely on.
    const Handle external = CreateImageList(QSize(16, 16), {SolidIcon(Qt::red), SolidIcon(Qt::blue)});
    {
        cONDOSysImageList iml;
        Canvas canvas(16, 16, RGB(255, 255, 255));
        // No list held and none given: nothing to draw from.
        iml.DrawImage(0.0, canvas.dc, 0, 0);
        QCOMPARE(canvas.Pixel(8, 8), QColor(Qt::white));
        // A name's index indexes the list drawn from: ".txt" is the text document, index 1.
        iml.DrawImage(Text(".txt"), canvas.dc, 0, 0, false, false, false, 0x80000005u, external);
        QCOMPARE(canvas.Pixel(8, 8), QColor(Qt::blue));
        // A name that does not resolve draws the first icon.
        iml.DrawImage(Text(""), canvas.dc, 0, 0, false, false, false, 0x80000005u, external);
        QCOMPARE(canvas.Pixel(8, 8), QColor(Qt::red));
        // A negative index draws nothing, in every style.
        Canvas blank(16, 16, RGB(255, 255, 255));
        // The three bits of style run through every mix of selected, cut and disabled; 5, for
        // example, is selected and disabled.
        for (int style = 0; style < 8; ++style)
            iml.DrawImage(Text("-1"), blank.dc, 0, 0, style & 1, style & 2, style & 4, 0x80000005u, external);
        QCOMPARE(blank.Pixel(8, 8), QColor(Qt::white));
        QCOMPARE(blank.Pixel(0, 0), QColor(Qt::white));
        // The held list: drawn as ImageList_Draw draws it.
        QVERIFY(iml.Create());
        Canvas held(16, 16, RGB(255, 255, 255));
        Canvas reference(16, 16, RGB(255, 255, 255));
        // Key 3.0 and kIconFolder must name the same icon for the two canvases to agree. Both
        // start white, so what shows through the icon agrees as well.
        iml.DrawImage(3.0, held.dc, 0, 0);
        ImageList_Draw(iml.hIml(), kIconFolder, reference.dc, 0, 0, ILD_TRANSPARENT);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(held.Pixel(i, i), reference.Pixel(i, i));
    }
    DestroyImageList(external);
}

void TestSysImageList::picturesAndIconCopies() {
    cONDOSysImageList iml;
    // Without a held list there is nothing to copy.
    QVERIFY(!iml.ItemPicture(1.0));
    QCOMPARE(iml.ItemCopyOfIcon(1.0), Handle(0));
    QVERIFY(iml.Create());
    // Indexes on both sides of the list's range, below 0 and far past its end, give neither a
    // picture nor an icon.
    QVERIFY(!iml.ItemPicture(-1.0));
    QCOMPARE(iml.ItemCopyOfIcon(-1.0), Handle(0));
    QVERIFY(!iml.ItemPicture(1e6));
    QCOMPARE(iml.ItemCopyOfIcon(1e6), Handle(0));

    // Counted after the failed calls, so the rise by one below comes from the picture alone.
    const std::size_t icons = LiveObjects(Kind::Icon);
    PictureRef picture = iml.ItemPicture(Text("letter.txt"));
    QVERIFY(picture);
    QCOMPARE(picture->Type(), PICTYPE_ICON);
    QCOMPARE(picture->Width(), 16);
    QCOMPARE(picture->Height(), 16);
    QCOMPARE(LiveObjects(Kind::Icon), icons + 1);
    // Taken while the picture lives and checked at the end of the test, to show that the image
    // outlasts the picture and its icon.
    QImage image = picture->Image();
    picture.reset(); // the picture owned the icon
    QCOMPARE(LiveObjects(Kind::Icon), icons);

    const Handle copy = iml.ItemCopyOfIcon(Text("letter.txt"));
    QVERIFY(copy != 0);
    Canvas canvas(16, 16, RGB(255, 255, 255));
    // DST_ICON draws the copied icon itself, without the list, so the comparison below is between
    // the copy and its source.
    DrawStateA(canvas.dc, 0, nullptr, copy, 0, 0, 0, 0, 0, DST_ICON);
    Canvas reference(16, 16, RGB(255, 255, 255));
    ImageList_Draw(iml.hIml(), kIconTextDocument, reference.dc, 0, 0, ILD_TRANSPARENT);
    // Walks the diagonal from the lower left to the upper right: (0,15), (1,14) and so on to
    // (15,0).
    for (int i = 0; i < 16; ++i)
        QCOMPARE(canvas.Pixel(i, 15 - i), reference.Pixel(i, 15 - i));
    QVERIFY(DestroyIcon(copy)); // the caller's to destroy
    QVERIFY(!image.isNull());
}

// back is the colour handed to the strip and backRgb the plain colour its pixels must then have.
// The lower bound varies from row to row because it must not shift the cells.
void TestSysImageList::strip_data() {
    QTest::addColumn<int>("lower");
    QTest::addColumn<QList<Variant>>("keys");
    QTest::addColumn<int>("sizeX");
    QTest::addColumn<int>("sizeY");
    QTest::addColumn<std::uint32_t>("back");
    QTest::addColumn<std::uint32_t>("backRgb");
    const std::uint32_t face = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t green = RGB(0, 200, 0);
    const QList<Variant> three = {Variant(double(kIconTextDocument)), Variant(double(kIconFolder)),
                                  Variant(double(kIconComputer))};
    QTest::newRow("bounds 3 to 5") << 3 << three << 16 << 16 << green << green;
    QTest::newRow("bounds -1 to 1, large") << -1 << three << 32 << 32 << green << green;
    // A width of 20 still takes the 16 list, so four background columns are left at the right of
    // each cell.
    QTest::newRow("cells wider than icons") << 3 << three << 20 << 16 << green << green;
    // Only the top 10 rows of each 16-pixel icon fit, and the rest is cut off.
    QTest::newRow("shorter than icons") << 0 << three << 16 << 10 << green << green;
    QTest::newRow("one key") << 0 << QList<Variant>{Text("readme.txt")} << 16 << 16 << green << green;
    QTest::newRow("default background") << 0 << three << 16 << 16 << 0x8000000Fu << face;
    // An untranslatable colour shows as white. translateColour has TranslateColor return -1 for
    // it, and the low 24 bits of -1 are 0xFFFFFF.
    QTest::newRow("background that does not translate")
        << 0 << three << 16 << 16 << 0x80000077u << 0x00FFFFFFu;
    // Keys without an icon still take up their cells: the strip is three cells wide and all
    // background.
    QTest::newRow("index the list lacks stays background")
        << 5 << QList<Variant>{Variant(1e6), Text("9"), Variant(-1.0)} << 16 << 16 << green << green;
}

void TestSysImageList::strip() {
    QFETCH(int, lower);
    QFETCH(QList<Variant>, keys);
    QFETCH(int, sizeX);
    QFETCH(int, sizeY);
    QFETCH(std::uint32_t, back);
    QFETCH(std::uint32_t, backRgb);
    cONDOSysImageList iml;
    // The sizes are set before Create because the width chooses the list.
    iml.SetIconSizeX(sizeX);
    iml.SetIconSizeY(sizeY);
    QVERIFY(iml.Create());
    const cONDOKeyArray array{lower, std::vector<Variant>(keys.begin(), keys.end())};
    // Compared right after the call, so a device context kept by the picture shows here, before
    // the reference canvases make their own.
    const std::size_t dcs = LiveObjects(Kind::DeviceContext);
    PictureRef picture = iml.ImagePictureStrip(array, back);
    QCOMPARE(LiveObjects(Kind::DeviceContext), dcs);
    QVERIFY(picture);
    QCOMPARE(picture->Type(), PICTYPE_BITMAP);
    // Every key gets one cell of the full width, so three keys at 20 make 60.
    QCOMPARE(picture->Width(), sizeX * int(keys.size()));
    QCOMPARE(picture->Height(), sizeY);
    const QImage image = picture->Image();

    // Each cell shows what drawing its key's icon alone at 0, 0 on the background shows.
    QList<QImage> cells;
    for (int i = 0; i < keys.size(); ++i) {
        // The reference is exactly as large as a cell, so an icon higher than the cell is cut at
        // the same row in both.
        Canvas reference(sizeX, sizeY, backRgb);
        ImageList_Draw(iml.hIml(), iml.ItemIndex(keys[i]), reference.dc, 0, 0, ILD_TRANSPARENT);
        QImage cell(sizeX, sizeY, QImage::Format_RGB32);
        for (int y = 0; y < sizeY; ++y)
            for (int x = 0; x < sizeX; ++x) {
                // Exact equality, without Near: both sides draw the same icon on the same colour.
                // Cell i starts at column i * sizeX.
                QCOMPARE(RgbFromColor(image.pixelColor(i * sizeX + x, y)), GetPixel(reference.dc, x, y));
                cell.setPixelColor(x, y, reference.Pixel(x, y));
            }
        cells << cell;
    }
    // Distinct icons make the placement visible.
    if (keys.size() == 3 && !gdi::SystemIconThemeName().isEmpty() && IsNumber(keys[0]) &&
        keys[0] != Variant(1e6))
        QVERIFY(cells[0] != cells[1] && cells[1] != cells[2]);
    // Checks the middle of the first cell against the background directly, without the reference
    // drawing.
    if (keys[0] == Variant(1e6))
        QCOMPARE(RgbFromColor(image.pixelColor(8, 8)), backRgb);
}

void TestSysImageList::stripGivesNothingWithoutListOrKeys() {
    cONDOSysImageList iml;
    const cONDOKeyArray one{0, {Variant(1.0)}};
    QVERIFY(!iml.ImagePictureStrip(one)); // no list held
    QVERIFY(iml.Create());
    QVERIFY(!iml.ImagePictureStrip(std::nullopt));
    // An array with a bound but no keys counts as no array: there is no strip of width 0.
    QVERIFY(!iml.ImagePictureStrip(cONDOKeyArray{7, {}}));
    iml.Destroy();
    QVERIFY(!iml.ImagePictureStrip(one));
}

void TestSysImageList::stripFailuresReleaseEverything_data() {
    QTest::addColumn<int>("sizeX");
    QTest::addColumn<int>("sizeY");
    QTest::addColumn<QList<Variant>>("keys");
    QTest::addColumn<bool>("overflow");
    const QList<Variant> three = {Variant(1.0), Variant(2.0), Variant(3.0)};
    // 3 x 2^30 is 3221225472, above the largest int 2147483647; the next row goes below the
    // smallest by the same product.
    QTest::newRow("width overflows") << (1 << 30) << 16 << three << true;
    QTest::newRow("negative width overflows") << -(1 << 30) << 16 << three << true;
    // The first key is good and the second, 1e12, overflows, so the error comes once drawing
    // objects are in use and must still free them.
    QTest::newRow("key overflows while drawing")
        << 16 << 16 << QList<Variant>{Variant(1.0), Text("1e12")} << true;
    QTest::newRow("zero width") << 0 << 16 << three << false;
    QTest::newRow("negative height") << 16 << -1 << three << false;
    // The width, 3 x 1, fits an int, and so does the height. Making the bitmap is what fails, and
    // that gives no picture and no exception.
    QTest::newRow("too large a bitmap") << 1 << 2000000000 << three << false;
}

void TestSysImageList::stripFailuresReleaseEverything() {
    QFETCH(int, sizeX);
    QFETCH(int, sizeY);
    QFETCH(QList<Variant>, keys);
    QFETCH(bool, overflow);
    cONDOSysImageList iml;
    // Create comes first, with the default size, so a list is held and the bad sizes reach the
    // strip alone.
    QVERIFY(iml.Create());
    iml.SetIconSizeX(sizeX);
    iml.SetIconSizeY(sizeY);
    const cONDOKeyArray array{0, std::vector<Variant>(keys.begin(), keys.end())};
    if (overflow)
        QVERIFY_THROWS_EXCEPTION(OverflowError, iml.ImagePictureStrip(array));
    else
        QVERIFY(!iml.ImagePictureStrip(array));
    // cleanup() proves that nothing was left behind.
}

void TestSysImageList::translateColour() {
    cONDOSysImageList iml;
    // The system's window colour has to follow the application's palette, its active Base colour.
    QCOMPARE(iml.TranslateColor(0x80000005u),
             std::int32_t(RgbFromColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Base))));
    QCOMPARE(iml.TranslateColor(RGB(1, 2, 3)), std::int32_t(RGB(1, 2, 3)));
    // -1 reports a system index that names no colour; the next line has the same result for a
    // value that is neither a plain nor a system colour.
    QCOMPARE(iml.TranslateColor(0x80000077u), -1);
    QCOMPARE(iml.TranslateColor(0x12345678u), -1);
    const Handle palette = 0;
    QCOMPARE(iml.TranslateColor(0x8000000Fu, palette), std::int32_t(GetSysColor(COLOR_BTNFACE)));
}

void TestSysImageList::picturesFromHandles() {
    cONDOSysImageList iml;
    QVERIFY(!iml.IconToPicture(0));
    QVERIFY(!iml.BitmapToPicture(0));
    // Needed only to make a bitmap in the display's format. The bitmap does not depend on it
    // afterwards, so it is deleted at once.
    const Handle display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const Handle bitmap = CreateCompatibleBitmap(display, 3, 2);
    DeleteDC(display);
    QVERIFY(!iml.IconToPicture(bitmap)); // no icon: no picture, and the bitmap stays the caller's
    PictureRef picture = iml.BitmapToPicture(bitmap);
    QVERIFY(picture);
    // The picture holds the very handle it was given, not a copy, so from here on the caller must
    // not delete the bitmap.
    QCOMPARE(picture->Handle(), bitmap);
    QCOMPARE(picture->Width(), 3);
    picture.reset(); // and the picture deleted it; cleanup() checks
    // Deleting it again has to fail, which shows that the picture's end already did it.
    QVERIFY(!DeleteObject(bitmap));
}

void TestSysImageList::systemColourDepth() {
    cONDOSysImageList iml;
    const int depth = iml.SystemColourDepth();
    QVERIFY(depth == 24 || depth == 32);
    QCOMPARE(depth, QGuiApplication::primaryScreen()->depth());
}

// The class with Q_OBJECT stands in this .cpp file, so its moc output is included below, after the
// class is complete.
QTEST_MAIN(TestSysImageList)
#include "tst_sysimagelist.moc"
