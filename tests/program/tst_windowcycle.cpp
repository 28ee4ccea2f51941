// A further main window opened with "&New..." and closed by the user, many times over: each cycle
// gives back every window handle, drawing object, widget, platform window and form it made, every
// window shows the one icon of the program (so the window system's pixmaps of it, which Qt keeps
// in its process-wide pixmap cache under the icon's cache key, are made once), and in the sanitizer
// build LeakSanitizer, asked right after the cycles, finds nothing they lost. Only the Events log
// keeps what the cycles raised.

#include "eventlog/frmevents.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/forms.h"
#include "platform/handles/windows.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "shell/mmain.h"
#include "shell/programtitle.h"
#include "treecontrol/treeview.h"

#include "platform/gditest.h"
#include "program/programtest.h"
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kCycles = 20;

// Everything a cycle makes and must give back, counted.
struct Live {
    std::size_t windowHandles = platform::LiveWindowHandles();
    gditest::LiveCounts drawing;
    int forms = platform::Forms::Count();
    qsizetype widgets = QApplication::allWidgets().size();
    qsizetype platformWindows = QGuiApplication::allWindows().size();
    bool operator==(const Live&) const = default;
};

char* toString(const Live& l) {
    return QTest::toString(QStringLiteral("%1 window handles, drawing objects %2/%3/%4/%5/%6, %7 forms, %8 "
                                          "widgets, %9 platform windows")
                               .arg(l.windowHandles)
                               .arg(l.drawing.dc)
                               .arg(l.drawing.bitmap)
                               .arg(l.drawing.brush)
                               .arg(l.drawing.icon)
                               .arg(l.drawing.list)
                               .arg(l.forms)
                               .arg(l.widgets)
                               .arg(l.platformWindows));
}

int LogEntries() {
    const ondo::TreeView* log = platform::Form::DefaultInstance<frmEvents>()->tvwEvents();
    int entries = 0;
    for (int i = 0; i < log->topLevelNodeCount(); ++i)
        entries += log->topLevelNode(i).childCount();
    return entries;
}

} // namespace

class TestWindowCycle : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cycleLeavesNothingBehind();

private:
    QTemporaryDir m_desktop;
};

void TestWindowCycle::initTestCase() {
    QVERIFY(m_desktop.isValid());
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetProgramTitle(ProgramTitle());
}

void TestWindowCycle::cleanupTestCase() {
    programtest::UnloadAll();
}

void TestWindowCycle::cycleLeavesNothingBehind() {
    Main();
    const auto loaded = platform::Forms::Loaded();
    std::shared_ptr<frmSylvar> main;
    for (const auto& form : loaded)
        if (auto m = std::dynamic_pointer_cast<frmSylvar>(form))
            main = m;
    QVERIFY(main);
    const qint64 icon = main->Window()->windowIcon().cacheKey();

    // One cycle as the user makes it: "&New..." pressed with the mouse, the new window closed from
    // its title bar, and the event loop until Qt has deleted the window and the form is released.
    const auto cycle = [&] {
        QTest::mouseClick(main->cmdNewInstance(), Qt::LeftButton);
        std::weak_ptr<frmSylvar> added;
        for (const auto& form : platform::Forms::Loaded())
            if (auto m = std::dynamic_pointer_cast<frmSylvar>(form); m && m != main)
                added = m;
        QVERIFY(!added.expired());
        QWidget* window = added.lock()->Window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowIcon().cacheKey(), icon);
        const QPointer<QWidget> gone = window;
        window->close();
        QTRY_VERIFY(gone.isNull());
        QTRY_VERIFY(added.expired());
    };

    // The first cycle may make what the process keeps for every later window (icons of the
    // system image list, fonts); from then on each must give back everything it made.
    cycle();
    if (QTest::currentTestFailed())
        return;
    const Live before;
    const int entries = LogEntries();
    for (int i = 0; i < kCycles && !QTest::currentTestFailed(); ++i)
        cycle();
    QCOMPARE(Live(), before);
    QVERIFY(LogEntries() >= entries); // the log keeps what the cycles raised
#if defined(__SANITIZE_ADDRESS__)
    QCOMPARE(__lsan_do_recoverable_leak_check(), 0);
#endif
}

QTEST_MAIN(TestWindowCycle)
#include "tst_windowcycle.moc"
