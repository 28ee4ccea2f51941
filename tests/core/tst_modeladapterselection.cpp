// The model adapter's selection in step with a selection model, both ways, in ranges: what the tree
// selects (by clicks, keys and code) as the selection model's rows; what the selection model selects
// (by code or by a QTreeView on it) as the tree's ranges; both after a sort through a proxy and a
// reset; a selection model given with a selection; and single selection, which follows the current
// index alone. Every model is watched by Qt's model tester.

#include "core/coretreetest.h"
#include "hostilemodel.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/treeview.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>
#include <map>

using namespace OndoTreeView;

namespace {

// A flat table of `count` rows in two columns, each cell computed from its row.
class CountModel : public QAbstractTableModel {
public:
    explicit CountModel(int count) : m_count(count) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row())) : QVariant();
    }
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    int m_count;
};

// "a" (a0 to a199), "b" (b0 to b2), "c", "d" (d0, d1) and "e" (e0 to e499), in two columns.
void Fill(QStandardItemModel& model) {
    const std::pair<const char*, int> rows[] = {{"a", 200}, {"b", 3}, {"c", 0}, {"d", 2}, {"e", 500}};
    model.setColumnCount(2);
    for (const auto& [text, children] : rows) {
        const QString caption = QString::fromLatin1(text);
        QList<QStandardItem*> row{new QStandardItem(caption),
                                  new QStandardItem(caption + QStringLiteral(" 2"))};
        for (int i = 0; i < children; ++i)
            row.first()->appendRow({new QStandardItem(caption + QString::number(i)),
                                    new QStandardItem(QStringLiteral("%1%2 2").arg(caption).arg(i))});
        model.appendRow(row);
    }
}

// The selected rows of each parent merged into runs, as "parent: first-last", the parent by its
// caption ("top" for the top level): of the selection model's ranges, and of the tree's.
using Runs = std::map<QString, std::map<int, int>>;
void Add(Runs& runs, const QString& parent, int first, int last) {
    std::map<int, int>& of = runs[parent];
    auto it = of.upper_bound(first);
    if (it != of.begin() && std::prev(it)->second >= first - 1) {
        --it;
        first = it->first;
        last = std::max(last, it->second);
        it = of.erase(it);
    }
    while (it != of.end() && it->first <= last + 1) {
        last = std::max(last, it->second);
        it = of.erase(it);
    }
    of[first] = last;
}
QStringList Text(const Runs& runs) {
    QStringList text;
    for (const auto& [parent, of] : runs)
        for (const auto& [first, last] : of)
            text << QStringLiteral("%1: %2-%3").arg(parent).arg(first).arg(last);
    return text;
}
QString Caption(const QString& text) {
    return text.isEmpty() ? QStringLiteral("top") : text;
}
QStringList RunsOf(const QItemSelection& selection) {
    Runs runs;
    for (const QItemSelectionRange& r : selection)
        Add(runs, Caption(r.parent().data().toString()), r.top(), r.bottom());
    return Text(runs);
}
QStringList RunsOf(const NodeSelection& selection) {
    Runs runs;
    for (const NodeRange& r : selection)
        Add(runs, Caption(r.parent.text()), r.first, r.last);
    return Text(runs);
}

// A tree in `mode` showing `model` (which Qt's model tester watches), in a window of its own.
struct Shown : coretreetest::TreeWindow<> {
    std::unique_ptr<QAbstractItemModelTester> tester;

    Shown(QAbstractItemModel* model, TreeView::SelectionMode mode) : TreeWindow({320, 400}) {
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        tree->setSelectionMode(mode);
        tree->setModel(model);
        QVERIFY(Show());
    }
    QItemSelectionModel& Selection() const { return *tree->selectionModel(); }
    std::size_t Records() const { return TreeViewPrivate::get(tree)->model->NodeCount(); }
    // The shown node of that caption; null for none.
    Node Find(const QString& caption) const {
        for (int r = 0; r < tree->rowCount(); ++r)
            if (tree->nodeAtRow(r).text() == caption)
                return tree->nodeAtRow(r);
        return {};
    }
    // A click on the node's caption with `modifiers` held, its row scrolled into view first.
    void Click(const Node& node, Qt::KeyboardModifiers modifiers = {}) {
        QVERIFY(tree->scrollTo(node));
        QTest::mouseClick(Viewport(), Qt::LeftButton, modifiers, At(node));
    }
    // Where the tree's selection and current node and the selection model's disagree; empty when
    // they agree.
    QString Mismatch() const {
        const QStringList ours = RunsOf(tree->selection());
        const QStringList theirs = RunsOf(Selection().selection());
        if (ours != theirs)
            return QStringLiteral("the tree selects [%1], the selection model [%2]")
                .arg(ours.join(u", "), theirs.join(u", "));
        if (tree->modelAdapter()->indexOf(tree->currentNode()) != Selection().currentIndex())
            return QStringLiteral("'%1' is current in the tree, '%2' in the selection model")
                .arg(tree->currentNode().text(), Selection().currentIndex().data().toString());
        return {};
    }
};

// A QTreeView of its own window over `model` and `selection`, selecting as Qt's views do.
struct QtView {
    QTreeView view;
    QtView(QAbstractItemModel* model, QItemSelectionModel* selection) {
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setModel(model);
        view.setSelectionModel(selection);
        view.expandAll();
        view.resize(320, 400);
        view.show();
    }
    void Click(const QModelIndex& index, Qt::KeyboardModifiers modifiers = {}) {
        view.scrollTo(index);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, view.visualRect(index).center());
    }
};

} // namespace

class TestModelAdapterSelection : public QObject {
    Q_OBJECT

private slots:

    void selectAllIsOneRangeEachWay() {
        // A million rows: the tree's select-all is one range of the selection model, and a range
        // of the selection model one of the tree's, neither making a node of the rows.
        constexpr int kRows = 1000000;
        CountModel model(kRows);
        Shown s(&model, TreeView::ExtendedSelection);
        const std::size_t records = s.Records();
        s.tree->selectAll();
        const QItemSelection all = s.Selection().selection();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().top(), 0);
        QCOMPARE(all.first().bottom(), kRows - 1);
        QCOMPARE(all.first().right(), 1); // whole rows
        QCOMPARE(s.Records(), records);

        s.Selection().clearSelection();
        QCOMPARE(s.tree->selectionCount(), 0);
        QSignalSpy told(s.tree, &TreeView::selectionChanged);
        s.Selection().select(QItemSelection(model.index(0, 0), model.index(kRows - 1, 0)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(s.tree->selection(), (NodeSelection{{Node(), 0, kRows - 1}}));
        QCOMPARE(s.tree->selectionCount(), kRows);
        QCOMPARE(told.size(), 1); // the tree's own signal; its echo is not copied back
        QCOMPARE(s.Selection().selection().size(), 1);
        QCOMPARE(s.Records(), records);
    }

    void theTreesSelectionInTheModel_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<QString>("current");
        // Steps: a click on a caption ("ctrl ", "shift ", "ctrl+shift " before it with those keys
        // held), "select all" (Ctrl+A), "code select"/"code deselect" a caption, "code current" a
        // caption (the selection stays), "code clear".
        QTest::newRow("a click") << QStringList{"a1"} << QStringList{"a: 1-1"} << "a1";
        QTest::newRow("ctrl+click adds and takes away")
            << QStringList{"a1", "ctrl a3", "ctrl c", "ctrl a1"} << QStringList{"a: 3-3", "top: 2-2"} << "a1";
        QTest::newRow("shift+click across levels")
            << QStringList{"a2", "shift b1"} << QStringList{"a: 2-199", "b: 0-1", "top: 1-1"} << "b1";
        QTest::newRow("a click after a range selects one")
            << QStringList{"a2", "shift b1", "c"} << QStringList{"top: 2-2"} << "c";
        QTest::newRow("ctrl+shift+click adds a range") << QStringList{"a0", "ctrl c", "ctrl+shift d1"}
                                                       << QStringList{"a: 0-0", "d: 0-1", "top: 2-3"} << "d1";
        QTest::newRow("select all") << QStringList{"b0", "select all"}
                                    << QStringList{"a: 0-199", "b: 0-2", "d: 0-1", "top: 0-4"} << "b0";
        QTest::newRow("code") << QStringList{"code select a5", "code select b2", "code deselect a5",
                                             "code current c"}
                              << QStringList{"b: 2-2"} << "c";
        QTest::newRow("code clears") << QStringList{"a2", "shift b1", "code clear"} << QStringList{} << "b1";
    }

    void theTreesSelectionInTheModel() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, runs);
        QFETCH(QString, current);
        QStandardItemModel model;
        Fill(model);
        Shown s(&model, TreeView::ExtendedSelection);
        for (const char* open : {"a", "b", "d"})
            QVERIFY(s.Find(QString::fromLatin1(open)).setExpanded(true));
        for (const QString& step : steps) {
            const QString caption = step.section(u' ', -1);
            if (step == u"select all")
                QTest::keyClick(s.tree, Qt::Key_A, Qt::ControlModifier);
            else if (step.startsWith(u"code select"))
                QVERIFY(s.tree->select(s.Find(caption), QItemSelectionModel::Select));
            else if (step.startsWith(u"code deselect"))
                QVERIFY(s.tree->select(s.Find(caption), QItemSelectionModel::Deselect));
            else if (step.startsWith(u"code current"))
                QVERIFY(s.tree->setCurrentNode(s.Find(caption)));
            else if (step == u"code clear")
                s.tree->clearSelection();
            else if (step.startsWith(u"ctrl+shift"))
                s.Click(s.Find(caption), Qt::ControlModifier | Qt::ShiftModifier);
            else if (step.startsWith(u"ctrl"))
                s.Click(s.Find(caption), Qt::ControlModifier);
            else if (step.startsWith(u"shift"))
                s.Click(s.Find(caption), Qt::ShiftModifier);
            else
                s.Click(s.Find(caption));
            QVERIFY2(s.Mismatch().isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(step, s.Mismatch())));
        }
        QCOMPARE(RunsOf(s.Selection().selection()), runs);
        QCOMPARE(s.Selection().currentIndex().data().toString(), current);
        // Ranges, not rows: the selection model holds far fewer ranges than the rows they cover.
        QVERIFY(s.Selection().selection().size() <= 8);
        for (const QItemSelectionRange& r : s.Selection().selection())
            QCOMPARE(r.right(), 1);
    }

    void theModelsSelectionInTheTree_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<int>("ranges"); // the tree's NodeRanges
        QTest::addColumn<QString>("current");
        // Before each: a3 to a150 are selected in the selection model and a3 is current; "e" is
        // not read by the tree.
        QTest::newRow("a range of siblings") << "none" << QStringList{"a: 3-150"} << 1 << "a3";
        QTest::newRow("rows in a branch not read")
            << "select e" << QStringList{"a: 3-150", "e: 10-20"} << 2 << "a3";
        QTest::newRow("rows taken out of a range")
            << "deselect a" << QStringList{"a: 3-9", "a: 21-150"} << 2 << "a3";
        QTest::newRow("toggled across a range's end")
            << "toggle a" << QStringList{"a: 3-139", "a: 151-160"} << 2 << "a3";
        QTest::newRow("a row inserted inside a range is not selected")
            << "insert a" << QStringList{"a: 3-9", "a: 11-151"} << 2 << "a3";
        QTest::newRow("rows removed from a range") << "remove a" << QStringList{"a: 3-140"} << 1 << "a3";
        QTest::newRow("the current index alone") << "current" << QStringList{"a: 3-150"} << 1 << "b1";
        QTest::newRow("a click of another row") << "clear and select" << QStringList{"top: 2-2"} << 1 << "c";
        QTest::newRow("cleared") << "clear" << QStringList{} << 0 << "a3";
    }

    void theModelsSelectionInTheTree() {
        QFETCH(QString, command);
        QFETCH(QStringList, runs);
        QFETCH(int, ranges);
        QFETCH(QString, current);
        QStandardItemModel model;
        Fill(model);
        Shown s(&model, TreeView::ExtendedSelection);
        QItemSelectionModel& selection = s.Selection();
        const QModelIndex a = model.index(0, 0), e = model.index(4, 0);
        const std::size_t records = s.Records();
        const auto rows = [&](const QModelIndex& parent, int first, int last) {
            return QItemSelection(model.index(first, 0, parent), model.index(last, 1, parent));
        };
        selection.select(rows(a, 3, 150), QItemSelectionModel::Select);
        selection.setCurrentIndex(model.index(3, 0, a), QItemSelectionModel::NoUpdate);
        QVERIFY(s.tree->currentNode().parent().isExpanded()); // the current node is shown
        if (command == u"select e")
            selection.select(rows(e, 10, 20), QItemSelectionModel::Select);
        else if (command == u"deselect a")
            selection.select(rows(a, 10, 20), QItemSelectionModel::Deselect);
        else if (command == u"toggle a")
            selection.select(rows(a, 140, 160), QItemSelectionModel::Toggle);
        else if (command == u"insert a")
            model.item(0)->insertRow(10, new QStandardItem(QStringLiteral("new")));
        else if (command == u"remove a")
            model.item(0)->removeRows(10, 10);
        else if (command == u"current")
            selection.setCurrentIndex(model.index(1, 0, model.index(1, 0)), QItemSelectionModel::NoUpdate);
        else if (command == u"clear and select")
            selection.setCurrentIndex(model.index(2, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else if (command == u"clear")
            selection.clearSelection();
        QCOMPARE(RunsOf(s.tree->selection()), runs);
        QCOMPARE(s.tree->selection().size(), ranges);
        QCOMPARE(s.tree->currentNode().text(), current);
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        // No node for the rows of the ranges: the current node, its way there, and the branch read.
        QVERIFY2(s.Records() <= records + 4, qPrintable(QString::number(s.Records() - records)));
        QVERIFY(!s.tree->topLevelNode(4).isExpanded());
    }

    void sortingThroughAProxyKeepsTheSelection_data() {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::newRow("descending") << Qt::DescendingOrder;
        QTest::newRow("ascending") << Qt::AscendingOrder;
    }

    void sortingThroughAProxyKeepsTheSelection() {
        // The selected rows have no nodes to follow them: the tree reads them again from the
        // selection model, which Qt keeps up to date through the sort.
        QFETCH(Qt::SortOrder, order);
        QStandardItemModel model;
        Fill(model);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        Shown s(&proxy, TreeView::ExtendedSelection);
        QVERIFY(s.Find(QStringLiteral("b")).setExpanded(true));
        const QModelIndex a = proxy.index(0, 0);
        s.Selection().select(QItemSelection(proxy.index(5, 0, a), proxy.index(120, 0, a)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(s.tree->select(s.Find(QStringLiteral("b1")), QItemSelectionModel::Select));
        QVERIFY(s.tree->select(s.Find(QStringLiteral("d")), QItemSelectionModel::Select));
        QVERIFY(s.tree->setCurrentNode(s.Find(QStringLiteral("d"))));
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        const auto selected = [&] {
            QStringList texts;
            for (const QModelIndex& index : s.Selection().selectedRows())
                texts << index.data().toString();
            texts.sort();
            return texts;
        };
        const QStringList before = selected();
        QCOMPARE(before.size(), 118);
        proxy.sort(0, Qt::DescendingOrder);
        if (order == Qt::AscendingOrder)
            proxy.sort(0, Qt::AscendingOrder);
        QCOMPARE(selected(), before);
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        QCOMPARE(s.tree->currentNode().text(), QStringLiteral("d"));
        QCOMPARE(s.tree->selectionCount(), 118);
    }

    void movesAndSortsKeepBothSidesInStep_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("runs");
        // Before each: x2 to x6 are selected, and y1; x4 is current.
        QTest::newRow("a selected row moved down its branch")
            << "x3 to the end" << QStringList{"x: 2-5", "x: 9-9", "y: 1-1"};
        QTest::newRow("a selected row moved to another branch")
            << "x3 to y" << QStringList{"x: 2-5", "y: 1-2"};
        QTest::newRow("a row moved into a range") << "y0 into x" << QStringList{"x: 2-3", "x: 5-7", "y: 0-0"};
        QTest::newRow("a sorted branch") << "sort x" << QStringList{"x: 3-7", "y: 1-1"};
    }

    void movesAndSortsKeepBothSidesInStep() {
        // A model that aborts on a stale index moves and sorts rows the tree holds as ranges.
        QFETCH(QString, change);
        QFETCH(QStringList, runs);
        HostileModel model;
        HostileModel::Item* x = model.Make(model.Root(), 0, QStringLiteral("x"));
        HostileModel::Item* y = model.Make(model.Root(), 1, QStringLiteral("y"));
        for (int i = 0; i < 10; ++i)
            model.Make(x, i, QStringLiteral("x%1").arg(i));
        for (int i = 0; i < 3; ++i)
            model.Make(y, i, QStringLiteral("y%1").arg(i));
        Shown s(&model, TreeView::ExtendedSelection);
        QVERIFY(s.tree->topLevelNode(1).setExpanded(true));
        const QModelIndex xi = model.IndexOf(x), yi = model.IndexOf(y);
        s.Selection().select(QItemSelection(model.index(2, 0, xi), model.index(6, 0, xi)),
                             QItemSelectionModel::Select);
        s.Selection().select(model.index(1, 0, yi), QItemSelectionModel::Select);
        s.Selection().setCurrentIndex(model.index(4, 0, xi), QItemSelectionModel::NoUpdate);
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        if (change == u"x3 to the end")
            model.Move(x, 3, x, 10);
        else if (change == u"x3 to y")
            model.Move(x, 3, y, 1);
        else if (change == u"y0 into x")
            model.Move(y, 0, x, 4);
        else
            model.SortDescending(x);
        QCOMPARE(RunsOf(s.tree->selection()), runs);
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        QCOMPARE(s.tree->currentNode().text(), QStringLiteral("x4"));
    }

    void aResetLeavesWhatTheSelectionModelHolds() {
        CountModel model(1000);
        Shown s(&model, TreeView::ExtendedSelection);
        QVERIFY(s.tree->select(NodeSelection{{Node(), 2, 6}}, QItemSelectionModel::Select));
        QVERIFY(s.tree->setCurrentNode(s.tree->topLevelNode(6)));
        QCOMPARE(RunsOf(s.Selection().selection()), QStringList{"top: 2-6"});
        // Qt clears the selection model in a reset: the tree's selection goes with it.
        model.Reset();
        QCOMPARE(s.tree->selectionCount(), 0);
        QVERIFY(s.tree->currentNode().isNull());
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        // A program that selects again once the model is reset: the tree shows it.
        QObject::connect(&model, &QAbstractItemModel::modelReset, s.tree, [&] {
            s.Selection().select(QItemSelection(model.index(5, 0), model.index(9, 0)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
            s.Selection().setCurrentIndex(model.index(7, 0), QItemSelectionModel::NoUpdate);
        });
        model.Reset();
        QCOMPARE(s.tree->selection(), (NodeSelection{{Node(), 5, 9}}));
        QCOMPARE(s.tree->currentNode(), s.tree->topLevelNode(7));
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
    }

    void aSelectionModelGivenWithASelection() {
        QStandardItemModel model;
        Fill(model);
        Shown s(&model, TreeView::ExtendedSelection);
        QItemSelectionModel given(&model);
        const QModelIndex d = model.index(3, 0);
        given.select(QItemSelection(model.index(0, 0, d), model.index(1, 0, d)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        given.select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        given.setCurrentIndex(model.index(1, 0, d), QItemSelectionModel::NoUpdate);
        s.tree->setSelectionModel(&given);
        QCOMPARE(RunsOf(s.tree->selection()), (QStringList{"d: 0-1", "top: 2-2"}));
        QCOMPARE(s.tree->currentNode().text(), QStringLiteral("d1"));
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
    }

    void aSecondViewOnTheSameSelectionModel() {
        QStandardItemModel model;
        Fill(model);
        Shown s(&model, TreeView::ExtendedSelection);
        QtView other(&model, s.tree->selectionModel());
        QVERIFY(QTest::qWaitForWindowExposed(&other.view));
        const QModelIndex a = model.index(0, 0), b = model.index(1, 0);
        // The other view's clicks, in the tree.
        other.Click(model.index(198, 0, a));
        other.Click(model.index(1, 0, b), Qt::ShiftModifier);
        QCOMPARE(RunsOf(s.tree->selection()), (QStringList{"a: 198-199", "b: 0-1", "top: 1-1"}));
        QCOMPARE(s.tree->currentNode().text(), QStringLiteral("b1"));
        other.Click(model.index(2, 0), Qt::ControlModifier);
        other.Click(model.index(0, 0, b), Qt::ControlModifier);
        QCOMPARE(RunsOf(s.tree->selection()), (QStringList{"a: 198-199", "b: 1-1", "top: 1-2"}));
        QCOMPARE(s.tree->currentNode().text(), QStringLiteral("b0"));
        // The tree's clicks, in the other view ("a" and "b" opened in the tree as their rows became
        // current).
        s.Click(s.Find(QStringLiteral("c")));
        s.Click(s.Find(QStringLiteral("a")), Qt::ShiftModifier);
        QCOMPARE(RunsOf(other.view.selectionModel()->selection()),
                 (QStringList{"a: 0-199", "b: 0-2", "top: 0-2"}));
        QCOMPARE(other.view.currentIndex(), model.index(0, 0));
        QVERIFY(other.view.selectionModel()->isRowSelected(1, {}));
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
    }

    void aHandlerDestroysTheViewWhileOneSideIsCopied_data() {
        QTest::addColumn<QString>("handler"); // whose signal destroys the tree
        QTest::addColumn<QString>("change");
        QTest::newRow("the selection model's selection, the tree's copied") << "selection model"
                                                                            << "tree selects";
        QTest::newRow("the selection model's current, the tree's copied") << "current index"
                                                                          << "tree current";
        QTest::newRow("the tree's selection, the selection model's copied") << "tree"
                                                                            << "model selects";
        QTest::newRow("the tree's current, the selection model's copied") << "current node"
                                                                          << "model current";
        QTest::newRow("the tree's selection, read again after a sort") << "tree"
                                                                       << "sort";
    }

    void aHandlerDestroysTheViewWhileOneSideIsCopied() {
        QFETCH(QString, handler);
        QFETCH(QString, change);
        QStandardItemModel model;
        Fill(model);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        Shown s(&proxy, TreeView::ExtendedSelection);
        const QPointer<TreeView> tree(s.tree);
        const QPointer<QItemSelectionModel> selection(s.tree->selectionModel());
        const QModelIndex a = proxy.index(0, 0);
        selection->select(QItemSelection(proxy.index(2, 0, a), proxy.index(50, 0, a)),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const auto destroy = [&] {
            delete tree.data();
        };
        if (handler == u"selection model")
            QObject::connect(selection, &QItemSelectionModel::selectionChanged, destroy);
        else if (handler == u"current index")
            QObject::connect(selection, &QItemSelectionModel::currentChanged, destroy);
        else if (handler == u"tree")
            QObject::connect(s.tree, &TreeView::selectionChanged, destroy);
        else
            QObject::connect(s.tree, &TreeView::currentNodeChanged, destroy);
        if (change == u"tree selects")
            s.tree->select(s.tree->topLevelNode(2), QItemSelectionModel::Select);
        else if (change == u"tree current")
            s.tree->setCurrentNode(s.tree->topLevelNode(2));
        else if (change == u"model selects")
            selection->select(proxy.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        else if (change == u"model current")
            selection->setCurrentIndex(proxy.index(2, 0), QItemSelectionModel::NoUpdate);
        else
            proxy.sort(0, Qt::DescendingOrder);
        QVERIFY(tree.isNull());
        // What is left goes quietly: the model and the selection model carry on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        proxy.sort(0, Qt::AscendingOrder);
        if (selection)
            selection->select(proxy.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    void singleSelectionFollowsTheCurrentIndex() {
        // As always: the tree follows the current index alone, and its node is the one row selected.
        QStandardItemModel model;
        Fill(model);
        Shown s(&model, TreeView::SingleSelection);
        QtView other(&model, s.tree->selectionModel());
        QVERIFY(QTest::qWaitForWindowExposed(&other.view));
        const QModelIndex b = model.index(1, 0);
        other.Click(model.index(2, 0));
        other.Click(model.index(0, 0, b), Qt::ShiftModifier);
        QCOMPARE(s.tree->selection(), (NodeSelection{{s.Find(QStringLiteral("b")), 0, 0}}));
        QCOMPARE(s.tree->currentNode().text(), QStringLiteral("b0"));
        s.Click(s.Find(QStringLiteral("d")));
        QCOMPARE(RunsOf(s.Selection().selection()), QStringList{"top: 3-3"});
        QCOMPARE(s.Selection().currentIndex(), model.index(3, 0));
        QVERIFY(s.Find(QStringLiteral("c")).setSelected(true)); // by code too
        QCOMPARE(RunsOf(s.Selection().selection()), QStringList{"top: 2-2"});
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
        // Back from a mode that selects many, the current row alone stays selected.
        s.tree->setSelectionMode(TreeView::ExtendedSelection);
        s.Click(s.Find(QStringLiteral("a")));
        s.Click(s.Find(QStringLiteral("c")), Qt::ControlModifier);
        QCOMPARE(RunsOf(s.Selection().selection()), (QStringList{"top: 0-0", "top: 2-2"}));
        s.tree->setSelectionMode(TreeView::SingleSelection);
        QCOMPARE(RunsOf(s.Selection().selection()), QStringList{"top: 2-2"});
        QVERIFY2(s.Mismatch().isEmpty(), qPrintable(s.Mismatch()));
    }
};

QTEST_MAIN(TestModelAdapterSelection)
#include "tst_modeladapterselection.moc"
