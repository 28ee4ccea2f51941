// The tree view's screen after scrolling and growing: the window's shown pixels, as the view and
// its scroll bars left them after each step, must equal a paint of the whole window from scratch.
// A part that skipped a repaint it needed (a stale row, a handle left where it was) shows here.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

using namespace OndoTreeView;

namespace {

constexpr int kRoots = 50;
constexpr int kChildren = 2000; // 10^5 rows in all: a page moves the handle by a fraction of a pixel

// A shown window with one focused, fully expanded tree of kRoots roots with kChildren children.
struct Fixture : coretreetest::TreeWindow<> {
    Fixture() : TreeWindow({240, 260}) {
        for (int r = 0; r < kRoots; ++r) {
            const Node root =
                tree->addNode(Node(), QStringLiteral("r%1").arg(r), QStringLiteral("Root %1").arg(r));
            for (int c = 0; c < kChildren; ++c)
                tree->addNode(
                    root, {},
                    QStringLiteral("Child %1 of root %2, a caption wider than the tree").arg(c).arg(r));
            root.setExpanded(true);
        }
        window.show();
        tree->setFocus();
        tree->topLevelNode(0).setSelected(true);
    }

    // The window as it is shown: the backing store's pixels, not a fresh paint.
    QImage Shown() const {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The window painted from scratch into an image of its own, leaving the shown pixels as they are.
    QImage Fresh() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Once the pending layouts and paints are done, the shown pixels equal a paint from scratch;
    // pixels a step left stale stay different however long the event loop runs.
    bool ShowsFreshPaint() {
        QCoreApplication::processEvents();
        const auto same = [this] {
            return Shown() == Fresh();
        };
        return QTest::qWaitFor(same, 2000);
    }
};

} // namespace

class TestCoreScrolling : public QObject {
    Q_OBJECT
private slots:
    void keysRepaintWhatMoved_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("repeat");
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << 40;
        QTest::newRow("down") << QList<int>{Qt::Key_Down} << 30;
        QTest::newRow("end, then page up") << QList<int>{Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageUp} << 10;
        QTest::newRow("end and home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 3;
        QTest::newRow("collapse and expand at the end")
            << QList<int>{Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Right} << 3;
    }
    void keysRepaintWhatMoved() {
        QFETCH(QList<int>, keys);
        QFETCH(int, repeat);
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QTRY_VERIFY(f.tree->hasFocus());
        QVERIFY(f.ShowsFreshPaint());
        for (int i = 0; i < repeat; ++i) {
            for (const int key : keys) {
                QTest::keyClick(f.tree, Qt::Key(key));
                QVERIFY2(f.ShowsFreshPaint(), qPrintable(QKeySequence(key).toString()));
            }
        }
        QVERIFY(f.tree->verticalScrollBar()->value() > 0 || keys.contains(Qt::Key_Home));
    }

    // A log: each entry added to a group, selected and scrolled to, with the event loop between
    // entries; the range grows under a shown bar.
    void growingLogRepaintsWhatChanged() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        for (int i = 0; i < 120; ++i) {
            const Node group = f.tree->topLevelNode(i % 7);
            const Node entry = f.tree->addNode(group, {}, QStringLiteral("Entry %1").arg(i));
            entry.setSelected(true);
            entry.ensureVisible();
            QVERIFY2(f.ShowsFreshPaint(), qPrintable(entry.text()));
        }
    }

    // The horizontal bar steps sideways where the captions are wider than the view.
    void sidewaysScrolling() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QScrollBar* bar = f.tree->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        for (int i = 0; i < 8; ++i) {
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QVERIFY(f.ShowsFreshPaint());
        }
        QVERIFY(bar->value() > 0);
    }
};

QTEST_MAIN(TestCoreScrolling)
#include "tst_corescrolling.moc"
