// The tree view's scroll bar at rest paints exactly the pixels Qt's own bar paints with the same
// style, size, range and value: on its first paints, which go through the style, and on later ones,
// which come from the images it keeps, as the handle moves, shrinks, reaches either end and moves
// between a few places near the end, and as the palette and the enabled state change; at device
// pixel ratios 1 and 2, away from the image's origin, as in a window. Run once more with
// QT_SCALE_FACTOR=2.

#include "ondotreeview/treescrollbar.h"

#include <QScreen>
#include <QStyleFactory>
#include <QtTest>

using OndoTreeView::TreeScrollBar;

namespace {

// A window holding one bar a few pixels into it, shown, and the pixels its backing store holds.
struct BarWindow {
    QWidget window;
    QScrollBar* bar;
    explicit BarWindow(QScrollBar* b) : bar(b) {
        bar->setParent(&window);
        bar->move(5, 3);
        window.resize(bar->width() + 12, bar->height() + 9);
        // Away from the pointer: a bar under it is not at rest.
        window.move(300, 200);
        window.show();
    }
    QImage Shown() {
        bar->repaint();
        return window.screen()->grabWindow(window.winId()).toImage();
    }
};

// The same change made to both bars.
template <class Change> void ToBoth(QScrollBar& a, QScrollBar& b, Change change) {
    change(a);
    change(b);
}

} // namespace

class TestCoreScrollBar : public QObject {
    Q_OBJECT
private slots:
    void paintsAsQtsBar_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<Qt::Orientation>("orientation");
        for (const QString& style : {QStringLiteral("Fusion"), QStringLiteral("Windows")}) {
            QTest::addRow("%s, vertical", qPrintable(style)) << style << Qt::Vertical;
            QTest::addRow("%s, horizontal", qPrintable(style)) << style << Qt::Horizontal;
        }
    }
    void paintsAsQtsBar() {
        QFETCH(QString, style);
        QFETCH(Qt::Orientation, orientation);
        const std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
        QVERIFY(theStyle);
        auto* ours = new TreeScrollBar(orientation, nullptr);
        auto* qts = new QScrollBar(orientation);
        ToBoth(*ours, *qts, [&](QScrollBar& bar) {
            bar.setStyle(theStyle.get());
            bar.resize(orientation == Qt::Vertical ? QSize(17, 241) : QSize(241, 17));
            bar.setPageStep(15);
        });
        QCursor::setPos(0, 0);
        BarWindow oursShown(ours);
        BarWindow qtsShown(qts);
        QVERIFY(QTest::qWaitForWindowExposed(&oursShown.window));
        QVERIFY(QTest::qWaitForWindowExposed(&qtsShown.window));
        QVERIFY(!ours->underMouse());
        int step = 0;
        // Each look painted three times over: through the style, then from the images.
        const auto same = [&] {
            ++step;
            for (int pass = 0; pass < 3; ++pass) {
                if (oursShown.Shown() != qtsShown.Shown()) {
                    qWarning("step %d, pass %d: value %d of %d..%d", step, pass, qts->value(), qts->minimum(),
                             qts->maximum());
                    return false;
                }
            }
            return true;
        };
        // A growing log: the range grows by one and the handle shrinks, then stays at its least size.
        for (int rows = 1; rows < 400; rows += 7) {
            ToBoth(*ours, *qts, [&](QScrollBar& bar) {
                bar.setRange(0, rows);
                bar.setValue(rows / 3);
            });
            QVERIFY(same());
        }
        ToBoth(*ours, *qts, [](QScrollBar& bar) { bar.setRange(0, 10000); });
        for (const int value : {0, 1, 2500, 5000, 7501, 9999, 10000, 5000, 0, 9998}) {
            ToBoth(*ours, *qts, [value](QScrollBar& bar) { bar.setValue(value); });
            QVERIFY(same());
        }
        // A filtered log: the handle moves between a few places near the end in turn, where its
        // band may take in the end of the groove.
        for (const int value : {9990, 9960, 9990, 9930, 9960, 9990, 9930}) {
            ToBoth(*ours, *qts, [value](QScrollBar& bar) { bar.setValue(value); });
            QVERIFY(same());
        }
        QPalette dark = qts->palette();
        dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::ButtonText, Qt::white);
        ToBoth(*ours, *qts, [&dark](QScrollBar& bar) {
            bar.setPalette(dark);
            bar.setValue(3000);
        });
        QVERIFY(same());
        ToBoth(*ours, *qts, [](QScrollBar& bar) { bar.setEnabled(false); });
        QVERIFY(same());
    }
};

QTEST_MAIN(TestCoreScrollBar)
#include "tst_corescrollbar.moc"
