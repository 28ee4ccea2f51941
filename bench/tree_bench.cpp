// Speed and memory of the tree view control, side by side with a QTreeWidget doing the same work,
// in one run on the offscreen platform. Three measurements:
//   log   - the event log's pattern: find the group by key, append a child, select it, bring it
//           into view; the event loop runs after every 100 appends;
//   bulk  - 1,000 roots of 1,000 children added, then cleared: seconds and heap bytes per node;
//   paint - one full repaint of a 300-row viewport over an expanded tree of 10^6 nodes against
//           the same over 100 nodes;
//   log-a11y (or --a11y) - the log measurement without and then with accessibility active, a
//           client reading every notification (its interface, name and state), and their ratio.
//           Needs a D-Bus session and an X server, where the accessibility bus can start:
//           xvfb-run -a dbus-run-session -- tree_bench --a11y
// Usage: tree_bench [log|bulk|paint|log-a11y]... (log, bulk and paint when none is named).

#include "treecontrol/imagelistcontrol.h"
#include "treecontrol/treetestaccess.h"
#include "treecontrol/treeview.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QScrollBar>
#include <QTreeWidget>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

using ondo::Node;
using ondo::TreeTestAccess;
using ondo::TreeView;

namespace {

constexpr int kEventLoopEvery = 100;
// The events window's tree: its client area (3525 x 3735 twips) less 60 twips on every side, in
// pixels at 15 twips per pixel.
constexpr int kLogWidth = 227;
constexpr int kLogHeight = 241;
// Each figure is the best of this many runs, so other work on the machine disturbs it less.
constexpr int kRuns = 5;
constexpr double kBaselineCapSeconds = 60.0;

std::size_t HeapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

QString EntryText(int i) {
    return QStringLiteral("MouseMove (Button=0,Shift=0,X=%1,Y=%2)").arg(i % 2655).arg(i % 3255);
}

// --- log ---------------------------------------------------------------------------------------

double LogControl(int n) {
    // The events window's tree, as its design sets it up.
    TreeView tv;
    ondo::PropertyBag design;
    design.Set("_extentx", 4260).Set("_extenty", 6165).Set("fullrowselect", true).Set("style", 1);
    design.Set("font", platform::FontObject{QStringLiteral("Tahoma"), 8.25});
    tv.ReadProperties(design);
    tv.resize(kLogWidth, kLogHeight);
    tv.show();
    QApplication::processEvents();
    const QString group = QStringLiteral("tvwDemo");
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= n; ++i) {
        // As the events window logs: Exists, then Item (or Add for the first event).
        Node g = tv.GetNodes().Exists(group) ? tv.GetNodes().Item(group)
                                             : tv.GetNodes().Add(Node(), 4, group, group);
        const Node entry = g.Children().Add(Node(), 4, QStringLiteral("C%1").arg(i), EntryText(i));
        entry.SetSelected(true);
        entry.EnsureVisible();
        if (i % kEventLoopEvery == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    return static_cast<double>(t.nsecsElapsed()) / 1e3 / n;
}

// Returns microseconds per append and how many appends ran before the cap.
std::pair<double, int> LogBaseline(int n) {
    QTreeWidget tw;
    tw.setHeaderHidden(true);
    tw.resize(kLogWidth, kLogHeight);
    tw.show();
    QApplication::processEvents();
    QHash<QString, QTreeWidgetItem*> groups;
    const QString group = QStringLiteral("tvwDemo");
    QElapsedTimer t;
    t.start();
    int done = 0;
    for (int i = 1; i <= n; ++i) {
        QTreeWidgetItem*& g = groups[group];
        if (!g) {
            g = new QTreeWidgetItem(&tw, QStringList{group}); // owned by the widget
            g->setExpanded(true);
        }
        auto* entry = new QTreeWidgetItem(g, QStringList{EntryText(i)}); // owned by its group
        tw.setCurrentItem(entry);
        tw.scrollToItem(entry);
        if (i % kEventLoopEvery == 0) {
            QApplication::processEvents();
            if (t.elapsed() > kBaselineCapSeconds * 1000)
                break;
        }
        done = i;
    }
    QApplication::processEvents();
    return {static_cast<double>(t.nsecsElapsed()) / 1e3 / done, done};
}

void RunLog() {
    std::printf(
        "log: append, select and scroll to one entry per event (event loop every %d appends; a %d x %d "
        "pixel tree, as in the events window; best of %d runs)\n",
        kEventLoopEvery, kLogWidth, kLogHeight, kRuns);
    std::printf("  %9s  %14s  %14s  %8s\n", "N", "control us", "QTreeWidget us", "ratio");
    double at3 = 0;
    double at6 = 0;
    for (int n : {1000, 10000, 100000, 1000000}) {
        double c = LogControl(n);
        for (int run = 1; run < kRuns; ++run)
            c = std::min(c, LogControl(n));
        if (n == 1000)
            at3 = c;
        if (n == 1000000)
            at6 = c;
        if (n <= 10000) {
            auto [b, done] = LogBaseline(n);
            for (int run = 1; run < kRuns && done == n && b * n < 20e6; ++run)
                b = std::min(b, LogBaseline(n).first);
            std::printf("  %9d  %14.3f  %14.1f  %7.0fx%s\n", n, c, b, b / c,
                        done < n ? " (baseline capped)" : "");
        } else {
            std::printf("  %9d  %14.3f  %14s  %8s\n", n, c, "-", "-");
        }
        std::fflush(stdout);
    }
    std::printf("  control cost per append at 10^6 / at 10^3: %.2f (goal <= 2)\n\n", at6 / at3);
}

// --- log with accessibility active ------------------------------------------------------------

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

void RunLogA11y() {
    std::printf("log with accessibility: append, select and scroll to one entry per event, without and then "
                "with a client reading every notification\n");
    if (QAccessible::isActive()) {
        std::printf(
            "  accessibility is active already: no figure without it (start the bus after the bench)\n\n");
        return;
    }
    const int sizes[] = {1000, 10000, 100000, 1000000};
    double without[4] = {};
    for (int i = 0; i < 4; ++i) {
        without[i] = LogControl(sizes[i]);
        for (int run = 1; run < kRuns; ++run)
            without[i] = std::min(without[i], LogControl(sizes[i]));
    }
    if (!ActivateAccessibility()) {
        std::printf("  accessibility did not become active: run in a D-Bus session with an X server, e.g.\n"
                    "  xvfb-run -a dbus-run-session -- tree_bench --a11y\n\n");
        return;
    }
    QAccessible::installUpdateHandler(&TouchNotification);
    std::printf("  %9s  %14s  %14s  %8s\n", "N", "without us", "with us", "ratio");
    double worst = 0;
    for (int i = 0; i < 4; ++i) {
        g_notifications = 0;
        double with = LogControl(sizes[i]);
        for (int run = 1; run < kRuns; ++run)
            with = std::min(with, LogControl(sizes[i]));
        worst = std::max(worst, with / without[i]);
        std::printf("  %9d  %14.3f  %14.3f  %7.2fx\n", sizes[i], without[i], with, with / without[i]);
        std::fflush(stdout);
    }
    QAccessible::installUpdateHandler(nullptr);
    std::printf("  worst ratio with / without accessibility: %.2f (goal <= 2)\n\n", worst);
}

// --- bulk --------------------------------------------------------------------------------------

void RunBulk(bool withBaseline = true) {
    constexpr int kRoots = 1000;
    constexpr int kChildren = 1000;
    constexpr double kNodes = kRoots * (kChildren + 1.0);
    std::printf("bulk: %d roots of %d children (%.0f nodes), then Clear\n", kRoots, kChildren, kNodes);
    // The keys and captions are made beforehand, so the figures are the tree's own work.
    std::vector<std::pair<QString, QString>> strings;
    strings.reserve(static_cast<std::size_t>(kNodes));
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < kRoots; ++r) {
        strings.emplace_back(QStringLiteral("R%1").arg(r), QStringLiteral("Root %1").arg(r));
        for (int c = 0; c < kChildren; ++c)
            strings.emplace_back(QStringLiteral("R%1C%2").arg(r).arg(c), QStringLiteral("Child %1").arg(c));
    }
    const double makeS = static_cast<double>(t.nsecsElapsed()) / 1e9;
    std::size_t stringChars = 0;
    for (const auto& [k, c] : strings)
        stringChars += static_cast<std::size_t>(k.size() + c.size());
    const double charsPerNode = static_cast<double>(stringChars) * 2.0 / kNodes;

    double addS = 0;
    double clearS = 0;
    double bytesPerNode = 0;
    {
        TreeView tv;
        tv.resize(300, 400);
        tv.show();
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        t.restart();
        std::size_t at = 0;
        for (int r = 0; r < kRoots; ++r) {
            const auto& [rk, rt] = strings[at++];
            const Node root = tv.GetNodes().Add(Node(), 0, rk, rt);
            for (int c = 0; c < kChildren; ++c) {
                const auto& [ck, ct] = strings[at++];
                root.Children().Add(Node(), 4, ck, ct);
            }
        }
        addS = static_cast<double>(t.nsecsElapsed()) / 1e9;
        bytesPerNode = static_cast<double>(HeapInUse() - before) / kNodes;
        QApplication::processEvents();
        t.restart();
        tv.GetNodes().Clear();
        clearS = static_cast<double>(t.nsecsElapsed()) / 1e9;
    }

    double baseAddS = 0;
    double baseClearS = 0;
    double baseBytesPerNode = 0;
    if (withBaseline) {
        QTreeWidget tw;
        tw.setHeaderHidden(true);
        tw.resize(300, 400);
        tw.show();
        QApplication::processEvents();
        const std::size_t before = HeapInUse();
        t.restart();
        std::size_t at = 0;
        for (int r = 0; r < kRoots; ++r) {
            const auto& [rk, rt] = strings[at++];
            auto* root = new QTreeWidgetItem(&tw, QStringList{rt}); // owned by tw
            root->setData(0, Qt::UserRole, rk);
            for (int c = 0; c < kChildren; ++c) {
                const auto& [ck, ct] = strings[at++];
                auto* child = new QTreeWidgetItem(root, QStringList{ct}); // owned by root
                child->setData(0, Qt::UserRole, ck);
            }
        }
        baseAddS = static_cast<double>(t.nsecsElapsed()) / 1e9;
        baseBytesPerNode = static_cast<double>(HeapInUse() - before) / kNodes;
        QApplication::processEvents();
        t.restart();
        tw.clear();
        baseClearS = static_cast<double>(t.nsecsElapsed()) / 1e9;
    }
    std::printf("  %-26s  %10s  %12s  %8s\n", "", "control", "QTreeWidget", "ratio");
    std::printf("  %-26s  %10.3f  %12.3f  %7.1fx  (goal <= 1 s)\n", "add, s", addS, baseAddS,
                baseAddS / addS);
    std::printf("  %-26s  %10.3f  %12.3f  %7.1fx  (goal <= 0.3 s)\n", "clear, s", clearS, baseClearS,
                baseClearS / clearS);
    std::printf("  %-26s  %10.1f  %12.1f  %7.1fx\n", "heap bytes per node", bytesPerNode, baseBytesPerNode,
                baseBytesPerNode / bytesPerNode);
    std::printf("  %-26s  %10.1f  %12.1f  %7.1fx  (goal <= 120)\n", "  beyond its characters",
                bytesPerNode - charsPerNode, baseBytesPerNode - charsPerNode,
                (baseBytesPerNode - charsPerNode) / (bytesPerNode - charsPerNode));
    std::printf("  (characters of keys and captions: %.1f bytes per node; making the strings, not counted: "
                "%.3f s)\n\n",
                charsPerNode, makeS);
}

// --- paint -------------------------------------------------------------------------------------

// Average milliseconds of one synchronous full repaint of the viewport.
double TimeRepaints(QWidget* viewport, int rounds) {
    viewport->repaint();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i)
        viewport->repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6 / rounds;
}

struct PaintFigures {
    double ms;
    int rows;
};

// `everyFeature`: check boxes, item numbers, hot tracking, full-row selection, images, lines and
// buttons, and on every node its own colours, font and image, as the demonstration trees use them.
PaintFigures PaintControl(int roots, int children, int rounds, bool everyFeature = false) {
    TreeView tv;
    tv.SetBorderStyle(0);
    ondo::ImageListControl images;
    const auto italic = platform::MakeFont(QStringLiteral("Times New Roman"), 10, true);
    if (everyFeature) {
        tv.SetImageList(images.hImageList());
        tv.SetCheckboxes(true);
        tv.SetItemNumbering(true);
        tv.SetDemoOption(true);
        tv.SetFullRowSelect(true);
    }
    for (int r = 0; r < roots; ++r) {
        const Node root = tv.GetNodes().Add(Node(), 0, QStringLiteral("R%1").arg(r),
                                            QStringLiteral("Root %1").arg(r), r % 8);
        if (everyFeature) {
            root.SetOptionA(true);
            root.SetItemNumber(children);
            root.SetBackColor(0x00B7FBFA);
            root.SetStateForeColor3(0x00477574);
        }
        for (int c = 0; c < children; ++c) {
            const Node child = root.Children().Add(Node(), 4, QStringLiteral("R%1C%2").arg(r).arg(c),
                                                   QStringLiteral("Child %1").arg(c), c % 8);
            if (everyFeature) {
                child.SetBackColor(c % 2 ? 0x00AAE6B7 : 0x0095E3E2);
                child.SetForeColor(c % 2 ? 0x80000014 : 0x80000008);
                child.SetFont(italic);
                child.SetChecked(c % 3 == 0);
            }
        }
        root.SetExpanded(true);
    }
    tv.resize(300, 300 * tv.RowHeight());
    tv.show();
    // Start in the middle of the tree, where the rows are furthest from either end.
    const Node middle = TreeTestAccess::NodeAtRow(tv, TreeTestAccess::RowCount(tv) / 2);
    middle.SetSelected(true);
    middle.EnsureVisible();
    QApplication::processEvents();
    const int shown = std::min(300, TreeTestAccess::RowCount(tv));
    return {TimeRepaints(tv.viewport(), rounds), shown};
}

PaintFigures PaintBaseline(int roots, int children, int rounds) {
    QTreeWidget tw;
    tw.setHeaderHidden(true);
    tw.setUniformRowHeights(true);
    tw.setFrameStyle(QFrame::NoFrame);
    for (int r = 0; r < roots; ++r) {
        auto* root = new QTreeWidgetItem(&tw, QStringList{QStringLiteral("Root %1").arg(r)}); // owned by tw
        for (int c = 0; c < children; ++c)
            new QTreeWidgetItem(root, QStringList{QStringLiteral("Child %1").arg(c)}); // owned by root
        root->setExpanded(true);
    }
    tw.show();
    QApplication::processEvents();
    const int rowH = tw.visualItemRect(tw.topLevelItem(0)).height();
    tw.resize(300, 300 * rowH);
    QApplication::processEvents();
    return {TimeRepaints(tw.viewport(), rounds), std::min(300, roots * (children + 1))};
}

void RunPaint() {
    std::printf("paint: one full repaint of a 300-row viewport\n");
    const PaintFigures big = PaintControl(1000, 999, 50);
    const PaintFigures small = PaintControl(10, 9, 50);
    const PaintFigures baseBig = PaintBaseline(1000, 999, 5);
    const PaintFigures baseSmall = PaintBaseline(10, 9, 50);
    std::printf("  %-28s  %10s  %12s  %8s\n", "", "control ms", "QTreeWidget ms", "ratio");
    std::printf("  %-28s  %10.3f  %12.3f  %7.1fx\n", "10^6 nodes (300 rows drawn)", big.ms, baseBig.ms,
                baseBig.ms / big.ms);
    std::printf("  %-28s  %10.3f  %12.3f  %7.1fx\n", "100 nodes (100 rows drawn)", small.ms, baseSmall.ms,
                baseSmall.ms / small.ms);
    std::printf("  10^6 / 100 nodes, whole repaint: control %.2f, QTreeWidget %.2f\n", big.ms / small.ms,
                baseBig.ms / baseSmall.ms);
    const double perRowBig = big.ms / big.rows;
    const double perRowSmall = small.ms / small.rows;
    std::printf("  10^6 / 100 nodes, per row drawn: control %.2f (goal <= 1.5), QTreeWidget %.2f\n\n",
                perRowBig / perRowSmall, (baseBig.ms / baseBig.rows) / (baseSmall.ms / baseSmall.rows));

    // The same with every drawing feature on (a QTreeWidget has no counterpart for most of them).
    std::printf("paint with every feature: check boxes, item numbers, images, per-node colours and fonts\n");
    const PaintFigures fullBig = PaintControl(1000, 999, 50, true);
    const PaintFigures fullSmall = PaintControl(10, 9, 50, true);
    std::printf("  %-28s  %10s\n", "", "control ms");
    std::printf("  %-28s  %10.3f\n", "10^6 nodes (300 rows drawn)", fullBig.ms);
    std::printf("  %-28s  %10.3f\n", "100 nodes (100 rows drawn)", fullSmall.ms);
    std::printf("  10^6 / 100 nodes: whole repaint %.2f, per row drawn %.2f (goal <= 1.5)\n\n",
                fullBig.ms / fullSmall.ms, (fullBig.ms / fullBig.rows) / (fullSmall.ms / fullSmall.rows));
}

} // namespace

int main(int argc, char** argv) {
    // Accessibility needs the platform's bridge: the real window system, told to bridge even
    // before a screen reader asks.
    bool a11y = false;
    for (int i = 1; i < argc; ++i)
        a11y = a11y || qstrcmp(argv[i], "log-a11y") == 0 || qstrcmp(argv[i], "--a11y") == 0;
    if (a11y)
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", a11y ? "xcb" : "offscreen");
    QApplication app(argc, argv);
    QStringList which;
    for (int i = 1; i < argc; ++i)
        which << QString::fromLocal8Bit(argv[i]);
    if (which.isEmpty())
        which = {QStringLiteral("bulk"), QStringLiteral("log"), QStringLiteral("paint")};
    for (const QString& w : which) {
        if (w == QLatin1String("log"))
            RunLog();
        else if (w == QLatin1String("bulk"))
            RunBulk();
        else if (w == QLatin1String("bulk-control")) // for profiling the control alone
            RunBulk(false);
        else if (w == QLatin1String("log-control"))
            std::printf("log, control alone, 10^4: %.3f us per append\n", LogControl(10000));
        else if (w == QLatin1String("paint"))
            RunPaint();
        else if (w == QLatin1String("log-a11y") || w == QLatin1String("--a11y"))
            RunLogA11y();
        else
            std::fprintf(stderr, "unknown measurement: %s\n", qPrintable(w));
    }
    return 0;
}
