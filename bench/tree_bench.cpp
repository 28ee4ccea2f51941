// Speed and memory of the tree-view control against its best peers, each set up as its own experts
// would set it up (QTreeWidget, QTreeView over QStandardItemModel, QTreeView over a minimal
// hand-written model), and against a floor that is no peer (plain records, a bare widget), in one
// process on the offscreen platform. Subjects alternate in rotated order within the run; every
// figure is the minimum and the median over the runs. The last line printed is one JSON object:
// per workload, the medians of the control, the best peer and the floor, so runs can be compared.
//
// Usage: tree_bench [--quick] [--runs N] [--merge FILE.json] [--json FILE.json]
//                   [log|bulk|insert|expand|virtual|model|select|checks|filter|find|state|windows|
//                    memory|heap|log-a11y]...
//   (log, bulk, insert, expand, virtual, model and select when none is named; --merge adds the workloads of
//   another benchmark's JSON object, such as start-up's, to the last line; --json also writes that line to a
//   file, for another run to merge; --quick: 3 runs and logs up to 10^5.)

#include "bench/log_a11y.h"
#include "bench/workloads.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>

namespace bench {

QFont BenchFont() {
    // The font the program's trees are designed with; fontconfig picks the nearest it has.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    return font;
}

namespace {

double Ratio(const QJsonObject& all, const QString& workload, const char* of, const char* to) {
    const QJsonObject o = all.value(workload).toObject();
    const QJsonValue a = o.value(QLatin1String(of));
    const QJsonValue b = o.value(QLatin1String(to));
    return a.isDouble() && b.isDouble() ? a.toDouble() / b.toDouble() : std::nan("");
}

// Today's figures beside the goals the speed work aims at, all from this run.
void PrintTargets(const QJsonObject& all) {
    std::printf("targets: the control's medians against the floor's (or the peer's), today and the goal\n");
    const struct {
        const char* what;
        const char* workload;
        const char* to; // null: the control's own figure
        double goal;
    } targets[] = {
        {"log 10^4, a paint every 100 appends: control / floor", "log_paint100_1e4", "floor", 1.3},
        {"log 10^4, a paint after every append: control / floor", "log_paint1_1e4", "floor", 1.3},
        {"bulk add of 10^6: control / floor", "bulk_add_1e6", "floor", 1.1},
        {"heap per node, characters included: control, bytes", "heap_per_node", nullptr, 80},
        {"heap per node of 10^7, characters in: control, bytes", "heap_per_node_1e7", nullptr, 80},
        {"browse of 10^8 virtual rows: control / QTreeView of 10^6", "virtual_browse_1e8", "best_peer", 0.5},
        {"heap after the browse of 10^8 virtual rows: control, kB", "virtual_heap_1e8", nullptr, 1000},
        {"page-down at 10^6 rows: control / floor", "page_down_1e6", "floor", 2.2},
        {"start-up: program / plain-Qt look-alike", "startup", "best_peer", 0.8},
    };
    for (const auto& t : targets) {
        const QString workload = QString::fromLatin1(t.workload);
        const double today =
            t.to ? Ratio(all, workload, "control", t.to)
                 : all.value(workload).toObject().value(QLatin1String("control")).toDouble(NAN);
        if (std::isnan(today))
            std::printf("  %-56s not measured in this run\n", t.what);
        else
            std::printf("  %-56s %8.2f  (goal <= %.1f)%s\n", t.what, today, t.goal,
                        today <= t.goal ? "  met" : "");
    }
    // Goals that set one of the control's figures against another of its own.
    const struct {
        const char* what;
        const char* workload;
        const char* to;
        double goal;
    } own[] = {
        {"insertion at the top / at the end of 10^6: control", "insert_top_1e6", "insert_end_1e6", 2.0},
        {"browse of 10^8 / of 10^4 virtual rows: control", "virtual_browse_1e8", "virtual_browse_1e4", 1.5},
    };
    for (const auto& t : own) {
        const auto control = [&](const char* w) {
            return all.value(QLatin1String(w)).toObject().value(QLatin1String("control")).toDouble(NAN);
        };
        const double today = control(t.workload) / control(t.to);
        if (std::isnan(today))
            std::printf("  %-56s not measured in this run\n", t.what);
        else
            std::printf("  %-56s %8.2f  (goal <= %.1f)%s\n", t.what, today, t.goal,
                        today <= t.goal ? "  met" : "");
    }
    // Goals a workload carries in its own figures: the control's median over its peer's, its
    // floor's or another workload's of its own.
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        if (!o.contains(QLatin1String("goal")))
            continue;
        const QString against = o.value(QLatin1String("against")).toString();
        const QString what =
            QStringLiteral("%1: control / %2")
                .arg(it.key(), against == QLatin1String("best_peer")
                                   ? o.value(QLatin1String("peer")).toString()
                               : against == QLatin1String("floor") ? QStringLiteral("floor")
                                                                   : against + QStringLiteral(", control"));
        const double today = o.value(QLatin1String("ratio")).toDouble(NAN);
        const double goal = o.value(QLatin1String("goal")).toDouble();
        // A figure whose checks failed measured something else than the gesture, so it meets nothing.
        const char* verdict = o.contains(QLatin1String("failed_checks")) ? "  CHECKS FAILED: no verdict"
                              : today <= goal                            ? "  met"
                                                                         : "  MISSED";
        if (std::isnan(today))
            std::printf("  %-56s not measured in this run\n", qPrintable(what));
        else
            std::printf("  %-56s %8.3f  (goal <= %g)%s\n", qPrintable(what), today, goal, verdict);
    }
    const double hit =
        all.value(QStringLiteral("hit_test_1e6")).toObject().value(QLatin1String("control")).toDouble(NAN);
    if (!std::isnan(hit))
        std::printf("  %-56s %8.1f  (goal: 5 times faster than before the speed work)\n",
                    "hit-test at 10^6 rows: control, ns", hit);
    // Where the control is not ahead of its best peer, said plainly.
    for (auto it = all.begin(); it != all.end(); ++it) {
        const double r = Ratio(all, it.key(), "control", "best_peer");
        if (r > 1.0)
            std::printf("  NOT AHEAD: %s: the control takes %.2f times the median of %s\n",
                        qPrintable(it.key()), r,
                        qPrintable(it.value().toObject().value(QLatin1String("peer")).toString()));
    }
    std::printf("\n");
}

bool Merge(QJsonObject& all, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tree_bench: cannot read %s\n", qPrintable(path));
        return false;
    }
    const QJsonObject other = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = other.begin(); it != other.end(); ++it)
        all.insert(it.key(), it.value());
    return true;
}

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    // Accessibility needs the platform's bridge: the real window system, told to bridge even
    // before a screen reader asks.
    bool a11y = false;
    for (int i = 1; i < argc; ++i)
        a11y = a11y || qstrcmp(argv[i], "log-a11y") == 0;
    if (a11y)
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", a11y ? "xcb" : "offscreen");
    QApplication app(argc, argv);

    Options options;
    QStringList which;
    QStringList merges;
    QString jsonOut;
    const QStringList args = QApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--quick")) {
            options.quick = true;
            options.runs = 3;
        } else if (args[i] == QLatin1String("--runs") && i + 1 < args.size()) {
            options.runs = std::max(1, args[++i].toInt());
        } else if (args[i] == QLatin1String("--merge") && i + 1 < args.size()) {
            merges << args[++i];
        } else if (args[i] == QLatin1String("--json") && i + 1 < args.size()) {
            jsonOut = args[++i];
        } else {
            which << args[i];
        }
    }
    if (which.isEmpty())
        which = {QStringLiteral("log"),    QStringLiteral("bulk"),    QStringLiteral("insert"),
                 QStringLiteral("expand"), QStringLiteral("virtual"), QStringLiteral("model"),
                 QStringLiteral("select")};

    Figures figures;
    for (const QString& w : which) {
        if (w == QLatin1String("log")) {
            RunLog(figures, options, 100);
            RunLog(figures, options, 1);
        } else if (w == QLatin1String("bulk")) {
            RunBigTree(figures, options);
        } else if (w == QLatin1String("expand")) {
            RunExpandAll(figures, options);
        } else if (w == QLatin1String("insert")) {
            RunInsert(figures, options);
        } else if (w == QLatin1String("heap")) {
            RunHeap(figures, options);
        } else if (w == QLatin1String("virtual")) {
            RunVirtual(figures, options);
        } else if (w == QLatin1String("model")) {
            RunModels(figures, options);
        } else if (w == QLatin1String("select")) {
            RunSelect(figures, options);
        } else if (w == QLatin1String("checks")) {
            RunChecks(figures, options);
        } else if (w == QLatin1String("find")) {
            RunFind(figures, options);
        } else if (w == QLatin1String("filter")) {
            RunFilter(figures, options);
        } else if (w == QLatin1String("state")) {
            RunState(figures, options);
        } else if (w == QLatin1String("windows")) {
            RunWindows(figures, options);
        } else if (w == QLatin1String("memory")) {
            RunMemory(figures, options);
        } else if (w == QLatin1String("log-a11y")) {
            RunLogA11y(options.runs);
        } else {
            std::fprintf(stderr, "unknown measurement: %s\n", qPrintable(w));
            return 2;
        }
    }
    QJsonObject all = figures.Json();
    for (const QString& path : merges) {
        if (!Merge(all, path))
            return 1;
    }
    if (all.isEmpty())
        return 0;
    // The subjects alternate, so other work on the machine disturbs them alike; it is noted anyway.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average at the end of the run: %s\n", loadavg.readLine().trimmed().constData());
    if (const int failed = figures.FailedChecks())
        std::printf("checks: %d FAILED (see FAILED CHECK in the tables above)\n", failed);
    else
        std::printf("checks: every subject painted on every tick, every page-down moved the selection, every "
                    "hit-test and click found the expected row\n");
    PrintTargets(all);
    const QByteArray line = QJsonDocument(all).toJson(QJsonDocument::Compact);
    std::printf("%s\n", line.constData());
    if (!jsonOut.isEmpty()) {
        QFile file(jsonOut);
        if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size()) {
            std::fprintf(stderr, "tree_bench: cannot write %s\n", qPrintable(jsonOut));
            return 1;
        }
    }
    return 0;
}
