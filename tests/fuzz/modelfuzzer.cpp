// The model fuzzer's run: its phases and the models they show, the view made anew whenever a step
// destroyed it, the trail of the last steps, and its report when the run fails or crashes.

#include "modelfuzzer.h"

#include "hostilemodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace OndoTreeView;

namespace modelfuzz {

namespace {

// The run in progress, for the reports of a crash (not an owner).
const ModelFuzzer* g_running = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void PrintReport() {
    if (g_running)
        std::fprintf(stderr, "\n%s\n", qPrintable(g_running->Report()));
}

// Qt's model tester reports a broken model contract as a fatal message: the seed and the last steps
// go with it.
void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg)
        PrintReport();
    // The offscreen platform says so for every view shown anew; a run shows thousands, and Qt Test
    // stops printing anything once it counted too many warnings.
    if (type == QtWarningMsg && message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

QStandardItem* NewItem(Dice& dice, int serial) {
    auto* item = new QStandardItem(QStringLiteral("%1%2").arg(QChar(u'a' + dice.Below(6))).arg(serial));
    if (dice.Chance(0.4)) {
        item->setCheckable(true);
        item->setCheckState(dice.Chance(0.5) ? Qt::Checked : Qt::Unchecked);
    }
    if (dice.Chance(0.1))
        item->setForeground(QColor(Qt::darkBlue));
    if (dice.Chance(0.1)) {
        QFont bold;
        bold.setBold(true);
        item->setFont(bold);
    }
    if (dice.Chance(0.1))
        item->setData(QColor(Qt::darkRed), Qt::DecorationRole);
    return item;
}

void Grow(Dice& dice, QStandardItem* parent, int depth, int& budget, int& serial) {
    const int rows = dice.Between(0, depth == 0 ? 6 : 4);
    for (int i = 0; i < rows && budget > 0; ++i, --budget) {
        QStandardItem* item = NewItem(dice, ++serial);
        parent->appendRow(item);
        if (depth < 3 && dice.Chance(0.5))
            Grow(dice, item, depth + 1, budget, serial);
    }
}

void GrowStrict(Dice& dice, HostileModel& model, HostileModel::Item* parent, int depth, int& budget) {
    const int rows = dice.Between(0, depth == 0 ? 6 : 4);
    for (int i = 0; i < rows && budget > 0; ++i, --budget) {
        HostileModel::Item* item =
            model.Make(parent, static_cast<int>(parent->rows.size()), QStringLiteral("h%1").arg(budget));
        if (dice.Chance(0.2))
            item->unfetched = {QStringLiteral("f%1").arg(budget), QStringLiteral("g%1").arg(budget)};
        else if (depth < 3 && dice.Chance(0.5))
            GrowStrict(dice, model, item, depth + 1, budget);
    }
}

} // namespace

// --- The trail -----------------------------------------------------------------------------------

void Trail::Step(int step, const QString& what) {
    m_step = step;
    m_notes = 0;
    m_lines.push_back(QStringLiteral("step %1: %2").arg(step).arg(what));
    while (m_lines.size() > kKept)
        m_lines.pop_front();
}

void Trail::Note(const QString& what) {
    if (++m_notes > kNotesPerStep)
        return;
    m_lines.push_back(QStringLiteral("    %1").arg(m_notes == kNotesPerStep ? QStringLiteral("...") : what));
    while (m_lines.size() > kKept)
        m_lines.pop_front();
}

QString Trail::Text() const {
    QStringList lines(m_lines.begin(), m_lines.end());
    return lines.join(QLatin1Char('\n'));
}

// --- The run -------------------------------------------------------------------------------------

ModelFuzzer::ModelFuzzer(const Options& options)
    : m_options(options), m_dice(options.seed), m_foreign(std::make_unique<QStandardItemModel>(3, 1)) {}

ModelFuzzer::~ModelFuzzer() {
    // The view goes before the models it shows, as an application would tear it down.
    m_window.reset();
    DropModels();
}

QString ModelFuzzer::Report() const {
    return QStringLiteral(
               "model fuzzer: seed %1, step %2 (replay: FUZZ_SEED=%1 FUZZ_OPS=%3)\nlast steps:\n%4")
        .arg(m_options.seed)
        .arg(m_step)
        .arg(m_step + 1)
        .arg(m_trail.Text());
}

QString ModelFuzzer::Summary() const {
    return QStringLiteral(
               "seed %1: %2 steps, %3 phases (%4 hostile), %5 checks, %6 hostile reactions, %7 views "
               "made anew; views deleted inside a model call %8 times and in a handler %9 times, "
               "models destroyed while shown %10 times")
        .arg(m_options.seed)
        .arg(m_step)
        .arg(m_phases)
        .arg(m_hostilePhases)
        .arg(m_checks)
        .arg(m_reactions)
        .arg(m_viewsDestroyed)
        .arg(m_viewsDeletedInModel)
        .arg(m_viewsDeletedInHandlers)
        .arg(m_modelsDestroyed);
}

bool ModelFuzzer::Run() {
    g_running = this;
    g_previousHandler = qInstallMessageHandler(OnMessage);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(PrintReport);
#endif
    m_window = std::make_unique<QWidget>();
    new QVBoxLayout(m_window.get());
    m_window->resize(260, 320);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        m_failure = QStringLiteral("the window never showed");
    StartPhase();
    for (m_step = 0; m_failure.isEmpty() && m_step < m_options.ops; ++m_step) {
        if (m_phaseLeft-- <= 0) {
            EndPhase();
            if (!m_failure.isEmpty())
                break;
            StartPhase();
        }
        m_modelGone = false;
        m_layoutStep = false;
        if (m_kind == Kind::Lying && !m_lying)
            NewLyingModel(m_dice.Between(0, 12));
        const bool hadModel = Shown() != nullptr;
        if (WellBehaved())
            NoteExpansion();
        Step();
        if (m_deleteModel && m_lying && m_lying->Busy() == 0) {
            m_trail.Note(QStringLiteral("the model deleted, as a reaction asked"));
            delete m_lying.data();
        }
        m_deleteModel = false;
        // Whatever a step left for later runs now: deletions, the view's deferred layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (m_dice.Chance(0.3))
            QCoreApplication::processEvents();
        if (hadModel && !Shown()) {
            m_modelGone = true;
            ++m_modelsDestroyed;
        }
        if (!CheckAll())
            break;
        EnsureView();
    }
    if (m_failure.isEmpty())
        EndPhase();
    m_window.reset();
    DropModels();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nullptr);
#endif
    qInstallMessageHandler(g_previousHandler);
    g_running = nullptr;
    return m_failure.isEmpty();
}

void ModelFuzzer::StartPhase() {
    ++m_phases;
    m_phaseLeft = m_dice.Between(10, 120);
    m_rootSet = false;
    m_expanded.clear();
    const int pick = m_dice.Below(100);
    m_kind = pick < 35 ? Kind::Lying : pick < 60 ? Kind::Standard : pick < 80 ? Kind::Proxy : Kind::Strict;
    int budget = m_dice.Between(m_dice.Chance(0.1) ? 0 : 8, 40);
    int serial = 0;
    switch (m_kind) {
    case Kind::Standard:
    case Kind::Proxy:
        m_standard = std::make_unique<QStandardItemModel>();
        Grow(m_dice, m_standard->invisibleRootItem(), 0, budget, serial);
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m_standard.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        if (m_kind == Kind::Proxy) {
            m_proxy = std::make_unique<QSortFilterProxyModel>();
            m_proxy->setSourceModel(m_standard.get());
            m_proxy->setRecursiveFilteringEnabled(m_dice.Chance(0.5));
            if (m_dice.Chance(0.5))
                m_proxy->sort(0, m_dice.Chance(0.5) ? Qt::AscendingOrder : Qt::DescendingOrder);
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m_proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
        break;
    case Kind::Strict:
        m_strict = std::make_unique<HostileModel>();
        GrowStrict(m_dice, *m_strict, m_strict->Root(), 0, budget);
        // Qt's tester fetches every lazy branch it sees, from inside its handler of the insertion
        // too, and then takes that fetch for a change still in flight: the phases that insert rows
        // with rows to fetch go without it.
        m_strictLazy = m_dice.Chance(0.5);
        if (!m_strictLazy)
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                m_strict.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        break;
    case Kind::Lying:
        ++m_hostilePhases;
        m_hostility = 0.01 * m_dice.Between(1, 8);
        NewLyingModel(budget);
        break;
    }
    static const char* const kKinds[] = {"a standard item model", "a sorting, filtering proxy model",
                                         "the strict model", "the lying model"};
    m_trail.Step(m_step, QStringLiteral("phase: %1 of %2 rows, for %3 steps")
                             .arg(QLatin1String(kKinds[static_cast<int>(m_kind)]))
                             .arg(40 - budget)
                             .arg(m_phaseLeft));
    EnsureView();
    if (m_kind == Kind::Lying)
        InstallHostility();
    Show(Shown());
    // Nothing meant for the models before reaches this one.
    QCoreApplication::processEvents();
    EnsureView();
    if (WellBehaved())
        CheckAgreement();
}

void ModelFuzzer::NewLyingModel(int rows) {
    auto* lying = new LyingModel;
    m_lying = lying;
    for (int i = 0; i < rows; ++i) {
        const std::vector<LyingModel::Item*> items = lying->Rows();
        LyingModel::Item* parent =
            items.empty() || m_dice.Chance(0.3)
                ? lying->Root()
                : items[static_cast<std::size_t>(m_dice.Below(static_cast<int>(items.size())))];
        LyingModel::Item* item = lying->Make(parent, 0, QStringLiteral("l%1").arg(i));
        if (m_dice.Chance(0.15))
            item->unfetched = m_dice.Between(1, 3);
    }
    if (m_step > 0 || m_phases > 1)
        m_trail.Note(QStringLiteral("a new lying model of %1 rows").arg(rows));
    if (m_adapter) {
        InstallHostility();
        Show(lying);
    }
}

void ModelFuzzer::EndPhase() {
    if (m_kind == Kind::Lying && m_lying) {
        // Honest again: after a reset, the tree must agree with it.
        m_hostility = 0;
        m_lying->MakeHonest();
        m_lying->refuseChecks = false;
        m_trail.Step(m_step, QStringLiteral("phase end: the lying model turns honest and resets"));
        EnsureView();
        // Shown afresh, so that no root index a reaction set stays.
        Show(m_lying);
        if (m_lying)
            m_lying->Reset(m_dice.Between(0, 5));
        EnsureView();
        if (m_lying && !(CheckAgreement() && CheckSelection()))
            return;
    }
    // The model goes: sometimes destroyed while shown (the tree must be empty at once), sometimes
    // unset first.
    EnsureView();
    if (m_dice.Chance(0.5)) {
        m_trail.Step(m_step, QStringLiteral("phase end: the model destroyed while shown"));
        m_given.reset();
        DropModels();
        if (!CheckEmptyAfterModelGone())
            return;
    } else {
        m_trail.Step(m_step, QStringLiteral("phase end: no model shown, then the model destroyed"));
        Show(nullptr);
        m_given.reset();
        DropModels();
    }
}

void ModelFuzzer::DropModels() {
    m_testers.clear();
    m_given.reset();
    m_proxy.reset();
    m_standard.reset();
    m_strict.reset();
    delete m_lying.data();
}

QAbstractItemModel* ModelFuzzer::Shown() const {
    switch (m_kind) {
    case Kind::Standard:
        return m_standard.get();
    case Kind::Proxy:
        return m_proxy.get();
    case Kind::Strict:
        return m_strict.get();
    case Kind::Lying:
        return m_lying.data();
    }
    return nullptr;
}

void ModelFuzzer::Show(QAbstractItemModel* model) {
    ++m_rootChanges;
    m_rootSet = false;
    if (m_adapter)
        m_adapter->setModel(model);
}

void ModelFuzzer::SetRoot(const QModelIndex& index) {
    if (!m_adapter)
        return;
    const bool rooted = index.isValid() && index.model() == m_adapter->model();
    const int change = ++m_rootChanges;
    m_adapter->setRootIndex(index);
    // Unless the model or the root index changed again from inside the call.
    if (m_rootChanges == change)
        m_rootSet = rooted && m_adapter;
}

void ModelFuzzer::EnsureView() {
    // A hostile model may destroy the new view while it is first shown, too.
    for (int attempt = 0; !m_tree && attempt < 8; ++attempt) {
        if (m_adapter || m_step > 0)
            ++m_viewsDestroyed;
        m_tree = new TreeView;
        m_window->layout()->addWidget(m_tree);
        m_tree->setCheckBoxes(m_dice.Chance(0.7));
        m_tree->setFocus();
        if (m_kind == Kind::Lying)
            ConnectHandlers(true);
        m_adapter = new ModelAdapter(m_tree);
        if (m_kind == Kind::Lying)
            ConnectHandlers(false);
        Show(Shown());
        if (m_tree && m_given && m_given->model() == Shown() && m_dice.Chance(0.5))
            m_adapter->setSelectionModel(m_given.get());
    }
}

} // namespace modelfuzz
