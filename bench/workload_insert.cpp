// One node inserted into a shown list of 10^6 stored root nodes, at the top and at the end, each
// with the paint after it. The list is built in bulk once per subject and run; each insertion is
// taken out again before the next, untimed, so every insertion meets the same 10^6 nodes. The
// figure is the mean of the insertions of a run. A subject that keeps children in one flat array
// pays for shifting it at the top; the control's chunked child lists should keep the two close.

#include "bench/workloads.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace bench {
namespace {

constexpr int kRoots = 1000000;
constexpr int kInsertions = 20; // per run and place
constexpr QSize kTreeSize(300, 400);

const QString kInsertTop = QStringLiteral("insert_top_1e6");
const QString kInsertEnd = QStringLiteral("insert_end_1e6");

// Inserts at the top (or with `atEnd` at the end) and paints, `kInsertions` times; the mean in
// microseconds.
Sample Insertions(Figures& figures, const QString& workload, SubjectKind kind, TreeSubject& subject,
                  bool atEnd) {
    Ticker ticker(subject);
    double seconds = 0;
    for (int i = 0; i < kInsertions; ++i) {
        const int position = atEnd ? kRoots : 0;
        const QString key = QStringLiteral("I") + QString::number(i);
        const PhaseClock clock;
        subject.InsertRoot(position, key, QStringLiteral("Inserted ") + QString::number(i));
        // What the user sees at once: the top of the list, where an insertion there shows.
        subject.PaintTarget()->update();
        ticker.Tick();
        seconds += clock.Seconds();
        subject.RemoveRoot(position, key);
        QApplication::processEvents();
    }
    ticker.Report(figures, workload, kind);
    return {seconds * 1e6 / kInsertions, false, kInsertions, kInsertions};
}

void MeasureInsert(Figures& figures, SubjectKind kind) {
    const std::unique_ptr<TreeSubject> subject = ShowSubject(kind, {kTreeSize, BenchFont(), false});
    subject->BulkBegin();
    for (int r = 0; r < kRoots; ++r)
        subject->BulkAdd(
            {0, QLatin1Char('R') + QString::number(r), QStringLiteral("Root ") + QString::number(r)});
    subject->BulkEnd();
    QApplication::processEvents();
    if (!subject->InsertRoot(0, QStringLiteral("probe"), QStringLiteral("probe"))) {
        figures.Skip(kInsertTop, kind, QStringLiteral("inserts no single node"));
        figures.Skip(kInsertEnd, kind, QStringLiteral("inserts no single node"));
        return;
    }
    subject->RemoveRoot(0, QStringLiteral("probe"));
    QApplication::processEvents();
    figures.Add(kInsertTop, kind, Insertions(figures, kInsertTop, kind, *subject, false));
    figures.Add(kInsertEnd, kind, Insertions(figures, kInsertEnd, kind, *subject, true));
}

} // namespace

void RunInsert(Figures& figures, const Options& options) {
    figures.Begin(
        {kInsertTop,
         QStringLiteral("one root node inserted at the top of 10^6 shown root nodes, with the paint "
                        "after it"),
         QStringLiteral("us")});
    figures.Begin(
        {kInsertEnd,
         QStringLiteral("one root node inserted at the end of 10^6 shown root nodes, with the paint "
                        "after it"),
         QStringLiteral("us")});
    const std::vector<SubjectKind> kinds = {SubjectKind::Control, SubjectKind::TreeWidget,
                                            SubjectKind::StandardModel, SubjectKind::VectorModel};
    Alternate(kinds, options.runs, [&](SubjectKind kind) { MeasureInsert(figures, kind); });
    figures.Print(kInsertTop);
    figures.Print(kInsertEnd);
    const double top = figures.Median(kInsertTop, SubjectKind::Control);
    const double end = figures.Median(kInsertEnd, SubjectKind::Control);
    std::printf("  control: insertion at the top takes %.2f times the insertion at the end (goal <= 2)\n\n",
                top / end);
}

} // namespace bench
