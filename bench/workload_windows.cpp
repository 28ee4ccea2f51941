// The program's window cycle: "&New..." pressed with the mouse on the first main window, the new
// window shown and painted, then closed from its title bar and the event loop run until Qt has
// deleted it and its form is released. The figure is the heap the allocator counts in use after a
// cycle (mallinfo2) less what it was before, per cycle, with the Events log's entries that the
// cycles raised taken out: those stay by design, at the cost per entry that many more entries of
// the same texts, logged right after, are measured to take. The log takes memory in steps (a block
// of 128 KiB of records, an index table grown at once), so the figure is good to about 128 KiB
// divided by the cycles, which is why there are many of them. It is the program's own figure, with
// no peer; the platform it ran on (xcb under scripts/bench, as the program runs for a user, where
// the window system asks every window for its icon) is named in the title.

#include "bench/workloads.h"

#include "eventlog/frmevents.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/forms.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "shell/mmain.h"
#include "shell/programtitle.h"
#include "treecontrol/treeview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QWindow>
#include <cmath>
#include <cstdio>

namespace bench {
namespace {

const QString kWindowCycle = QStringLiteral("window_cycle_bytes");
constexpr int kDeadlineMs = 10000; // per wait; a cycle takes some milliseconds

// Turns the event loop, deferred deletions included, until `done` holds or the deadline passes.
template <class F> bool Until(F&& done) {
    const QDeadlineTimer deadline(kDeadlineMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void Click(QWidget* target) {
    const QPointF local(target->width() / 2.0, target->height() / 2.0);
    const QPointF global(target->mapToGlobal(local));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

std::shared_ptr<frmSylvar> FirstMain() {
    for (const auto& form : platform::Forms::Loaded())
        if (auto main = std::dynamic_pointer_cast<frmSylvar>(form))
            return main;
    return nullptr;
}

// One cycle; false when a step did not happen within its deadline.
bool Cycle(frmSylvar& main) {
    Click(main.cmdNewInstance());
    std::weak_ptr<frmSylvar> added;
    for (const auto& form : platform::Forms::Loaded())
        if (auto m = std::dynamic_pointer_cast<frmSylvar>(form); m && m.get() != &main)
            added = m;
    if (added.expired())
        return false;
    const QPointer<QWidget> window = added.lock()->Window();
    if (!Until([&] { return window && window->windowHandle() && window->windowHandle()->isExposed(); }))
        return false;
    QApplication::processEvents(); // the paints that the exposure asked for
    window->close();
    return Until([&] { return window.isNull() && added.expired(); });
}

ondo::TreeView* Log() {
    return platform::Form::DefaultInstance<frmEvents>()->tvwEvents();
}

// The texts of the log's entries, group by group, in order.
QStringList LogTexts() {
    QStringList texts;
    const ondo::TreeView* log = Log();
    for (int g = 0; g < log->topLevelNodeCount(); ++g) {
        const OndoTreeView::Node group = log->topLevelNode(g);
        for (int i = 0; i < group.childCount(); ++i)
            texts << group.child(i).text();
    }
    return texts;
}

// Heap per cycle, the log's new entries taken out; NaN when a cycle failed.
double MeasureCycles(frmSylvar& main, int cycles) {
    for (int i = 0; i < 3; ++i) // what the process makes once for every later window
        if (!Cycle(main))
            return std::nan("");
    const qsizetype entriesBefore = LogTexts().size();
    const std::size_t before = HeapInUse();
    for (int i = 0; i < cycles; ++i)
        if (!Cycle(main))
            return std::nan("");
    const std::size_t after = HeapInUse();
    const QStringList texts = LogTexts().mid(entriesBefore);
    const qsizetype raised = texts.size();

    // Ten times as many entries of the same texts, at least 10,000, give the cost of one entry: the
    // log takes memory in steps, and over many entries the steps average out.
    const qsizetype again = std::max<qsizetype>(10 * raised, 10000);
    const std::size_t logBefore = HeapInUse();
    if (!texts.isEmpty()) {
        const auto events = platform::Form::DefaultInstance<frmEvents>();
        for (qsizetype i = 0; i < again; ++i)
            events->LogEvent(*main.tvwDemo(), texts[i % raised], QString());
    }
    const double perEntry =
        texts.isEmpty() ? 0.0 : (double(HeapInUse()) - double(logBefore)) / static_cast<double>(again);
    std::printf("  %d cycles: %+.0f bytes in use, of which %lld log entries at %.0f bytes each\n", cycles,
                double(after) - double(before), static_cast<long long>(raised), perEntry);
    return (double(after) - double(before) - static_cast<double>(raised) * perEntry) / cycles;
}

} // namespace

void RunWindows(Figures& figures, const Options& options) {
    const int cycles = options.quick ? 50 : 500;
    figures.Begin(
        {kWindowCycle,
         QStringLiteral("heap kept per main window opened with \"&New...\" and closed (%1 cycles on "
                        "%2), the Events log's entries left out")
             .arg(cycles)
             .arg(QGuiApplication::platformName()),
         QStringLiteral("bytes per cycle"), true});
    // An empty desktop, so the windows' sample paths are the same on every machine.
    QTemporaryDir desktop;
    platform::shellns::SetDesktopDirectory(desktop.path());
    platform::SetProgramTitle(ProgramTitle());
    Main();
    const std::shared_ptr<frmSylvar> main = FirstMain();
    for (int run = 0; run < options.runs; ++run) {
        const double bytes = main ? MeasureCycles(*main, cycles) : std::nan("");
        if (std::isnan(bytes)) {
            figures.Flag(
                kWindowCycle, SubjectKind::Control,
                QStringLiteral("a window did not open, show or go within %1 s").arg(kDeadlineMs / 1000));
            break;
        }
        figures.Add(kWindowCycle, SubjectKind::Control, {bytes, false, cycles, cycles});
    }
    for (const auto& form : platform::Forms::Loaded())
        form->Unload();
    Until([] { return platform::Forms::Count() == 0; });
    figures.Print(kWindowCycle);
}

} // namespace bench
