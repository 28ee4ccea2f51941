#pragma once
// The model adapter's fuzzer: a seeded run of phases, each showing one model in a tree view through
// a ModelAdapter and changing it step by step, with user input on the view (clicks, keys, check
// toggles, label edits), paints and changes of the selection model in between.
//
// Well-behaved phases show a QStandardItemModel, a QSortFilterProxyModel over one (its filter and
// sort changing), or the strict test model that aborts on any stale index, each watched by Qt's
// model tester in fatal mode; after every step the tree must agree with the model in every loaded
// branch (row counts, captions, check states, index and node mapping both ways, branches left to
// fetch), its selection with the selection model's current index, and after a layout change the
// expansion of the branches kept. Hostile phases show the lying model (lyingmodel.h), which
// changes rows inside its own methods, sends signals that lie, and deletes the view or the model
// from inside its calls and from handlers of the tree's signals; there the control must only
// survive and read no freed memory (the sanitizer build sees to that), and once the model turns
// honest and resets, agree with it again. A destroyed model must leave the tree empty at once.

#include "lyingmodel.h"

#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/treeview.h>

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>
#include <random>
#include <vector>

class HostileModel;
class QAbstractItemModelTester;
class QItemSelectionModel;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;

namespace modelfuzz {

struct Options {
    std::uint32_t seed = 0;
    int ops = 5000;
    bool trace = false; // print every step
};

class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_engine(seed) {}
    int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }

private:
    std::mt19937 m_engine;
};

// The last steps of a run and what happened inside them, for the report of a failure.
class Trail {
public:
    void Step(int step, const QString& what);
    void Note(const QString& what); // within the current step
    QString Text() const;
    int CurrentStep() const { return m_step; }

private:
    static constexpr std::size_t kKept = 40;
    static constexpr int kNotesPerStep = 12;
    std::deque<QString> m_lines;
    int m_step = -1;
    int m_notes = 0;
};

// The fuzzer's own look at the model, during which the model does not react.
class Quiet {
public:
    explicit Quiet(int& depth) : m_depth(depth) { ++m_depth; }
    ~Quiet() { --m_depth; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    int& m_depth;
};

class ModelFuzzer {
public:
    explicit ModelFuzzer(const Options& options);
    ~ModelFuzzer();
    ModelFuzzer(const ModelFuzzer&) = delete;
    ModelFuzzer& operator=(const ModelFuzzer&) = delete;

    // Runs every step; false at the first failed check, described by Failure().
    bool Run();
    QString Failure() const { return m_failure; }
    // What the run did, for its log.
    QString Summary() const;
    // The seed, the step and the trail, for a report from a crash handler.
    QString Report() const;

private:
    enum class Kind { Standard, Proxy, Strict, Lying };

    // Phases and the model shown.
    void StartPhase();
    void EndPhase();
    QAbstractItemModel* Shown() const;
    void NewLyingModel(int rows);
    bool WellBehaved() const { return m_kind != Kind::Lying; }
    void DropModels();

    // The view: made anew whenever a step destroyed it.
    void EnsureView();
    // The adapter's model and root index, noted for the checks.
    void Show(QAbstractItemModel* model);
    void SetRoot(const QModelIndex& index);
    void ConnectHandlers(bool beforeAdapter);

    // Steps (modelfuzzer_ops.cpp).
    void Say(const QString& what); // the step, to the trail
    void Step();
    void StandardStep(bool layoutOnly);
    void ProxyStep();
    void StrictStep();
    void LyingStep();
    void UserStep();
    void SelectionStep();
    void ViewStep();
    void Click(const OndoTreeView::Node& node, OndoTreeView::TreeView::HitPart part, bool twice);
    void Key(int key, const QString& text = QString());
    void EditLabel();
    // The hostile model's and handlers' reactions (modelfuzzer_hostile.cpp).
    void InstallHostility();
    void React(const char* where, bool insideModel, bool mayReshape);
    void Misbehave();
    void SendLie();
    void Storm();
    QModelIndex AnyIndex();

    // Checks (modelfuzzer_checks.cpp).
    bool CheckAll();
    bool CheckAgreement();
    bool CheckBranch(const OndoTreeView::Node& parent, const QModelIndex& index, int depth);
    bool CheckSelection();
    bool CheckEmptyAfterModelGone();
    void NoteExpansion();
    bool CheckExpansionKept();
    bool Expect(bool ok, const QString& what);
    QString Describe(const QModelIndex& index) const;

    // Picks.
    OndoTreeView::Node RandomNode();
    QStandardItem* RandomItem(bool orRoot);
    HostileModel* Strict() const { return m_strict.get(); }

    Options m_options;
    Dice m_dice;
    Trail m_trail;
    QString m_failure;
    int m_step = 0;

    std::unique_ptr<QWidget> m_window;
    QPointer<OndoTreeView::TreeView> m_tree;
    QPointer<OndoTreeView::ModelAdapter> m_adapter;

    Kind m_kind = Kind::Standard;
    int m_phaseLeft = 0;
    std::unique_ptr<QStandardItemModel> m_standard;
    std::unique_ptr<QSortFilterProxyModel> m_proxy;
    std::unique_ptr<HostileModel> m_strict;
    QPointer<LyingModel> m_lying; // owned by the fuzzer until a step deletes it
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    std::unique_ptr<QItemSelectionModel> m_given;  // a selection model given to the adapter
    std::unique_ptr<QStandardItemModel> m_foreign; // whose indexes the lying model sends
    bool m_strictLazy = false;                     // the strict model's new rows may have rows to fetch
    bool m_rootSet = false;                        // the adapter shows the children of a row
    int m_rootChanges = 0;
    bool m_modelGone = false;   // this step destroyed the shown model
    bool m_deleteModel = false; // a reaction asked for the model's deletion once the step ends
    bool m_layoutStep = false;  // this step's change keeps the expansion of the branches kept
    std::vector<QPersistentModelIndex> m_expanded;
    int m_reacting = 0;
    mutable int m_quiet = 0;
    int m_unshaped = 0;     // reactions below an index(), parent() or flags() do not reshape
    double m_hostility = 0; // the chance that one model call or handler reacts

    // Figures for the summary.
    int m_phases = 0;
    int m_hostilePhases = 0;
    int m_viewsDestroyed = 0;
    int m_viewsDeletedInModel = 0;    // from inside one of the model's methods
    int m_viewsDeletedInHandlers = 0; // from a handler of the tree's or the selection's signals
    int m_modelsDestroyed = 0;
    int m_reactions = 0;
    int m_checks = 0;
};

} // namespace modelfuzz
