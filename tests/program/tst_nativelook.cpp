// The main window under Fusion with a light and with a dark palette, as the program sets up its
// trees: the formatting tree's captions on their fixed back colours keep the colours the program
// set under the light palette and contrast at least 4.5:1 under the dark one; the expand
// indicators of the trees without a button colour are the style's and, like the tree lines,
// contrast at least 3:1 with the rows' background, also on the formatting tree's filled rows; the colours
// tree keeps its classic indicators in the colours it sets.

#include "platform/handles/syscolors.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "treecontrol/treeview.h"

#include "contrasttest.h"
#include "program/programtest.h"
#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

using contrasttest::Contrast;
using contrasttest::Ink;
using contrasttest::MaxContrast;
using ondo::Node;
using ondo::TreeView;

namespace {

QImage Grab(TreeView& tree) {
    return tree.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect Part(TreeView& tree, const Node& node, OndoTreeView::TreeView::HitPart part) {
    return tree.partRect(node.Core(), part);
}

bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

} // namespace

class TestNativeLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        platform::shellns::SetDesktopDirectory(m_desktop.path());
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    void cleanup() {
        m_w.reset();
        programtest::UnloadAll();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void formattingCaptions_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light palette") << false;
        QTest::newRow("dark palette") << true;
    }
    void formattingCaptions() {
        QFETCH(bool, dark);
        Open(dark);
        TreeView& demo = *m_w->tvwDemo();
        const QImage image = Grab(demo);
        const QPalette palette = demo.palette();
        for (const char* key : {"1TOP", "1SUB1", "1SUB2"}) {
            const Node node = demo.GetNodes().Item(QString::fromLatin1(key));
            const QRect box = Part(demo, node, OndoTreeView::TreeView::HitLabel);
            const QColor back = image.pixelColor(box.topLeft() + QPoint(1, 1));
            QCOMPARE(back, *platform::ResolveColour(node.BackColor(), &palette));
            const QColor ink = Ink(image, box.adjusted(2, 1, -2, -1), back);
            if (dark) {
                QVERIFY2(Contrast(ink, back) >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3, %4:1")
                                                                    .arg(key, ink.name(), back.name())
                                                                    .arg(Contrast(ink, back))));
            } else {
                const QColor set = *platform::ResolveColour(node.ForeColor(), &palette);
                QVERIFY2(Near(ink, set),
                         qPrintable(QStringLiteral("%1: %2, not %3").arg(key, ink.name(), set.name())));
            }
        }
    }

    void indicatorsAndLines_data() { formattingCaptions_data(); }
    void indicatorsAndLines() {
        QFETCH(bool, dark);
        Open(dark);
        // The item-numbering tree: lines and style-drawn buttons on its base colour.
        TreeView& numbers = *m_w->tvwNumbers();
        const QColor base = numbers.backgroundColor();
        const Node open = numbers.GetNodes().Item(QStringLiteral("1SUB1"));
        const Node closed = numbers.GetNodes().Item(QStringLiteral("1SUB2"));
        QVERIFY(open.Expanded());
        closed.SetExpanded(false); // from code, as the program could
        QCoreApplication::processEvents();
        const QImage shown = Grab(numbers);
        const QRect openBox = Part(numbers, open, OndoTreeView::TreeView::HitButton);
        const QRect closedBox = Part(numbers, closed, OndoTreeView::TreeView::HitButton);
        QVERIFY(shown.rect().contains(openBox) && shown.rect().contains(closedBox));
        QVERIFY(MaxContrast(shown, openBox, base) >= 3.0);
        QVERIFY(MaxContrast(shown, closedBox, base) >= 3.0);
        QVERIFY(shown.copy(openBox) != shown.copy(closedBox));
        const Node child = open.Children().Item(1);
        const QRect label = Part(numbers, child, OndoTreeView::TreeView::HitLabel);
        const QRect lines(0, label.top(), Part(numbers, child, OndoTreeView::TreeView::HitImage).left(),
                          label.height());
        QVERIFY2(MaxContrast(shown, lines, base) >= 3.0,
                 qPrintable(QString::number(MaxContrast(shown, lines, base))));
        // The formatting tree's buttons sit on rows filled in the nodes' fixed colours.
        TreeView& demo = *m_w->tvwDemo();
        const QImage formatted = Grab(demo);
        const QPalette palette = demo.palette();
        for (const char* key : {"1SUB1", "1SUB2"}) {
            const Node node = demo.GetNodes().Item(QString::fromLatin1(key));
            const QRect box = Part(demo, node, OndoTreeView::TreeView::HitButton);
            const QColor back = *platform::ResolveColour(node.BackColor(), &palette);
            QVERIFY2(MaxContrast(formatted, box, back) >= 3.0,
                     qPrintable(QStringLiteral("%1: %2:1").arg(key).arg(MaxContrast(formatted, box, back))));
        }
        // The colours tree sets its button colour: classic boxes in it.
        TreeView& colours = *m_w->tvwColours();
        const Node sub = colours.GetNodes().Item(QStringLiteral("1SUB1"));
        const QImage classic = Grab(colours);
        const QColor frame(0x30, 0x60, 0x00); // ColourSetting1 0x00006030
        QCOMPARE(classic.pixelColor(Part(colours, sub, OndoTreeView::TreeView::HitButton).topLeft()), frame);
        QCOMPARE(classic.pixelColor(Part(colours, sub, OndoTreeView::TreeView::HitCheckBox).topLeft()),
                 frame);
    }

private:
    void Open(bool dark) {
        QApplication::setPalette(dark ? contrasttest::DarkPalette()
                                      : QApplication::style()->standardPalette());
        m_w = programtest::OpenShown<frmSylvar>();
        QVERIFY(QTest::qWaitForWindowExposed(m_w->Window()));
        QCoreApplication::processEvents(); // the trees' deferred layout
    }

    QTemporaryDir m_desktop;
    std::shared_ptr<frmSylvar> m_w;
};

QTEST_MAIN(TestNativeLook)
#include "tst_nativelook.moc"
