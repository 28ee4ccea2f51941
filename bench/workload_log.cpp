// The events window's pattern, for every subject: 50 groups; per event, find the group by key, add
// a child, select it and scroll it into view; the event loop turns (and paints) every 100 appends,
// or after every append. Above 10^4 entries (10^3 with a paint per append) the log is first filled
// to all but its last 10^4 (10^3) entries through the subject's bulk build, and only the last
// appends are timed: the figure is the cost of an append when the log holds that many entries.

#include "bench/workloads.h"

#include <QApplication>
#include <functional>

namespace bench {
namespace {

constexpr int kGroups = 50;
// The appends timed at the end of a large log: fewer with a paint after each, which costs most.
int TimedAppends(int tickEvery) {
    return tickEvery == 1 ? 1000 : 10000;
}
// The events window's tree: its client area (3525 x 3735 twips) less 60 twips on every side, in
// pixels at 15 twips per pixel.
constexpr QSize kLogSize(227, 241);

QString EntryText(int i) {
    return QStringLiteral("MouseMove (Button=0,Shift=0,X=") + QString::number(i % 2655) +
           QStringLiteral(",Y=") + QString::number(i % 3255) + QLatin1Char(')');
}
QString EntryKey(int i) {
    return QLatin1Char('C') + QString::number(i);
}
QString GroupKey(int g) {
    return QStringLiteral("tvwGroup") + QString::number(g);
}
int GroupOf(int entry) {
    return entry % kGroups;
}

// What every subject is given, made once per size so no subject pays for making strings.
struct LogInput {
    int entries = 0;
    int prefilled = 0;
    std::vector<BulkNode> prefill; // the groups and their first entries, in pre-order
    QStringList groups;
    QStringList keys; // of the timed appends
    QStringList texts;
};

LogInput MakeLogInput(int entries, int tickEvery) {
    LogInput in;
    in.entries = entries;
    in.prefilled = std::max(0, entries - TimedAppends(tickEvery));
    for (int g = 0; g < kGroups; ++g)
        in.groups.append(GroupKey(g));
    if (in.prefilled > 0) {
        in.prefill.reserve(static_cast<std::size_t>(in.prefilled + kGroups));
        for (int g = 0; g < kGroups; ++g) {
            in.prefill.push_back({0, in.groups[g], in.groups[g]});
            for (int i = g == 0 ? kGroups : g; i <= in.prefilled; i += kGroups)
                in.prefill.push_back({1, EntryKey(i), EntryText(i)});
        }
    }
    for (int i = in.prefilled + 1; i <= entries; ++i) {
        in.keys.append(EntryKey(i));
        in.texts.append(EntryText(i));
    }
    return in;
}

Sample MeasureLog(Figures& figures, const QString& workload, SubjectKind kind, const LogInput& in,
                  int tickEvery, const std::function<void(TreeSubject&)>& prepare = {}) {
    const std::unique_ptr<TreeSubject> subject = ShowSubject(kind, {kLogSize, BenchFont(), true});
    if (in.prefilled > 0) {
        subject->BulkBegin();
        for (const BulkNode& node : in.prefill)
            subject->BulkAdd(node);
        subject->BulkEnd();
        subject->ExpandAll();
        subject->SelectKey(EntryKey(in.prefilled));
        QApplication::processEvents();
    }
    if (prepare) {
        prepare(*subject);
        QApplication::processEvents();
    }
    Ticker ticker(*subject);
    const std::int64_t planned = in.keys.size();
    std::int64_t done = 0;
    bool capped = false;
    const PhaseClock clock;
    for (int i = 0; i < planned; ++i) {
        const int entry = in.prefilled + 1 + i;
        subject->LogAppend(in.groups[GroupOf(entry)], in.keys[i], in.texts[i]);
        ++done;
        if (done % tickEvery == 0)
            ticker.Tick();
        if (clock.OverBudget(done)) {
            capped = done < planned;
            break;
        }
    }
    if (done % tickEvery != 0)
        ticker.Tick();
    const double seconds = clock.Seconds();
    ticker.Report(figures, workload, kind);
    return {seconds * 1e6 / static_cast<double>(done), capped, done, planned};
}

} // namespace

Sample MeasureLogOnce(Figures& figures, const QString& workload, SubjectKind kind, int entries,
                      int tickEvery) {
    return MeasureLog(figures, workload, kind, MakeLogInput(entries, tickEvery), tickEvery);
}

Sample MeasureLogOnce(Figures& figures, const QString& workload, SubjectKind kind, int entries, int tickEvery,
                      const std::function<void(TreeSubject&)>& prepare) {
    return MeasureLog(figures, workload, kind, MakeLogInput(entries, tickEvery), tickEvery, prepare);
}

void RunLog(Figures& figures, const Options& options, int tickEvery) {
    std::vector<SubjectKind> kinds = {SubjectKind::Control,     SubjectKind::Binding,
                                      SubjectKind::TreeWidget,  SubjectKind::StandardModel,
                                      SubjectKind::VectorModel, SubjectKind::VectorModelTick,
                                      SubjectKind::Floor};
    // With a tick per append, selecting per tick is selecting per append.
    if (tickEvery == 1)
        kinds.erase(std::find(kinds.begin(), kinds.end(), SubjectKind::VectorModelTick));
    const std::vector<int> sizes = options.quick ? std::vector<int>{1000, 10000, 100000}
                                                 : std::vector<int>{1000, 10000, 100000, 1000000};
    QString previous;
    for (const int entries : sizes) {
        int exponent = 0;
        for (int n = entries; n > 1; n /= 10)
            ++exponent;
        const QString name = QStringLiteral("log_paint%1_1e%2").arg(tickEvery).arg(exponent);
        const int timed = TimedAppends(tickEvery);
        figures.Begin(
            {name,
             QStringLiteral("log of 10^%1 entries in %2 groups: find the group, add, select, scroll "
                            "into view; the event loop and a paint %3%4")
                 .arg(exponent)
                 .arg(kGroups)
                 .arg(tickEvery == 1 ? QStringLiteral("after every append")
                                     : QStringLiteral("every %1 appends").arg(tickEvery))
                 .arg(entries > timed ? QStringLiteral(" (the last %1 appends timed)").arg(timed)
                                      : QString()),
             QStringLiteral("us per append")});
        // A subject that did no more than five times the minimum within its budget at a tenth of the
        // size would need several budgets here for the minimum alone (its appends cost more with
        // the size): it is left out.
        std::vector<SubjectKind> run;
        for (const SubjectKind kind : kinds) {
            const std::int64_t few = std::max<std::int64_t>(5 * PhaseClock::kMinimumOps, tickEvery);
            if (!previous.isEmpty() && figures.CappedAtMost(previous, kind, few))
                figures.Skip(name, kind,
                             QStringLiteral("at a tenth of the size it did at most %1 appends in its budget")
                                 .arg(few));
            else
                run.push_back(kind);
        }
        const LogInput in = MakeLogInput(entries, tickEvery);
        Alternate(run, options.runs, [&](SubjectKind kind) {
            figures.Add(name, kind, MeasureLog(figures, name, kind, in, tickEvery));
        });
        figures.Print(name);
        previous = name;
    }
}

} // namespace bench
