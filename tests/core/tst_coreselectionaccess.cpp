// The tree's selection as assistive technology reads and changes it through Qt's accessibility
// interfaces, on the offscreen platform: the tree's multi-selectable states in each selection mode,
// the rows' selected, selectable and focused states, and the table interface's selection calls
// (selectRow, unselectRow, selectedRows, selectedCells, their counts, isRowSelected) in each mode,
// against the tree's own selection; and a selection of 10^8 virtual rows read at a bounded cost.

#include "core/coretreetest.h"

#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/treeview.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

using OndoTreeView::Node;
using OndoTreeView::NodeSelection;
using OndoTreeView::RowSource;
using OndoTreeView::TreeView;

namespace {

// Rows: A (open: A1, A2, A3), B (closed: B1), C, D - rows 0 to 6, B1 hidden.
struct Window : coretreetest::TreeWindow<> {
    Node a, a1, a2, a3, b, b1, c, d;
    Window() : TreeWindow({240, 300}, coretreetest::EditBox::Below) {
        a = tree->addNode(Node(), "a", "A");
        a1 = tree->addNode(a, "a1", "A1");
        a2 = tree->addNode(a, "a2", "A2");
        a3 = tree->addNode(a, "a3", "A3");
        b = tree->addNode(Node(), "b", "B");
        b1 = tree->addNode(b, "b1", "B1");
        c = tree->addNode(Node(), "c", "C");
        d = tree->addNode(Node(), "d", "D");
        a.setExpanded(true);
    }
    QAccessibleInterface* Iface() const { return QAccessible::queryAccessibleInterface(tree); }
    QAccessibleTableInterface* Table() const { return Iface()->tableInterface(); }
    // The captions of the tree's selected nodes, in display order.
    QStringList Selected() const {
        QStringList names;
        for (const Node& n : tree->selectedNodes())
            names << n.text();
        return names;
    }
};

// 10^8 rows computed from their position; the row at position 2 cannot be selected.
class CountingSource : public RowSource {
public:
    void row(const Node&, int position, Row& row) const override {
        row.text = QString::number(position);
        row.selectable = position != 2;
    }
};

// What the interfaces report agrees with itself and with the tree: every row's selected state,
// its cell's, isRowSelected(), selectedRows(), selectedCells() and the counts.
void CheckConsistent(const Window& w) {
    QAccessibleInterface* iface = w.Iface();
    QAccessibleTableInterface* table = w.Table();
    QList<int> rows;
    for (int r = 0; r < iface->childCount(); ++r) {
        QAccessibleInterface* row = iface->child(r);
        const bool selected = w.tree->isSelected(w.tree->nodeAtRow(r));
        QCOMPARE(row->state().selected, selected);
        QCOMPARE(row->tableCellInterface()->isSelected(), selected);
        QCOMPARE(table->isRowSelected(r), selected);
        if (selected)
            rows << r;
    }
    QCOMPARE(table->selectedRows(), rows);
    QList<QAccessibleInterface*> cells;
    for (int r : rows)
        cells << iface->child(r);
    QCOMPARE(table->selectedCells(), cells);
    QCOMPARE(table->selectedRowCount(), int(w.tree->selectionCount()));
    QCOMPARE(table->selectedCellCount(), int(w.tree->selectionCount()));
}

} // namespace

class TestCoreSelectionAccess : public QObject {
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void tableCalls_data();
    void tableCalls();
    void hiddenSelectedNodesCountButHaveNoRow();
    void manyVirtualRowsListedAtABoundedCost();
};

void TestCoreSelectionAccess::states_data() {
    QTest::addColumn<TreeView::SelectionMode>("mode");
    QTest::addColumn<bool>("multiSelectable");
    QTest::addColumn<bool>("extSelectable");
    QTest::addColumn<bool>("rowsSelectable");
    QTest::newRow("single") << TreeView::SingleSelection << false << false << true;
    QTest::newRow("multi") << TreeView::MultiSelection << true << false << true;
    QTest::newRow("extended") << TreeView::ExtendedSelection << true << true << true;
    QTest::newRow("contiguous") << TreeView::ContiguousSelection << true << true << true;
    QTest::newRow("none") << TreeView::NoSelection << false << false << false;
}

void TestCoreSelectionAccess::states() {
    QFETCH(TreeView::SelectionMode, mode);
    QFETCH(bool, multiSelectable);
    QFETCH(bool, extSelectable);
    QFETCH(bool, rowsSelectable);
    Window w;
    w.tree->setSelectionMode(mode);
    QVERIFY(w.Show());
    const QAccessible::State tree = w.Iface()->state();
    QCOMPARE(bool(tree.multiSelectable), multiSelectable);
    QCOMPARE(bool(tree.extSelectable), extSelectable);
    // The current row is focused while the tree has the focus, whatever is selected.
    w.tree->setCurrentNode(w.a2, QItemSelectionModel::NoUpdate);
    if (mode != TreeView::SingleSelection && mode != TreeView::NoSelection) {
        w.tree->select(w.a1, QItemSelectionModel::Select);
        w.tree->select(w.c, QItemSelectionModel::Select);
    }
    for (int r = 0; r < w.Iface()->childCount(); ++r) {
        const QAccessible::State row = w.Iface()->child(r)->state();
        QCOMPARE(bool(row.selectable), rowsSelectable);
        QCOMPARE(bool(row.focused), r == 2);
    }
    QCOMPARE(w.Iface()->focusChild(), w.Iface()->child(2));
    CheckConsistent(w);
    w.other->setFocus();
    QTRY_VERIFY(!w.tree->hasFocus());
    QVERIFY(!w.Iface()->child(2)->state().focused);
}

void TestCoreSelectionAccess::tableCalls_data() {
    QTest::addColumn<TreeView::SelectionMode>("mode");
    // Calls of the table interface, "select r" or "unselect r", each with what it answers.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QList<int>>("rows");
    const auto S = TreeView::SingleSelection;
    const auto M = TreeView::MultiSelection;
    const auto E = TreeView::ExtendedSelection;
    const auto C = TreeView::ContiguousSelection;
    QTest::newRow("single: a row takes the selection")
        << S << QStringList{"select 1", "select 5"} << "11" << QStringList{"C"} << QList<int>{5};
    QTest::newRow("single: the selection cannot be unselected")
        << S << QStringList{"select 1", "unselect 1"} << "10" << QStringList{"A1"} << QList<int>{1};
    QTest::newRow("extended: rows add up, across levels")
        << E << QStringList{"select 5", "select 1", "select 0"} << "111" << QStringList{"A", "A1", "C"}
        << QList<int>{0, 1, 5};
    QTest::newRow("extended: unselect one") << E << QStringList{"select 1", "select 3", "unselect 1"} << "111"
                                            << QStringList{"A3"} << QList<int>{3};
    QTest::newRow("extended: unselect the last")
        << E << QStringList{"select 4", "unselect 4"} << "11" << QStringList{} << QList<int>{};
    QTest::newRow("multi: selecting twice keeps it") << M << QStringList{"select 2", "select 2", "select 6"}
                                                     << "111" << QStringList{"A2", "D"} << QList<int>{2, 6};
    QTest::newRow("contiguous: a neighbour extends the range")
        << C << QStringList{"select 2", "select 3", "select 1"} << "111" << QStringList{"A1", "A2", "A3"}
        << QList<int>{1, 2, 3};
    QTest::newRow("contiguous: a row apart starts anew")
        << C << QStringList{"select 1", "select 2", "select 5"} << "111" << QStringList{"C"} << QList<int>{5};
    QTest::newRow("contiguous: unselect inside keeps one range")
        << C << QStringList{"select 1", "select 2", "select 3", "select 4", "unselect 2"} << "11111"
        << QStringList{"A1"} << QList<int>{1};
    QTest::newRow("contiguous: unselect at the end") << C << QStringList{"select 1", "select 2", "unselect 2"}
                                                     << "111" << QStringList{"A1"} << QList<int>{1};
    QTest::newRow("no selection: nothing") << TreeView::NoSelection << QStringList{"select 1", "unselect 1"}
                                           << "00" << QStringList{} << QList<int>{};
    QTest::newRow("out of range") << E << QStringList{"select 7", "select -1", "unselect 7", "unselect -1"}
                                  << "0000" << QStringList{} << QList<int>{};
}

void TestCoreSelectionAccess::tableCalls() {
    QFETCH(TreeView::SelectionMode, mode);
    QFETCH(QStringList, calls);
    QFETCH(QString, answers);
    QFETCH(QStringList, selected);
    QFETCH(QList<int>, rows);
    Window w;
    w.tree->setSelectionMode(mode);
    QVERIFY(w.Show());
    QSignalSpy changes(w.tree, &TreeView::selectionChanged);
    QSignalSpy userSelections(w.tree, &TreeView::selectedNodeChanged);
    QString got;
    int changed = 0;
    for (const QString& call : calls) {
        const QStringList words = call.split(QLatin1Char(' '));
        const int row = words[1].toInt();
        const bool wasSelected = w.Table()->isRowSelected(row);
        const bool ok =
            words[0] == QLatin1String("select") ? w.Table()->selectRow(row) : w.Table()->unselectRow(row);
        got += ok ? QLatin1Char('1') : QLatin1Char('0');
        if (ok && wasSelected != w.Table()->isRowSelected(row))
            ++changed;
    }
    QCOMPARE(got, answers);
    QCOMPARE(w.Selected(), selected);
    QCOMPARE(w.Table()->selectedRows(), rows);
    CheckConsistent(w);
    // Only SingleSelection makes a user's selection of it; every change raises selectionChanged().
    QCOMPARE(userSelections.count(), mode == TreeView::SingleSelection ? changed : 0);
    QVERIFY(changes.count() >= changed);
}

void TestCoreSelectionAccess::hiddenSelectedNodesCountButHaveNoRow() {
    Window w;
    w.tree->setSelectionMode(TreeView::ExtendedSelection);
    QVERIFY(w.Show());
    QVERIFY(w.tree->select(w.b1, QItemSelectionModel::Select));
    QVERIFY(!w.b.isExpanded());
    QVERIFY(w.Table()->selectRow(5));
    // B1 counts (as Qt's views count a selected index in a closed branch) but is no row.
    QCOMPARE(w.Table()->selectedRowCount(), 2);
    QCOMPARE(w.Table()->selectedRows(), QList<int>{5});
    QCOMPARE(w.Table()->selectedCells().size(), 1);
    // Open, it shows as a selected row, and the rows below it move down.
    w.b.setExpanded(true);
    QCOMPARE(w.Table()->selectedRows(), (QList<int>{5, 6}));
    QVERIFY(w.Iface()->child(5)->state().selected);
    CheckConsistent(w);
    // Collapsing A moves them up.
    w.tree->select(w.a2, QItemSelectionModel::Select);
    QCOMPARE(w.Table()->selectedRows(), (QList<int>{2, 5, 6}));
    w.a.setExpanded(false);
    QCOMPARE(w.Table()->selectedRows(), (QList<int>{2, 3}));
    QCOMPARE(w.Table()->selectedRowCount(), 3);
}

void TestCoreSelectionAccess::manyVirtualRowsListedAtABoundedCost() {
    constexpr int kRows = 100000000;
    constexpr int kListed = 4096; // the most the interfaces list
    CountingSource source;
    Window w;
    w.tree->setSelectionMode(TreeView::ExtendedSelection);
    QVERIFY(w.tree->setVirtualChildren(w.c, &source, kRows));
    w.c.setExpanded(true);
    QVERIFY(w.Show());
    w.tree->selectAll();
    const int total = 8 + kRows - 1; // A, A1-A3, B, C, its rows, D (B1 hidden)
    QCOMPARE(w.Iface()->childCount(), total);
    QAccessibleTableInterface* table = w.Table();
    QCOMPARE(table->selectedRowCount(), total);
    QCOMPARE(table->selectedCellCount(), total);
    const QList<int> rows = table->selectedRows();
    QCOMPARE(rows.size(), kListed);
    QCOMPARE(rows.front(), 0);
    QCOMPARE(rows.back(), kListed - 1);
    const QList<QAccessibleInterface*> cells = table->selectedCells();
    QCOMPARE(cells.size(), kListed);
    QCOMPARE(cells.back()->tableCellInterface()->rowIndex(), kListed - 1);
    QCOMPARE(cells.back()->text(QAccessible::Name), QString::number(kListed - 1 - 6));
    QVERIFY(table->isRowSelected(total - 2));
    // Unselecting rows of the virtual branch reads them as ranges: the rest stays selected.
    QVERIFY(table->unselectRow(0));
    QVERIFY(table->unselectRow(7));
    QVERIFY(!table->isRowSelected(7));
    QVERIFY(table->isRowSelected(total - 2));
    // A row its source makes unselectable can be unselected, and not selected again.
    QVERIFY(!w.Iface()->child(8)->state().selectable);
    QVERIFY(w.Iface()->child(9)->state().selectable);
    QVERIFY(table->unselectRow(8));
    QVERIFY(!table->selectRow(8));
    QVERIFY(!table->isRowSelected(8));
    QCOMPARE(table->selectedRowCount(), total - 3);
    const QList<int> after = table->selectedRows();
    QCOMPARE(after.size(), kListed);
    QCOMPARE(after.mid(0, 7), (QList<int>{1, 2, 3, 4, 5, 6, 9}));
    QVERIFY(table->selectRow(total - 1));
    QVERIFY(table->isRowSelected(total - 1));
}

QTEST_MAIN(TestCoreSelectionAccess)
#include "tst_coreselectionaccess.moc"
