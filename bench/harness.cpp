// The harness of harness.h: the subjects by kind, the tables of figures with their minimum, median
// and checks, the JSON object of the medians, and the ticks that count paints.

#include "bench/harness.h"

#include <QApplication>
#include <QJsonValue>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <optional>

namespace bench {
namespace {

// Gathers the benchmark's samples by workload and subject and turns them into a printed table and
// a JSON object. Figures holds one result for each workload begun, to which Add, Flag and Skip
// attach samples, failed checks and reasons for not running; medians, best peer and goal ratio are
// worked out from the samples whenever they are asked for. A figure that has no samples travels as
// NaN. Ticker drives a subject through the event loop and reports ticks that brought no paint as a
// failed check.
double MedianOf(std::vector<double> v) {
    if (v.empty())
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count takes the mean of the middle two: 1, 2, 4, 9 give (2 + 4) / 2 = 3.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<double> Values(const std::vector<Sample>& samples) {
    std::vector<double> v;
    for (const Sample& s : samples)
        v.push_back(s.value);
    return v;
}

// Enough significant digits to compare runs, no more.
QString Figure(double v) {
    if (std::isnan(v))
        return QStringLiteral("-");
    // With 'g', a number needing more digits than allowed turns to exponent form. Six digits from
    // 1000 up keep 12345 readable as it is, while 0.123456 is cut to 0.1235.
    return QString::number(v, 'g', v >= 1000 ? 6 : 4);
}

} // namespace

// These names appear in the printed table and, for the best peer, in the JSON, so changing one
// changes both outputs.
const char* SubjectName(SubjectKind kind) {
    switch (kind) {
    case SubjectKind::Control:
        return "control";
    case SubjectKind::Binding:
        return "control, binding";
    case SubjectKind::TreeWidget:
        return "QTreeWidget";
    case SubjectKind::StandardModel:
        return "QStandardItemModel";
    case SubjectKind::VectorModel:
        return "vector model";
    case SubjectKind::VectorModelTick:
        return "vector model, per tick";
    case SubjectKind::Floor:
        return "floor";
    case SubjectKind::ModelView:
        return "QTreeView, same model";
    }
    return "?";
}

bool IsFloor(SubjectKind kind) {
    return kind == SubjectKind::Floor;
}

bool IsControl(SubjectKind kind) {
    return kind == SubjectKind::Control || kind == SubjectKind::Binding;
}

// Returns null for ModelView, so a caller must not pass that kind on to ShowSubject, which uses
// the subject at once.
std::unique_ptr<TreeSubject> MakeSubject(SubjectKind kind, const SubjectSetup& setup) {
    switch (kind) {
    case SubjectKind::Control:
        return MakeCoreSubject(setup);
    case SubjectKind::Binding:
        return MakeBindingSubject(setup);
    case SubjectKind::TreeWidget:
        return MakeTreeWidgetSubject(setup);
    case SubjectKind::StandardModel:
        return MakeStandardModelSubject(setup);
    case SubjectKind::VectorModel:
        return MakeVectorModelSubject(setup, false);
    case SubjectKind::VectorModelTick:
        return MakeVectorModelSubject(setup, true);
    case SubjectKind::Floor:
        return MakeFloorSubject(setup);
    case SubjectKind::ModelView:
        break; // the model workloads make their views themselves
    }
    return nullptr;
}

std::unique_ptr<TreeSubject> ShowSubject(SubjectKind kind, const SubjectSetup& setup) {
    std::unique_ptr<TreeSubject> subject = MakeSubject(kind, setup);
    subject->Widget()->show();
    // Handles the events that showing the widget has queued, so that they do not fall into what
    // the caller does next.
    QApplication::processEvents();
    return subject;
}

// Adds each root directly before its children, roots * (1 + children) records in all: 2 and 2 give
// R0, R0C0, R0C1, R1, R1C0, R1C1. The letter between the numbers keeps R1C12 apart from R11C2.
void BulkFillRoots(TreeSubject& subject, int roots, int children) {
    subject.BulkBegin();
    for (int r = 0; r < roots; ++r) {
        const QString root = QLatin1Char('R') + QString::number(r);
        subject.BulkAdd({0, root, QStringLiteral("Root ") + QString::number(r)});
        for (int c = 0; c < children; ++c)
            subject.BulkAdd({1, root + QLatin1Char('C') + QString::number(c),
                             QStringLiteral("Child ") + QString::number(c)});
    }
    subject.BulkEnd();
    QApplication::processEvents();
}

std::size_t HeapInUse() {
    const struct mallinfo2 mi = mallinfo2();
    // glibc serves large requests by mmap and counts them in hblkhd, not in uordblks; without the
    // sum, big vectors would be missing from the figure.
    return mi.uordblks + mi.hblkhd;
}

// --- Figures ----------------------------------------------------------------------------------

void Figures::Begin(const Workload& workload) {
    // Begin a workload once and before its first sample or goal: At creates an entry for an
    // unknown name, but with no title or unit, and finds only the first of two with the same name.
    m_results.push_back({workload, {}, {}, {}, {}, 0});
}

// The base is "best_peer", "floor" or the name of another workload. The goal itself is only
// written out beside the ratio; nothing here compares the two.
void Figures::SetGoal(const QString& workload, const QString& against, double goal) {
    Result& r = At(workload);
    r.against = against;
    r.goal = goal;
}

Figures::Result& Figures::At(const QString& workload) {
    for (Result& r : m_results) {
        if (r.workload.name == workload)
            return r;
    }
    Begin({workload, QString(), QString(), false});
    return m_results.back();
}

void Figures::Add(const QString& workload, SubjectKind kind, const Sample& sample) {
    At(workload).samples[kind].push_back(sample);
}

void Figures::Flag(const QString& workload, SubjectKind kind, const QString& what) {
    // The same message is kept once per subject, so a check failing alike in every run counts
    // once. Messages with differing numbers count separately.
    QStringList& flags = At(workload).flags[kind];
    if (!flags.contains(what))
        flags.append(what);
}

void Figures::Skip(const QString& workload, SubjectKind kind, const QString& why) {
    At(workload).skipped[kind] = why;
}

// Needs every run to have been capped: with ops at 100, runs capped at 80 and 100 give true, while
// one uncapped run or one capped at 101 gives false. No samples give false too.
bool Figures::CappedAtMost(const QString& workload, SubjectKind kind, std::int64_t ops) const {
    const Result* r = Find(workload);
    if (!r || !r->samples.count(kind))
        return false;
    for (const Sample& s : r->samples.at(kind)) {
        if (!s.capped || s.done > ops)
            return false;
    }
    return true;
}

void Figures::Print(const QString& workload) const {
    const Result* found = Find(workload);
    if (!found)
        return;
    const Result& r = *found;
    // The count is that of the first subject in the map; the others may have more or fewer runs.
    const std::size_t runs = r.samples.empty() ? 0 : r.samples.begin()->second.size();
    std::printf("%s: %s (%s; %zu runs)\n", qPrintable(r.workload.name), qPrintable(r.workload.title),
                qPrintable(r.workload.unit), runs);
    std::printf("  %-24s %12s %12s %11s\n", "subject", "min", "median", "/ control");
    const double control = Median(r.workload.name, SubjectKind::Control);
    for (const auto& [kind, samples] : r.samples) {
        const std::vector<double> v = Values(samples);
        const double median = MedianOf(v);
        QString note;
        // Starts at -1 rather than 0, so that a run capped before finishing a single operation is
        // still noted.
        std::int64_t cappedDone = -1;
        for (const Sample& s : samples) {
            if (s.capped)
                cappedDone = std::max(cappedDone, s.done);
        }
        if (cappedDone >= 0)
            note = QStringLiteral("  CAPPED (at most %1 of %2 operations in %3 s)")
                       .arg(cappedDone)
                       .arg(samples.front().planned)
                       .arg(PhaseClock::kBudgetSeconds);
        const auto flags = r.flags.find(kind);
        if (flags != r.flags.end())
            note += QStringLiteral("  FAILED CHECK: ") + flags->second.join(QStringLiteral("; "));
        // The minimum exists because Add creates a subject's entry together with its first sample.
        // The last column is relative to the control: a median of 30 against 20 prints 1.5, and
        // "-" when the control was not measured. The qPrintable results live only until the end of
        // this call.
        std::printf("  %-24s %12s %12s %11s%s\n", SubjectName(kind),
                    qPrintable(Figure(*std::min_element(v.begin(), v.end()))), qPrintable(Figure(median)),
                    qPrintable(Figure(median / control)), qPrintable(note));
    }
    for (const auto& [kind, why] : r.skipped)
        std::printf("  %-24s %12s %12s %11s  NOT RUN: %s\n", SubjectName(kind), "-", "-", "-",
                    qPrintable(why));
    std::printf("\n");
    // Brings the table out as soon as it is complete, even when standard output is a pipe or a
    // file and so buffered in blocks.
    std::fflush(stdout);
}

// Unlike At, adds nothing for an unknown name, which lets the const readers ask about workloads
// that were not run.
const Figures::Result* Figures::Find(const QString& workload) const {
    for (const Result& r : m_results) {
        if (r.workload.name == workload)
            return &r;
    }
    return nullptr;
}

double Figures::Median(const QString& workload, SubjectKind kind) const {
    const Result* r = Find(workload);
    if (!r || !r->samples.count(kind))
        return std::numeric_limits<double>::quiet_NaN();
    return MedianOf(Values(r->samples.at(kind)));
}

double Figures::Min(const QString& workload, SubjectKind kind) const {
    const Result* r = Find(workload);
    if (!r || !r->samples.count(kind))
        return std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> v = Values(r->samples.at(kind));
    return *std::min_element(v.begin(), v.end());
}

std::optional<SubjectKind> Figures::BestPeer(const QString& workload) const {
    const Result* r = Find(workload);
    std::optional<SubjectKind> best;
    if (!r)
        return best;
    for (const auto& [kind, samples] : r->samples) {
        // The lowest median wins, and on a tie the earlier kind stays. The binding is left out
        // along with the control, and the floor is no peer.
        if (!IsControl(kind) && !IsFloor(kind) && (!best || Median(workload, kind) < Median(workload, *best)))
            best = kind;
    }
    return best;
}

// A control median of 12 against a best peer of 10 gives 1.2. If either side has no samples, NaN
// carries through the division.
double Figures::GoalRatio(const QString& workload) const {
    const Result* r = Find(workload);
    if (!r || r->against.isEmpty())
        return std::numeric_limits<double>::quiet_NaN();
    const QString& against = r->against;
    double base = std::numeric_limits<double>::quiet_NaN();
    if (against == QLatin1String("best_peer")) {
        if (const std::optional<SubjectKind> peer = BestPeer(workload))
            base = Median(workload, *peer);
    } else if (against == QLatin1String("floor")) {
        base = Median(workload, SubjectKind::Floor);
    } else {
        // Here the control is measured against itself in another workload.
        base = Median(against, SubjectKind::Control);
    }
    return Median(workload, SubjectKind::Control) / base;
}

int Figures::FailedChecks() const {
    int failed = 0;
    for (const Result& r : m_results) {
        for (const auto& [kind, flags] : r.flags)
            failed += static_cast<int>(flags.size());
    }
    return failed;
}

QJsonObject Figures::Json() const {
    const auto value = [](double v) {
        // JSON has no NaN, so a missing figure passed through here becomes null.
        return std::isnan(v) ? QJsonValue() : QJsonValue(v);
    };
    QJsonObject all;
    for (const Result& r : m_results) {
        QJsonObject o;
        const QString& name = r.workload.name;
        o.insert(QStringLiteral("control"), Median(name, SubjectKind::Control));
        o.insert(QStringLiteral("control_min"), value(Min(name, SubjectKind::Control)));
        const std::optional<SubjectKind> peer = BestPeer(name);
        o.insert(QStringLiteral("best_peer"), peer ? QJsonValue(Median(name, *peer)) : QJsonValue());
        o.insert(QStringLiteral("best_peer_min"), peer ? QJsonValue(Min(name, *peer)) : QJsonValue());
        o.insert(QStringLiteral("peer"), peer ? QString::fromLatin1(SubjectName(*peer)) : QString());
        o.insert(QStringLiteral("floor"), value(Median(name, SubjectKind::Floor)));
        o.insert(QStringLiteral("floor_min"), value(Min(name, SubjectKind::Floor)));
        o.insert(QStringLiteral("unit"), r.workload.unit);
        // This key and those for failed checks and the goal are present only when they apply, so a
        // reader has to take a missing one as false, zero or no goal.
        if (r.workload.alone)
            o.insert(QStringLiteral("alone"), true);
        int failed = 0;
        for (const auto& [kind, flags] : r.flags)
            failed += static_cast<int>(flags.size());
        if (failed > 0)
            o.insert(QStringLiteral("failed_checks"), failed);
        if (!r.against.isEmpty()) {
            o.insert(QStringLiteral("against"), r.against);
            o.insert(QStringLiteral("ratio"), value(GoalRatio(name)));
            o.insert(QStringLiteral("goal"), r.goal);
        }
        // QJsonObject keeps its keys sorted, so the workloads come out by name and not in the
        // order they were begun.
        all.insert(name, o);
    }
    return all;
}

// --- Ticker -----------------------------------------------------------------------------------

Ticker::Ticker(TreeSubject& subject) : m_subject(subject) {
    // The subject must outlive the ticker and keep the same paint target, since the destructor
    // asks for the target again to remove the filter.
    m_subject.PaintTarget()->installEventFilter(this);
}

Ticker::~Ticker() {
    m_subject.PaintTarget()->removeEventFilter(this);
}

void Ticker::Tick() {
    m_subject.BeforeTick();
    // Read after BeforeTick, so only paints made while the events are processed count. Several
    // paints in one tick are as good as one.
    const int before = m_paints;
    QApplication::processEvents();
    ++m_ticks;
    if (m_paints == before)
        ++m_unpainted;
}

// Call it after the last tick. It adds nothing when every tick painted.
void Ticker::Report(Figures& figures, const QString& workload, SubjectKind kind) const {
    if (m_unpainted > 0)
        figures.Flag(workload, kind,
                     QStringLiteral("%1 of %2 ticks without a paint").arg(m_unpainted).arg(m_ticks));
}

bool Ticker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == m_subject.PaintTarget())
        ++m_paints;
    // False lets the event go on to the widget; true would swallow the paint being counted.
    return false;
}

} // namespace bench
