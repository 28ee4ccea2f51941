// Keyboard access to the tree view and its window, through real key input: type-ahead search (the
// next shown node whose caption starts with the typed prefix, the prefix restarting after a pause,
// as a user's selection), the tab order a window's design stores, and the access keys of the
// buttons, the check box and a label.

#include "binding/treetest.h"
#include "ondotreeview/treeview_p.h"
#include "platform/controls/controls.h"
#include "treecontrol/treeview.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>

using ondo::Node;
using ondo::TreeView;

namespace {

// The clock of type-ahead, moved by the tests instead of waiting.
std::int64_t g_now = 1'000'000;
std::int64_t TestClock() {
    return g_now;
}

} // namespace

class TestTreeAccessKeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typeAhead_data();
    void typeAhead();
    void typeAheadIsAUserSelection();
    void typeAheadSkipsKeysTakenElsewhere_data();
    void typeAheadSkipsKeysTakenElsewhere();
    void tabOrderAsStored();
    void accessKeys_data();
    void accessKeys();
};

void TestTreeAccessKeys::initTestCase() {
    OndoTreeView::TypeAhead::SetClock(&TestClock);
}

void TestTreeAccessKeys::cleanupTestCase() {
    OndoTreeView::TypeAhead::SetClock(nullptr);
}

// A tree of fruit: Apple, apricot, Banana, Blueberry, Cherry, Citrus (collapsed: Clementine),
// Sub-item 1, Sub-item 2.
struct FruitTree {
    TreeView tree;
    FruitTree() {
        const char* captions[] = {"Apple",  "apricot", "Banana",     "Blueberry",
                                  "Cherry", "Citrus",  "Sub-item 1", "Sub-item 2"};
        for (const char* c : captions)
            treetest::Add(tree, QString::fromLatin1(c));
        treetest::Add(tree, QStringLiteral("Cl"), tree.GetNodes().Item(QStringLiteral("Citrus")),
                      QStringLiteral("Clementine"));
        tree.resize(200, 200);
        tree.show();
        tree.setFocus();
    }
    QString Selected() const {
        return tree.SelectedItem().IsNothing() ? QString() : tree.SelectedItem().Text();
    }
};

void TestTreeAccessKeys::typeAhead_data() {
    // Steps: text to type, or "pause" (longer than the keyboard input interval), or "=caption" to
    // check the selection at that point; "=" alone: nothing selected.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("first match") << QStringList{"a", "=Apple"};
    QTest::newRow("prefix grows, selection stays while it matches")
        << QStringList{"a", "=Apple", "p", "=Apple", "r", "=apricot"};
    QTest::newRow("ignores case") << QStringList{"A", "P", "R", "=apricot", "pause", "bLU", "=Blueberry"};
    QTest::newRow("one letter again steps on")
        << QStringList{"b", "=Banana", "b", "=Blueberry", "b", "=Banana"};
    QTest::newRow("pause restarts the prefix") << QStringList{"c", "=Cherry", "pause", "b", "=Banana"};
    QTest::newRow("no pause: no match, selection stays") << QStringList{"c", "=Cherry", "b", "=Cherry"};
    QTest::newRow("a new search moves on from the selection")
        << QStringList{"sub", "=Sub-item 1", "pause", "sub", "=Sub-item 2", "pause", "sub", "=Sub-item 1"};
    QTest::newRow("wraps past the last row")
        << QStringList{"sub", "pause", "sub", "=Sub-item 2", "pause", "a", "=Apple"};
    QTest::newRow("hidden nodes are not found") << QStringList{"cl", "=Cherry", "pause", "ci", "=Citrus"};
    QTest::newRow("nothing matches: nothing selected") << QStringList{"x", "="};
}

void TestTreeAccessKeys::typeAhead() {
    QFETCH(QStringList, steps);
    FruitTree f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    for (const QString& step : steps) {
        if (step == QLatin1String("pause")) {
            g_now += QApplication::keyboardInputInterval();
        } else if (step.startsWith(QLatin1Char('='))) {
            QCOMPARE(f.Selected(), step.mid(1));
        } else {
            QTest::keyClicks(&f.tree, step);
            g_now += 1; // keys typed in quick succession
        }
    }
}

void TestTreeAccessKeys::typeAheadIsAUserSelection() {
    FruitTree f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    QStringList events;
    connect(&f.tree, &TreeView::KeyPress, this,
            [&](std::int16_t& k) { events << QStringLiteral("KeyPress %1").arg(k); });
    connect(&f.tree, &TreeView::SelectedNodeChanged, this,
            [&] { events << QStringLiteral("SelectedNodeChanged ") + f.Selected(); });
    QTest::keyClicks(&f.tree, QStringLiteral("ba"));
    QCOMPARE(events, (QStringList{"KeyPress 98", "SelectedNodeChanged Banana", "KeyPress 97"}));
    // Expanding in single-selection trees follows a user's selection too.
    f.tree.SetSingleSel(true);
    g_now += QApplication::keyboardInputInterval();
    QTest::keyClicks(&f.tree, QStringLiteral("ci"));
    QCOMPARE(f.Selected(), QStringLiteral("Citrus"));
    QVERIFY(f.tree.SelectedItem().Expanded());
}

void TestTreeAccessKeys::typeAheadSkipsKeysTakenElsewhere_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("swallowKeyAscii");
    QTest::newRow("the handler swallows the character") << int(Qt::Key_B) << 0 << true;
    QTest::newRow("Ctrl+letter") << int(Qt::Key_B) << int(Qt::ControlModifier) << false;
    QTest::newRow("Alt+letter") << int(Qt::Key_B) << int(Qt::AltModifier) << false;
}

void TestTreeAccessKeys::typeAheadSkipsKeysTakenElsewhere() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, swallowKeyAscii);
    FruitTree f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.tree));
    f.tree.GetNodes().Item(QStringLiteral("Apple")).SetSelected(true);
    if (swallowKeyAscii)
        connect(&f.tree, &TreeView::KeyPress, this, [](std::int16_t& k) { k = 0; });
    QTest::keyClick(&f.tree, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.Selected(), QStringLiteral("Apple"));
    // The next plain letter still searches.
    g_now += QApplication::keyboardInputInterval();
    disconnect(&f.tree, &TreeView::KeyPress, this, nullptr);
    QTest::keyClick(&f.tree, Qt::Key_C);
    QCOMPARE(f.Selected(), QStringLiteral("Cherry"));
}

// A window laid out as the program's: two labelled trees, three buttons and a check box, created in
// one order and given another tab order by their design.
struct KeysWindow {
    QWidget window;
    platform::Label* lblFirst;
    platform::Label* lblSecond;
    TreeView* tvwFirst;
    TreeView* tvwSecond;
    platform::CommandButton* cmdNew;
    platform::CommandButton* cmdClear;
    platform::CommandButton* cmdRepopulate;
    platform::CheckBox* chkHistory;
    QStringList clicks;

    KeysWindow() {
        window.resize(500, 300);
        // Every control is owned by the window.
        cmdRepopulate = new platform::CommandButton(&window);
        cmdRepopulate->SetCaption(QStringLiteral("&Repopulate"));
        cmdClear = new platform::CommandButton(&window);
        cmdClear->SetCaption(QStringLiteral("&Clear"));
        cmdNew = new platform::CommandButton(&window);
        cmdNew->SetCaption(QStringLiteral("&New..."));
        chkHistory = new platform::CheckBox(&window);
        chkHistory->SetCaption(QStringLiteral("&History Mode"));
        lblSecond = new platform::Label(&window);
        lblSecond->SetCaption(QStringLiteral("&Second tree"));
        tvwSecond = new TreeView(&window);
        lblFirst = new platform::Label(&window);
        lblFirst->SetCaption(QStringLiteral(" First tree"));
        tvwFirst = new TreeView(&window);
        for (TreeView* t : {tvwFirst, tvwSecond})
            t->GetNodes().Add(Node(), 0, QStringLiteral("k"), QStringLiteral("Node"));
        int left = 0;
        for (QWidget* w : std::initializer_list<QWidget*>{lblFirst, tvwFirst, lblSecond, tvwSecond, cmdNew,
                                                          cmdClear, cmdRepopulate, chkHistory}) {
            w->setGeometry(left, 10, 55, 40);
            left += 60;
        }
        const std::pair<platform::Control*, int> order[] = {
            {lblFirst, 0}, {tvwFirst, 1}, {lblSecond, 2},      {tvwSecond, 3},
            {cmdNew, 8},   {cmdClear, 9}, {cmdRepopulate, 10}, {chkHistory, 11}};
        std::vector<platform::Control*> controls;
        for (const auto& [control, tab] : order) {
            control->SetTabIndex(tab);
            controls.push_back(control);
        }
        // Handed over in creation order; the tab indexes decide.
        std::reverse(controls.begin(), controls.end());
        platform::ApplyTabOrder(controls);
        QObject::connect(cmdNew, &platform::CommandButton::Click,
                         [this] { clicks << QStringLiteral("New"); });
        QObject::connect(cmdClear, &platform::CommandButton::Click,
                         [this] { clicks << QStringLiteral("Clear"); });
        QObject::connect(cmdRepopulate, &platform::CommandButton::Click,
                         [this] { clicks << QStringLiteral("Repopulate"); });
        QObject::connect(chkHistory, &platform::CheckBox::Click,
                         [this] { clicks << QStringLiteral("History %1").arg(chkHistory->Value()); });
        window.show();
    }
};

void TestTreeAccessKeys::tabOrderAsStored() {
    KeysWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.tvwFirst->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.tvwFirst);
    const QList<QWidget*> forward = {w.tvwSecond,     w.cmdNew,     w.cmdClear,
                                     w.cmdRepopulate, w.chkHistory, w.tvwFirst};
    for (QWidget* expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.chkHistory);
}

void TestTreeAccessKeys::accessKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("click");       // what the key pressed, empty for none
    QTest::addColumn<QString>("focusedName"); // the control that has the focus after it
    // A push button's access key presses it and leaves the focus where it was.
    QTest::newRow("Alt+N presses New...")
        << int(Qt::Key_N) << QStringLiteral("New") << QStringLiteral("First tree");
    QTest::newRow("Alt+C presses Clear")
        << int(Qt::Key_C) << QStringLiteral("Clear") << QStringLiteral("First tree");
    QTest::newRow("Alt+R presses Repopulate")
        << int(Qt::Key_R) << QStringLiteral("Repopulate") << QStringLiteral("First tree");
    QTest::newRow("Alt+H ticks History Mode")
        << int(Qt::Key_H) << QStringLiteral("History 1") << QStringLiteral("History Mode");
    QTest::newRow("Alt+S leads to the tree after its label")
        << int(Qt::Key_S) << QString() << QStringLiteral("Second tree");
}

void TestTreeAccessKeys::accessKeys() {
    QFETCH(int, key);
    QFETCH(QString, click);
    QFETCH(QString, focusedName);
    KeysWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // From inside a tree: the access key wins over the tree's own keys (type-ahead included).
    w.tvwFirst->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.tvwFirst);
    QTest::keyClick(w.tvwFirst, static_cast<Qt::Key>(key), Qt::AltModifier);
    // A button's access key clicks it as a short animated press.
    QTRY_COMPARE(w.clicks, click.isEmpty() ? QStringList() : QStringList{click});
    auto focusedAs = [] {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        return iface ? iface->text(QAccessible::Name) : QString();
    };
    QTRY_COMPARE(focusedAs(), focusedName);
    QCOMPARE(w.tvwFirst->SelectedItem().IsNothing(), true);
}

QTEST_MAIN(TestTreeAccessKeys)
#include "tst_treeaccess_keys.moc"
