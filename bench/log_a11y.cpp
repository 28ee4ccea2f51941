// The control's log with accessibility active: the log pattern without and then with a client
// reading every notification (its interface, name and state), and their ratio. Needs a D-Bus
// session and an X server, where the accessibility bus can start:
//   scripts/xsession --no-wm -- dbus-run-session -- tree_bench log-a11y

#include "bench/log_a11y.h"

#include "bench/workloads.h"

#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <cstdio>

namespace bench {
namespace {

constexpr int kTick = 100;

std::uint64_t g_notifications = 0;

// A minimal client: it looks up the interface of every notification and reads its name and state,
// as a screen reader's bridge does.
void TouchNotification(QAccessibleEvent* event) {
    ++g_notifications;
    if (QAccessibleInterface* iface = event->accessibleInterface()) {
        const QString name = iface->text(QAccessible::Name);
        const QAccessible::State state = iface->state();
        g_notifications += static_cast<std::uint64_t>(name.size()) + (state.selected ? 1 : 0);
    }
}

// Starts the session's accessibility bus (the first request for its address starts it) and waits
// until Qt's accessibility is active.
bool ActivateAccessibility() {
    if (!QAccessible::isActive()) {
        QProcess::execute(QStringLiteral("dbus-send"),
                          {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                           QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QStringLiteral("org.a11y.Bus.GetAddress")});
    }
    QElapsedTimer t;
    t.start();
    while (!QAccessible::isActive() && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return QAccessible::isActive();
}

double BestLog(Figures& scratch, int entries, int runs) {
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        const double v =
            MeasureLogOnce(scratch, QStringLiteral("log-a11y"), SubjectKind::Control, entries, kTick).value;
        best = run == 0 ? v : std::min(best, v);
    }
    return best;
}

} // namespace

void RunLogA11y(int runs) {
    std::printf(
        "log with accessibility: the control's log (a paint every %d appends), without and then with a "
        "client reading every notification (best of %d runs)\n",
        kTick, runs);
    if (QAccessible::isActive()) {
        std::printf(
            "  accessibility is active already: no figure without it (start the bus after the bench)\n\n");
        return;
    }
    Figures scratch;
    const int sizes[] = {1000, 10000, 100000, 1000000};
    double without[4] = {};
    for (int i = 0; i < 4; ++i)
        without[i] = BestLog(scratch, sizes[i], runs);
    if (!ActivateAccessibility()) {
        std::printf("  accessibility did not become active: run in a D-Bus session with an X server, e.g.\n"
                    "  scripts/xsession --no-wm -- dbus-run-session -- tree_bench log-a11y\n\n");
        return;
    }
    QAccessible::installUpdateHandler(&TouchNotification);
    std::printf("  %9s  %14s  %14s  %8s\n", "N", "without us", "with us", "ratio");
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
        g_notifications = 0;
        const double with = BestLog(scratch, sizes[i], runs);
        worst = std::max(worst, with / without[i]);
        std::printf("  %9d  %14.3f  %14.3f  %7.2fx\n", sizes[i], without[i], with, with / without[i]);
        std::fflush(stdout);
    }
    QAccessible::installUpdateHandler(nullptr);
    std::printf("  worst ratio with / without accessibility: %.2f (goal <= 2)\n\n", worst);
}

} // namespace bench
