// The tree view and the platform's controls at a device pixel ratio of 2 (QT_SCALE_FACTOR=2, set
// before the application starts): every line, box and button frame is drawn on whole device
// pixels exactly as a 2x enlargement of the 1x rendering (crisp, never blurred), captions are
// drawn at device resolution, a 16-pixel image comes from the icon's 32-pixel image, and twips
// count logical pixels, whatever the scale factor.

#include "binding/treetest.h"
#include "binding/treetestaccess.h"
#include "platform/controls/controls.h"
#include "platform/forms/screen.h"
#include "platform/gdi/fileinfo.h"
#include "platform/gdi/imagelist.h"
#include "treecontrol/treeview.h"

#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

using ondo::Node;
using ondo::TreeTestAccess;
using ondo::TreeView;

namespace {

constexpr QRgb kFrame = 0xffff0000; // ColourSetting1 in the tests: check-box frames and buttons
constexpr QRgb kWhite = 0xffffffff;

QImage Grab2x(QWidget* w) {
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The widget as it draws itself at a device pixel ratio of 1.
QImage Render1x(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    w->render(&image);
    return image;
}

// The nearest-neighbour 2x enlargement of `logical` in the 1x image: what a crisp 2x drawing of
// whole-pixel shapes gives.
QImage Doubled(const QImage& oneX, const QRect& logical) {
    const QImage part = oneX.copy(logical);
    return part.scaled(part.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage Crop2x(const QImage& twoX, const QRect& logical) {
    QImage part = twoX.copy(QRect(logical.topLeft() * 2, logical.size() * 2));
    part.setDevicePixelRatio(1);
    return part;
}

// Where the two images differ first, for a readable failure.
QString FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("at device (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

int Contrast(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Whether some 2x2 block of device pixels, on one logical pixel, holds an edge of strong contrast:
// ink drawn finer than a logical pixel, which an enlarged 1x drawing never has. (Gentle
// gradients do not count.)
bool HasDeviceDetail(const QImage& twoX, const QRect& logical) {
    for (int y = logical.top(); y <= logical.bottom(); ++y)
        for (int x = logical.left(); x <= logical.right(); ++x) {
            const QRgb c = twoX.pixel(2 * x, 2 * y);
            for (QRgb other : {twoX.pixel(2 * x + 1, 2 * y), twoX.pixel(2 * x, 2 * y + 1),
                               twoX.pixel(2 * x + 1, 2 * y + 1)})
                if (Contrast(c, other) > 96)
                    return true;
        }
    return false;
}

// The bounding box of the pixels of exactly `colour` inside `area` of a 1x image.
QRect ColourBox(const QImage& image, const QRect& area, QRgb colour) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// An icon whose 16-pixel image is plain red and whose 32-pixel image is a checkerboard of single
// pixels in blue and yellow.
QIcon TwoSizeIcon() {
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(QColor(Qt::red));
    QImage large(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            large.setPixel(x, y, (x + y) % 2 ? 0xff0000ff : 0xffffff00);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(small));
    icon.addPixmap(QPixmap::fromImage(large));
    return icon;
}

} // namespace

class TestTreeDpi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void twipsCountLogicalPixels();
    void treeShapesAreCrisp();
    void checkMarkInsideItsBox();
    void captionsAtDeviceResolution();
    void imagesFromTheLargeImage();
    void systemImagesFromTheLargeList();
    void platformControlsAreCrisp_data();
    void platformControlsAreCrisp();

private:
    // A tree with lines, buttons and check boxes: Alpha (expanded: Beta, Gamma), Delta (collapsed,
    // one child), Omega (checked). Check-box frames and buttons in pure red on white.
    void BuildTree(TreeView& tree);
};

void TestTreeDpi::initTestCase() {
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void TestTreeDpi::BuildTree(TreeView& tree) {
    tree.SetCheckboxes(true);
    tree.SetBackColor(platform::RGB(255, 255, 255));
    tree.SetColourSetting1(static_cast<std::int32_t>(platform::RGB(255, 0, 0)));
    tree.SetLineColor(platform::RGB(0, 0, 128));
    tree.resize(200, 140);
    using treetest::Add;
    const Node alpha = Add(tree, QStringLiteral("A"), Node(), QStringLiteral("Alpha"));
    Add(tree, QStringLiteral("B"), alpha, QStringLiteral("Beta"));
    Add(tree, QStringLiteral("G"), alpha, QStringLiteral("Gamma"));
    alpha.SetExpanded(true);
    const Node delta = Add(tree, QStringLiteral("D"), Node(), QStringLiteral("Delta"));
    Add(tree, QStringLiteral("E"), delta, QStringLiteral("Epsilon"));
    Add(tree, QStringLiteral("O"), Node(), QStringLiteral("Omega")).SetChecked(true);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
}

void TestTreeDpi::twipsCountLogicalPixels() {
    // Twips per pixel come from the logical DPI, which the scale factor leaves alone.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    QCOMPARE(platform::TwipsPerPixelX(), 1440.0 / dpi);
    QCOMPARE(platform::TwipsPerPixelY(), 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY());

    QWidget form;
    form.resize(600, 400);
    platform::CommandButton button(&form);
    const double px = platform::TwipsPerPixelX();
    const double py = platform::TwipsPerPixelY();
    button.Move(60, 3660, 1155, 315);
    QCOMPARE(button.geometry(),
             QRect(qRound(60 / px), qRound(3660 / py), qRound(1155 / px), qRound(315 / py)));
    QCOMPARE(button.Width(), qRound(1155 / px) * px);

    // A mouse event reports twips of logical pixels.
    TreeView tree(&form);
    tree.SetBorderStyle(0);
    tree.resize(200, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    float x = -1;
    float y = -1;
    connect(&tree, &TreeView::MouseDown, this, [&](std::int16_t&, std::int16_t&, float& X, float& Y) {
        x = X;
        y = Y;
    });
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, QPoint(30, 8));
    QCOMPARE(x, static_cast<float>(30 * px));
    QCOMPARE(y, static_cast<float>(8 * py));
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, QPoint(30, 8));
}

void TestTreeDpi::treeShapesAreCrisp() {
    TreeView tree;
    BuildTree(tree);
    const QImage twoX = Grab2x(&tree);
    QCOMPARE(twoX.devicePixelRatio(), 2.0);
    const QImage oneX = Render1x(&tree);
    // Everything left of the captions - tree lines, expand buttons, check boxes - of the rows with
    // an empty box is a 2x enlargement of its 1x drawing, device pixel for device pixel.
    const QPoint origin = tree.viewport()->mapTo(&tree, QPoint(0, 0));
    for (int row = 0; row < TreeTestAccess::RowCount(tree) - 1; ++row) {
        const Node node = TreeTestAccess::NodeAtRow(tree, row);
        const QRect label = tree.VisualRect(node).translated(origin);
        const QRect left(origin.x(), label.top(), label.left() - origin.x(), label.height());
        const QString difference = FirstDifference(Crop2x(twoX, left), Doubled(oneX, left));
        QVERIFY2(difference.isEmpty(), qPrintable(node.Text() + QStringLiteral(": ") + difference));
        // The row's box is there: a 13-pixel red frame.
        const QRect box = ColourBox(oneX, left, kFrame);
        QCOMPARE(box.height(), 13);
    }
}

void TestTreeDpi::checkMarkInsideItsBox() {
    TreeView tree;
    BuildTree(tree);
    const QImage twoX = Grab2x(&tree);
    const QImage oneX = Render1x(&tree);
    const QPoint origin = tree.viewport()->mapTo(&tree, QPoint(0, 0));
    const Node omega = TreeTestAccess::NodeAtRow(tree, TreeTestAccess::RowCount(tree) - 1);
    QVERIFY(omega.Checked());
    const QRect label = tree.VisualRect(omega).translated(origin);
    const QRect box =
        ColourBox(oneX, QRect(origin.x(), label.top(), label.left() - origin.x(), label.height()), kFrame);
    QVERIFY(box.isValid());
    // The frame itself is crisp: each of its four lines is exactly two device pixels of red.
    const QImage frame = Crop2x(twoX, box);
    const int last = frame.width() - 1;
    for (int i = 0; i < frame.height(); ++i) {
        for (int x : {0, 1, last - 1, last})
            QCOMPARE(frame.pixel(x, i), kFrame);
        for (int y : {0, 1, last - 1, last})
            QCOMPARE(frame.pixel(i, y), kFrame);
    }
    // Inside, the tick is drawn at device resolution and leaves the frame's inner edge white.
    QVERIFY(HasDeviceDetail(twoX, box.adjusted(1, 1, -1, -1)));
    QCOMPARE(frame.pixel(2, 2), kWhite);
    QCOMPARE(frame.pixel(last - 2, last - 2), kWhite);
}

void TestTreeDpi::captionsAtDeviceResolution() {
    TreeView tree;
    BuildTree(tree);
    const QImage twoX = Grab2x(&tree);
    const QPoint origin = tree.viewport()->mapTo(&tree, QPoint(0, 0));
    const QRect label = tree.VisualRect(TreeTestAccess::NodeAtRow(tree, 0)).translated(origin);
    QVERIFY(HasDeviceDetail(twoX, label));
}

void TestTreeDpi::imagesFromTheLargeImage() {
    const platform::Handle list = platform::CreateImageList(QSize(16, 16), {TwoSizeIcon()});
    QVERIFY(list != 0);
    TreeView tree;
    tree.SetImageList(list);
    tree.GetNodes().Add(Node(), 0, QStringLiteral("K"), QStringLiteral("Picture"), 0);
    tree.resize(200, 60);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QImage twoX = Grab2x(&tree);
    // No red: the 16-pixel image is not used. The cell is the 32-pixel checkerboard, one image
    // pixel to one device pixel.
    QRect cell;
    for (int y = 0; y < twoX.height(); ++y)
        for (int x = 0; x < twoX.width(); ++x) {
            const QRgb c = twoX.pixel(x, y);
            QVERIFY2(c != 0xffff0000, "the 16-pixel image was drawn");
            if (c == 0xff0000ff || c == 0xffffff00)
                cell = cell.united(QRect(x, y, 1, 1));
        }
    QCOMPARE(cell.size(), QSize(32, 32));
    QCOMPARE(cell.x() % 2, 0);
    QCOMPARE(cell.y() % 2, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QCOMPARE(twoX.pixel(cell.x() + x, cell.y() + y), (x + y) % 2 ? 0xff0000ffu : 0xffffff00u);
    QVERIFY(platform::DestroyImageList(list));
}

void TestTreeDpi::systemImagesFromTheLargeList() {
    platform::SHFILEINFOA info;
    const platform::Handle small = platform::SHGetFileInfoA(
        "folder", platform::FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_SMALLICON | platform::SHGFI_USEFILEATTRIBUTES);
    const platform::Handle large =
        platform::SHGetFileInfoA("folder", platform::FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                                 platform::SHGFI_SYSICONINDEX | platform::SHGFI_USEFILEATTRIBUTES);
    QVERIFY(small != 0 && large != 0 && small != large);
    const int index = info.iIcon;

    // The large list's image, as a 1x drawing of 32 pixels.
    QImage expected(32, 32, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        QVERIFY(platform::DrawImageListImage(p, large, index, QRect(0, 0, 32, 32)));
    }

    // Find the image's cell with a marker list first, then draw the system image in the same cell.
    const platform::Handle marker = platform::CreateImageList(
        QSize(16, 16), std::vector<QIcon>(static_cast<std::size_t>(index) + 1, TwoSizeIcon()));
    TreeView tree;
    tree.SetBackColor(platform::RGB(255, 255, 255));
    tree.SetImageList(marker);
    tree.GetNodes().Add(Node(), 0, QStringLiteral("K"), QStringLiteral("Folder"), index);
    tree.resize(200, 60);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QRect cell;
    const QImage marked = Grab2x(&tree);
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) == 0xff0000ff || marked.pixel(x, y) == 0xffffff00)
                cell = cell.united(QRect(x, y, 1, 1));
    QCOMPARE(cell.size(), QSize(32, 32));
    tree.SetImageList(small);
    QImage drawn = Grab2x(&tree).copy(cell);
    drawn.setDevicePixelRatio(1);
    QCOMPARE(drawn, expected);
    QVERIFY(platform::DestroyImageList(marker));
}

void TestTreeDpi::platformControlsAreCrisp_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("push button") << QStringLiteral("button");
    QTest::newRow("check box") << QStringLiteral("check");
}

void TestTreeDpi::platformControlsAreCrisp() {
    QFETCH(QString, kind);
    QWidget form;
    form.resize(300, 100);
    std::unique_ptr<QWidget> control;
    QRect frame; // the drawn frame, logical pixels of the control
    QRect caption;
    if (kind == QLatin1String("button")) {
        auto* button = new platform::CommandButton(&form);
        button->SetCaption(QStringLiteral("&Repopulate"));
        button->setGeometry(10, 10, 77, 21);
        control.reset(button);
        frame = button->rect();
        caption = frame.adjusted(3, 3, -3, -3);
    } else {
        auto* check = new platform::CheckBox(&form);
        check->SetCaption(QStringLiteral("&History Mode"));
        check->setGeometry(10, 40, 173, 17);
        check->SetValue(0);
        control.reset(check);
        QStyleOptionButton option;
        option.initFrom(check);
        frame = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
        caption = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    }
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage twoX = Grab2x(control.get());
    const QImage oneX = Render1x(control.get());
    // The frame's line, on each straight edge across the middle, is the 2x enlargement of the 1x
    // drawing: two device pixels of the line's colour and no blurred transition. (Inside the frame
    // gentle gradients are drawn at device resolution and may differ by a shade.)
    const int midX = frame.center().x();
    const int midY = frame.center().y();
    const QRect edges[] = {QRect(frame.left(), midY, 1, 1), QRect(frame.right(), midY, 1, 1),
                           QRect(midX, frame.top(), 1, 1), QRect(midX, frame.bottom(), 1, 1)};
    for (const QRect& edge : edges) {
        const QString difference = FirstDifference(Crop2x(twoX, edge), Doubled(oneX, edge));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    // The caption is drawn at device resolution.
    QVERIFY(HasDeviceDetail(twoX, caption));
}

// The scale factor must be in place before the application starts.
int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestTreeDpi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_treedpi.moc"
