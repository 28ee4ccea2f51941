// The whole program under random but seeded user input: clicks, double clicks, drags and hovering
// anywhere in its windows, keys and typed captions, the context menu with random dialog answers,
// the buttons, "&New..." and closing windows, across (at least) two main windows. After every step:
// the log's keys strictly increase, every entry has the shape of its event, and every tree's row
// index agrees with a recount. The seed is printed; SOAK_SEED replays a run, SOAK_STEPS sets its
// length (default kDefaultSteps).

#include "binding/treetestaccess.h"
#include "eventlog/frmevents.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/forms.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "shell/mmain.h"
#include "treecontrol/dragseam.h"
#include "treecontrol/treeview.h"

#include <QAbstractButton>
#include <QDrag>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <map>
#include <random>
#include <set>

using ondo::Node;
using ondo::TreeTestAccess;
using ondo::TreeView;

namespace {

// Used when SOAK_STEPS is unset, is not a number, or is zero or less.
constexpr int kDefaultSteps = 10000;
// At this number Button() stops offering "&New...". Other ways of pressing it can still pass the
// limit, and KeepTwoMainWindows then closes the surplus.
constexpr int kMaxMainWindows = 4;
// Counted in calls of CheckAll, so about once in 25 steps.
constexpr int kLogRecountEvery = 25;
const QString kTitle = QStringLiteral("Ondoware TreeView Control Demonstration");

// The seeded source of every random choice of a run.
class Dice {
public:
    // All choices draw from this one engine, so a run is the order of its draws: adding, dropping
    // or moving a draw changes everything a given seed does after it. The standard fixes the
    // engine's numbers but not the distributions', so a seed may run differently with another
    // standard library.
    explicit Dice(quint32 seed) : m_engine(seed) {}
    // Gives 0 to n - 1, so Below(4) is one of 0, 1, 2, 3. n must be at least 1; with 0 the range
    // would be 0 to -1, which the distribution does not allow.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_engine); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    // The list must not be empty. The result refers into the list, so a caller that passes a
    // temporary, as with TreesOf(), has to copy the item in the same expression.
    template <class T> const T& Pick(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }
    // The rectangle must not be empty. The braces fix the order of the draws, x before y, which a
    // replay depends on.
    QPoint PointIn(const QRect& r) { return {r.left() + Below(r.width()), r.top() + Below(r.height())}; }

private:
    std::mt19937 m_engine;
};

// Dialogs answered at random, as a hurried user would: any caption (empty, blanks, markup, long),
// Yes or No, any enabled menu item or a dismissal.
class RandomDialogs : public platform::DialogService {
public:
    // Shares the run's Dice, so the answers are part of the seeded sequence. The Dice must outlive
    // this object; TestSoak declares it first for that.
    explicit RandomDialogs(Dice& dice) : m_dice(dice) {}
    // Goes into the summary at the end of the run.
    int opened = 0;

    QString InputBox(const QString&, const QString&, const QString&) override {
        ++opened;
        // The prompt, title and default are ignored. The answers include a null string, a blank,
        // parentheses, markup, characters beyond ASCII and 300 letters in a row, since captions
        // end up in the log entries whose shape is checked.
        static const std::vector<QString> answers = {QString(),
                                                     QStringLiteral(" "),
                                                     QStringLiteral("Soak node"),
                                                     QStringLiteral("(odd) caption (x)"),
                                                     QStringLiteral("<b>bold</b>"),
                                                     QStringLiteral("\u00e9migr\u00e9 \u2713"),
                                                     QString(300, QLatin1Char('w'))};
        return m_dice.Pick(answers);
    }
    platform::MsgBoxResult MsgBox(const QString&, platform::MsgBoxStyle style, const QString&) override {
        ++opened;
        // Only a yes/no question uses a draw; other boxes are answered with OK without touching
        // the sequence.
        if (style == platform::MsgBoxStyle::QuestionYesNo)
            return m_dice.Chance(0.5) ? platform::MsgBoxResult::Yes : platform::MsgBoxResult::No;
        return platform::MsgBoxResult::OK;
    }
    QAction* PopupMenu(QMenu& menu, QPoint) override {
        ++opened;
        std::vector<QAction*> enabled;
        // Entries a user could not choose are left out, so no command runs that the menu had
        // disabled.
        for (QAction* a : menu.actions())
            if (a->isEnabled() && a->isVisible() && !a->isSeparator())
                enabled.push_back(a);
        // A null result means the menu was dismissed. The empty test has to come first, because
        // Pick needs at least one item.
        if (enabled.empty() || m_dice.Chance(0.15))
            return nullptr;
        return m_dice.Pick(enabled);
    }

private:
    Dice& m_dice;
};

// The shape of every entry, by its label. Captions may hold anything (the user types them);
// keys never hold parentheses.
const std::map<QString, QRegularExpression>& DemoShapes() {
    // A number as the log may write it: an optional minus, a point or a comma as the locale has
    // it, and an optional signed exponent, as in -3, 12,5 or 1.5E-05.
    static const QString num = QStringLiteral(R"(-?\d+([.,]\d+)?(E[-+]\d+)?)");
    // The caption part is greedy and the key part refuses parentheses, so the last pair holds the
    // key. In " ((odd) caption (x) (N5))" the caption is "(odd) caption (x)" and the key N5.
    static const QString nodeForm = QStringLiteral(R"( \(.* \([^()]*\)\))");
    // arg() replaces both places of %1, so X and Y take the same number pattern.
    static const QString mouse = QStringLiteral(R"( \(Button=\d+,Shift=\d+,X=%1,Y=%1\))").arg(num);
    // Anchored at both ends so that text around a right entry is noticed. The dot also matches
    // line breaks, because a caption may contain them.
    auto re = [](const QString& body) {
        return QRegularExpression(QStringLiteral("^") + body + QStringLiteral("$"),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    // Built once, on the first call, since it is consulted for every entry of tvwDemo. Each map
    // key is the entry's text up to its first space, so a label must be one word. Click and
    // SelectedNodeChanged may come without a node, hence their optional part.
    static const std::map<QString, QRegularExpression> shapes = {
        {QStringLiteral("AfterLabelEdit"),
         re(R"(AfterLabelEdit \([^()]*, NewString=.*,Cancel=(True|False)\))")},
        {QStringLiteral("BeforeCollapse"), re(QStringLiteral("BeforeCollapse") + nodeForm)},
        {QStringLiteral("BeforeExpand"), re(QStringLiteral("BeforeExpand") + nodeForm)},
        {QStringLiteral("BeforeLabelEdit"), re(R"(BeforeLabelEdit \([^()]*,Cancel=(True|False)\))")},
        {QStringLiteral("Click"), re(QStringLiteral("Click(") + nodeForm + QStringLiteral(")?"))},
        {QStringLiteral("Collapse"), re(QStringLiteral("Collapse") + nodeForm)},
        {QStringLiteral("DblClick"), re(QStringLiteral("DblClick"))},
        {QStringLiteral("DragDropRequest"), re(R"(DragDropRequest \(.*,Above=(True|False),HitTest=\d+\))")},
        {QStringLiteral("Expand"), re(QStringLiteral("Expand") + nodeForm)},
        {QStringLiteral("GotFocus"), re(QStringLiteral("GotFocus"))},
        {QStringLiteral("KeyDown"), re(R"(KeyDown \(Key=-?\d+,Shift=\d+\))")},
        {QStringLiteral("KeyPress"), re(R"(KeyPress \(KeyAscii=-?\d+\))")},
        {QStringLiteral("LostFocus"), re(QStringLiteral("LostFocus"))},
        {QStringLiteral("MouseDown"), re(QStringLiteral("MouseDown") + mouse)},
        {QStringLiteral("MouseMove"), re(QStringLiteral("MouseMove") + mouse)},
        {QStringLiteral("MouseUp"), re(QStringLiteral("MouseUp") + mouse)},
        {QStringLiteral("NodeCheck"), re(QStringLiteral("NodeCheck") + nodeForm)},
        {QStringLiteral("NodeDblClick"), re(QStringLiteral("NodeDblClick") + nodeForm)},
        {QStringLiteral("NodeRightClick"), re(QStringLiteral("NodeRightClick") + nodeForm)},
        {QStringLiteral("OLEStartDrag"), re(QStringLiteral("OLEStartDrag"))},
        {QStringLiteral("SelectedNodeChanged"), re(R"(SelectedNodeChanged( \(.*\))?)")},
    };
    return shapes;
}

const QRegularExpression& ColoursShape() {
    // Entries of tvwColours have this single shape, with the checked state after the key where the
    // tvwDemo form of NodeCheck has caption and key.
    static const QRegularExpression shape(QStringLiteral(R"(^NodeCheck \([^()]*, Checked=(True|False)\)$)"));
    return shape;
}

std::shared_ptr<frmEvents> Events() {
    // Asked for anew at each use and not kept, because CloseEvents may close the window and a
    // later one has another tree.
    return platform::Form::DefaultInstance<frmEvents>();
}

std::vector<std::shared_ptr<frmSylvar>> MainWindows() {
    std::vector<std::shared_ptr<frmSylvar>> mains;
    // A form whose closing has begun may still be in the loaded list; acting on it or counting it
    // as open would be wrong, so it is passed over. The returned pointers keep the forms alive
    // while the caller uses them.
    for (const auto& form : platform::Forms::Loaded())
        if (auto w = std::dynamic_pointer_cast<frmSylvar>(form); w && w->IsLoaded() && !w->ClosingBegun())
            mains.push_back(w);
    return mains;
}

// A tree may be null here: the actions then do nothing with it, while CheckAll reports it as a
// failure.
std::vector<TreeView*> TreesOf(const frmSylvar& w) {
    return {w.tvwDemo(), w.tvwColours(), w.tvwNumbers(), w.tvwHistory()};
}

// Follows the log as it grows: checks each entry once, in the order of arrival within its group.
class LogChecker {
public:
    // Empty when all is well, else what is wrong.
    QString CheckNewEntries() {
        // Each call looks at the entries added since the last one, so its cost follows the growth
        // of the log and not its length.
        TreeView* log = Events()->tvwEvents();
        if (!log)
            return {};
        if (log != m_log) { // the events window was closed and made again: an empty log
            m_log = log;
            // The per-group positions start again with the new tree, but m_maxKey stays: keys must
            // go on rising from one log to the next.
            m_seen.clear();
        }
        const ondo::Nodes roots = log->GetNodes();
        // The newest key of the earlier calls, kept apart because m_maxKey moves during the loop.
        // If one step logs C5 and C7 in one group and C6 in the other, C6 is below the new maximum
        // and still right, since it is above this value.
        const qint64 before = m_maxKey;
        // Items of a Nodes collection are counted from 1, here and in the loop over entries.
        for (int g = 1; g <= roots.Count(); ++g) {
            const Node group = roots.Item(g);
            const QString name = group.Key();
            if (name != QLatin1String("tvwDemo") && name != QLatin1String("tvwColours"))
                return QStringLiteral("unexpected group '%1' at the log's root").arg(name);
            if (group.Text() != name)
                return QStringLiteral("group %1 captioned '%2'").arg(name, group.Text());
            // A group met for the first time gets a fresh state: nothing checked, last key 0.
            GroupState& state = m_seen[name];
            const ondo::Nodes entries = group.Children();
            const int count = entries.Count();
            // Entries are not removed from a log, so a smaller count means that some were lost.
            if (count < state.checked)
                return QStringLiteral("group %1 lost entries: %2 after %3")
                    .arg(name)
                    .arg(count)
                    .arg(state.checked);
            for (int i = state.checked + 1; i <= count; ++i) {
                const Node entry = entries.Item(i);
                if (entry.Children().Count() != 0)
                    return QStringLiteral("entry %1 has children").arg(entry.Key());
                const QString key = entry.Key();
                bool ok = key.startsWith(QLatin1Char('C'));
                const qint64 n = ok ? key.mid(1).toLongLong(&ok) : 0;
                // Writing the number back and comparing refuses other spellings of it: C007 reads
                // as 7, and "7" is not "007".
                if (!ok || key.mid(1) != QString::number(n) || n <= 0)
                    return QStringLiteral("malformed key '%1'").arg(key);
                if (n <= state.lastKey)
                    return QStringLiteral("keys out of order in %1: %2 after C%3")
                        .arg(name, key)
                        .arg(state.lastKey);
                if (n <= before)
                    return QStringLiteral("new entry %1 in %2 not after the newest earlier key C%3")
                        .arg(key, name)
                        .arg(before);
                // Repeats within a group or of an earlier step's key are caught by the two tests
                // above. This set finds the same new key in two groups.
                if (!m_stepKeys.insert(n).second)
                    return QStringLiteral("key %1 handed out twice").arg(key);
                state.lastKey = n;
                m_maxKey = std::max(m_maxKey, n);
                if (const QString wrong = CheckShape(name, entry.Text()); !wrong.isEmpty())
                    return wrong;
                ++m_entries;
                // Counts under a name such as tvwDemo.KeyDown, made of the group and the entry's
                // first word.
                ++m_labels[group.Key() + QLatin1Char('.') + entry.Text().section(QLatin1Char(' '), 0, 0)];
            }
            // Moved on only once every new entry of the group has passed; a failure returns before
            // this, and the run ends there.
            state.checked = count;
        }
        // Later keys have to exceed m_maxKey, so the keys of this call need not be remembered and
        // the set stays small.
        m_stepKeys.clear();
        return {};
    }
    qint64 Entries() const { return m_entries; }
    // How many entries of each group and label were seen, for the run's summary.
    QString Tally() const {
        // The map keeps its labels sorted, so summaries of different runs list them in the same
        // order.
        QStringList parts;
        for (const auto& [label, n] : m_labels)
            parts << QStringLiteral("%1 %2").arg(label).arg(n);
        return parts.join(QStringLiteral(", "));
    }

private:
    struct GroupState {
        // How many entries, from the first on, have passed; the next check starts at the one
        // after.
        int checked = 0;
        qint64 lastKey = 0;
    };
    static QString CheckShape(const QString& group, const QString& text) {
        // The two groups follow different rules: tvwColours has one shape, while tvwDemo has one
        // for each label.
        if (group == QLatin1String("tvwColours")) {
            if (!ColoursShape().match(text).hasMatch())
                return QStringLiteral("tvwColours entry of the wrong shape: '%1'").arg(text);
            return {};
        }
        // For an entry without a space, such as DblClick, this is the whole text.
        const QString label = text.section(QLatin1Char(' '), 0, 0);
        const auto it = DemoShapes().find(label);
        // A label without a shape counts as an error, so a new kind of event has to be added to
        // DemoShapes().
        if (it == DemoShapes().end())
            return QStringLiteral("tvwDemo entry with an unknown label: '%1'").arg(text);
        if (!it->second.match(text).hasMatch())
            return QStringLiteral("%1 entry of the wrong shape: '%2'").arg(label, text);
        return {};
    }

    // Becomes null when the tree is destroyed, so a new tree that happens to get the same address
    // is still seen as new.
    QPointer<TreeView> m_log;
    std::map<QString, GroupState> m_seen;
    std::set<qint64> m_stepKeys;
    // The newest key of the whole run, across groups and across logs.
    qint64 m_maxKey = 0;
    qint64 m_entries = 0;
    std::map<QString, qint64> m_labels;
};

} // namespace

// initTestCase starts the program and replaces its dialogs and its drag loop, randomUserActions
// plays the steps, and cleanupTestCase takes everything down. All three share one running program,
// so a step begins with whatever the steps before it left.
class TestSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomUserActions();

private:
    // One random action of a user; returns what it did, for the failure message.
    QString Step();
    // Returns an empty string when all is well, else the first thing found wrong. With full set,
    // the log's row index is recounted whatever m_checks says.
    QString CheckAll(bool full = false);
    // Counts the checks made without full, to space out the recounts of the log.
    int m_checks = 0;

    // Actions.
    QString Click(bool doubleClick);
    QString Drag();
    QString Hover();
    QString Wheel();
    QString Keys();
    QString EditCaption();
    QString ContextMenu();
    QString Button();
    QString CloseMain();
    QString CloseEvents();

    // A visible window a person could act on, and a point of it: the deepest widget there and the
    // point in its coordinates.
    QWidget* AnyWindow();
    std::pair<QWidget*, QPoint> WidgetAt(QWidget* window, QPoint inWindow);
    std::shared_ptr<frmSylvar> AnyMain();
    Qt::KeyboardModifiers Modifiers();
    // Keeps two main windows open, opening one with "&New..." when a step left fewer.
    void KeepTwoMainWindows();

    QTemporaryDir m_desktop;
    quint32 m_seed = 0;
    // Made in initTestCase, since the seed is not known earlier. It stands before m_dialogs, which
    // refers to it, and so is destroyed after it.
    std::unique_ptr<Dice> m_dice;
    std::unique_ptr<RandomDialogs> m_dialogs;
    LogChecker m_log;
    // Set by Drag() before the press and read by the drag runner, which runs inside the simulated
    // mouse moves. It turns null if the window goes away.
    QPointer<QWidget> m_dragWindow; // the window whose tree started the running drag
};

static QtMessageHandler g_previousHandler = nullptr;

// The offscreen platform warns at every window brought to the front; nothing is wrong.
static void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Matches this one warning by its text; every other message goes on to the handler that was
    // there before.
    if (type == QtWarningMsg && message.contains(QLatin1String("does not support raise()")))
        return;
    g_previousHandler(type, context, message);
}

void TestSoak::initTestCase() {
    g_previousHandler = qInstallMessageHandler(QuietHandler);
    QVERIFY(m_desktop.isValid());
    // Two items on the desktop, so the sample paths hold file-system entries beside the virtual ones.
    for (const char* name : {"notes.txt", "report.pdf"}) {
        // Opening for writing creates an empty file, and the QFile closes it at the end of each
        // round.
        QFile f(m_desktop.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Has to be set before Main() builds the windows, so the run shows this folder and not the
    // desktop of whoever runs it.
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetProgramTitle(kTitle);

    bool given = false;
    // A missing or unreadable SOAK_SEED leaves given false and a random seed is taken. 0 is a
    // valid seed.
    m_seed = static_cast<quint32>(qEnvironmentVariable("SOAK_SEED").toUInt(&given));
    if (!given)
        m_seed = QRandomGenerator::system()->generate();
    // Printed before anything of the program runs, so the seed is known even if the run crashes.
    qInfo("soak seed %u (replay with SOAK_SEED=%u)", m_seed, m_seed);
    // The order matters: the dialogs need the dice, and the service must be in place before
    // Main(), so that no real dialog waits for a person.
    m_dice = std::make_unique<Dice>(m_seed);
    m_dialogs = std::make_unique<RandomDialogs>(*m_dice);
    platform::SetDialogService(m_dialogs.get());

    // A drag started in a tree is dropped at a random point of a random tree of the same window,
    // or abandoned; the window system's own drag loop never runs.
    ondo::SetDragRunner([this](QDrag& drag, Qt::DropActions allowed, Qt::DropAction preferred) {
        auto* window = m_dragWindow.data();
        auto mains = MainWindows();
        // One drag in five is given up before it reaches any tree. The draw is made only when
        // there is a window to drop on.
        if (!window || mains.empty() || m_dice->Chance(0.2))
            return Qt::IgnoreAction;
        // Holding the form here keeps it alive while the events below run program code. A drag
        // that began in the events window finds no owner and is ignored.
        std::shared_ptr<frmSylvar> owner;
        for (const auto& w : mains)
            if (w->Window() == window)
                owner = w;
        if (!owner)
            return Qt::IgnoreAction;
        TreeView* target = m_dice->Pick(TreesOf(*owner));
        if (!target || !target->isVisible())
            return Qt::IgnoreAction;
        QWidget* viewport = target->viewport();
        const QPoint at = m_dice->PointIn(viewport->rect());
        // The events come in the order in which Qt sends them to a drop target: enter, move, then
        // either leave or drop. The target may rely on having seen the earlier ones.
        QDragEnterEvent enter(at, allowed, drag.mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, allowed, drag.mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        if (m_dice->Chance(0.2)) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(viewport, &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(at, allowed, drag.mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        // The code that began the drag gets the preferred action only if the target accepted the
        // drop.
        return drop.isAccepted() ? preferred : Qt::IgnoreAction;
    });

    // The program's own start-up: the events window, then the first main window; then a second.
    Main();
    // Opens the second window with the same button press that the steps use.
    KeepTwoMainWindows();
    QCOMPARE(MainWindows().size(), std::size_t(2));
    QVERIFY(Events()->IsLoaded());
}

void TestSoak::cleanupTestCase() {
    // Takes out the runner first, since its lambda holds a pointer to this object.
    ondo::SetDragRunner({});
    for (const auto& form : platform::Forms::Loaded())
        form->Unload();
    // Widgets marked with deleteLater wait for an event loop, and none runs here, so their
    // deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Removed after the forms are unloaded, so a dialog opened while unloading would still be
    // answered.
    platform::SetDialogService(nullptr);
    QCOMPARE(platform::Forms::Count(), 0);
}

void TestSoak::randomUserActions() {
    bool given = false;
    int steps = qEnvironmentVariableIntValue("SOAK_STEPS", &given);
    if (!given || steps <= 0)
        steps = kDefaultSteps;
    QElapsedTimer timer;
    timer.start();
    // Covers the entries and the trees of start-up, so a fault that was there from the beginning
    // is not blamed on the first step.
    QString problem = CheckAll(true);
    QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("at start, seed %1: %2").arg(m_seed).arg(problem)));
    QStringList recent;
    for (int step = 1; step <= steps; ++step) {
        const QString did = Step();
        // Comes before the check, so the state examined includes a window opened to replace a
        // closed one.
        KeepTwoMainWindows();
        // Delivers what the step only queued, so its effects belong to this step's check and not
        // to a later one.
        QCoreApplication::processEvents();
        recent.append(QStringLiteral("%1: %2").arg(step).arg(did));
        // With SOAK_TRACE set, each step is printed once it is done, which helps when a run hangs
        // or crashes and the failure message below is not reached.
        if (qEnvironmentVariableIsSet("SOAK_TRACE"))
            qInfo("%s", qPrintable(recent.last()));
        // Keeps the last eight steps for the failure message.
        if (recent.size() > 8)
            recent.removeFirst();
        // The last step is checked in full, so the log's row index is recounted at the end
        // whatever the number of steps.
        problem = CheckAll(step == steps);
        if (!problem.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1 of seed %2: %3\nlast steps:\n  %4")
                                 .arg(step)
                                 .arg(m_seed)
                                 .arg(problem, recent.join(QStringLiteral("\n  ")))));
    }
    qInfo("soak: %d steps in %.1f s, %lld log entries checked, %d dialogs answered, %zu main windows open "
          "at the end (seed %u)",
          steps, static_cast<double>(timer.elapsed()) / 1000.0, static_cast<long long>(m_log.Entries()),
          m_dialogs->opened, MainWindows().size(), m_seed);
    qInfo("entries seen: %s", qPrintable(m_log.Tally()));
}

QString TestSoak::CheckAll(bool full) {
    // Tested first: if the log is wrong, the trees are not looked at and this is the message
    // reported.
    if (QString wrong = m_log.CheckNewEntries(); !wrong.isEmpty())
        return wrong;
    for (const auto& w : MainWindows())
        for (TreeView* tree : TreesOf(*w)) {
            if (!tree)
                return QStringLiteral("a loaded main window without its trees");
            // Recounted at every step for all trees of all open main windows, so a disagreement is
            // found at the step that caused it.
            if (!TreeTestAccess::CheckIndex(*tree))
                return QStringLiteral("the row index of %1 disagrees with a recount").arg(tree->Name());
        }
    // The log only grows: recounting it at every step would make a long run quadratic.
    if (TreeView* log = Events()->tvwEvents();
        log && (full || ++m_checks % kLogRecountEvery == 0) && !TreeTestAccess::CheckIndex(*log))
        return QStringLiteral("the row index of the log disagrees with a recount");
    return {};
}

QString TestSoak::Step() {
    // Weights of the kinds of action; pointer actions land anywhere in a window.
    struct Kind {
        // A share of the total of all weights and not a percentage; they add up to 98, so Drag
        // with 10 comes in 10 of 98 steps.
        int weight;
        QString (TestSoak::*act)();
    };
    // The first two entries have no function because Click takes an argument. The loop below knows
    // them by position, so they must stay in places 0 and 1; a null pointer elsewhere would be
    // called.
    static const std::vector<Kind> kinds = {
        {24, nullptr}, // click
        {8, nullptr},  // double click
        {10, &TestSoak::Drag},  {8, &TestSoak::Hover},       {4, &TestSoak::Wheel},
        {18, &TestSoak::Keys},  {4, &TestSoak::EditCaption}, {10, &TestSoak::ContextMenu},
        {9, &TestSoak::Button}, {2, &TestSoak::CloseMain},   {1, &TestSoak::CloseEvents},
    };
    int total = 0;
    for (const Kind& k : kinds)
        total += k.weight;
    // Gives 0 to 97, and each weight is taken off until the roll falls below 0. A roll of 35 goes
    // to 11, to 3, then to -7 at the third entry, which is Drag.
    int roll = m_dice->Below(total);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        roll -= kinds[i].weight;
        if (roll < 0) {
            if (i == 0)
                return Click(false);
            if (i == 1)
                return Click(true);
            return (this->*kinds[i].act)();
        }
    }
    return QStringLiteral("nothing");
}

// Every visible window has the same chance, the events window included. The result is null when
// none is visible, which the callers must test.
QWidget* TestSoak::AnyWindow() {
    std::vector<QWidget*> windows;
    for (const auto& w : MainWindows())
        if (w->Window() && w->Window()->isVisible())
            windows.push_back(w->Window());
    // The window is asked for only when the form is loaded.
    if (QWidget* events = Events()->IsLoaded() ? Events()->Window() : nullptr; events && events->isVisible())
        windows.push_back(events);
    return windows.empty() ? nullptr : m_dice->Pick(windows);
}

std::pair<QWidget*, QPoint> TestSoak::WidgetAt(QWidget* window, QPoint inWindow) {
    QWidget* child = window->childAt(inWindow);
    // childAt gives null where no child lies under the point; the window itself is then the
    // target.
    QWidget* target = child ? child : window;
    return {target, target->mapFrom(window, inWindow)};
}

// Returns an owning pointer, so the form object lasts through the action even if the action closes
// its window.
std::shared_ptr<frmSylvar> TestSoak::AnyMain() {
    const auto mains = MainWindows();
    return mains.empty() ? nullptr : m_dice->Pick(mains);
}

Qt::KeyboardModifiers TestSoak::Modifiers() {
    // 85 in 100 actions carry no modifier; the rest are spread evenly over the four choices.
    if (!m_dice->Chance(0.15))
        return Qt::NoModifier;
    static const std::vector<Qt::KeyboardModifiers> mods = {
        Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier};
    return m_dice->Pick(mods);
}

QString TestSoak::Click(bool doubleClick) {
    QWidget* window = AnyWindow();
    if (!window)
        return QStringLiteral("click: no window");
    const QPoint p = m_dice->PointIn(window->rect());
    auto [target, at] = WidgetAt(window, p);
    // The left button is listed three times to give it three chances in five; right and middle
    // have one each.
    static const std::vector<Qt::MouseButton> buttons = {Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
                                                         Qt::RightButton, Qt::MiddleButton};
    const Qt::MouseButton button = m_dice->Pick(buttons);
    const Qt::KeyboardModifiers mods = Modifiers();
    // Put together before the click, since the click may destroy the target and its class name
    // could not be read afterwards.
    const QString what = QStringLiteral("%1 %2 on %3 at %4,%5")
                             .arg(doubleClick ? QStringLiteral("double click") : QStringLiteral("click"))
                             .arg(int(button))
                             .arg(QString::fromLatin1(target->metaObject()->className()))
                             .arg(at.x())
                             .arg(at.y());
    QPointer<QWidget> guard(target);
    // Moves the cursor as well, so code that asks for its position finds the place of the event.
    QCursor::setPos(target->mapToGlobal(at));
    if (doubleClick) {
        // A person's double click begins with an ordinary click. That click may already close the
        // widget, so the second half depends on the guard.
        QTest::mouseClick(target, button, mods, at);
        if (guard)
            QTest::mouseDClick(target, button, mods, at);
    } else {
        QTest::mouseClick(target, button, mods, at);
    }
    return what;
}

QString TestSoak::Drag() {
    QWidget* window = AnyWindow();
    if (!window)
        return QStringLiteral("drag: no window");
    // Most drags start in a tree, where they mean something.
    QWidget* start = nullptr;
    QPoint at;
    // At most one main window matches the chosen one. The events window matches none, and then the
    // start is any point, as decided below.
    for (const auto& w : MainWindows())
        if (w->Window() == window && m_dice->Chance(0.8)) {
            TreeView* tree = m_dice->Pick(TreesOf(*w));
            // An empty or hidden tree leaves start null, which falls through to the random point;
            // Below also needs at least one row.
            if (tree && tree->isVisible() && TreeTestAccess::RowCount(*tree) > 0) {
                start = tree->viewport();
                const Node node =
                    TreeTestAccess::NodeAtRow(*tree, m_dice->Below(TreeTestAccess::RowCount(*tree)));
                const QRect r = tree->VisualRect(node);
                // An empty rectangle means that the row is not in view, so a point of the viewport
                // is taken instead of its centre.
                at = r.isEmpty() ? m_dice->PointIn(start->rect()) : r.center();
            }
        }
    if (!start)
        std::tie(start, at) = WidgetAt(window, m_dice->PointIn(window->rect()));
    // Has to be set before the moves, because a drag can begin inside any of them and its runner
    // reads this.
    m_dragWindow = window;
    QPointer<QWidget> guard(start);
    const Qt::MouseButton button = m_dice->Chance(0.85) ? Qt::LeftButton : Qt::RightButton;
    QCursor::setPos(start->mapToGlobal(at));
    QTest::mousePress(start, button, {}, at);
    const int moves = 1 + m_dice->Below(4);
    QPoint p = at;
    // A move may run a whole drag and drop, and with it code that closes the window, so the guard
    // is tested before every move.
    for (int i = 0; i < moves && guard; ++i) {
        // Each move shifts the point by -30 to 30 in both directions, since Below(61) gives 0 to
        // 60. The point may leave the widget, as a real drag does.
        p += QPoint(m_dice->Below(61) - 30, m_dice->Below(61) - 30);
        QCursor::setPos(start->mapToGlobal(p));
        QTest::mouseMove(start, p);
    }
    if (guard)
        QTest::mouseRelease(start, button, {}, p);
    // The class name is read only while the widget still exists.
    return QStringLiteral("drag with button %1 on %2 from %3,%4 to %5,%6")
        .arg(int(button))
        .arg(guard ? QString::fromLatin1(start->metaObject()->className())
                   : QStringLiteral("a closed widget"))
        .arg(at.x())
        .arg(at.y())
        .arg(p.x())
        .arg(p.y());
}

QString TestSoak::Hover() {
    QWidget* window = AnyWindow();
    if (!window)
        return QStringLiteral("hover: no window");
    const int moves = 1 + m_dice->Below(6);
    for (int i = 0; i < moves; ++i) {
        // The widget is looked up again for every move, so a widget that vanished through the move
        // before is not used.
        auto [target, at] = WidgetAt(window, m_dice->PointIn(window->rect()));
        QCursor::setPos(target->mapToGlobal(at));
        QTest::mouseMove(target, at);
    }
    return QStringLiteral("hover, %1 moves").arg(moves);
}

QString TestSoak::Wheel() {
    QWidget* window = AnyWindow();
    if (!window)
        return QStringLiteral("wheel: no window");
    auto [target, at] = WidgetAt(window, m_dice->PointIn(window->rect()));
    // 120 is one notch of a common wheel, so this is one to three notches either way, from -360 to
    // 360.
    const int delta = (m_dice->Chance(0.5) ? 1 : -1) * 120 * (1 + m_dice->Below(3));
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Modifiers(),
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
    return QStringLiteral("wheel %1 on %2")
        .arg(delta)
        .arg(QString::fromLatin1(target->metaObject()->className()));
}

QString TestSoak::Keys() {
    // Keys go where the keyboard focus is, as for a person; without a focus, to a random tree.
    QWidget* target = QApplication::focusWidget();
    if (!target || !target->isVisible()) {
        auto w = AnyMain();
        if (!w)
            return QStringLiteral("keys: no window");
        TreeView* tree = m_dice->Pick(TreesOf(*w));
        if (!tree || !tree->isVisible())
            return QStringLiteral("keys: no tree");
        // target is also set by hand, so the first key has a receiver even if no focus widget is
        // reported yet.
        tree->setFocus(Qt::OtherFocusReason);
        target = tree;
    }
    // Keys that move, open, edit and leave, with a few letters and a digit for typing, for
    // searching by caption and for access keys.
    static const std::vector<int> keys = {
        Qt::Key_Up,     Qt::Key_Down,     Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Home,     Qt::Key_End,
        Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Space,    Qt::Key_Return, Qt::Key_Escape,   Qt::Key_F2,
        Qt::Key_Tab,    Qt::Key_Backtab,  Qt::Key_Plus,     Qt::Key_Minus,  Qt::Key_Asterisk, Qt::Key_Delete,
        Qt::Key_A,      Qt::Key_S,        Qt::Key_T,        Qt::Key_1,      Qt::Key_N,        Qt::Key_C,
        Qt::Key_R,      Qt::Key_H,        Qt::Key_Backspace};
    const int count = 1 + m_dice->Below(4);
    QStringList pressed;
    for (int i = 0; i < count; ++i) {
        // Read again before each key: Tab or an editor opened by F2 moves the focus, and a
        // person's next key would follow it.
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->isVisible())
            target = focus;
        const int key = m_dice->Pick(keys);
        // Access keys (Alt with a letter) reach the buttons and the check box of the window.
        const Qt::KeyboardModifiers mods =
            (key >= Qt::Key_A && key <= Qt::Key_Z && m_dice->Chance(0.2)) ? Qt::AltModifier : Modifiers();
        // Noted before the key is sent, so a key that closes its window still appears in the
        // report.
        pressed << QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key))).toString();
        QPointer<QWidget> guard(target);
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
        // With the target gone there is nothing to send further keys to, so the rest of the
        // sequence is dropped.
        if (!guard)
            break;
    }
    return QStringLiteral("keys %1").arg(pressed.join(QLatin1Char(' ')));
}

QString TestSoak::EditCaption() {
    // Selects a node of a tree whose captions can be edited, presses F2 and types a caption.
    auto w = AnyMain();
    if (!w)
        return QStringLiteral("edit: no window");
    // Limited to these two of the four trees, as the ones whose captions can be edited.
    TreeView* tree = m_dice->Chance(0.5) ? w->tvwDemo() : w->tvwNumbers();
    if (!tree || TreeTestAccess::RowCount(*tree) == 0)
        return QStringLiteral("edit: empty tree");
    const Node node = TreeTestAccess::NodeAtRow(*tree, m_dice->Below(TreeTestAccess::RowCount(*tree)));
    const QRect r = tree->VisualRect(node);
    // Without a place on the screen there is no point to click on.
    if (r.isEmpty())
        return QStringLiteral("edit: node out of view");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::keyClick(tree, Qt::Key_F2);
    // The editor is recognised by having taken the focus. If the focus is still on the tree, or
    // nowhere, no editing began and typing would act on the tree instead.
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == tree)
        return QStringLiteral("edit: no editor opened");
    static const std::vector<QString> texts = {QStringLiteral("renamed"), QStringLiteral(""),
                                               QStringLiteral("(x) y"), QStringLiteral("<i>z</i>")};
    const QString text = m_dice->Pick(texts);
    QPointer<QWidget> guard(editor);
    // Selects the old caption, so the text typed next replaces it and is not added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (guard)
        QTest::keyClicks(editor, text);
    // Three in four edits are committed with Return; Escape gives up the others.
    const bool commit = m_dice->Chance(0.75);
    if (guard)
        QTest::keyClick(editor, commit ? Qt::Key_Return : Qt::Key_Escape);
    return QStringLiteral("edit caption of %1 in %2 to '%3', %4")
        .arg(node.Key(), tree->Name(), text, commit ? QStringLiteral("Return") : QStringLiteral("Escape"));
}

QString TestSoak::ContextMenu() {
    auto w = AnyMain();
    if (!w)
        return QStringLiteral("menu: no window");
    TreeView* tree = w->tvwDemo();
    if (!tree || TreeTestAccess::RowCount(*tree) == 0)
        return QStringLiteral("menu: empty tree");
    const Node node = TreeTestAccess::NodeAtRow(*tree, m_dice->Below(TreeTestAccess::RowCount(*tree)));
    const QRect r = tree->VisualRect(node);
    if (r.isEmpty())
        return QStringLiteral("menu: node out of view");
    // Read before the click, because the menu's answer may remove the node.
    const QString key = node.Key();
    QCursor::setPos(tree->viewport()->mapToGlobal(r.center()));
    // The menu that this opens is answered by RandomDialogs::PopupMenu, so the click comes back
    // with the choice already carried out or the menu dismissed.
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, r.center());
    return QStringLiteral("context menu on %1").arg(key);
}

QString TestSoak::Button() {
    auto w = AnyMain();
    if (!w)
        return QStringLiteral("button: no window");
    std::vector<QAbstractButton*> buttons = {w->cmdClear(), w->cmdRepopulate(), w->chkHistory()};
    // Keeps the number of windows from growing with the length of the run.
    if (MainWindows().size() < kMaxMainWindows)
        buttons.push_back(w->cmdNewInstance());
    QAbstractButton* button = m_dice->Pick(buttons);
    // Read before the press, so the report does not depend on what the press does to the window.
    const QString text = button->text();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return QStringLiteral("button %1").arg(text);
}

QString TestSoak::CloseMain() {
    auto mains = MainWindows();
    // The last main window is not closed here, so this action by itself does not end the program's
    // work.
    if (mains.size() < 2)
        return QStringLiteral("close: only one main window");
    auto w = m_dice->Pick(mains);
    w->Window()->close(); // as the window manager's close button does
    return QStringLiteral("close a main window");
}

QString TestSoak::CloseEvents() {
    if (!Events()->IsLoaded() || !Events()->Window() || !Events()->Window()->isVisible())
        return QStringLiteral("close events: not shown");
    // The next check meets another log tree, or none; LogChecker then starts its groups again but
    // still demands rising keys.
    Events()->Window()->close();
    return QStringLiteral("close the events window");
}

void TestSoak::KeepTwoMainWindows() {
    // Access keys and random clicks may press "&New..." too: a person closes the extra windows.
    for (auto mains = MainWindows(); mains.size() > kMaxMainWindows; mains = MainWindows())
        mains.back()->Window()->close();
    // Counted afresh in every round, because the loop ends when the window is really in the list
    // and not when the button was pressed.
    while (MainWindows().size() < 2) {
        const auto mains = MainWindows();
        // Without a main window there is no "&New..." to press, so one is made directly. The local
        // pointer ends with the round, and the list of loaded forms has to hold the form from then
        // on.
        if (mains.empty()) {
            auto w = std::make_shared<frmSylvar>();
            w->Show();
            continue;
        }
        QAbstractButton* button = mains.front()->cmdNewInstance();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
}

// The test class is declared in this .cpp file, so the moc output included below must come after
// it.
QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
