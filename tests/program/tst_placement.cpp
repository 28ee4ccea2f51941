// Where the windows first appear: the smallest move that keeps a window and room for its frame on
// the screen, and the start-up places of the main window and the events window on a screen of
// 1600 x 1000 pixels. CTest runs this at QT_SCALE_FACTOR 1 and 2; at 2 the screen is 800 x 500
// device-independent pixels, too small for the design's places, and "&New..." still puts its
// window 20 pixels right of and below the pressed one, past the screen's edge.

#include "eventlog/frmevents.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/placement.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "shell/mmain.h"

#include "offscreenscreen.h"
#include "program/programtest.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using platform::KeptWithin;

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void keptWithin_data();
    void keptWithin();
    void startupPlaces();

private:
    QTemporaryDir m_desktop;
    platform::ScriptedDialogs m_dialogs;
};

void TestPlacement::initTestCase() {
    QVERIFY(m_desktop.isValid());
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetDialogService(&m_dialogs);
}

void TestPlacement::cleanup() {
    programtest::UnloadAll();
}

void TestPlacement::keptWithin_data() {
    // Room for the frame: 4 pixels left, 32 above, 8 right and 36 below the client area.
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("kept");
    const QRect screen(0, 0, 800, 500);
    QTest::newRow("fits: unchanged") << QRect(123, 143, 600, 282) << screen << QPoint(123, 143);
    QTest::newRow("fits exactly") << QRect(4, 32, 788, 432) << screen << QPoint(4, 32);
    QTest::newRow("past the right edge: left") << QRect(123, 143, 739, 282) << screen << QPoint(53, 143);
    QTest::newRow("past the bottom: up just enough") << QRect(53, 480, 235, 249) << screen << QPoint(53, 215);
    QTest::newRow("before the top left: right and down")
        << QRect(-50, 0, 100, 100) << screen << QPoint(4, 32);
    QTest::newRow("wider and taller than the area: top left inside")
        << QRect(300, 300, 1000, 700) << screen << QPoint(4, 32);
    QTest::newRow("area below a panel")
        << QRect(10, 10, 100, 100) << QRect(0, 40, 800, 460) << QPoint(10, 72);
    QTest::newRow("area of a second screen")
        << QRect(1700, 143, 739, 282) << QRect(1600, 0, 1024, 768) << QPoint(1700, 143);
    QTest::newRow("no screen: unchanged") << QRect(5000, 5000, 10, 10) << QRect() << QPoint(5000, 5000);
}

void TestPlacement::keptWithin() {
    QFETCH(QRect, client);
    QFETCH(QRect, area);
    QFETCH(QPoint, kept);
    const QRect result = KeptWithin(client, area);
    QCOMPARE(result.topLeft(), kept);
    QCOMPARE(result.size(), client.size());
}

void TestPlacement::startupPlaces() {
    struct Want {
        double scale;
        QPoint main, events;
    };
    // At 2 the main window (739 x 282) moves left to fit the 800 pixels, and the events window
    // (235 x 249), which cannot go below it, moves up just enough to fit the 500 pixels.
    const Want wants[] = {{1.0, {123, 143}, {123, 480}}, {2.0, {53, 143}, {53, 215}}};
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    const Want* want = nullptr;
    for (const Want& w : wants)
        if (w.scale == scale)
            want = &w;
    QVERIFY2(want, "no expected places for this QT_SCALE_FACTOR");
    QCOMPARE(qApp->primaryScreen()->availableGeometry(), QRect(0, 0, int(1600 / scale), int(1000 / scale)));

    Main();
    auto events = platform::Form::DefaultInstance<frmEvents>();
    const auto loaded = platform::Forms::Loaded();
    QCOMPARE(loaded.size(), std::size_t{2});
    auto main = std::dynamic_pointer_cast<frmSylvar>(loaded.back());
    QVERIFY(main);
    QCOMPARE(main->Window()->geometry().topLeft(), want->main);
    QCOMPARE(events->Window()->geometry().topLeft(), want->events);
    QCOMPARE(main->Window()->geometry().topLeft(), frmSylvar::FirstPlace().topLeft());

    // "&New..." keeps its own rule: 20 pixels right of and below the pressed window, wherever that is.
    QVERIFY(QTest::qWaitForWindowExposed(main->Window()));
    const QPoint pressed = main->Window()->frameGeometry().topLeft();
    QTest::mouseClick(main->cmdNewInstance(), Qt::LeftButton);
    const auto after = platform::Forms::Loaded();
    QCOMPARE(after.size(), std::size_t{3});
    const auto& next = after.back();
    QTRY_COMPARE(next->Window()->frameGeometry().topLeft(), pressed + QPoint(20, 20));
    if (scale == 2.0)
        QVERIFY(next->Window()->frameGeometry().right() > qApp->primaryScreen()->availableGeometry().right());
}

// A screen of 1600 x 1000 pixels at 96 dots per inch, set before the application starts.
int main(int argc, char** argv) {
    QTemporaryDir config;
    if (!offscreenscreen::Use(config, 96))
        return 1;
    QApplication app(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
