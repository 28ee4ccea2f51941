// The events window: entry keys and texts, group nodes, the newest entry selected and in view,
// logging after the user closed the window, keys past the 32-bit range, the resize rule.

#include "eventlog/frmevents.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "treecontrol/treeview.h"

#include "program/programtest.h"
#include <QScrollBar>
#include <QtTest>

using platform::Forms::Count;

// Reads and sets the events window's key counter, which the window keeps private: it names a class
// of this name its friend (src/eventlog/frmevents.h).
class EventLogKeyCounter {
public:
    // Returns the number in the key of the entry logged last, not the next one to be given out:
    // after C2147483649 it is 2147483649.
    static std::int64_t KeyCount(const frmEvents& events) { return events.m_lKeyCount; }
    // The next entry logged takes value + 1, so setting 2147483646 makes the next key C2147483647.
    static void SetKeyCount(frmEvents& events, std::int64_t value) { events.m_lKeyCount = value; }
};

// Every test builds its own frmEvents, so numbering starts at C1 and the expected keys do not
// depend on the order in which the tests run.
class TestEventLog : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void keysAndGroups();
    void entryText_data();
    void entryText();
    void newestEntryInView_data();
    void newestEntryInView();
    void loggingAfterUserClosed();
    void keysPastInt32Max();
    void resizeKeepsMargins_data();
    void resizeKeepsMargins();
    void resizeRefusedLeavesTree_data();
    void resizeRefusedLeavesTree();

private:
    // A control that raises nothing: only its Name is logged.
    struct Source {
        // The label is created without a parent. Its name becomes the key and caption of the group
        // its events go to, so two Sources with different names yield two groups.
        explicit Source(const QString& name) : label(nullptr) { label.SetName(name); }
        platform::Label label;
    };
};

namespace {

// Lists the direct children only, in tree order, so comparing the result checks the order of
// logging as well as the keys.
QStringList ChildKeys(const ondo::Node& node) {
    QStringList keys;
    for (const ondo::Node& child : programtest::Items(node.Children()))
        keys << child.Key();
    return keys;
}

// Joins each root's key and caption with a slash, as in "tvwDemo/tvwDemo", so that one comparison
// covers both. Walking GetNodes() gives the roots alone, although looking up a key in it also
// finds entries inside the groups.
QStringList RootKeys(ondo::TreeView& tree) {
    QStringList keys;
    for (const ondo::Node& root : programtest::Items(tree.GetNodes()))
        keys << root.Key() + QLatin1Char('/') + root.Text();
    return keys;
}

// The node's row lies wholly within the viewport's height (a long caption may run past its width).
bool InView(ondo::TreeView& tree, const ondo::Node& node) {
    const QRect rect = tree.VisualRect(node);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the strict comparison:
    // in a viewport 100 pixels high, a 20 pixel row at top 80 has bottom 99 and counts as in view,
    // while one at top 81 does not.
    return !rect.isEmpty() && rect.top() >= 0 && rect.bottom() < tree.viewport()->height();
}

} // namespace

// Qt Test calls this after each test function and each data row. The count must be back to zero so
// that no loaded window carries over into the next test.
void TestEventLog::cleanup() {
    programtest::UnloadAll();
    QCOMPARE(Count(), 0);
}

void TestEventLog::keysAndGroups() {
    auto events = std::make_shared<frmEvents>();
    Source demo(QStringLiteral("tvwDemo")), colours(QStringLiteral("tvwColours"));
    events->LogEvent(demo.label, QStringLiteral("GotFocus"), QString());
    // Logged between the two tvwDemo events on purpose: this entry takes number 2, which leaves C1
    // and C3 in the first group and shows that the groups share one counter.
    events->LogEvent(colours.label, QStringLiteral("NodeCheck"), QStringLiteral("1SUB2, Checked=True"));
    events->LogEvent(demo.label, QStringLiteral("Click"), QString());

    ondo::TreeView& tree = *events->tvwEvents();
    // One group per control name, at the root, in order of first use; key and caption the name.
    QCOMPARE(RootKeys(tree), (QStringList{"tvwDemo/tvwDemo", "tvwColours/tvwColours"}));
    // The first key of a window object is C1, counted across groups.
    QCOMPARE(ChildKeys(tree.GetNodes().Item(QStringLiteral("tvwDemo"))), (QStringList{"C1", "C3"}));
    QCOMPARE(ChildKeys(tree.GetNodes().Item(QStringLiteral("tvwColours"))), QStringList{"C2"});
    QCOMPARE(tree.GetNodes().Item(QStringLiteral("C2")).Text(),
             QStringLiteral("NodeCheck (1SUB2, Checked=True)"));
    QCOMPARE(tree.GetNodes().Item(QStringLiteral("C2")).Image(), -1);
    QCOMPARE(tree.GetNodes().Item(QStringLiteral("tvwDemo")).Image(), -1);
    QVERIFY(!events->Visible()); // logging loads the window but never shows it
}

// The rule under test: parameters are put in parentheses after the event name, and the parentheses
// are dropped only when the string is empty.
void TestEventLog::entryText_data() {
    QTest::addColumn<QString>("eventName");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty parameters") << "Click"
                                      << ""
                                      << "Click";
    // A blank is not an empty string and is not trimmed, so the parentheses stay.
    QTest::newRow("one blank") << "Click"
                               << " "
                               << "Click ( )";
    QTest::newRow("node event") << "NodeDblClick"
                                << "Sub-item 3 (1SUB3)"
                                << "NodeDblClick (Sub-item 3 (1SUB3))";
    // The angle brackets must come back from Text() exactly as they were passed in.
    QTest::newRow("markup stays text") << "AfterLabelEdit"
                                       << "1TOP, NewString=<b>x</b>,Cancel=False"
                                       << "AfterLabelEdit (1TOP, NewString=<b>x</b>,Cancel=False)";
}

void TestEventLog::entryText() {
    QFETCH(QString, eventName);
    QFETCH(QString, params);
    QFETCH(QString, text);
    auto events = std::make_shared<frmEvents>();
    Source demo(QStringLiteral("tvwDemo"));
    events->LogEvent(demo.label, eventName, params);
    QCOMPARE(events->tvwEvents()->GetNodes().Item(QStringLiteral("C1")).Text(), text);
}

void TestEventLog::newestEntryInView_data() {
    QTest::addColumn<bool>("collapseGroup");
    QTest::newRow("user collapsed the group") << true;
    QTest::newRow("user scrolled away") << false;
}

void TestEventLog::newestEntryInView() {
    QFETCH(bool, collapseGroup);
    auto events = std::make_shared<frmEvents>();
    events->Show();
    QVERIFY(QTest::qWaitForWindowExposed(events->Window()));
    ondo::TreeView& tree = *events->tvwEvents();
    Source demo(QStringLiteral("tvwDemo"));
    // Keys run from C1 to C200. That many rows are taller than the viewport, so the group row and
    // the last entry cannot both be in view; the checks after the Home key rely on this.
    for (int i = 0; i < 200; ++i)
        events->LogEvent(demo.label, QStringLiteral("MouseMove"),
                         QStringLiteral("Button=0,Shift=0,X=%1,Y=0").arg(i));
    ondo::Node group = tree.GetNodes().Item(QStringLiteral("tvwDemo"));
    QVERIFY(InView(tree, tree.GetNodes().Item(QStringLiteral("C200"))));

    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Home); // the user goes to the top: the group row
    QTRY_VERIFY(InView(tree, group));
    QVERIFY(!InView(tree, tree.GetNodes().Item(QStringLiteral("C200"))));
    if (collapseGroup) {
        // Left acts on the current node, which is the group only because Home was pressed first.
        QTest::keyClick(&tree, Qt::Key_Left);
        QTRY_VERIFY(!group.Expanded());
    }

    // With the group collapsed, the new entry can only come into view if logging expands the group
    // again; in the other row the group is still open and scrolling alone is needed.
    events->LogEvent(demo.label, QStringLiteral("Click"), QString());
    ondo::Node newest = tree.GetNodes().Item(QStringLiteral("C201"));
    QVERIFY(group.Expanded());
    QCOMPARE(tree.SelectedItem(), newest);
    QVERIFY(InView(tree, newest));
}

void TestEventLog::loggingAfterUserClosed() {
    auto events = std::make_shared<frmEvents>();
    events->Show();
    Source demo(QStringLiteral("tvwDemo"));
    events->LogEvent(demo.label, QStringLiteral("GotFocus"), QString());
    events->LogEvent(demo.label, QStringLiteral("LostFocus"), QString());
    // Closing unloads the form, but the shared pointer keeps the frmEvents object and with it the
    // key counter. That is why the entry logged next is C3 and not C1.
    events->Window()->close(); // as the title bar's close button does
    QVERIFY(!events->IsLoaded());

    events->LogEvent(demo.label, QStringLiteral("Click"), QString());
    QVERIFY(events->IsLoaded());
    QVERIFY(!events->Visible());
    // A new, empty log with the numbering carried on.
    ondo::TreeView& tree = *events->tvwEvents();
    QCOMPARE(RootKeys(tree), QStringList{"tvwDemo/tvwDemo"});
    QCOMPARE(ChildKeys(tree.GetNodes().Item(QStringLiteral("tvwDemo"))), QStringList{"C3"});
}

void TestEventLog::keysPastInt32Max() {
    auto events = std::make_shared<frmEvents>();
    // One below the largest 32-bit signed value, so the three entries fall on the limit, one past
    // it and two past it. A counter or key conversion of 32 bits would fail from the second entry
    // on.
    EventLogKeyCounter::SetKeyCount(*events, 2147483646);
    Source demo(QStringLiteral("tvwDemo"));
    for (int i = 0; i < 3; ++i)
        events->LogEvent(demo.label, QStringLiteral("Click"), QString());
    QCOMPARE(ChildKeys(events->tvwEvents()->GetNodes().Item(QStringLiteral("tvwDemo"))),
             (QStringList{"C2147483647", "C2147483648", "C2147483649"}));
    QCOMPARE(EventLogKeyCounter::KeyCount(*events), std::int64_t{2147483649});
}

// The tree keeps 60 twips free on each side, 120 in all. At 235 pixels the client is 3525 twips
// wide and the tree 3405.
void TestEventLog::resizeKeepsMargins_data() {
    QTest::addColumn<QSize>("client"); // pixels, 15 twips each
    QTest::newRow("stored size") << QSize(235, 249);
    QTest::newRow("larger") << QSize(600, 420);
    QTest::newRow("smaller") << QSize(90, 60);
    // 8 pixels are 120 twips, which leaves the tree a size of exactly 0: the smallest client that
    // is still laid out.
    QTest::newRow("exactly two margins") << QSize(8, 8);
}

void TestEventLog::resizeKeepsMargins() {
    QFETCH(QSize, client);
    auto events = std::make_shared<frmEvents>();
    events->Show();
    events->Window()->resize(client);
    ondo::TreeView& tree = *events->tvwEvents();
    // The new size may arrive only after events are processed, so this waits for it before the
    // tree's position is read.
    QTRY_COMPARE(events->ScaleWidth(), client.width() * 15.0);
    QCOMPARE(tree.Left(), 60.0);
    QCOMPARE(tree.Top(), 60.0);
    QCOMPARE(tree.Width(), events->ScaleWidth() - 120);
    QCOMPARE(tree.Height(), events->ScaleHeight() - 120);
}

// 7 pixels are 105 twips, less than the two margins, so the tree would need a size of -15. One
// dimension too small is enough to leave both unchanged.
void TestEventLog::resizeRefusedLeavesTree_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("too narrow") << QSize(7, 300) << false;
    QTest::newRow("too low") << QSize(300, 7) << false;
    QTest::newRow("minimised") << QSize(400, 300) << true;
}

void TestEventLog::resizeRefusedLeavesTree() {
    QFETCH(QSize, client);
    QFETCH(bool, minimise);
    // Records any dialog requested during the test, so the last check can show that a refused
    // resize passes without a message.
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogService scope(dialogs);
    auto events = std::make_shared<frmEvents>();
    events->Show();
    QWidget* window = events->Window();
    window->resize(400, 300);
    ondo::TreeView& tree = *events->tvwEvents();
    // Waits for the 400 pixel layout, 6000 - 120 = 5880 twips, before the geometry is stored.
    // Stored earlier, it could be that of the former size, and the final comparison would fail.
    QTRY_COMPARE(tree.Width(), 400 * 15.0 - 120);
    const QRect before = tree.geometry();

    if (minimise) {
        window->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents();
        // A minimised window reports a width of 0, which puts it under the same rule as a client
        // that is too small.
        QCOMPARE(events->ScaleWidth(), 0.0);
    } else {
        window->resize(client);
        // Waits on the window's own size, because the tree is expected not to change and so gives
        // no sign that the resize has happened.
        QTRY_COMPARE(window->size(), client);
    }
    QCOMPARE(tree.geometry(), before);
    QVERIFY(dialogs.asked.empty());
}

// Creates the application and runs the private slots in the order declared, taking the rows for a
// test from the slot of the same name ending in _data.
QTEST_MAIN(TestEventLog)
#include "tst_eventlog.moc"
