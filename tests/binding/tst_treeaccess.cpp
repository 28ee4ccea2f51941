// The tree view as assistive technology reads it through Qt's accessibility interfaces: the tree
// and its rows (names, levels, states), the table and table-cell interfaces, the actions, the names
// of the labels, buttons and check box, the cache of row interfaces, and the notifications the
// tree sends (row-inserted changes on append, never a reset; selection, focus, expansion, names and
// check marks), and those of a selection of many nodes.
//
// Runs on the real window system with an accessibility bus (tests/a11y/with_a11y_bus.sh), where
// Qt's accessibility is active; a recording update handler stands in for the bridge.

#include "binding/treetest.h"
#include "binding/treetestaccess.h"
#include "platform/controls/controls.h"
#include "treecontrol/treeview.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>
#include <vector>

using ondo::Node;
using ondo::TreeTestAccess;
using ondo::TreeView;

namespace {

// One notification as a client saw it when it arrived.
struct Seen {
    QAccessible::Event type = QAccessible::InvalidEvent;
    // The row the event is about; it stays negative for events about the tree as a whole, and then
    // the name and the three state flags below keep their defaults.
    int child = -1;
    int change = -1; // QAccessibleTableModelChangeEvent::ModelChangeType
    // First and last row of a table change, both inclusive; -1 for other events.
    int first = -1;
    int last = -1;
    QString name; // the row's name, for events about a row
    bool selected = false;
    bool expanded = false;
    bool checked = false;
    int rows = -1; // the tree's child count then
};

// Record() appends here and init() empties it before each test function and each data row. A test
// notes the size before it acts and later describes what came after that point.
std::vector<Seen> g_seen;

// Reads the interfaces while the event is being delivered, so a Seen holds the name, states and
// row count of that moment. Reading them later would show the final state and hide a notification
// sent too early.
void Record(QAccessibleEvent* event) {
    // Only the trees' own notifications, about their rows and their table; what Qt sends about
    // every widget (the tree's focus as a widget, say) is not the subject here.
    if (!qobject_cast<TreeView*>(event->object()))
        return;
    // An event with a negative child is not about a row. Three kinds are kept all the same because
    // they concern the tree as a whole: table changes, the tree's own focus, and the summary of a
    // large selection change.
    if (event->child() < 0 && event->type() != QAccessible::TableModelChanged &&
        event->type() != QAccessible::Focus && event->type() != QAccessible::SelectionWithin)
        return;
    Seen s;
    s.type = event->type();
    s.child = event->child();
    if (event->type() == QAccessible::TableModelChanged) {
        // The cast relies on Qt's pairing of this event type with this event class, which the
        // check above has established.
        auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        s.change = change->modelChangeType();
        s.first = change->firstRow();
        s.last = change->lastRow();
    }
    // notifications() compares this count with the tree's real one to see that the event came
    // after the change.
    if (QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(event->object()))
        s.rows = tree->childCount();
    // For a child of 0 or more Qt hands out the row's interface here, otherwise the tree's own.
    // The test on the child keeps the tree's name from being stored as a row's name.
    if (QAccessibleInterface* iface = event->accessibleInterface(); iface && s.child >= 0) {
        s.name = iface->text(QAccessible::Name);
        const QAccessible::State st = iface->state();
        s.selected = st.selected;
        s.expanded = st.expanded;
        s.checked = st.checked;
    }
    g_seen.push_back(s);
}

// Gives each notification the short text that the data tables expect, for example "rows inserted
// 3-3" or "selection 3 Nuts". Changing a wording here means changing the tables too.
QString Describe(const Seen& s) {
    switch (s.type) {
    case QAccessible::TableModelChanged: {
        // Indexed by Qt's ModelChangeType, so the order must follow that enumeration: a change of
        // 2 is "inserted" and 4 is "removed".
        const char* kinds[] = {"reset", "data", "inserted", "columns inserted", "removed", "columns removed"};
        return s.change == QAccessibleTableModelChangeEvent::ModelReset
                   ? QStringLiteral("reset")
                   : QStringLiteral("rows %1 %2-%3")
                         .arg(QLatin1String(kinds[s.change]))
                         .arg(s.first)
                         .arg(s.last);
    }
    case QAccessible::ObjectCreated:
        return QStringLiteral("created %1 %2").arg(s.child).arg(s.name);
    // A client that hears of a selection may read the row at once. If the row does not yet report
    // itself selected, the added mark makes the text differ from the expected one and the test
    // fails.
    case QAccessible::Selection:
        return QStringLiteral("selection %1 %2%3")
            .arg(s.child)
            .arg(s.name, s.selected ? "" : " (not selected!)");
    case QAccessible::SelectionAdd:
        return QStringLiteral("added %1 %2%3").arg(s.child).arg(s.name, s.selected ? "" : " (not selected!)");
    case QAccessible::SelectionWithin:
        return QStringLiteral("selection within");
    // The mark works the other way round here: a row announced as unselected must no longer read
    // as selected.
    case QAccessible::SelectionRemove:
        return QStringLiteral("unselected %1 %2%3")
            .arg(s.child)
            .arg(s.name, s.selected ? " (selected!)" : "");
    // A negative child means the tree itself got the focus, which focusAnnouncesTheSelectedRow()
    // expects just before the focus of the row.
    case QAccessible::Focus:
        return s.child < 0 ? QStringLiteral("focus tree")
                           : QStringLiteral("focus %1 %2").arg(s.child).arg(s.name);
    case QAccessible::NameChanged:
        return QStringLiteral("name %1 %2").arg(s.child).arg(s.name);
    // Only the expanded and checked states are printed, so a bare "state 1 Vegetables" means the
    // row reads as neither, as after a collapse.
    case QAccessible::StateChanged:
        return QStringLiteral("state %1 %2%3%4")
            .arg(s.child)
            .arg(s.name, s.expanded ? " expanded" : "", s.checked ? " checked" : "");
    default:
        return QStringLiteral("event 0x%1 %2").arg(int(s.type), 0, 16).arg(s.child);
    }
}

// The notifications since `from`, in order, as one line that a failing comparison prints whole.
QString SeenSince(std::size_t from) {
    // With `from` equal to the number of notifications the result is empty, which is how a step
    // that must stay silent compares equal.
    QStringList out;
    for (std::size_t i = from; i < g_seen.size(); ++i)
        out << Describe(g_seen[i]);
    return out.join(QStringLiteral(" | "));
}

// Qt creates the interface on first request and keeps it in its own cache, so the callers here
// must not delete it.
QAccessibleInterface* Iface(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

// Lists the states in a fixed order, and the expected lists in rowStates_data() must follow it.
// Selectable and focusable are left out; rowStates() checks those two by themselves.
QStringList StateNames(QAccessible::State s) {
    QStringList names;
    if (s.expandable)
        names << QStringLiteral("expandable");
    if (s.expanded)
        names << QStringLiteral("expanded");
    if (s.collapsed)
        names << QStringLiteral("collapsed");
    if (s.checkable)
        names << QStringLiteral("checkable");
    if (s.checked)
        names << QStringLiteral("checked");
    if (s.selected)
        names << QStringLiteral("selected");
    if (s.focused)
        names << QStringLiteral("focused");
    if (s.offscreen)
        names << QStringLiteral("offscreen");
    return names;
}

} // namespace

// Each test builds its own window or tree, so the one thing they share is the record in g_seen. A
// slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once for each row of it.
class TestTreeAccess : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If its check fails, Qt Test does not go on to the test
    // functions.
    void initTestCase();
    void init();
    void treeAndRows();
    void rowStates_data();
    void rowStates();
    void actions_data();
    void actions();
    void tableSelectionIsAUserSelection();
    void namesOfTheWindowsControls();
    void actionsOfTheWindowsControls();
    void rowInterfacesCachedAndDropped();
    void cacheStaysBounded();
    void notifications_data();
    void notifications();
    void focusAnnouncesTheSelectedRow();
    void logAppendsNeverReset();
    void notificationsOfManySelected_data();
    void notificationsOfManySelected();
};

// A window with a label leading to a tree of check boxes and item numbers:
//   Fruit (Apple 1, Banana 2, Cherry 3 checked), Vegetables (Leek), Nuts.
struct Window : treetest::TreeWindow {
    // Plain pointers, because the window deletes these controls as its children.
    platform::Label* label;
    platform::CommandButton* button;
    // Handles to the nodes, valid for the tests to use as long as the node is still in the tree;
    // some tests delete nodes through them.
    Node fruit, apple, banana, cherry, vegetables, leek, nuts;

    // Leaves every branch collapsed, so a new window shows three rows: Fruit 0, Vegetables 1, Nuts
    // 2. Expanding Fruit moves Nuts to row 5; expanding Vegetables alone moves it to row 3.
    Window() : TreeWindow(QSize(300, 260), QRect(4, 24, 280, 180)) {
        label = new platform::Label(&window); // the controls are owned by the window
        // The leading space and the access-key mark matter: namesOfTheWindowsControls() expects
        // both to be gone from the name of the label and of the tree.
        label->SetCaption(QStringLiteral(" &Global Colours and Checkboxes"));
        label->setGeometry(4, 4, 280, 17);
        tree->SetName(QStringLiteral("tvwColours"));
        tree->SetCheckboxes(true);
        tree->SetItemNumbering(true);
        button = new platform::CommandButton(&window);
        button->SetCaption(QStringLiteral("&Repopulate"));
        button->setGeometry(4, 210, 90, 24);
        // The order counts twice: the label stands directly before the tree and so names it, and
        // Shift+Tab from the button leads back to the tree.
        label->SetTabIndex(0);
        tree->SetTabIndex(1);
        button->SetTabIndex(2);
        platform::ApplyTabOrder({label, tree, button});
        using treetest::Add;
        // Each key is the first letter of the caption. The data-driven tests rely on this when
        // they look up "Nuts" as "N", so a new node here needs a letter of its own.
        fruit = Add(*tree, QStringLiteral("F"), Node(), QStringLiteral("Fruit"));
        apple = Add(*tree, QStringLiteral("A"), fruit, QStringLiteral("Apple"));
        banana = Add(*tree, QStringLiteral("B"), fruit, QStringLiteral("Banana"));
        cherry = Add(*tree, QStringLiteral("C"), fruit, QStringLiteral("Cherry"));
        // Item numbers become part of the accessible name while numbering is on: "Apple" with 1
        // reads "Apple (1)".
        apple.SetItemNumber(1);
        banana.SetItemNumber(2);
        cherry.SetItemNumber(3);
        cherry.SetChecked(true);
        vegetables = Add(*tree, QStringLiteral("V"), Node(), QStringLiteral("Vegetables"));
        leek = Add(*tree, QStringLiteral("L"), vegetables, QStringLiteral("Leek"));
        nuts = Add(*tree, QStringLiteral("N"), Node(), QStringLiteral("Nuts"));
        window.show();
        // No window manager hands out the focus here: the window asks for it.
        window.activateWindow();
    }
    QAccessibleInterface* TreeIface() const { return Iface(tree); }
    // Goes from the node to its shown row and from there to the tree's child. A node inside a
    // collapsed branch has row -1 and gives a null pointer, so callers must expand its parents
    // first.
    QAccessibleInterface* Row(const Node& n) const {
        const int row = TreeTestAccess::RowOfNode(*tree, n);
        return row < 0 ? nullptr : TreeIface()->child(row);
    }
};

void TestTreeAccess::initTestCase() {
    // Accessibility may become active a little after the start, hence the wait. Without it Qt
    // would deliver no notifications and the tests that expect some would fail for an unclear
    // reason.
    QTRY_VERIFY2(QAccessible::isActive(),
                 "accessibility is not active: run under tests/a11y/with_a11y_bus.sh");
    QAccessible::installUpdateHandler(&Record);
}

// Keeps notifications of an earlier test, including those sent while its window was destroyed, out
// of the next one.
void TestTreeAccess::init() {
    g_seen.clear();
}

// Walks the rows in both directions, from index to interface and back to the index, and compares
// pointers. That works because the tree returns the same interface for the same node.
void TestTreeAccess::treeAndRows() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Adds Apple, Banana and Cherry to the three top-level rows, which makes the six rows, 0 to 5,
    // expected below.
    w.fruit.SetExpanded(true);
    QAccessibleInterface* tree = w.TreeIface();
    QVERIFY(tree && tree->isValid());
    QCOMPARE(tree->role(), QAccessible::Tree);
    QCOMPARE(tree->childCount(), 6);
    const QStringList names = {"Fruit", "Apple (1)", "Banana (2)", "Cherry (3)", "Vegetables", "Nuts"};
    // Levels count from 1 at the top, so the children of Fruit are at level 2.
    const QStringList levels = {"level 1", "level 2", "level 2", "level 2", "level 1", "level 1"};
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface* row = tree->child(i);
        QVERIFY(row && row->isValid());
        QCOMPARE(row->role(), QAccessible::TreeItem);
        QCOMPARE(row->text(QAccessible::Name), names[i]);
        QCOMPARE(row->text(QAccessible::Description), levels[i]);
        QCOMPARE(row->parent(), tree);
        QCOMPARE(tree->indexOfChild(row), i);
        QAccessibleTableCellInterface* cell = row->tableCellInterface();
        QVERIFY(cell);
        QCOMPARE(cell->rowIndex(), i);
        QCOMPARE(cell->columnIndex(), 0);
        QCOMPARE(cell->table(), tree);
        // The centre of the row's rectangle must lie inside the tree and must lead back to the
        // same row through childAt(). All six rows therefore have to fit into the tree's height
        // without scrolling.
        QVERIFY(!row->rect().isEmpty());
        QVERIFY(tree->rect().contains(row->rect().center()));
        QCOMPARE(tree->childAt(row->rect().center().x(), row->rect().center().y()), row);
    }
    QAccessibleTableInterface* table = tree->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->cellAt(2, 0), tree->child(2));
    // There is a single column, so column 1 is the first one out of range; in the same way row 6
    // is the first past the end below.
    QCOMPARE(table->cellAt(2, 1), nullptr);
    QCOMPARE(tree->child(6), nullptr);
    // Item numbers leave the names when numbering is off; a changed caption reads at once.
    w.tree->SetItemNumbering(false);
    QCOMPARE(tree->child(1)->text(QAccessible::Name), QStringLiteral("Apple"));
    w.apple.SetText(QStringLiteral("Crab\napple"));
    // A line break in the caption reads as a space, so the name stays on one line.
    QCOMPARE(tree->child(1)->text(QAccessible::Name), QStringLiteral("Crab apple"));
}

// The setup column holds words that rowStates() searches for, so one text can combine several, as
// "select focus" does. The node column is a caption whose first letter is the key.
void TestTreeAccess::rowStates_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("states");
    const QStringList none;
    QTest::newRow("collapsed parent") << ""
                                      << "Fruit" << QStringList{"expandable", "collapsed", "checkable"};
    QTest::newRow("expanded parent") << "expand"
                                     << "Fruit" << QStringList{"expandable", "expanded", "checkable"};
    // Cherry lies inside Fruit, so the branch must be expanded for the row to exist.
    QTest::newRow("checked leaf") << "expand"
                                  << "Cherry" << QStringList{"checkable", "checked"};
    QTest::newRow("leaf without children") << ""
                                           << "Nuts" << QStringList{"checkable"};
    QTest::newRow("no check box: OptionB") << "optionb"
                                           << "Nuts" << none;
    QTest::newRow("no check boxes on the tree") << "nocheckboxes"
                                                << "Nuts" << none;
    // The pair of this row and the next shows that a selected row reads as focused only when the
    // tree has the keyboard focus.
    QTest::newRow("selected, tree unfocused") << "select"
                                              << "Nuts" << QStringList{"checkable", "selected"};
    QTest::newRow("selected in the focused tree")
        << "select focus"
        << "Nuts" << QStringList{"checkable", "selected", "focused"};
    QTest::newRow("scrolled out of view") << "tall"
                                          << "Nuts" << QStringList{"checkable", "offscreen"};
}

// Applies the setup, settles the focus on one side or the other, and then compares the states of a
// single row.
void TestTreeAccess::rowStates() {
    QFETCH(QString, setup);
    QFETCH(QString, node);
    QFETCH(QStringList, states);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    if (setup.contains(QLatin1String("expand")))
        w.fruit.SetExpanded(true);
    if (setup.contains(QLatin1String("optionb")))
        w.nuts.SetOptionB(true);
    if (setup.contains(QLatin1String("nocheckboxes")))
        w.tree->SetCheckboxes(false);
    if (setup.contains(QLatin1String("select")))
        w.nuts.SetSelected(true);
    if (setup.contains(QLatin1String("focus"))) {
        w.tree->setFocus();
        QTRY_VERIFY(w.tree->hasFocus());
    } else {
        // The focus is put on the button explicitly. Otherwise the tree might hold it from the
        // activation of the window, and a selected row would read as focused.
        w.button->setFocus();
        QTRY_VERIFY(w.button->hasFocus());
    }
    if (setup.contains(QLatin1String("tall"))) {
        // Adds far more rows than the tree can show and scrolls to the last one. Nuts then lies
        // above the visible area, which the wait confirms by the bottom of its rectangle being
        // negative.
        for (int i = 0; i < 40; ++i)
            w.tree->GetNodes().Add(Node(), 0, QString(), QStringLiteral("Filler %1").arg(i));
        TreeTestAccess::NodeAtRow(*w.tree, TreeTestAccess::RowCount(*w.tree) - 1).EnsureVisible();
        QTRY_VERIFY(w.tree->VisualRect(w.nuts).bottom() < 0);
    }
    // Looks the node up by its key, so "Cherry" becomes "C".
    QAccessibleInterface* row = w.Row(w.tree->GetNodes().Item(node.left(1)));
    QVERIFY(row);
    QAccessible::State s = row->state();
    // Every row of the table must have these two, even one without a check box, and StateNames()
    // does not list them.
    QVERIFY(s.selectable && s.focusable);
    QCOMPARE(StateNames(s), states);
}

// Each row gives the node, the action to perform, whether the BeforeExpand handler cancels, the
// actions offered before, the tree's events in order, and the actions offered afterwards.
void TestTreeAccess::actions_data() {
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QStringList>("actionsBefore");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("actionsAfter");
    const QString toggle = QAccessibleActionInterface::toggleAction();
    QTest::newRow("expand") << "Fruit"
                            << "expand" << false << QStringList{"expand", toggle}
                            << QStringList{"BeforeExpand Fruit", "Expand Fruit"}
                            << QStringList{"collapse", toggle};
    // A cancelled expansion stops after the Before event: Expand is not raised and the row still
    // offers "expand".
    QTest::newRow("expand cancelled") << "Fruit"
                                      << "expand" << true << QStringList{"expand", toggle}
                                      << QStringList{"BeforeExpand Fruit"} << QStringList{"expand", toggle};
    QTest::newRow("collapse") << "Vegetables"
                              << "collapse" << false << QStringList{"collapse", toggle}
                              << QStringList{"BeforeCollapse Vegetables", "Collapse Vegetables"}
                              << QStringList{"expand", toggle};
    QTest::newRow("toggle the check box") << "Nuts" << toggle << false << QStringList{toggle}
                                          << QStringList{"NodeCheck Nuts"} << QStringList{toggle};
    // Nuts has no children and so no "expand". Asking for it anyway must raise nothing and change
    // nothing.
    QTest::newRow("an action the row does not offer")
        << "Nuts"
        << "expand" << false << QStringList{toggle} << QStringList{} << QStringList{toggle};
}

void TestTreeAccess::actions() {
    QFETCH(QString, node);
    QFETCH(QString, action);
    QFETCH(bool, cancel);
    QFETCH(QStringList, actionsBefore);
    QFETCH(QStringList, events);
    QFETCH(QStringList, actionsAfter);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    // Gives the "collapse" case an open branch. It is done before the handlers are connected, so
    // its own events do not end up in the list.
    w.vegetables.SetExpanded(true);
    QStringList raised;
    // The flag comes by reference, and setting it to true is how a handler refuses the expansion.
    connect(w.tree, &TreeView::BeforeExpand, this, [&](Node n, bool& c) {
        raised << "BeforeExpand " + n.Text();
        c = cancel;
    });
    connect(w.tree, &TreeView::Expand, this, [&](Node n) { raised << "Expand " + n.Text(); });
    connect(w.tree, &TreeView::BeforeCollapse, this,
            [&](Node n, bool&) { raised << "BeforeCollapse " + n.Text(); });
    connect(w.tree, &TreeView::Collapse, this, [&](Node n) { raised << "Collapse " + n.Text(); });
    connect(w.tree, &TreeView::NodeCheck, this, [&](Node n) { raised << "NodeCheck " + n.Text(); });
    const Node target = w.tree->GetNodes().Item(node.left(1));
    // Both states are taken before the action, so the end of the test can tell a change from a
    // state that was there already.
    const bool wasChecked = target.Checked();
    const bool wasExpanded = target.Expanded();
    QAccessibleActionInterface* actions = w.Row(target)->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), actionsBefore);
    // Assistive technology can tell the user which key does the same, so an action without a key
    // binding fails here.
    for (const QString& name : actionsBefore)
        QVERIFY(!actions->keyBindingsForAction(name).isEmpty());
    actions->doAction(action);
    QCOMPARE(raised, events);
    // The row is asked for again, since its list of actions depends on its new state: an expanded
    // row offers "collapse" in place of "expand".
    QCOMPARE(w.Row(target)->actionInterface()->actionNames(), actionsAfter);
    // A change is expected only if events were expected and the handler did not cancel. The
    // comparisons below then work as an exclusive or: toggling Nuts gives false != true, so
    // checked, while its expanded state stays as it was.
    const bool acted = !events.isEmpty() && !cancel;
    QCOMPARE(target.Checked(), wasChecked != (acted && action == QAccessibleActionInterface::toggleAction()));
    QCOMPARE(target.Expanded(),
             wasExpanded != (acted && action != QAccessibleActionInterface::toggleAction()));
}

// With both branches collapsed the rows are Fruit 0, Vegetables 1 and Nuts 2. Selecting through
// the table interface must raise the tree's change event just as a click would.
void TestTreeAccess::tableSelectionIsAUserSelection() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    int changes = 0;
    connect(w.tree, &TreeView::SelectedNodeChanged, this, [&] { ++changes; });
    QAccessibleTableInterface* table = w.TreeIface()->tableInterface();
    QCOMPARE(table->selectedRowCount(), 0);
    QVERIFY(table->selectRow(2));
    QCOMPARE(changes, 1);
    QCOMPARE(w.tree->SelectedItem(), w.nuts);
    QCOMPARE(table->selectedRows(), QList<int>{2});
    QVERIFY(table->isRowSelected(2));
    // The selected cell is the very interface that the tree returns as its child, not a second
    // object for the same row.
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{w.Row(w.nuts)});
    QVERIFY(w.Row(w.nuts)->tableCellInterface()->isSelected());
    // One selection: a row cannot be unselected, and a row out of range selects nothing.
    QVERIFY(!table->unselectRow(2));
    // Row 3 is the first one past the end. The count of changes stays at 1 afterwards, so neither
    // refused call raised an event.
    QVERIFY(!table->selectRow(3));
    QCOMPARE(changes, 1);
    QCOMPARE(w.tree->SelectedItem(), w.nuts);
}

void TestTreeAccess::namesOfTheWindowsControls() {
    Window w;
    // These controls live on the stack but have the window as parent. Declared after `w`, they are
    // destroyed before it; the other way round the window would try to delete them itself.
    platform::CheckBox check(&w.window);
    check.SetCaption(QStringLiteral("&History Mode"));
    platform::CommandButton save(&w.window);
    // A doubled ampersand stands for a real one and a single one marks the access key, so the name
    // reads "Save & Exit...".
    save.SetCaption(QStringLiteral("Save && E&xit..."));
    // A tree is named after the label that leads to it, trimmed and without its access-key mark.
    QCOMPARE(w.TreeIface()->text(QAccessible::Name), QStringLiteral("Global Colours and Checkboxes"));
    // The relation must lead to the label object itself, so a client can find the label as well as
    // read its text.
    const auto labelled = w.TreeIface()->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), w.label);
    QCOMPARE(Iface(w.label)->text(QAccessible::Name), QStringLiteral("Global Colours and Checkboxes"));
    QCOMPARE(Iface(w.button)->text(QAccessible::Name), QStringLiteral("Repopulate"));
    QCOMPARE(Iface(&check)->text(QAccessible::Name), QStringLiteral("History Mode"));
    QCOMPARE(Iface(&save)->text(QAccessible::Name), QStringLiteral("Save & Exit..."));
    // A name of its own wins; a tree without a label is named after its control name.
    w.tree->setAccessibleName(QStringLiteral("Colours"));
    // The label is still there, so this shows that a name set by the program takes precedence over
    // it.
    QCOMPARE(w.TreeIface()->text(QAccessible::Name), QStringLiteral("Colours"));
    TreeView alone(&w.window);
    alone.SetName(QStringLiteral("tvwLog"));
    QCOMPARE(Iface(&alone)->text(QAccessible::Name), QStringLiteral("tvwLog"));
}

void TestTreeAccess::actionsOfTheWindowsControls() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    platform::CheckBox check(&w.window);
    check.SetCaption(QStringLiteral("&History Mode"));
    QStringList clicks;
    // The value is read inside the handler, so "check 1" also shows that the box had already
    // changed when Click was raised.
    connect(&check, &platform::CheckBox::Click, this,
            [&] { clicks << QStringLiteral("check %1").arg(check.Value()); });
    connect(w.button, &platform::CommandButton::Click, this, [&] { clicks << QStringLiteral("button"); });
    // Assistive technology toggles the box and presses the button as a user would: Click follows.
    Iface(&check)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(clicks, QStringList{"check 1"});
    Iface(w.button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The button's click is waited for, as it may come after doAction() has returned, while the
    // click of the check box is compared at once.
    QTRY_COMPARE(clicks, (QStringList{"check 1", "button"}));
}

// Follows interfaces through the life of their nodes. It keeps identifiers instead of pointers for
// those that may go, because looking up an identifier gives null where a stale pointer could not
// be used.
void TestTreeAccess::rowInterfacesCachedAndDropped() {
    QAccessible::Id kept = 0;
    QAccessible::Id dropped = 0;
    QAccessible::Id cleared = 0;
    {
        // The inner scope destroys the window and its tree before the last check, while the
        // identifiers declared outside it remain.
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.fruit.SetExpanded(true);
        QAccessibleInterface* tree = w.TreeIface();
        QAccessibleInterface* banana = tree->child(2);
        QCOMPARE(tree->child(2), banana);
        // The row interface belongs to the node, not to the row number.
        w.apple.Delete();
        // Deleting Apple moves Banana from row 2 to row 1, and the same interface must follow it
        // there.
        QCOMPARE(tree->child(1), banana);
        QCOMPARE(tree->indexOfChild(banana), 1);
        dropped = QAccessible::uniqueId(tree->child(2)); // Cherry
        kept = QAccessible::uniqueId(tree->child(0));    // Fruit
        // A removed node's row goes at the next look-up; a reference to it stays harmless.
        w.cherry.Delete();
        // This check also does work: the call to child() is the look-up that drops the interface
        // of the deleted Cherry.
        QVERIFY(tree->child(1));
        QCOMPARE(QAccessible::accessibleInterface(dropped), nullptr);
        QCOMPARE(QAccessible::accessibleInterface(kept), tree->child(0));
        // A collapsed branch keeps its rows' interfaces, hidden.
        w.fruit.SetExpanded(false);
        // A hidden row is still valid but has no place among the shown rows, so its index is -1
        // both from its own side and from the tree's.
        QVERIFY(banana->isValid());
        QVERIFY(banana->state().invisible);
        QCOMPARE(banana->tableCellInterface()->rowIndex(), -1);
        QCOMPARE(tree->indexOfChild(banana), -1);
        // With Fruit collapsed, Vegetables is row 1.
        cleared = QAccessible::uniqueId(tree->child(1)); // Vegetables
        w.tree->GetNodes().Clear();
        // No look-up comes between Clear() and this line, so clearing must drop the interfaces
        // right away, unlike deleting a single node.
        QCOMPARE(QAccessible::accessibleInterface(cleared), nullptr);
        QCOMPARE(tree->childCount(), 0);
        w.tree->GetNodes().Add(Node(), 0, QStringLiteral("X"), QStringLiteral("Again"));
        // The variable now holds the identifier of the new row, for the check after the tree is
        // destroyed.
        kept = QAccessible::uniqueId(tree->child(0));
    }
    // The tree is gone, and with it its rows.
    QCOMPARE(QAccessible::accessibleInterface(kept), nullptr);
}

// Asks for more row interfaces than the tree keeps at one time. The number of rows must stay above
// the limit of the cache, or nothing is dropped and the test fails.
void TestTreeAccess::cacheStaysBounded() {
    TreeView tree;
    tree.resize(200, 200);
    for (int i = 0; i < 70000; ++i)
        tree.GetNodes().Add(Node(), 0, QString(), QStringLiteral("Row %1").arg(i));
    // Row 1 is selected before the loop, so it is the second oldest interface and would be among
    // the first to go if the selection did not hold it.
    TreeTestAccess::NodeAtRow(tree, 1).SetSelected(true);
    QAccessibleInterface* iface = Iface(&tree);
    const QAccessible::Id first = QAccessible::uniqueId(iface->child(0));
    const QAccessible::Id selected = QAccessible::uniqueId(iface->child(1));
    // Rows 0 and 1 were asked for above; going through the rest pushes out the oldest.
    for (int i = 2; i < 70000; ++i)
        QVERIFY(iface->child(i));
    // The oldest rows made room; the selection's row stays, and any row can be asked for again.
    QCOMPARE(QAccessible::accessibleInterface(first), nullptr);
    QCOMPARE(QAccessible::accessibleInterface(selected), iface->child(1));
    // A dropped interface is made anew on request and reads its text from the node again.
    QCOMPARE(iface->child(0)->text(QAccessible::Name), QStringLiteral("Row 0"));
}

void TestTreeAccess::notifications_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("seen");
    // The window's rows: Fruit (collapsed), Vegetables (expanded: Leek), Nuts - rows 0 to 3.
    QTest::newRow("append a shown row")
        << "append Vegetables" << QStringList{"rows inserted 3-3", "created 3 Parsnip"};
    // Fruit is collapsed and has children already, so neither the shown rows nor its state change.
    QTest::newRow("append to a collapsed branch") << "append Fruit" << QStringList{};
    // The new child stays hidden because Nuts is not expanded, so no row is inserted. Nuts itself
    // becomes expandable, and that is the state change at row 3.
    QTest::newRow("first child makes a parent expandable") << "append Nuts" << QStringList{"state 3 Nuts"};
    // The branch and its shown child go together as one range: Vegetables at row 1 and Leek at row
    // 2.
    QTest::newRow("delete a shown branch") << "delete Vegetables" << QStringList{"rows removed 1-2"};
    QTest::newRow("delete a hidden node") << "delete Apple" << QStringList{};
    QTest::newRow("clear the tree") << "clear" << QStringList{"reset"};
    // Vegetables stays but loses its only child, so its state changes as well as the rows below
    // it. Deleting Leek itself must look the same to a client.
    QTest::newRow("clear a branch") << "clear Vegetables"
                                    << QStringList{"rows removed 2-2", "state 1 Vegetables"};
    QTest::newRow("delete a last child")
        << "delete Leek" << QStringList{"rows removed 2-2", "state 1 Vegetables"};
    // The state comes first and the new rows after it: Fruit at row 0 gains rows 1 to 3.
    QTest::newRow("expand by code") << "expand Fruit"
                                    << QStringList{"state 0 Fruit expanded", "rows inserted 1-3"};
    // The step selects Vegetables and then presses Left. The selection is filtered out of the
    // result, which leaves the collapse.
    QTest::newRow("collapse by the user")
        << "key Left Vegetables" << QStringList{"state 1 Vegetables", "rows removed 2-2"};
    QTest::newRow("select by code, unfocused") << "select Nuts" << QStringList{"selection 3 Nuts"};
    // Down moves from Leek at row 2 to Nuts at row 3. The old row is given up first, then the new
    // one is selected, and the focus comes last because the tree has the keyboard focus.
    QTest::newRow("selection moves, focused")
        << "select Leek, focus, key Down"
        << QStringList{"unselected 2 Leek", "selection 3 Nuts", "focus 3 Nuts"};
    QTest::newRow("caption") << "caption Nuts" << QStringList{"name 3 Pecans"};
    QTest::newRow("check mark") << "check Nuts" << QStringList{"state 3 Nuts checked"};
}

// Runs the steps of one operation, split at the commas, and compares what the last of them caused.
// The earlier steps only prepare the tree.
void TestTreeAccess::notifications() {
    QFETCH(QString, operation);
    QFETCH(QStringList, seen);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.vegetables.SetExpanded(true);
    // With the focus elsewhere the tree sends no focus notifications of its own; the operations
    // that need them have a "focus" step.
    w.button->setFocus();
    QTRY_VERIFY(w.button->hasFocus());
    QVERIFY(w.TreeIface());
    std::size_t from = g_seen.size();
    const QStringList steps = operation.split(QStringLiteral(", "));
    for (const QString& step : steps) {
        // Only the last step's notifications count.
        from = g_seen.size();
        const QStringList words = step.split(QLatin1Char(' '));
        // "verb node", or "key name node": the node by its key, the caption's first letter.
        const qsizetype at = words[0] == QLatin1String("key") ? 2 : 1;
        // "key Left Vegetables" has its node at position 2 and "append Fruit" at position 1. Steps
        // without one, such as "clear" or "key Down", get an empty node and must not use it.
        const Node node = words.size() > at ? w.tree->GetNodes().Item(words[at].left(1)) : Node();
        if (words[0] == QLatin1String("append"))
            node.Children().Add(Node(), 4, QStringLiteral("P"), QStringLiteral("Parsnip"));
        else if (words[0] == QLatin1String("delete"))
            node.Delete();
        else if (step == QLatin1String("clear"))
            w.tree->GetNodes().Clear();
        else if (words[0] == QLatin1String("clear"))
            node.Children().Clear();
        else if (words[0] == QLatin1String("expand"))
            node.SetExpanded(true);
        else if (words[0] == QLatin1String("select"))
            node.SetSelected(true);
        else if (words[0] == QLatin1String("caption"))
            node.SetText(QStringLiteral("Pecans"));
        else if (words[0] == QLatin1String("check"))
            node.SetChecked(true);
        else if (step == QLatin1String("focus")) {
            // Focus arrives in two notifications, first the tree with a negative child and then
            // its row. The step ends when the one for the row is in, or it would be counted with
            // the next step. This needs a selected row.
            w.tree->setFocus();
            QTRY_VERIFY(w.tree->hasFocus());
            QTRY_VERIFY(!g_seen.empty() && g_seen.back().type == QAccessible::Focus &&
                        g_seen.back().child >= 0);
        } else if (words[0] == QLatin1String("key")) {
            if (!node.IsNothing())
                node.SetSelected(true);
            // Any key word other than "Left" sends Down.
            QTest::keyClick(w.tree, words[1] == QLatin1String("Left") ? Qt::Key_Left : Qt::Key_Down);
        }
    }
    // Skipping empty parts turns an empty text into an empty list; otherwise silence would come
    // back as one empty entry.
    QStringList got = SeenSince(from).split(QStringLiteral(" | "), Qt::SkipEmptyParts);
    // The selection that a "key" step makes first is not the subject of that step.
    if (!operation.startsWith(QLatin1String("select")))
        got.removeIf([](const QString& s) {
            // This also removes "unselected" entries, so only operations that begin with "select"
            // check the selection notifications here.
            return s.startsWith(QLatin1String("selection")) || s.startsWith(QLatin1String("unselected"));
        });
    // Both sides are joined into one text, so a failure shows the whole sequence and not just the
    // first difference.
    QCOMPARE(got.join(QStringLiteral(" | ")), seen.join(QStringLiteral(" | ")));
    // Each notification came after the change: the tree reported its new row count.
    if (!g_seen.empty() && g_seen.size() > from)
        QCOMPARE(g_seen.back().rows, TreeTestAccess::RowCount(*w.tree));
}

void TestTreeAccess::focusAnnouncesTheSelectedRow() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.button->setFocus();
    QTRY_VERIFY(w.button->hasFocus());
    // Selected before the starting point is noted, so its own notification is not part of the
    // comparison.
    w.nuts.SetSelected(true);
    const std::size_t from = g_seen.size();
    // The tree comes directly before the button in the tab order set by Window, so Shift+Tab lands
    // on it.
    QTest::keyClick(w.button, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(w.tree->hasFocus());
    // Qt announces the tree, then the tree its focused row: the row is what a client hears last.
    QTRY_COMPARE(SeenSince(from), QStringLiteral("focus tree | focus 2 Nuts"));
    // A client that asks instead of listening must get the same answer: the focused child of the
    // tree is the selected row.
    QCOMPARE(w.TreeIface()->focusChild(), w.Row(w.nuts));
    QVERIFY(w.Row(w.nuts)->state().focused);
}

void TestTreeAccess::logAppendsNeverReset() {
    // The events window's pattern at many rows: find the group, append, select, bring into view.
    TreeView log;
    // The tree has to be shown before the appends, so that they run against a laid-out, visible
    // tree.
    log.resize(227, 241);
    log.show();
    QVERIFY(QTest::qWaitForWindowExposed(&log));
    const QString group = QStringLiteral("tvwDemo");
    auto append = [&](int i) {
        // The first call creates the group and later calls find it by its key. The group is row 0,
        // so entry number i stands at row i.
        Node g = log.GetNodes().Exists(group) ? log.GetNodes().Item(group)
                                              : log.GetNodes().Add(Node(), 4, group, group);
        const Node entry =
            g.Children().Add(Node(), 4, QStringLiteral("C%1").arg(i), QStringLiteral("MouseMove %1").arg(i));
        entry.SetSelected(true);
        entry.EnsureVisible();
    };
    for (int i = 1; i <= 20000; ++i)
        append(i);
    // The appends so far bring the tree to its size; the one after this point is compared in full.
    const std::size_t from = g_seen.size();
    append(20001);
    // One more append costs four notifications however many rows there are: the insertion, the new
    // row, and the selection leaving row 20000 and arriving at row 20001.
    QCOMPARE(SeenSince(from),
             QStringLiteral("rows inserted 20001-20001 | created 20001 MouseMove 20001 | "
                            "unselected 20000 MouseMove 20000 | selection 20001 MouseMove 20001"));
    // Looks at the whole record, including the first appends to the still empty tree, since a
    // reset would make a client read all the rows again.
    for (const Seen& s : g_seen)
        QVERIFY(s.type != QAccessible::TableModelChanged ||
                s.change != QAccessibleTableModelChangeEvent::ModelReset);
}

void TestTreeAccess::notificationsOfManySelected_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("seen");
    // The window's rows: Fruit (collapsed), Vegetables (expanded: Leek), Nuts - rows 0 to 3; in
    // ExtendedSelection, with Leek current and selected. Steps name rows by number.
    QTest::newRow("select by code") << "add 3" << QStringList{"added 3 Nuts"};
    // Deselecting is possible in this mode and leaves nothing selected.
    QTest::newRow("deselect by code") << "remove 2" << QStringList{"unselected 2 Leek"};
    // The old row is reported first. The new one is a plain selection and not an addition, because
    // it is then the only selected row.
    QTest::newRow("one row alone") << "only 0" << QStringList{"unselected 2 Leek", "selection 0 Fruit"};
    // In this mode the table interface adds to the selection, so Leek stays selected and is not
    // mentioned.
    QTest::newRow("through the table") << "table 3" << QStringList{"added 3 Nuts"};
    // The same call is refused in tableSelectionIsAUserSelection(), where the tree keeps a single
    // selection.
    QTest::newRow("unselect through the table") << "untable 2" << QStringList{"unselected 2 Leek"};
    // Leek at row 2 was selected already, so only the other three rows are announced.
    QTest::newRow("select all") << "all"
                                << QStringList{"added 0 Fruit", "added 1 Vegetables", "added 3 Nuts"};
    // After "add 0" the rows 0 and 2 are selected, and they are reported in row order.
    QTest::newRow("clear") << "add 0, clear" << QStringList{"unselected 0 Fruit", "unselected 2 Leek"};
    // Apple lies in the collapsed Fruit and has no shown row that a client could be told about.
    QTest::newRow("a hidden node") << "hidden" << QStringList{};
    // "grow" adds 20 shown rows to the four, so selecting all changes 23 of them. One summary
    // replaces the single notifications.
    QTest::newRow("a large change") << "grow, all" << QStringList{"selection within"};
    // The current node moves without touching the selection, so the focus alone is announced.
    QTest::newRow("the current node moves, focused") << "focus, current 3" << QStringList{"focus 3 Nuts"};
    // Single selection keeps the current node, Leek, and gives up the others.
    QTest::newRow("back to single selection") << "add 3, single" << QStringList{"unselected 3 Nuts"};
}

// Works like notifications() but drives the core tree's selection functions, and compares
// selection notifications unfiltered.
void TestTreeAccess::notificationsOfManySelected() {
    QFETCH(QString, operation);
    QFETCH(QStringList, seen);
    using Core = OndoTreeView::TreeView;
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.vegetables.SetExpanded(true);
    w.tree->setSelectionMode(Core::ExtendedSelection);
    // With Vegetables expanded, row 2 is Leek. The flag also selects it, which is the starting
    // point the data table assumes.
    w.tree->setCurrentNode(w.tree->nodeAtRow(2), QItemSelectionModel::ClearAndSelect);
    w.button->setFocus();
    QTRY_VERIFY(w.button->hasFocus());
    QVERIFY(w.TreeIface());
    std::size_t from = g_seen.size();
    for (const QString& step : operation.split(QStringLiteral(", "))) {
        // Only the last step's notifications count.
        from = g_seen.size();
        const QStringList words = step.split(QLatin1Char(' '));
        // Steps without a number get -1, which is no row, and do not use the node looked up from
        // it.
        const int row = words.size() > 1 ? words[1].toInt() : -1;
        const OndoTreeView::Node node = w.tree->nodeAtRow(row);
        if (words[0] == QLatin1String("add"))
            w.tree->select(node, QItemSelectionModel::Select);
        else if (words[0] == QLatin1String("remove"))
            w.tree->select(node, QItemSelectionModel::Deselect);
        else if (words[0] == QLatin1String("only"))
            w.tree->select(node, QItemSelectionModel::ClearAndSelect);
        else if (words[0] == QLatin1String("table"))
            QVERIFY(w.TreeIface()->tableInterface()->selectRow(row));
        else if (words[0] == QLatin1String("untable"))
            QVERIFY(w.TreeIface()->tableInterface()->unselectRow(row));
        else if (step == QLatin1String("all"))
            w.tree->selectAll();
        else if (step == QLatin1String("clear"))
            w.tree->clearSelection();
        else if (step == QLatin1String("hidden"))
            w.tree->select(w.tree->findNode(QStringLiteral("A")), QItemSelectionModel::Select);
        else if (step == QLatin1String("grow")) {
            // The keys run from "L0" to "L19" and so do not clash with Leek's own key "L".
            for (int i = 0; i < 20; ++i)
                w.leek.Children().Add(Node(), 4, QStringLiteral("L%1").arg(i),
                                      QStringLiteral("Leek %1").arg(i));
            // The new nodes must be shown, as hidden ones would not count towards the large
            // change.
            w.leek.SetExpanded(true);
        } else if (step == QLatin1String("focus")) {
            w.tree->setFocus();
            QTRY_VERIFY(w.tree->hasFocus());
            // Waits for the notification about the row, as in notifications(), so that it does not
            // fall into the next step.
            QTRY_VERIFY(!g_seen.empty() && g_seen.back().type == QAccessible::Focus &&
                        g_seen.back().child >= 0);
        } else if (words[0] == QLatin1String("current"))
            w.tree->setCurrentNode(node, QItemSelectionModel::NoUpdate);
        else if (step == QLatin1String("single"))
            w.tree->setSelectionMode(Core::SingleSelection);
    }
    QCOMPARE(SeenSince(from), seen.join(QStringLiteral(" | ")));
}

// Supplies the main function that creates the application and runs the slots. The include after it
// is needed because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTreeAccess)
#include "tst_treeaccess.moc"
