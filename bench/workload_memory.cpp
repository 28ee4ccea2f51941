// Memory given back: the control (its Qt API) shown, filled in bulk with 10^7 nodes (10^4 roots of
// 999 children), painted, then cleared and painted again. The figure is the process's resident set
// after the clear (/proc/self/statm), in MB of 10^6 bytes; the resident set before the tree and
// with it are printed beside the table. Keys and captions are made node by node, so the tree's own
// memory is all that the fill adds. The figure is only meaningful in a process of its own, as
// scripts/bench runs it: what earlier workloads left in malloc would count too.

#include "bench/workloads.h"

#include <QApplication>
#include <QFile>
#include <cmath>
#include <cstdio>

namespace bench {
namespace {

const QString kRssAfterClear = QStringLiteral("rss_after_clear_1e7");
constexpr int kRoots = 10000;
constexpr int kChildren = 999;
constexpr QSize kTreeSize(300, 400);

// The resident set in MB; NaN where /proc is not there.
double ResidentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nan("");
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / 1e6 : std::nan("");
}

double MeasureClear() {
    const double before = ResidentMB();
    const std::unique_ptr<TreeSubject> subject =
        ShowSubject(SubjectKind::Control, {kTreeSize, BenchFont(), false});
    BulkFillRoots(*subject, kRoots, kChildren);
    const double filled = ResidentMB();
    subject->Clear();
    QApplication::processEvents();
    const double after = ResidentMB();
    std::printf(
        "  resident set: %.1f MB before the tree, %.1f MB with its %d nodes, %.1f MB after the clear\n",
        before, filled, kRoots * (kChildren + 1), after);
    return after;
}

} // namespace

void RunMemory(Figures& figures, const Options& options) {
    figures.Begin({kRssAfterClear,
                   QStringLiteral("resident set of the process after clearing a shown tree of 10^7 nodes "
                                  "(%1 roots of %2 children) filled in bulk")
                       .arg(kRoots)
                       .arg(kChildren),
                   QStringLiteral("MB"), true});
    const int runs = options.quick ? 1 : 3;
    for (int run = 0; run < runs; ++run)
        figures.Add(kRssAfterClear, SubjectKind::Control, {MeasureClear(), false, 1, 1});
    figures.Print(kRssAfterClear);
}

} // namespace bench
