// The tree's indicators under Fusion, with a light and with a dark palette: expand buttons and
// check boxes are the style's own while their colours are unset, the classic ones once a colour is
// set (even to its default); tree lines and expand indicators contrast at least 3:1 with the row
// background, an open node's indicator differs from a closed one's, and the focus frame is the
// style's until the caption colour it follows is set.

#include <OndoTreeView/treeview.h>

#include "contrasttest.h"
#include "core/coretreetest.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

using namespace OndoTreeView;

namespace {

using contrasttest::DarkPalette;
using contrasttest::MaxContrast;

// A shown tree: "a" open with "a1" and "a2", "b" closed with "b1", the leaf "c". The window shows
// without moving the focus into the tree; the test of the focus frame does that itself.
struct Fixture : coretreetest::TreeWindow<> {
    Node a, a1, a2, b, b1, c;

    explicit Fixture(const QPalette& palette) : TreeWindow({240, 200}) {
        window.setPalette(palette);
        a = tree->addNode(Node(), QStringLiteral("a"), QStringLiteral("Alpha"));
        a1 = tree->addNode(a, QStringLiteral("a1"), QStringLiteral("Alpha one"));
        a2 = tree->addNode(a, QStringLiteral("a2"), QStringLiteral("Alpha two"));
        b = tree->addNode(Node(), QStringLiteral("b"), QStringLiteral("Beta"));
        b1 = tree->addNode(b, QStringLiteral("b1"), QStringLiteral("Beta one"));
        c = tree->addNode(Node(), QStringLiteral("c"), QStringLiteral("Gamma"));
        a.setExpanded(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents(); // the deferred layout
    }
    QImage Grab() const { return tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // What the style draws for `element` in a box of `size` on the tree's background.
    QImage StyleDrawn(QStyle::PrimitiveElement element, QStyleOption& option, QSize size) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(tree->backgroundColor());
        QPainter painter(&image);
        option.rect = QRect(QPoint(0, 0), size);
        tree->style()->drawPrimitive(element, &option, &painter, tree);
        return image;
    }
};

} // namespace

class TestCoreIndicators : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

    void expandIndicatorsAndLinesStandOut_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void expandIndicatorsAndLinesStandOut() {
        QFETCH(bool, dark);
        Fixture f(dark ? DarkPalette() : QApplication::style()->standardPalette());
        const QImage image = f.Grab();
        const QColor background = f.tree->backgroundColor();
        const QRect open = f.tree->partRect(f.a, TreeView::HitButton);
        const QRect closed = f.tree->partRect(f.b, TreeView::HitButton);
        QVERIFY(!open.isEmpty() && !closed.isEmpty());
        QVERIFY2(MaxContrast(image, open, background) >= 3.0,
                 qPrintable(QString::number(MaxContrast(image, open, background))));
        QVERIFY(MaxContrast(image, closed, background) >= 3.0);
        QVERIFY(image.copy(open) != image.copy(closed));
        // The style's branch indicator, with no lines of its own.
        QStyleOption option;
        option.initFrom(f.tree);
        option.state = QStyle::State_Enabled | QStyle::State_Children | QStyle::State_Open;
        QCOMPARE(image.copy(open), f.StyleDrawn(QStyle::PE_IndicatorBranch, option, open.size()));
        // The lines left of a child's caption: the parent's vertical and the child's elbow.
        const QRect label = f.tree->partRect(f.a1, TreeView::HitLabel);
        const QRect lines(0, label.top(), label.left(), label.height());
        QVERIFY2(MaxContrast(image, lines, background) >= 3.0,
                 qPrintable(QString::number(MaxContrast(image, lines, background))));
    }

    // A colour once set draws the classic indicator in it, even the default value; set lines keep
    // their colour whatever its contrast.
    void classicOnceTheColourIsSet() {
        Fixture f(DarkPalette());
        f.tree->setColor(TreeView::ButtonColor, f.tree->color(TreeView::ButtonColor));
        f.tree->setLineColor(QColor(0x30, 0x30, 0x30));
        QCoreApplication::processEvents();
        const QImage image = f.Grab();
        const QRect box = f.tree->partRect(f.a, TreeView::HitButton);
        QCOMPARE(image.pixelColor(box.topLeft()), f.tree->buttonColor());
        QCOMPARE(image.pixelColor(box.bottomRight()), f.tree->buttonColor());
        const QRect label = f.tree->partRect(f.a1, TreeView::HitLabel);
        bool lineSeen = false;
        for (int x = 0; x < label.left(); ++x)
            lineSeen = lineSeen || image.pixelColor(x, label.center().y()) == QColor(0x30, 0x30, 0x30);
        QVERIFY(lineSeen);
        f.tree->resetButtonColor();
        QCoreApplication::processEvents();
        QVERIFY(f.Grab().pixelColor(box.topLeft()) != f.tree->buttonColor());
    }

    void checkBoxes_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("markSet");
        QTest::newRow("light, unset") << false << false;
        QTest::newRow("dark, unset") << true << false;
        QTest::newRow("dark, check-mark colour set") << true << true;
    }
    void checkBoxes() {
        QFETCH(bool, dark);
        QFETCH(bool, markSet);
        Fixture f(dark ? DarkPalette() : QApplication::style()->standardPalette());
        f.tree->setCheckBoxes(true);
        f.c.setChecked(true);
        if (markSet)
            f.tree->setColor(TreeView::CheckMarkColor, f.tree->color(TreeView::CheckMarkColor));
        QCoreApplication::processEvents();
        const QImage image = f.Grab();
        for (const Node& node : {f.b, f.c}) {
            const QRect box = f.tree->partRect(node, TreeView::HitCheckBox);
            QVERIFY(!box.isEmpty());
            if (markSet) {
                QCOMPARE(image.pixelColor(box.topLeft()), f.tree->buttonColor());
                continue;
            }
            QStyleOptionViewItem option;
            option.initFrom(f.tree);
            option.state = QStyle::State_Enabled | (node.isChecked() ? QStyle::State_On : QStyle::State_Off);
            option.features = QStyleOptionViewItem::HasCheckIndicator;
            QCOMPARE(image.copy(box),
                     f.StyleDrawn(QStyle::PE_IndicatorItemViewItemCheck, option, box.size()));
        }
    }

    // The focus frame follows the caption's colour: while that is the tree's default the style
    // draws it (Fusion, as in its item views, only after the keyboard moved the focus); once set,
    // the classic dotted frame in that colour surrounds the caption.
    void focusFrame_data() {
        QTest::addColumn<bool>("foreSet");
        QTest::newRow("selected fore colour unset") << false;
        QTest::newRow("selected fore colour set") << true;
    }
    void focusFrame() {
        QFETCH(bool, foreSet);
        Fixture f(QApplication::style()->standardPalette());
        const QColor fore(0xff, 0xee, 0x00);
        if (foreSet)
            f.tree->setSelectedForegroundColor(fore);
        f.c.setSelected(true);
        f.tree->setFocus();
        QTRY_VERIFY(f.tree->hasFocus());
        QCoreApplication::processEvents();
        const QRect box = f.tree->visualRect(f.c);
        const QColor corner = f.Grab().pixelColor(box.topLeft());
        QCOMPARE(corner, foreSet ? fore : f.tree->selectedBackgroundColor());
    }
};

QTEST_MAIN(TestCoreIndicators)
#include "tst_coreindicators.moc"
