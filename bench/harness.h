#pragma once
// The tree benchmark's harness: subjects alternating in rotated order within one run, a time
// budget per phase, a paint counter per tick, and the figures of every workload (minimum and
// median over the runs, per subject) printed as a table and summed up as one JSON object.

#include "bench/subject.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace bench {

// One run of one subject on one workload. A capped phase stopped at its time budget: its value is
// the mean over the operations it did.
struct Sample {
    double value = 0;
    bool capped = false;
    std::int64_t done = 0;
    std::int64_t planned = 0;
};

struct Workload {
    QString name;       // the key in the JSON line
    QString title;      // what it measures, in a sentence
    QString unit;       // of the figures; lower is better
    bool alone = false; // a figure of the control's own, with no peer to set it beside
};

class Figures {
public:
    void Begin(const Workload& workload);
    // The goal the control's median aims at: at most `goal` times the median of `against`, which
    // names a subject of the workload ("best_peer" or "floor") or another workload, whose control's
    // median it then means.
    void SetGoal(const QString& workload, const QString& against, double goal);
    void Add(const QString& workload, SubjectKind kind, const Sample& sample);
    // A check that failed in a run (a tick without a paint, a hit-test on the wrong row), printed
    // beside the subject's figures.
    void Flag(const QString& workload, SubjectKind kind, const QString& what);
    // A subject left out of a workload, with the reason, printed in its place.
    void Skip(const QString& workload, SubjectKind kind, const QString& why);
    // Whether every run of the subject stopped at its budget having done no more than `ops`.
    bool CappedAtMost(const QString& workload, SubjectKind kind, std::int64_t ops) const;
    // Prints a workload's table.
    void Print(const QString& workload) const;

    double Median(const QString& workload, SubjectKind kind) const; // NaN when not measured
    double Min(const QString& workload, SubjectKind kind) const;    // NaN when not measured
    // The control's median over what the workload's goal sets it against; NaN without a goal.
    double GoalRatio(const QString& workload) const;
    // How many checks failed over every workload.
    int FailedChecks() const;
    // Per workload the medians and minimums of the control, the best peer and the floor, with a
    // goal the ratio the goal is about, and the number of failed checks when there were any.
    QJsonObject Json() const;

private:
    struct Result {
        Workload workload;
        std::map<SubjectKind, std::vector<Sample>> samples;
        std::map<SubjectKind, QStringList> flags;
        std::map<SubjectKind, QString> skipped;
        QString against; // the goal's, when the workload has one
        double goal = 0;
    };
    const Result* Find(const QString& workload) const;
    // The peer with the lowest median; none when no peer ran.
    std::optional<SubjectKind> BestPeer(const QString& workload) const;
    Result& At(const QString& workload);
    std::vector<Result> m_results;
};

// Runs `measure(kind)` for every subject in each run, the order rotated by one subject from one
// run to the next, so every subject sees the machine in every state the others do.
template <class F> void Alternate(const std::vector<SubjectKind>& kinds, int runs, F&& measure) {
    const std::size_t n = kinds.size();
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < n; ++i)
            measure(kinds[(static_cast<std::size_t>(run) + i) % n]);
    }
}

// A phase's clock and budget: a subject that takes more than the budget stops once it has done
// the minimum number of operations.
class PhaseClock {
public:
    static constexpr double kBudgetSeconds = 1.5;
    static constexpr std::int64_t kMinimumOps = 20;

    PhaseClock() { m_timer.start(); }
    bool OverBudget(std::int64_t done) const {
        return done >= kMinimumOps && m_timer.nsecsElapsed() > static_cast<qint64>(kBudgetSeconds * 1e9);
    }
    double Seconds() const { return static_cast<double>(m_timer.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer m_timer;
};

// Turns of the event loop for one subject, each noting whether the subject painted in it.
class Ticker : public QObject {
public:
    explicit Ticker(TreeSubject& subject);
    ~Ticker() override;
    // The subject's pre-tick work, then one turn of the event loop.
    void Tick();
    int Ticks() const { return m_ticks; }
    int Unpainted() const { return m_unpainted; }
    // Flags the subject when a tick went by without a paint.
    void Report(Figures& figures, const QString& workload, SubjectKind kind) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TreeSubject& m_subject;
    int m_paints = 0;
    int m_ticks = 0;
    int m_unpainted = 0;
};

// A subject made, shown and painted once, ready for a phase.
std::unique_ptr<TreeSubject> ShowSubject(SubjectKind kind, const SubjectSetup& setup);
// Fills `subject` in bulk, node by node with no list of them kept, with `roots` roots ("Root r",
// key R<r>) of `children` children each ("Child c", key R<r>C<c>), and turns the event loop once.
void BulkFillRoots(TreeSubject& subject, int roots, int children);
// Bytes of heap in use now.
std::size_t HeapInUse();

} // namespace bench
