// The model adapter on virtual branches: what it reads of a model (only the rows shown), how it
// follows the model's changes, edits, checks and flags, and the index calls of the view. The
// models: a hostile one (which aborts on an invalid or stale index), QStandardItemModel with every
// drawn role, a QSortFilterProxyModel that sorts and filters, QFileSystemModel over a temporary
// folder and a model that fetches in pages, each under Qt's model tester where it behaves, and the
// tree compared with the model after every change by one helper.

#include "core/coretreetest.h"
#include "hostilemodel.h"
#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/treeview.h>

#include <QAbstractFileIconProvider>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace OndoTreeView;

namespace {

// Where the tree and the model disagree, below `parent` (its node `node`): the rows of every read
// branch, their captions, an expanded row whose branch was not read, and the selection against the
// selection model's current index; empty when they agree.
QString Mismatch(TreeView& tree, const QModelIndex& parent, const Node& node) {
    // Both pointers are dereferenced without a test, so a model must be set on the tree when this
    // is called. A test that ends with setModel(nullptr) has to compare before that.
    ModelAdapter& adapter = *tree.modelAdapter();
    const QAbstractItemModel& model = *tree.model();
    // A null node stands for the tree's top level. It goes with the tree's root index, which need
    // not be the invalid index, so the caller must pass an index and a node that name the same
    // branch.
    const int nodes = node.isNull() ? tree.topLevelNodeCount() : node.childCount();
    // The counts are compared first because the loop below uses one row number for both sides.
    // With unequal counts it would ask the model or the tree for a row it does not have.
    if (model.rowCount(parent) != nodes)
        return QStringLiteral("'%1' has %2 rows and %3 nodes")
            .arg(parent.data().toString())
            .arg(model.rowCount(parent))
            .arg(nodes);
    for (int r = 0; r < nodes; ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        const Node child = node.isNull() ? tree.topLevelNode(r) : node.child(r);
        if (child.text() != index.data().toString())
            return QStringLiteral("row %1 of '%2' shows '%3' for '%4'")
                .arg(r)
                .arg(parent.data().toString(), child.text(), index.data().toString());
        // Equal captions do not prove that a node belongs to its row, since two rows may have the
        // same text. The index has to match as well, which catches a mapping left behind by an
        // insertion, a move or a sort.
        if (adapter.indexOf(child) != index)
            return QStringLiteral("the node of '%1' names another index").arg(child.text());
        // Only a branch that has been read is compared row by row. One not read yet may have rows
        // in the model that the tree has no nodes for, and that is no disagreement. The first
        // difference found further down is handed up unchanged.
        if (adapter.isLoaded(index)) {
            if (const QString below = Mismatch(tree, index, child); !below.isEmpty())
                return below;
        } else if (child.isExpanded() && child.childCount() > 0) {
            // A node that is expanded but has no children passes, as there is nothing shown below
            // it that could be out of date.
            return QStringLiteral("'%1' is open and not read").arg(child.text());
        } else if (model.hasChildren(index) && !child.childrenOnDemand()) {
            // Rows that are not read must still be offered to the user. Without the on-demand mark
            // the branch would look like a leaf and could not be opened.
            return QStringLiteral("'%1' has rows and no button").arg(child.text());
        }
    }
    return {};
}
QString Mismatch(TreeView& tree) {
    // The comparison starts at the tree's root index, so rows of the model outside a lowered root
    // are not expected in the tree. The selection is compared only once the rows agree.
    if (const QString rows = Mismatch(tree, tree.rootIndex(), Node()); !rows.isEmpty())
        return rows;
    const Node selected = tree.selectedNode();
    const QModelIndex current = tree.selectionModel()->currentIndex();
    // Compared by index and not by caption. With nothing selected the null node is passed on too,
    // and what it gives has to equal the invalid current index.
    if (tree.modelAdapter()->indexOf(selected) != current)
        return QStringLiteral("'%1' is selected, the current index is '%2'")
            .arg(selected.text(), current.data().toString());
    return {};
}

// A shown tree with a model set on it, which Qt's model tester watches as well unless told not to
// (a test whose model acts from inside its own methods wants the adapter alone to call them).
struct Shown : coretreetest::TreeWindow<> {
    enum Testing { Tested, Untested };
    ModelAdapter* adapter = nullptr;
    // As a member it is destroyed before the base class and the window in it. The model is not
    // owned here and has to outlive the tester, so a test that destroys its model early passes
    // Untested.
    std::unique_ptr<QAbstractItemModelTester> tester;

    explicit Shown(QAbstractItemModel* model, Testing testing = Tested) : TreeWindow({320, 400}) {
        // The tester is made before the tree gets the model. Qt calls slots in the order they were
        // connected, so the tester checks a change before the adapter hears of it. In Fatal mode
        // the first broken rule ends the whole program, not just the current test.
        if (testing == Tested)
            tester = std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        tree->setModel(model);
        adapter = tree->modelAdapter();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents(); // the deferred layout
    }
    // The captions of the shown rows, a child's indented by one blank per level.
    QStringList Rows() const {
        QStringList rows;
        for (int r = 0; r < tree->rowCount(); ++r) {
            const Node n = tree->nodeAtRow(r);
            // Counts the ancestors up to the null node, so a top-level row has depth 0. In a tree
            // with "y", "y inner" and "deep" one below the other, "deep" has two ancestors and is
            // listed as "  deep".
            int depth = 0;
            for (Node p = n.parent(); !p.isNull(); p = p.parent())
                ++depth;
            rows << QString(depth, ' ') + n.text();
        }
        return rows;
    }
    // This name hides the base class's Click(), so the call has to name the base. At() turns the
    // node and the part of its row into the point to click, which means the node has to be shown.
    void Click(const Node& n, TreeView::HitPart part = TreeView::HitLabel) { TreeWindow::Click(At(n, part)); }
};

// Icons and type names by kind alone, never from a file's content.
class PlainIcons : public QAbstractFileIconProvider {
public:
    // Declaring this override hides the base class's overload by icon kind, the very one called
    // here. The using declaration after it brings that overload back.
    QIcon icon(const QFileInfo& info) const override { return icon(info.isDir() ? Folder : File); }
    using QAbstractFileIconProvider::icon;
    QString type(const QFileInfo& info) const override {
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

// A file system model that fetches nothing outside one folder. Qt's model tester fetches every
// branch it finds, and would read the whole machine's file system, /proc too, where reading a
// file's content for its type (as the default icons do) blocks for good.
class ConfinedFileSystemModel : public QFileSystemModel {
public:
    // The model keeps a pointer to the icon provider and does not own it, so the provider is a
    // member. It is set in the constructor's body, when the member has been constructed.
    explicit ConfinedFileSystemModel(const QString& folder) : m_folder(folder) { setIconProvider(&m_icons); }
    bool canFetchMore(const QModelIndex& parent) const override {
        // Outside the folder the answer is always no, so a caller that asks before it fetches goes
        // no further there. fetchMore() tests the folder again for callers that do not ask first.
        return Inside(parent) && QFileSystemModel::canFetchMore(parent);
    }
    void fetchMore(const QModelIndex& parent) override {
        if (Inside(parent))
            QFileSystemModel::fetchMore(parent);
    }

private:
    // A test by path prefix: the folder itself and what is below it pass, while its ancestors,
    // whose paths are shorter, do not.
    bool Inside(const QModelIndex& index) const { return filePath(index).startsWith(m_folder); }
    QString m_folder;
    PlainIcons m_icons;
};

// A flat list that holds `total` rows and hands them out a page at a time through fetchMore(),
// counting the rows read.
class PagedModel : public QAbstractListModel {
public:
    PagedModel(int total, int page) : m_total(total), m_page(page) {}
    // Tells only of the rows handed out so far, not of the total, so a view sees an empty list
    // until the first fetchMore(). A valid parent has no rows, as Qt expects of a flat list.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_fetched; }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only requests for the caption are counted, so a painted row does not count once more for
        // its font, its icon and so on. The counter is mutable because data() is const.
        if (role == Qt::DisplayRole)
            ++reads;
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row())) : QVariant();
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && m_fetched < m_total;
    }
    void fetchMore(const QModelIndex& parent) override {
        // Qt's model tester asks for more from inside the insertion it is told of.
        if (!canFetchMore(parent) || m_inserting)
            return;
        // The last page may be shorter than the others. With 250 rows in pages of 100 and 200
        // already fetched, min(100, 50) gives 50, and the insertion is announced as rows 200 to
        // 249, both ends included.
        const int more = std::min(m_page, m_total - m_fetched);
        // Set before beginInsertRows(), whose signal already runs the listeners, and cleared only
        // after endInsertRows(). A nested call would otherwise begin a second insertion in the
        // middle of the first.
        m_inserting = true;
        beginInsertRows({}, m_fetched, m_fetched + more - 1);
        m_fetched += more;
        endInsertRows();
        m_inserting = false;
    }
    mutable int reads = 0;

private:
    int m_total, m_page, m_fetched = 0;
    bool m_inserting = false;
};

// Rows whose flags a test chooses, and whose edits it may refuse.
class FlagsModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // A row without an entry is enabled, selectable, editable and checkable, so a test names
        // only the rows that differ. Entries are kept by row number and would not follow a row
        // that moves.
        return index.isValid() ? rowFlags.value(index.row(), Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                                                 Qt::ItemIsEditable | Qt::ItemIsUserCheckable)
                               : Qt::ItemFlags();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::CheckStateRole)
            return checks.value(index.row(), Qt::Unchecked);
        return QStringListModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Counted before the refusal, so a refused write counts too. Tests can thereby tell an
        // edit the model turned down from one that never reached it.
        ++writes;
        if (refuse)
            return false;
        if (role == Qt::CheckStateRole) {
            checks[index.row()] = value.value<Qt::CheckState>();
            // The check states are kept beside the string list, and the base class knows nothing
            // of them. The change has to be announced here or no view would hear of it.
            emit dataChanged(index, index, {role});
            return true;
        }
        // The text is stored in upper case on purpose: typing "edited" leaves "EDITED" in the
        // model. A view that kept the editor's text instead of reading the model again would show
        // the difference.
        return QStringListModel::setData(index, value.toString().toUpper(), role);
    }
    QHash<int, Qt::ItemFlags> rowFlags;
    QHash<int, Qt::CheckState> checks;
    bool refuse = false;
    int writes = 0;
};

// The model takes ownership of each item with appendRow(), so nothing has to be deleted by the
// tests.
void Fill(QStandardItemModel& model, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
        model.appendRow(new QStandardItem(QString::fromLatin1(text)));
}

// The hostile model with "a" (lazy rows a1, a2), "b" (row b1) and "c".
struct Hostile {
    HostileModel model;
    HostileModel::Item *a, *b, *b1, *c;
    Hostile() {
        a = model.Make(model.Root(), 0, QStringLiteral("a"));
        a->unfetched = {QStringLiteral("a1"), QStringLiteral("a2")};
        b = model.Make(model.Root(), 1, QStringLiteral("b"));
        b1 = model.Make(b, 0, QStringLiteral("b1"));
        c = model.Make(model.Root(), 2, QStringLiteral("c"));
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table for the
// slot of the same name, which then runs once for each row of it and fetches the columns by name,
// so the names in addColumn() and QFETCH() must match. A model declared before its Shown outlives
// the tree, since locals are destroyed in reverse order.
class TestModelAdapter : public QObject {
    Q_OBJECT

private slots:

    void readsOnlyTheRowsItShows() {
        // A branch of ten thousand rows: opening it reads their number, and the rows painted.
        HostileModel model;
        HostileModel::Item* big = model.Make(model.Root(), 0, QStringLiteral("big"));
        for (int i = 0; i < 10000; ++i)
            model.Make(big, i, QStringLiteral("row %1").arg(i));
        Shown s(&model, Shown::Untested);
        QVERIFY(s.tree->topLevelNode(0).childrenOnDemand());
        s.Click(s.tree->topLevelNode(0), TreeView::HitButton);
        QCOMPARE(s.tree->topLevelNode(0).childCount(), 10000);
        QTRY_VERIFY(s.tree->viewport()->grab().width() > 0);
        // The rows that fit, and one more for a row cut off at the edge. With a viewport 400 high
        // and rows of 20 this would be 21, and the limits below 42 and 105 reads, far from the ten
        // thousand rows there are.
        const int shown = s.tree->viewport()->height() / s.tree->rowHeight() + 1;
        QVERIFY2(model.reads <= 2 * shown, qPrintable(QString::number(model.reads)));
        // To the end: the rows there, not the ones passed over.
        s.tree->topLevelNode(0).child(0).setSelected(true);
        QTest::keyClick(s.tree, Qt::Key_End);
        QCOMPARE(s.tree->selectedNode().text(), QStringLiteral("row 9999"));
        QCOMPARE(s.tree->currentIndex().data().toString(), QStringLiteral("row 9999"));
        s.tree->viewport()->grab();
        // The counter is not set back after the first check, so five screens of rows have to cover
        // the opening, the jump to the end and both paintings.
        QVERIFY2(model.reads <= 5 * shown, qPrintable(QString::number(model.reads)));
    }

    void followsTheModelsChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        // "b" is open (read) and "a" not yet read; "b1" is selected.
        QTest::newRow("insert into an open branch")
            << "insert b" << QStringList{"a", "b", " new", " b1", "c"};
        QTest::newRow("insert at the top level") << "insert top" << QStringList{"a", "b", " b1", "new", "c"};
        // The branch is closed, so the shown rows stay as they are. Mismatch() does not compare
        // the rows of an unread branch either, only that it can still be opened.
        QTest::newRow("insert into an unread branch") << "insert a" << QStringList{"a", "b", " b1", "c"};
        QTest::newRow("insert into a leaf") << "insert c" << QStringList{"a", "b", " b1", "c"};
        QTest::newRow("remove a row") << "remove b1" << QStringList{"a", "b", "c"};
        QTest::newRow("remove an open branch") << "remove b" << QStringList{"a", "c"};
        QTest::newRow("move within the top level") << "move c" << QStringList{"c", "a", "b", " b1"};
        // The destination is counted before the row is taken out, as beginMoveRows() counts it.
        // Row 1 moved to 3 therefore lands behind "c" and ends as row 2.
        QTest::newRow("move an open branch down") << "move b" << QStringList{"a", "c", "b", " b1"};
        QTest::newRow("move into another open branch") << "move b1" << QStringList{"a", "b", "c", " b1"};
        QTest::newRow("rename") << "rename b1" << QStringList{"a", "b", " renamed", "c"};
        QTest::newRow("sort: open branches stay open") << "sort" << QStringList{"c", "b", " b1", "a"};
        QTest::newRow("reset") << "reset" << QStringList{};
    }
    void followsTheModelsChanges() {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        Hostile h;
        Shown s(&h.model);
        const Node b = s.tree->topLevelNode(1);
        QVERIFY(b.setExpanded(true));
        // Opening "b" is what gives it child nodes, so this comes after setExpanded(). The node is
        // kept from before the change so that the test can ask at the end whether the same node is
        // still selected, and not merely one with the same caption.
        const Node b1 = b.child(0);
        s.Click(b1);
        QCOMPARE(s.tree->currentIndex(), h.model.IndexOf(h.b1));
        if (change == "insert b")
            h.model.Insert(h.b, 0, QStringLiteral("new"));
        else if (change == "insert top")
            h.model.Insert(h.model.Root(), 2, QStringLiteral("new"));
        else if (change == "insert a")
            h.model.Insert(h.a, 0, QStringLiteral("new"));
        else if (change == "insert c")
            h.model.Insert(h.c, 0, QStringLiteral("new"));
        else if (change == "remove b1")
            h.model.Remove(h.b, 0);
        else if (change == "remove b")
            h.model.Remove(h.model.Root(), 1);
        else if (change == "move c")
            h.model.Move(h.model.Root(), 2, h.model.Root(), 0);
        else if (change == "move b")
            h.model.Move(h.model.Root(), 1, h.model.Root(), 3);
        else if (change == "move b1") {
            // "c" has no rows and so no button. Marking it as on demand lets it be opened, which
            // makes it a branch that has been read, though an empty one, before the row moves in.
            s.tree->topLevelNode(2).setChildrenOnDemand(true);
            s.tree->topLevelNode(2).setExpanded(true); // "c" read (empty) and open
            h.model.Move(h.b, 0, h.c, 0);
            // Opened once more after the move, so that the expected rows do not depend on whether
            // a branch without rows stayed open.
            s.tree->topLevelNode(2).setExpanded(true);
        } else if (change == "rename b1")
            h.model.Rename(h.b1, QStringLiteral("renamed"));
        else if (change == "sort")
            h.model.SortDescending(h.model.Root());
        else
            h.model.Reset();
        QCOMPARE(s.Rows(), expected);
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
        // A row that stays keeps its node: moved, sorted or renamed, never made again.
        if (!change.startsWith("remove") && change != "reset")
            QCOMPARE(s.tree->selectedNode(), b1);
        // The shown rows are the same before and after this insertion, so they cannot prove
        // anything here. What must change is that the former leaf now offers a branch to open.
        if (change == "insert c")
            QVERIFY(s.tree->topLevelNode(2).childrenOnDemand());
    }

    void aLayoutChangeReadsNoRow() {
        // The rows that have records go where their persistent indexes went; nothing is read until
        // the rows are painted again.
        Hostile h;
        Shown s(&h.model);
        const Node b = s.tree->topLevelNode(1);
        QVERIFY(b.setExpanded(true));
        s.Click(b.child(0));
        // Painting reads rows. It is done before the count is taken, so that a pending first
        // painting is not mistaken for a read caused by the sort.
        s.tree->viewport()->grab();
        const int reads = h.model.reads;
        h.model.SortDescending(h.model.Root());
        // Compared at once after the sort. Rows() further down asks for captions, which may read
        // rows and would spoil the count.
        QCOMPARE(h.model.reads, reads);
        // Sorting a, b, c in descending order swaps rows 0 and 2 and leaves "b" in row 1, so the
        // very same node has to be found there, still open.
        QCOMPARE(s.tree->topLevelNode(1), b);
        QVERIFY(b.isExpanded());
        QCOMPARE(s.Rows(), (QStringList{"c", "b", " b1", "a"}));
    }

    void aResetKeepsTheExpansionItFindsAgain_data() {
        QTest::addColumn<bool>("renamed");
        QTest::newRow("the same rows: still open") << false;
        QTest::newRow("the open row renamed: closed") << true;
    }
    void aResetKeepsTheExpansionItFindsAgain() {
        QFETCH(bool, renamed);
        // beginResetModel() and endResetModel() are protected, so a subclass is needed to put a
        // change between them. The items themselves survive the reset, yet Qt makes all persistent
        // indexes invalid, so an open row cannot be found again through those.
        struct Resettable : QStandardItemModel {
            void Reset(const std::function<void()>& change) {
                beginResetModel();
                change();
                endResetModel();
            }
        } model;
        for (const char* name : {"x", "y", "z"}) {
            auto* item = new QStandardItem(QString::fromLatin1(name));
            auto* inner = new QStandardItem(QStringLiteral("%1 inner").arg(QString::fromLatin1(name)));
            inner->appendRow(new QStandardItem(QStringLiteral("deep")));
            item->appendRow(inner);
            model.appendRow(item);
        }
        Shown s(&model);
        // Two levels are opened, so that finding the first again is not enough: the expansion has
        // to be restored below it as well.
        QVERIFY(s.tree->topLevelNode(1).setExpanded(true));
        QVERIFY(s.tree->topLevelNode(1).child(0).setExpanded(true));
        model.Reset([&] {
            if (renamed)
                model.item(1)->setText(QStringLiteral("y2"));
        });
        // With its caption changed, "y2" does not count as the row that was open. It comes back
        // closed, and the open branch inside it is out of sight with it.
        if (renamed)
            QCOMPARE(s.Rows(), (QStringList{"x", "y2", "z"}));
        else
            QCOMPARE(s.Rows(), (QStringList{"x", "y", " y inner", "  deep", "z"}));
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
    }

    void aStandardModelAgreesAfterEveryChange() {
        QStandardItemModel model;
        Fill(model, {"one", "two", "three"});
        model.item(1)->appendRow(new QStandardItem(QStringLiteral("inner")));
        Shown s(&model);
        const auto agrees = [&] {
            return Mismatch(*s.tree);
        };
        s.Click(s.tree->topLevelNode(1), TreeView::HitButton);
        QVERIFY2(agrees().isEmpty(), qPrintable(agrees()));
        // The steps depend on each other. From one, two, three: "zero" goes in front; "two", now
        // row 2, gets a second child; its first child is renamed; "zero" is taken out and put back
        // behind "three" as row 3; it gets a child; "one" is removed, which makes "two" row 0; its
        // two children are removed; the sort leaves three, two, zero. A step added or left out
        // shifts the row numbers in those after it.
        const std::vector<std::function<void()>> changes{
            [&] { model.insertRow(0, new QStandardItem(QStringLiteral("zero"))); },
            [&] { model.item(2)->appendRow(new QStandardItem(QStringLiteral("more"))); },
            [&] { model.item(2)->child(0)->setText(QStringLiteral("renamed")); },
            [&] { model.insertRow(3, model.takeRow(0)); },
            [&] { model.item(3)->appendRow(new QStandardItem(QStringLiteral("under zero"))); },
            [&] { model.removeRow(0); },
            [&] { model.item(0)->removeRows(0, 2); },
            [&] { model.sort(0); },
        };
        // Checked after each step and not only at the end, because a later change could cover up a
        // disagreement left by an earlier one.
        for (const auto& change : changes) {
            change();
            QVERIFY2(agrees().isEmpty(), qPrintable(agrees()));
        }
    }

    void proxySortsAndFilters() {
        QStandardItemModel source;
        for (const char* name : {"pear", "apple", "plum", "fig"}) {
            auto* item = new QStandardItem(QString::fromLatin1(name));
            item->appendRow(new QStandardItem(QStringLiteral("%1 seed").arg(QString::fromLatin1(name))));
            source.appendRow(item);
        }
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&source);
        // With recursive filtering a row also stays when only something below it matches. The
        // filter is applied to the child rows too, so they need the searched text themselves.
        proxy.setRecursiveFilteringEnabled(true);
        proxy.sort(0);
        Shown s(&proxy);
        QCOMPARE(s.Rows(), (QStringList{"apple", "fig", "pear", "plum"}));
        s.Click(s.tree->topLevelNode(2), TreeView::HitButton); // pear
        // Selects "pear" as well as opening it, so that the sort that follows has to carry both
        // the open branch and the selection to the new row.
        s.Click(s.tree->topLevelNode(2));
        proxy.sort(0, Qt::DescendingOrder);
        QCOMPARE(s.Rows(), (QStringList{"plum", "pear", " pear seed", "fig", "apple"}));
        QCOMPARE(s.tree->selectedNode().text(), QStringLiteral("pear"));
        // Neither "fig" nor "fig seed" contains a "p", so that branch goes. "pear seed" has one of
        // its own through its parent's name and stays below the open "pear".
        proxy.setFilterFixedString(QStringLiteral("p"));
        QCOMPARE(s.Rows(), (QStringList{"plum", "pear", " pear seed", "apple"}));
        // Appended as the last row of the source, but shown where the descending order puts it:
        // after "pear", since "r" sorts above "c", and before "apple".
        source.appendRow(new QStandardItem(QStringLiteral("peach")));
        QCOMPARE(s.Rows(), (QStringList{"plum", "pear", " pear seed", "peach", "apple"}));
        // The source was never sorted itself, so its row 0 is still "pear". The new caption keeps
        // a "p" and so passes the filter.
        source.item(0)->child(0)->setText(QStringLiteral("pear pip"));
        QCOMPARE(s.Rows(), (QStringList{"plum", "pear", " pear pip", "peach", "apple"}));
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
    }

    void fileSystemModel() {
        // Not below the shared temporary folder: the model reads the content of its neighbours'
        // files for their types, and a pipe there would block it.
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/fsmodel-XXXXXX"));
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("folder/inner")));
        // Leaves an empty file behind: nothing is written, and the QFile closes it as the lambda
        // ends.
        auto touch = [](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch(root.filePath(QStringLiteral("one.txt")));
        touch(root.filePath(QStringLiteral("folder/two.txt")));
        ConfinedFileSystemModel model(dir.path());
        QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
        model.setRootPath(dir.path());
        Shown s(&model);
        s.tree->setRootIndex(model.index(dir.path()));
        QCOMPARE(s.tree->rootIndex(), model.index(dir.path()));
        // The model lists folders in a thread of its own, so the rows come some time after the
        // root index is set. The two are "folder" and "one.txt"; what lies inside the folder is
        // not shown yet.
        QTRY_COMPARE(s.Rows().size(), 2);
        model.sort(0);
        QTRY_COMPARE(s.Rows(), (QStringList{"folder", "one.txt"}));
        // The folder is read when it opens; its rows arrive from the model's thread.
        const Node folder = s.tree->topLevelNode(0);
        QVERIFY(folder.childrenOnDemand());
        // Opened through its accessible expand action, as a screen reader opens it, which then finds
        // the folder's files among the tree's rows.
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(s.tree);
        // The accessible children of the tree are asked for by row number here, so the row is
        // looked up at this moment and not kept.
        QAccessibleInterface* row = tree->child(s.tree->rowOf(folder));
        QVERIFY(row && row->actionInterface());
        row->actionInterface()->doAction(QStringLiteral("expand"));
        QVERIFY(folder.isExpanded());
        QTRY_COMPARE(s.Rows(), (QStringList{"folder", " inner", " two.txt", "one.txt"}));
        QStringList names;
        for (int i = 0; i < tree->childCount(); ++i)
            names << tree->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(QStringLiteral("two.txt")), qPrintable(names.join(", ")));
        // A file added and one removed while shown.
        touch(root.filePath(QStringLiteral("three.txt")));
        // QFileSystemModel learns of changes on the disk by watching the folder and tells of them
        // from the event loop. The checks for the added and the removed file therefore wait
        // instead of comparing at once.
        QTRY_VERIFY(s.Rows().contains(QStringLiteral("three.txt")));
        QVERIFY(QFile::remove(root.filePath(QStringLiteral("one.txt"))));
        QTRY_VERIFY(!s.Rows().contains(QStringLiteral("one.txt")));
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
    }

    void aPagedModelFetchesAsTheUserNearsTheEnd() {
        PagedModel model(1000, 100);
        Shown s(&model);
        QVERIFY(model.rowCount() < 1000); // a page or two, fetched as the top level opened
        s.Click(s.tree->topLevelNode(0));
        // Each End press reaches the last row there is; the page after it arrives from the event
        // loop, and the rows read are those shown.
        while (model.rowCount() < 1000) {
            // Taken before the key press, as the fetch it sets off makes the count grow. With 200
            // rows present, End has to land on row 199, and only after that may the model grow.
            const int before = model.rowCount();
            QTest::keyClick(s.tree, Qt::Key_End);
            QCOMPARE(s.tree->currentIndex().row(), before - 1);
            QTRY_VERIFY(model.rowCount() > before);
            QCOMPARE(s.tree->topLevelNodeCount(), model.rowCount());
        }
        QTest::keyClick(s.tree, Qt::Key_End);
        QCOMPARE(s.tree->currentIndex().row(), 999);
        // Reading each row just once would already make 1000 reads, so staying below 400 means
        // that rows passed over were left alone. This has to be checked before Mismatch(), which
        // asks for the caption of every row.
        QVERIFY2(model.reads < 400, qPrintable(QString::number(model.reads)));
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
    }

    void aLabelEditIsTheModelsToTake_data() {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("shown");
        QTest::newRow("taken: the row shows what the model holds") << false << "EDITED";
        QTest::newRow("refused: the old caption") << true << "two";
    }
    void aLabelEditIsTheModelsToTake() {
        QFETCH(bool, refuse);
        QFETCH(QString, shown);
        FlagsModel model({QStringLiteral("one"), QStringLiteral("two")});
        model.refuse = refuse;
        Shown s(&model);
        s.tree->setLabelEditing(true);
        s.Click(s.tree->topLevelNode(1));
        QTest::keyClick(s.tree, Qt::Key_F2);
        auto* editor = s.tree->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        // The editor's old text is selected so that the typed text replaces it and is not added to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("edited"));
        QTest::keyClick(editor, Qt::Key_Return);
        // One write is expected in both cases, as the model counts an attempt it refuses too. A
        // second one would mean that the edit was committed twice, for example by the key and
        // again as the editor closed.
        QCOMPARE(model.writes, 1);
        QCOMPARE(s.tree->topLevelNode(1).text(), shown);
        QCOMPARE(model.index(1).data().toString(), shown);
    }

    void theModelsFlagsAreHonoured() {
        FlagsModel model({QStringLiteral("plain"), QStringLiteral("disabled"), QStringLiteral("unselectable"),
                          QStringLiteral("read-only"), QStringLiteral("no user check")});
        // Row 1 can be selected but is not enabled, row 2 is enabled but cannot be selected. Rows
        // 3 and 4 have the same flags, neither editable nor checkable, and serve one check each.
        // Row 0 keeps the defaults.
        model.rowFlags[1] = Qt::ItemIsSelectable;
        model.rowFlags[2] = Qt::ItemIsEnabled;
        model.rowFlags[3] = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        model.rowFlags[4] = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        Shown s(&model);
        s.tree->setCheckBoxes(true);
        s.tree->setLabelEditing(true);
        const auto row = [&](int r) {
            return s.tree->topLevelNode(r);
        };
        // A click selects neither a row not enabled nor one not selectable.
        s.Click(row(0));
        s.Click(row(1));
        s.Click(row(2));
        QCOMPARE(s.tree->selectedNode(), row(0));
        // The keyboard passes over them.
        QTest::keyClick(s.tree, Qt::Key_Down);
        // One press of Down goes from row 0 straight to row 3, over the disabled row 1 and the
        // unselectable row 2.
        QCOMPARE(s.tree->selectedNode(), row(3));
        QCOMPARE(s.tree->currentIndex(), model.index(3));
        // A row not editable opens no label editor.
        QTest::keyClick(s.tree, Qt::Key_F2);
        // The tree may have no line edit at all or keep a hidden one, and either is right. Only a
        // visible editor fails the test.
        QVERIFY(!s.tree->findChild<QLineEdit*>() || !s.tree->findChild<QLineEdit*>()->isVisible());
        // A user-checkable row takes the user's check; one that is not keeps its state.
        s.Click(row(0), TreeView::HitCheckBox);
        QCOMPARE(model.checks.value(0), Qt::Checked);
        QVERIFY(row(0).isChecked());
        s.Click(row(4), TreeView::HitCheckBox);
        // The one write is that of row 0. The click on row 4 must not even ask the model, which
        // would have taken the check, since setData() here does not look at the flags.
        QCOMPARE(model.writes, 1);
        QVERIFY(!row(4).isChecked());
    }

    void theViewsIndexCalls() {
        QStandardItemModel model;
        Fill(model, {"a", "b", "c"});
        model.item(1)->appendRow(new QStandardItem(QStringLiteral("b1")));
        Shown s(&model);
        QCOMPARE(s.tree->model(), &model);
        QSignalSpy clicked(s.tree, &TreeView::indexClicked);
        QSignalSpy doubleClicked(s.tree, &TreeView::indexDoubleClicked);
        QSignalSpy activated(s.tree, &TreeView::indexActivated);
        // Plain indexes hold only as long as the model's rows do not change. That is enough here,
        // because this test changes the tree and the selection but never the model's rows.
        const QModelIndex a = model.index(0, 0), b = model.index(1, 0), b1 = model.index(0, 0, b);
        // A click: the index signals, the current index and the selection model.
        s.Click(s.tree->topLevelNode(2));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).value<QModelIndex>(), model.index(2, 0));
        QCOMPARE(s.tree->currentIndex(), model.index(2, 0));
        QVERIFY(s.tree->selectionModel()->isSelected(model.index(2, 0)));
        QCOMPARE(s.tree->indexAt(s.At(s.tree->topLevelNode(0))), a);
        // A point two pixels above the lower edge, far below the few rows there are, where no
        // index may be found.
        QCOMPARE(s.tree->indexAt(QPoint(5, s.tree->viewport()->height() - 2)), QModelIndex());
        s.DoubleClick(s.At(s.tree->topLevelNode(0)));
        QCOMPARE(doubleClicked.size(), 1);
        QCOMPARE(doubleClicked.at(0).at(0).value<QModelIndex>(), a);
        // The double click has activated the row once, in addition to its own signal. The Return
        // key that follows must add exactly one more.
        QCOMPARE(activated.size(), 1);
        QTest::keyClick(s.tree, Qt::Key_Return);
        QCOMPARE(activated.size(), 2);
        QCOMPARE(activated.at(1).at(0).value<QModelIndex>(), a);
        // Code: the current index opens the branch down to it; expansion by index.
        s.tree->setCurrentIndex(b1);
        QCOMPARE(s.tree->selectedNode().text(), QStringLiteral("b1"));
        QVERIFY(s.tree->isExpanded(b));
        s.tree->collapse(b);
        QVERIFY(!s.tree->isExpanded(b));
        s.tree->expand(b);
        QVERIFY(s.tree->isExpanded(b));
        s.tree->collapse(b);
        // The branch was closed just before, so scrollTo() has to open it by itself before the row
        // has a place to scroll to.
        QVERIFY(s.tree->scrollTo(b1));
        QVERIFY(s.tree->isExpanded(b));
        QVERIFY(!s.tree->visualRect(s.tree->selectedNode()).isEmpty());
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
        // The selection model moved by code.
        s.tree->selectionModel()->setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(s.tree->selectedNode().text(), QStringLiteral("c"));
        s.tree->setCurrentIndex({});
        QVERIFY(s.tree->selectedNode().isNull());
        s.tree->setRootIndex(b);
        QCOMPARE(s.Rows(), QStringList{"b1"});
        // From here on the tree has no model, so neither Mismatch() nor anything else that needs
        // the adapter's model can be used.
        s.tree->setModel(nullptr);
        QVERIFY(!s.tree->model());
        QCOMPARE(s.tree->topLevelNodeCount(), 0);
    }

    void drawsTheRoles() {
        QStandardItemModel model;
        auto* plain = new QStandardItem(QStringLiteral("plain"));
        auto* looks = new QStandardItem(QStringLiteral("looks"));
        QFont bold;
        bold.setBold(true);
        looks->setFont(bold);
        looks->setForeground(QColor(Qt::red));
        looks->setBackground(QColor(Qt::yellow));
        looks->setCheckable(true);
        looks->setCheckState(Qt::Checked);
        QPixmap swatch(16, 16);
        swatch.fill(Qt::blue);
        looks->setIcon(QIcon(swatch));
        model.appendRow(plain);
        model.appendRow(looks);
        Shown s(&model);
        const Node p = s.tree->topLevelNode(0);
        const Node l = s.tree->topLevelNode(1);
        // An item on which no role was set has to leave its node without a font and a colour of
        // its own, without a check box and without an image (-1), and not with defaults copied
        // into the node.
        QVERIFY(!p.hasFont() && !p.hasForegroundColor() && p.isCheckBoxHidden() && p.image() == -1);
        QVERIFY(l.font().bold());
        QCOMPARE(l.foregroundColor().resolve(QPalette()), QColor(Qt::red));
        QCOMPARE(l.backgroundColor().resolve(QPalette()), QColor(Qt::yellow));
        QVERIFY(l.isChecked() && !l.isCheckBoxHidden());
        // The icon of "looks" is the first and only one in the image source. A count of 1 shows
        // that "plain", which has none, did not add an entry either.
        QCOMPARE(l.image(), 0);
        QCOMPARE(s.adapter->imageSource()->count(), 1);
        // The background and the icon are what the row shows.
        const QImage shot = s.tree->viewport()->grab().toImage();
        const QRect label = s.tree->partRect(l, TreeView::HitLabel);
        // A pixel just inside the label's upper right corner, where the background is expected and
        // not a stroke of the text. The icon is sampled in its middle, away from any edge.
        QCOMPARE(QColor(shot.pixel(label.right() - 1, label.top() + 1)), QColor(Qt::yellow));
        const QRect icon = s.tree->partRect(l, TreeView::HitImage);
        QCOMPARE(QColor(shot.pixel(icon.center())), QColor(Qt::blue));
        // A change of looks follows dataChanged.
        looks->setForeground(QColor(Qt::green));
        looks->setText(QStringLiteral("changed"));
        QCOMPARE(l.foregroundColor().resolve(QPalette()), QColor(Qt::green));
        QCOMPARE(l.text(), QStringLiteral("changed"));
    }

    void aDestroyedModelEmptiesTheTreeAtOnce() {
        auto model = std::make_unique<QStandardItemModel>();
        Fill(*model, {"x", "y"});
        Shown s(model.get(), Shown::Untested);
        QCOMPARE(s.Rows(), (QStringList{"x", "y"}));
        // No events are processed between this and the checks, so emptying the tree must not be
        // left to the event loop.
        model.reset();
        QVERIFY(s.Rows().isEmpty());
        QVERIFY(!s.adapter->model());
    }

    void nothingLeftForAGoneModelReachesTheNext() {
        auto first = std::make_unique<QStandardItemModel>();
        Fill(*first, {"x", "y"});
        Shown s(first.get(), Shown::Untested);
        first.reset();
        // A new model before the event loop runs again.
        QStandardItemModel second;
        Fill(second, {"a", "b", "c"});
        s.adapter->setModel(&second);
        // Lets anything queued while the first model went away run now, with the second already in
        // place. The rows of the second must come through untouched.
        QCoreApplication::processEvents();
        QCOMPARE(s.Rows(), (QStringList{"a", "b", "c"}));
        // The new row shows that the second model's signals are connected, and the last comparison
        // that the node it got is found by its index.
        second.appendRow(new QStandardItem(QStringLiteral("d")));
        QCOMPARE(s.Rows(), (QStringList{"a", "b", "c", "d"}));
        QCOMPARE(s.adapter->nodeOf(second.index(3, 0)), s.tree->topLevelNode(3));
    }

    void aModelDestroyedWithItsView_data() {
        QTest::addColumn<QString>("owner");
        QTest::newRow("the model a child of the view, made before the adapter") << "view, before";
        QTest::newRow("the model a child of the view, made after the adapter") << "view";
        QTest::newRow("the model a child of the adapter") << "adapter";
        QTest::newRow("the view first, then the model, in one window") << "view first";
        QTest::newRow("the model first, then the view, in one window") << "model first";
    }

    void aModelDestroyedWithItsView() {
        QFETCH(QString, owner);
        auto window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Qt destroys children in the order in which they were added to their parent, so the
        // moment the model is made decides the case. Made here it stands before the tree, which
        // enters the window with addWidget(); for "view first" it is made after that. The same
        // holds within the view for a model made before or after the adapter.
        QStandardItemModel* model = owner == "model first" ? new QStandardItemModel(window.get()) : nullptr;
        auto* tree = new TreeView;
        layout->addWidget(tree);
        if (owner == "view, before")
            model = new QStandardItemModel(tree);
        auto* adapter = new ModelAdapter(tree);
        if (owner == "view")
            model = new QStandardItemModel(tree);
        else if (owner == "adapter")
            model = new QStandardItemModel(adapter);
        else if (owner == "view first")
            model = new QStandardItemModel(window.get());
        for (const char* text : {"a", "b", "c"}) {
            auto* item = new QStandardItem(QString::fromLatin1(text));
            item->appendRow(new QStandardItem(QStringLiteral("%1 child").arg(QString::fromLatin1(text))));
            model->appendRow(item);
        }
        adapter->setModel(model);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // An open branch and a selected row below it give the tree and the adapter something that
        // refers to the model when the window is destroyed.
        QVERIFY(tree->topLevelNode(0).setExpanded(true));
        tree->topLevelNode(0).child(0).setSelected(true);
        // Becomes null when the model is destroyed, which proves that the model really went with
        // the window in each of the cases.
        const QPointer<QStandardItemModel> watched(model);
        window.reset();
        QVERIFY(watched.isNull());
        QCoreApplication::processEvents(); // nothing queued reaches what was destroyed
    }

    void aSelectionHandlerDeletesTheView_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("the user's key moves the selection") << true;
        QTest::newRow("code moves the current index") << false;
    }

    void aSelectionHandlerDeletesTheView() {
        // The handler of the adapter's own selection model destroys the view, and the adapter with it.
        QFETCH(bool, byKey);
        Hostile h;
        Shown s(&h.model);
        QPointer<TreeView> tree(s.tree);
        s.tree->topLevelNode(1).setSelected(true);
        const QPointer<QItemSelectionModel> selection(s.adapter->selectionModel());
        QObject::connect(selection, &QItemSelectionModel::currentChanged, s.tree,
                         [&] { delete tree.data(); });
        // Only the press is sent. The release that keyClick() adds would go to a view the press
        // has already destroyed.
        if (byKey)
            QTest::keyPress(s.tree, Qt::Key_Down);
        else
            selection->setCurrentIndex(h.model.IndexOf(h.c), QItemSelectionModel::ClearAndSelect);
        QVERIFY(tree.isNull());
        // processEvents() alone does not handle deferred deletions, so they are sent explicitly.
        // The selection model is in the middle of emitting its own signal when the view goes, so
        // it is only required to be gone after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(selection.isNull());
    }

    void checksAreWrittenBack_data() {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("taken") << false;
        QTest::newRow("refused: undone") << true;
    }

    void checksAreWrittenBack() {
        QFETCH(bool, refuse);
        Hostile h;
        h.model.refuseChecks = refuse;
        Shown s(&h.model);
        s.tree->setCheckBoxes(true);
        // The check boxes change where the parts of a row lie. The deferred layout has to run
        // before the click can find the box.
        QCoreApplication::processEvents();
        const Node c = s.tree->topLevelNode(2);
        s.Click(c, TreeView::HitCheckBox);
        // The model and the node are both checked, because they must agree: a refused check may
        // not stay ticked in the tree although the click had toggled it there.
        QCOMPARE(h.c->check, refuse ? Qt::Unchecked : Qt::Checked);
        QCOMPARE(c.isChecked(), !refuse);
    }

    void selectionFollowsBothWays() {
        Hostile h;
        // A selection model works only with the model it was made for, so it is given the same one
        // as the tree. It takes the place of the adapter's own.
        QItemSelectionModel given(&h.model);
        Shown s(&h.model);
        s.adapter->setSelectionModel(&given);
        // The user's click moves the current index.
        s.Click(s.tree->topLevelNode(2));
        QCOMPARE(given.currentIndex(), h.model.IndexOf(h.c));
        QVERIFY(given.isSelected(h.model.IndexOf(h.c)));
        // The selection model's current index, in an unread branch, loads it and selects there.
        given.setCurrentIndex(h.model.IndexOf(h.b1), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(s.adapter->indexOf(s.tree->selectedNode()), h.model.IndexOf(h.b1));
        QVERIFY(s.tree->topLevelNode(1).isExpanded());
        // This clears only the current index and leaves the selected rows of the selection model
        // alone. The tree's selected node must go all the same, as it follows the current index.
        given.clearCurrentIndex();
        QVERIFY(s.tree->selectedNode().isNull());
    }

    void theTreeShowsTheCurrentIndex_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("selected");
        QTest::newRow("its row moved") << "move"
                                       << "b1";
        QTest::newRow("a root index set above it") << "root"
                                                   << "b1";
        // QItemSelectionModel moves the current index itself when its row is about to be removed.
        // "b1" is row 0 of "b" and "b2" row 1, so the next row, "b2", becomes current and is row 0
        // afterwards.
        QTest::newRow("its row removed: the current index moves on") << "remove"
                                                                     << "b2";
    }

    void theTreeShowsTheCurrentIndex() {
        // However the current index of the selection model came where it is, the tree shows it.
        QFETCH(QString, change);
        QFETCH(QString, selected);
        Hostile h;
        h.model.Make(h.b, 1, QStringLiteral("b2"));
        Shown s(&h.model);
        // Given after the adapter connected to the model, so the adapter hears of a removal first.
        QItemSelectionModel given(&h.model);
        s.adapter->setSelectionModel(&given);
        given.setCurrentIndex(h.model.IndexOf(h.b1), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(s.tree->selectedNode().text(), QStringLiteral("b1"));
        if (change == "move")
            h.model.Move(h.b, 0, h.model.Root(), 0);
        else if (change == "root")
            s.adapter->setRootIndex(h.model.IndexOf(h.b));
        else
            h.model.Remove(h.b, 0);
        // Qt's own choice of the current index is checked first. Should it fail here, the
        // selection model went elsewhere, and the tree is not to blame.
        QCOMPARE(given.currentIndex().data().toString(), selected);
        QCOMPARE(s.tree->selectedNode().text(), selected);
        QCOMPARE(s.adapter->indexOf(s.tree->selectedNode()), given.currentIndex());
    }

    void aRowMovedIntoAnUnreadBranchIsOffered() {
        Hostile h;
        Shown s(&h.model);
        QVERIFY(s.tree->topLevelNode(1).setExpanded(true)); // "b", so that "b1" is shown
        const Node c = s.tree->topLevelNode(2);
        // Makes sure that the button tested below comes from the move and was not there before.
        QVERIFY(!c.childrenOnDemand());
        h.model.Move(h.b, 0, h.c, 0);
        QVERIFY(c.childrenOnDemand());
        QVERIFY(c.setExpanded(true));
        QCOMPARE(s.Rows(), (QStringList{"a", "b", "c", " b1"}));
    }

    void aMoveToTheEndOfTheIntRange() {
        // A model tells of a move of its rows from the first to the end of the int range: the
        // adapter takes away the nodes it has and reads again the rows the model has.
        Hostile h;
        Shown s(&h.model, Shown::Untested);
        const QStringList rows = s.Rows();
        // Qt keeps these signals private to the model class, so they are called by name through
        // the meta-object. No row really moves, and the same rows have to be there at the end. The
        // range is the point: a count of last - first + 1 would be 2147483647 + 1 here, which no
        // int can hold.
        for (const char* signal : {"rowsAboutToBeMoved", "rowsMoved"})
            QMetaObject::invokeMethod(&h.model, signal, Qt::DirectConnection, Q_ARG(QModelIndex, {}),
                                      Q_ARG(int, 0), Q_ARG(int, INT_MAX), Q_ARG(QModelIndex, {}),
                                      Q_ARG(int, 0));
        QCOMPARE(s.Rows(), rows);
        // Goes from each shown node to its index and back. Equal captions alone would not show
        // nodes that are mapped to the wrong row.
        for (int r = 0; r < s.tree->rowCount(); ++r)
            QCOMPARE(s.adapter->nodeOf(s.adapter->indexOf(s.tree->nodeAtRow(r))), s.tree->nodeAtRow(r));
    }

    void rootIndexAndItsRemoval() {
        Hostile h;
        Shown s(&h.model);
        s.tree->setRootIndex(h.model.IndexOf(h.b));
        QCOMPARE(s.Rows(), QStringList{"b1"});
        h.model.Insert(h.model.Root(), 0, QStringLiteral("top")); // above the root: not shown
        QCOMPARE(s.Rows(), QStringList{"b1"});
        // The insertion above the root pushed "b" from row 1 to row 2.
        h.model.Remove(h.model.Root(), 2); // "b", the root row itself
        QVERIFY(s.Rows().isEmpty());
        // Once its row is gone, the root index is invalid, and an invalid index also names the
        // model's top level. The tree must not take that for its root and begin to show top-level
        // rows.
        h.model.Insert(h.model.Root(), 0, QStringLiteral("later"));
        QVERIFY(s.Rows().isEmpty());
    }

    void aModelCallDeletesTheView_data() {
        using Call = HostileModel::Call;
        // Each row pairs an action with a model method during which the view is destroyed. The
        // check at the end that the view is gone also fails when the action never calls that
        // method, so a change in what the adapter asks of the model may need a change in this
        // table.
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("opening a lazy branch: canFetchMore") << Call::CanFetchMore << "expand a";
        QTest::newRow("opening a lazy branch: fetchMore") << Call::FetchMore << "expand a";
        QTest::newRow("opening a branch: index") << Call::Index << "expand b";
        QTest::newRow("opening a branch: rowCount") << Call::RowCount << "expand b";
        QTest::newRow("a check toggled: index") << Call::Index << "check c";
        QTest::newRow("a check toggled: setData") << Call::SetData << "check c";
        QTest::newRow("the current index: parent") << Call::Parent << "current b1";
        QTest::newRow("the current index: rowCount") << Call::RowCount << "current b1";
        QTest::newRow("a row renamed: parent") << Call::Parent << "rename c";
        QTest::newRow("a row renamed: its record read again") << Call::Data << "rename c";
        QTest::newRow("a row inserted: rowCount") << Call::RowCount << "insert";
        QTest::newRow("a row removed, the model updating its persistent indexes: parent")
            << Call::Parent << "remove under root";
        QTest::newRow("a layout change: index") << Call::Index << "sort";
        QTest::newRow("a reset: rowCount") << Call::RowCount << "reset";
    }
    void aModelCallDeletesTheView() {
        QFETCH(HostileModel::Call, call);
        QFETCH(QString, trigger);
        Hostile h;
        Shown s(&h.model, Shown::Untested);
        s.tree->setCheckBoxes(true);
        if (trigger == "sort" || trigger == "rename c")
            s.tree->topLevelNode(2).setSelected(true); // "c" a record
        if (trigger == "remove under root")
            s.tree->setRootIndex(h.model.IndexOf(h.b));
        // The pending layout and painting are done first, because they call the model too.
        // Otherwise the view could be destroyed by one of those calls and not by the action under
        // test.
        QCoreApplication::processEvents();
        s.tree->viewport()->grab();
        QPointer<TreeView> tree(s.tree);
        const QPoint button = s.At(s.tree->topLevelNode(trigger == "expand a" ? 0 : 1), TreeView::HitButton);
        const QPoint check = s.At(s.tree->topLevelNode(2), TreeView::HitCheckBox);
        // Later calls of the same kind do no harm: the guarded pointer is null by then, and
        // deleting null does nothing.
        h.model.onCall = [&](HostileModel::Call c) {
            if (c == call)
                delete tree.data();
        };
        QWidget* viewport = s.tree->viewport();
        // Only presses are sent, since a release would go to a viewport that the press has
        // destroyed along with the view.
        if (trigger.startsWith("expand"))
            QTest::mousePress(viewport, Qt::LeftButton, {}, button);
        else if (trigger == "check c")
            QTest::mousePress(viewport, Qt::LeftButton, {}, check);
        else if (trigger == "current b1") // only the current index, so that the adapter is the first to ask
            s.adapter->selectionModel()->setCurrentIndex(h.model.IndexOf(h.b1),
                                                         QItemSelectionModel::NoUpdate);
        else if (trigger == "rename c")
            h.model.Rename(h.c, QStringLiteral("renamed"));
        else if (trigger == "insert")
            h.model.Insert(h.model.Root(), 1, QStringLiteral("new"));
        else if (trigger == "remove under root")
            h.model.Remove(h.b, 0);
        else if (trigger == "sort")
            h.model.SortDescending(h.model.Root());
        else
            h.model.Reset();
        // The handler holds references to local variables that are destroyed before the model is,
        // so it must not stay set.
        h.model.onCall = nullptr;
        QVERIFY(tree.isNull());
        QCoreApplication::processEvents();
    }

    void rowsChangedWhileRead_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a row inserted before the one read")
            << "insert" << QStringList{"a", "b", " new", " b1", "c"};
        QTest::newRow("the row read removed") << "remove row" << QStringList{"a", "b", "c"};
        QTest::newRow("the branch read removed") << "remove branch" << QStringList{"a", "c"};
        QTest::newRow("a layout change") << "sort" << QStringList{"c", "b", " b1", "a"};
        QTest::newRow("a reset") << "reset" << QStringList{};
    }
    void rowsChangedWhileRead() {
        // The model changes while the tree reads a row of it: the rows must stand still then, and
        // the adapter reads the shown branches afresh from the event loop.
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        Hostile h;
        Shown s(&h.model, Shown::Untested);
        QVERIFY(s.tree->topLevelNode(1).setExpanded(true));
        bool armed = true;
        h.model.onCall = [&](HostileModel::Call c) {
            // Only the first reading of data makes the change. Other calls end at the first
            // condition and leave the switch armed. It is turned off before the change is made, so
            // a read which that change causes does not start another.
            if (c != HostileModel::Call::Data || !std::exchange(armed, false))
                return;
            if (change == "insert")
                h.model.Insert(h.b, 0, QStringLiteral("new"));
            else if (change == "remove row")
                h.model.Remove(h.b, 0);
            else if (change == "remove branch")
                h.model.Remove(h.model.Root(), 1);
            else if (change == "sort")
                h.model.SortDescending(h.model.Root());
            else
                h.model.Reset();
        };
        s.tree->viewport()->grab(); // the rows read as they are painted
        // Proves that the painting did read a row. Without a read the change would never have
        // happened.
        QVERIFY(!armed);
        h.model.onCall = nullptr;
        // Waits, because the adapter may not put the rows in order inside the read itself and does
        // so from the event loop.
        QTRY_COMPARE(s.Rows(), expected);
        QVERIFY2(Mismatch(*s.tree).isEmpty(), qPrintable(Mismatch(*s.tree)));
    }

    void aModelThatChangesOnEveryRead_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("a layout change on every read") << "layout";
        QTest::newRow("a row inserted on every read") << "insert";
        QTest::newRow("dataChanged on every read") << "data";
    }
    void aModelThatChangesOnEveryRead() {
        // However the model recurses, the adapter stops reading it afresh and warns; nothing
        // overflows and the event loop goes on.
        QFETCH(QString, change);
        Hostile h;
        Shown s(&h.model, Shown::Untested);
        QPointer<TreeView> tree(s.tree);
        s.tree->topLevelNode(2).setSelected(true); // "c" a record, read again when renamed
        int changes = 0;
        h.model.onCall = [&](HostileModel::Call c) {
            // The limit keeps a failing adapter from recursing without end. It is also the mark of
            // failure: the last check wants fewer changes than this.
            if (c != HostileModel::Call::Data || ++changes > 10000)
                return;
            // Announces a new layout although no row has moved, which is allowed and still has to
            // be followed by the adapter.
            if (change == "layout") {
                emit h.model.layoutAboutToBeChanged();
                emit h.model.layoutChanged();
            } else if (change == "insert") {
                h.model.Insert(h.model.Root(), 0, QStringLiteral("more"));
            } else {
                emit h.model.dataChanged(h.model.IndexOf(h.c), h.model.IndexOf(h.c));
            }
        };
        // Has to come before the change that brings the warning. Qt Test fails the test when an
        // expected message never arrives, so this also checks that the adapter does warn.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ModelAdapter: .*"));
        h.model.Rename(h.c, QStringLiteral("renamed"));
        QTRY_VERIFY(changes > 0);
        // The warning comes within a few turns of the event loop.
        for (int turn = 0; turn < 20; ++turn) {
            // Each painting asks for rows again, which gives the model its next chance to change.
            // The view is tested for null each time so that its loss is reported below and does
            // not crash the loop.
            if (tree)
                tree->viewport()->grab();
            QCoreApplication::processEvents();
        }
        // As above, the handler refers to locals that go before the model, so it is removed before
        // the checks, which may leave the function early.
        h.model.onCall = nullptr;
        QVERIFY(tree);
        QVERIFY(changes < 10000);
    }
};

// The moc include after this line is needed because a class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_MAIN(TestModelAdapter)
#include "tst_modeladapter.moc"
