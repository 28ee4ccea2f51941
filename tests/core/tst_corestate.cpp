// The tree view's saved state: a round trip of expansion, selection, current node and scroll
// position, naming nodes by their keys, by their way down, and with keys given twice; a state that
// waits for children on demand and is dropped by the user, clear() and another restore; virtual
// branches; the model adapter after its model's reset; and bytes that fail their checks.

#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/tablesource.h"
#include <QDataStream>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <QtTest>
#include <functional>

using namespace OndoTreeView;

namespace {

// How the test tree names its nodes.
enum class Naming { Keys, Captions, SameKey };

// A window with a tree of three roots "A", "B" and "C", each with five children "A0" ... "A4", each
// with three children all captioned "x". Lazily, every node with children is marked as having them
// on demand instead, and Load() adds them.
struct Fixture : coretreetest::TreeWindow<> {
    Naming naming;
    Fixture(Naming n, bool lazy, QSize size = {260, 160}) : TreeWindow(size), naming(n) {
        Add(Node(), 0, lazy);
        if (!lazy)
            return;
        QObject::connect(tree, &TreeView::fetchChildren, tree, [this](Node node) { Fill(node); });
    }
    QString Key(const QString& caption, const Node& parent) const {
        switch (naming) {
        case Naming::Keys:
            return (parent.isNull() ? QString() : parent.key() + '/') + caption;
        case Naming::Captions:
            return {};
        case Naming::SameKey:
            return QStringLiteral("same");
        }
        return {};
    }
    // The children of `parent` at `level` (0: the roots), or only the mark when lazy.
    void Add(const Node& parent, int level, bool lazy) {
        if (!parent.isNull() && lazy) {
            parent.setChildrenOnDemand(true);
            return;
        }
        const int count = level == 0 ? 3 : level == 1 ? 5 : 3;
        for (int i = 0; i < count; ++i) {
            const QString caption = level == 0   ? QString(QChar('A' + i))
                                    : level == 1 ? parent.text() + QString::number(i)
                                                 : QStringLiteral("x");
            const Node n = tree->addNode(parent, Key(caption, parent),
                                         caption + (level == 1 && i == 3 ? QString(200, 'w') : QString()));
            if (level < 2)
                Add(n, level + 1, lazy);
        }
    }
    void Fill(const Node& node) {
        node.setChildrenOnDemand(false);
        const int level = node.parent().isNull() ? 1 : 2;
        const int count = level == 1 ? 5 : 3;
        for (int i = 0; i < count; ++i) {
            const QString caption = level == 1 ? node.text() + QString::number(i) : QStringLiteral("x");
            const Node n = tree->addNode(node, Key(caption, node),
                                         caption + (level == 1 && i == 3 ? QString(200, 'w') : QString()));
            if (level == 1)
                n.setChildrenOnDemand(true);
        }
    }
    // Loads every node marked on demand by code, as data arriving would, opening nothing.
    void Load() {
        std::function<void(const Node&)> walk = [&](const Node& parent) {
            const int count = parent.isNull() ? tree->topLevelNodeCount() : parent.childCount();
            for (int i = 0; i < count; ++i) {
                const Node n = parent.isNull() ? tree->topLevelNode(i) : parent.child(i);
                if (n.childrenOnDemand())
                    Fill(n);
                walk(n);
            }
        };
        walk(Node());
    }
    Node At(const QList<int>& positions) const {
        Node n = tree->topLevelNode(positions.front());
        for (qsizetype i = 1; i < positions.size(); ++i)
            n = n.child(positions[i]);
        return n;
    }
};

QString PathOf(const Node& node) {
    QStringList steps;
    for (Node n = node; !n.isNull(); n = n.parent())
        steps.prepend(QString::number(n.position()));
    return steps.join('/');
}

// What a state holds, as the tree answers it.
struct Snapshot {
    QStringList expanded;
    QStringList selected;
    QString current;
    QString top;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const TreeView& tree) {
    Snapshot s;
    std::function<void(const Node&)> walk = [&](const Node& parent) {
        const int count = parent.isNull() ? tree.topLevelNodeCount() : parent.childCount();
        for (int i = 0; i < count; ++i) {
            const Node n = parent.isNull() ? tree.topLevelNode(i) : parent.child(i);
            if (n.isExpanded())
                s.expanded << PathOf(n);
            walk(n);
        }
    };
    walk(Node());
    for (const NodeRange& r : tree.selection())
        s.selected << QStringLiteral("%1:%2-%3").arg(PathOf(r.parent)).arg(r.first).arg(r.last);
    s.current = PathOf(tree.currentNode());
    s.top = PathOf(tree.firstVisibleNode());
    return s;
}

char* ToText(const Snapshot& s) {
    return QTest::toString(QStringLiteral("expanded %1; selected %2; current %3; top %4")
                               .arg(s.expanded.join(','), s.selected.join(','), s.current, s.top));
}

// The signals a restore may and may not raise.
struct Spies {
    QSignalSpy selection, current, expandRequested, expanded, fetch;
    explicit Spies(TreeView* t)
        : selection(t, &TreeView::selectionChanged), current(t, &TreeView::currentNodeChanged),
          expandRequested(t, &TreeView::expandRequested), expanded(t, &TreeView::expanded),
          fetch(t, &TreeView::fetchChildren) {}
};

// A QStandardItemModel that can reset itself, its rows unchanged.
class ResettingModel : public QStandardItemModel {
public:
    void Reset() {
        beginResetModel();
        endResetModel();
    }
};

} // namespace

namespace QTest {
template <> char* toString(const Snapshot& s) {
    return ToText(s);
}
} // namespace QTest

Q_DECLARE_METATYPE(Naming)
Q_DECLARE_METATYPE(TreeView::SelectionMode)

class TestCoreState : public QObject {
    Q_OBJECT

private:
    // Expands, selects, makes current and scrolls the fixture's tree as a session would leave it.
    static void Arrange(Fixture& f, TreeView::SelectionMode mode) {
        f.tree->setSelectionMode(mode);
        f.At({0}).setExpanded(true);
        f.At({0, 1}).setExpanded(true);
        f.At({0, 3}).setExpanded(true);
        f.At({2}).setExpanded(true);
        f.At({2, 4}).setExpanded(true);
        f.At({1, 2}).setExpanded(true); // under a collapsed root: kept as it is
        if (mode != TreeView::SingleSelection && mode != TreeView::NoSelection) {
            f.tree->select(NodeSelection{{f.At({0, 1}), 0, 2}}, QItemSelectionModel::Select);
            f.tree->select(f.At({2}), QItemSelectionModel::Select);
        }
        f.tree->setCurrentNode(f.At({0, 3, 1}), mode == TreeView::SingleSelection
                                                    ? QItemSelectionModel::ClearAndSelect
                                                    : QItemSelectionModel::NoUpdate);
        f.tree->scrollTo(f.At({0, 3}), TreeView::PositionAtTop);
    }

private slots:
    void roundTrip_data() {
        QTest::addColumn<Naming>("naming");
        QTest::addColumn<TreeView::SelectionMode>("mode");
        QTest::addColumn<bool>("lazy");
        const std::pair<const char*, Naming> namings[] = {
            {"keys", Naming::Keys}, {"captions", Naming::Captions}, {"same key", Naming::SameKey}};
        const std::pair<const char*, TreeView::SelectionMode> modes[] = {
            {"single", TreeView::SingleSelection},
            {"extended", TreeView::ExtendedSelection},
            {"multi", TreeView::MultiSelection},
            {"contiguous", TreeView::ContiguousSelection}};
        for (const auto& [nname, naming] : namings)
            for (const auto& [mname, mode] : modes)
                for (const bool lazy : {false, true})
                    QTest::addRow("%s, %s%s", nname, mname, lazy ? ", lazily loaded" : "")
                        << naming << mode << lazy;
    }
    void roundTrip() {
        // Saved from one tree, restored into a fresh tree built the same way, whose nodes load
        // after the restore when lazy.
        QFETCH(Naming, naming);
        QFETCH(TreeView::SelectionMode, mode);
        QFETCH(bool, lazy);
        Fixture saved(naming, false);
        QVERIFY(saved.Show());
        Arrange(saved, mode);
        QTRY_VERIFY(saved.tree->horizontalScrollBar()->maximum() >= 30); // the wide row was drawn
        saved.tree->horizontalScrollBar()->setValue(30);
        const Snapshot reference = Take(*saved.tree);
        QVERIFY(reference.top != "0");
        const QByteArray state = saved.tree->saveState();

        Fixture restored(naming, lazy);
        restored.tree->setSelectionMode(mode);
        QVERIFY(restored.Show());
        Spies spies(restored.tree);
        QVERIFY(restored.tree->restoreState(state));
        QCOMPARE(spies.expandRequested.count(), 0);
        QCOMPARE(spies.expanded.count(), 0);
        QCOMPARE(spies.fetch.count(), 0); // nothing loads for a state
        if (lazy) {
            QCOMPARE(spies.current.count(), 0);
            restored.Load();
            QTRY_COMPARE(spies.current.count(), 1); // reported from the event loop
        } else {
            QCOMPARE(spies.current.count(), 1);
        }
        // The offset applies once the rows drawn are that wide.
        QTRY_COMPARE(restored.tree->horizontalScrollBar()->value(), 30);
        if (!lazy)
            QCOMPARE(spies.selection.count(), 1); // one change by code
        QCOMPARE(Take(*restored.tree), reference);
        QCOMPARE(spies.fetch.count(), 0);

        // Restoring again into the tree it came from undoes what changed since.
        saved.At({0}).setExpanded(false);
        saved.At({1}).setExpanded(true);
        saved.tree->clearSelection();
        saved.tree->setCurrentNode(saved.At({1}));
        QVERIFY(saved.tree->restoreState(state));
        QCOMPARE(Take(*saved.tree), reference);
    }

    void waiting_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("applied");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("the user expands the node") << "expand" << true;
        QTest::newRow("the user collapses its parent") << "collapse parent" << false;
        QTest::newRow("clear") << "clear" << false;
        QTest::newRow("another restore") << "restore" << false;
    }
    void waiting() {
        // "A" is loaded, its children's children are on demand: the state's expansion of "A1" and
        // its current node "A1/x" (the third) wait for them.
        QFETCH(QString, action);
        QFETCH(bool, applied);
        Fixture saved(Naming::Captions, false);
        saved.At({0}).setExpanded(true);
        saved.At({0, 1}).setExpanded(true);
        saved.tree->setCurrentNode(saved.At({0, 1, 2}));
        const QByteArray state = saved.tree->saveState();
        const QByteArray empty = Fixture(Naming::Captions, false).tree->saveState();

        Fixture f(Naming::Captions, true);
        QVERIFY(f.Show());
        f.Fill(f.At({0}));
        QVERIFY(f.tree->restoreState(state));
        QVERIFY(f.At({0}).isExpanded());
        QVERIFY(!f.At({0, 1}).isExpanded());
        QVERIFY(f.tree->currentNode().isNull());
        if (action == "expand") {
            QTest::mouseClick(f.Viewport(), Qt::LeftButton, {},
                              f.TreeWindow::At(f.At({0, 1}), TreeView::HitButton));
            QVERIFY(f.At({0, 1}).isExpanded());
        } else if (action == "collapse parent") {
            QTest::mouseClick(f.Viewport(), Qt::LeftButton, {},
                              f.TreeWindow::At(f.At({0}), TreeView::HitButton));
            QVERIFY(!f.At({0}).isExpanded());
            f.At({0}).setExpanded(true);
        } else if (action == "clear") {
            f.tree->clear();
            f.Add(Node(), 0, true);
            f.Fill(f.At({0}));
            f.At({0}).setExpanded(true);
        } else if (action == "restore") {
            QVERIFY(f.tree->restoreState(empty));
            f.At({0}).setExpanded(true);
        }
        f.Load();
        QCOMPARE(f.At({0, 1}).isExpanded(), applied || action == "expand");
        QTRY_COMPARE(f.tree->currentNode() == f.At({0, 1, 2}), applied);
    }

    void virtualBranch_data() {
        QTest::addColumn<bool>("loadedFirst");
        QTest::addColumn<bool>("findsKeys");
        QTest::newRow("rows there, by step") << true << false;
        QTest::newRow("rows there, by key") << true << true;
        QTest::newRow("rows later, by step") << false << false;
        QTest::newRow("rows later, by key") << false << true;
    }
    void virtualBranch() {
        // A branch of 100000 rows: its selection is restored as runs and its expanded and current
        // rows become nodes; the source is asked for a few rows only.
        QFETCH(bool, loadedFirst);
        QFETCH(bool, findsKeys);
        QStringList captions;
        for (int i = 0; i < 100000; ++i)
            captions << QStringLiteral("R%1").arg(i);
        coretreetest::TableSource source(captions);
        source.findsKeys = findsKeys;
        source.rows[600].hasChildren = true;
        QByteArray state;
        {
            coretreetest::TreeWindow<> saved({260, 160});
            saved.tree->setSelectionMode(TreeView::ExtendedSelection);
            const Node v = saved.tree->addNode(Node(), {}, QStringLiteral("V"));
            saved.tree->setVirtualChildren(v, &source, int(captions.size()));
            v.setExpanded(true);
            saved.tree->select(NodeSelection{{v, 10, 20000}}, QItemSelectionModel::Select);
            saved.tree->setCurrentNode(v.child(598));
            const Node row600 = v.child(600);
            row600.setChildrenOnDemand(false);
            saved.tree->addNode(row600, {}, QStringLiteral("inner"));
            row600.setExpanded(true);
            saved.tree->scrollTo(v.child(590), TreeView::PositionAtTop);
            state = saved.tree->saveState();
        }
        QVERIFY(state.size() < 200); // a run, not 20000 nodes

        coretreetest::TreeWindow<> f({260, 160});
        f.tree->setSelectionMode(TreeView::ExtendedSelection);
        QVERIFY(f.Show());
        const Node v = f.tree->addNode(Node(), {}, QStringLiteral("V"));
        const auto load = [&] {
            f.tree->setVirtualChildren(v, &source, int(captions.size()));
        };
        if (loadedFirst)
            load();
        else
            v.setChildrenOnDemand(true);
        source.answers = 0;
        QVERIFY(f.tree->restoreState(state));
        if (!loadedFirst) {
            QVERIFY(!v.isExpanded());
            v.setChildrenOnDemand(false);
            load();
        }
        QVERIFY(v.isExpanded());
        QTRY_COMPARE(f.tree->currentNode(), v.child(598));
        QCOMPARE(f.tree->selectionCount(), 20000 - 10 + 1);
        QVERIFY(f.tree->isSelected(v.child(20000)) && !f.tree->isSelected(v.child(20001)));
        QVERIFY(v.child(600).isExpanded() == false); // its children are on demand: they wait
        QCOMPARE(f.tree->firstVisibleNode(), v.child(590));
        QVERIFY(source.answers < 50);
    }

    void modelAfterReset() {
        // The adapter opens again what it finds after its model's reset; the state brings back the
        // selection and the current index it lost, through the selection model.
        ResettingModel model;
        for (int i = 0; i < 4; ++i) {
            auto* top = new QStandardItem(QStringLiteral("T%1").arg(i));
            for (int j = 0; j < 4; ++j)
                top->appendRow(new QStandardItem(QStringLiteral("T%1.%2").arg(i).arg(j)));
            model.appendRow(top);
        }
        coretreetest::TreeWindow<> f({260, 300});
        f.tree->setSelectionMode(TreeView::ExtendedSelection);
        f.tree->setModel(&model);
        QVERIFY(f.Show());
        f.tree->expand(model.index(1, 0));
        f.tree->expand(model.index(2, 0));
        QItemSelectionModel* selection = f.tree->selectionModel();
        const QModelIndex t12 = model.index(2, 0, model.index(1, 0));
        selection->select(
            QItemSelection(model.index(0, 0, model.index(2, 0)), model.index(2, 0, model.index(2, 0))),
            QItemSelectionModel::Select);
        selection->setCurrentIndex(t12, QItemSelectionModel::Select);
        const Snapshot reference = Take(*f.tree);
        const QByteArray state = f.tree->saveState();

        model.Reset();
        QVERIFY(f.tree->isExpanded(model.index(2, 0)));
        QVERIFY(!f.tree->currentIndex().isValid());
        QVERIFY(f.tree->restoreState(state));
        QCOMPARE(Take(*f.tree), reference);
        QTRY_COMPARE(f.tree->selectionModel()->currentIndex(), t12);
        QVERIFY(f.tree->selectionModel()->isSelected(model.index(1, 0, model.index(2, 0))));
        QVERIFY(!f.tree->selectionModel()->isSelected(model.index(3, 0, model.index(2, 0))));
    }

    void handlerDestroysTree() {
        // A selectionChanged() handler of the restore may destroy the tree; later arrivals' reports
        // from the event loop go with it.
        Fixture saved(Naming::Keys, false);
        Arrange(saved, TreeView::ExtendedSelection);
        const QByteArray state = saved.tree->saveState();
        Fixture f(Naming::Keys, true);
        f.tree->setSelectionMode(TreeView::ExtendedSelection);
        QVERIFY(f.Show());
        f.Fill(f.At({0}));
        QObject::connect(f.tree, &TreeView::selectionChanged, f.tree, [&f] { delete f.tree; });
        QVERIFY(f.tree->restoreState(state));
        QVERIFY(f.tree.isNull());

        Fixture g(Naming::Keys, true);
        g.tree->setSelectionMode(TreeView::ExtendedSelection);
        QVERIFY(g.tree->restoreState(state));
        g.Load(); // reports from the event loop, which the tree does not see
        delete g.tree;
        QCoreApplication::processEvents();
    }

    void corrupt_data() {
        QTest::addColumn<QString>("damage");
        for (const char* d : {"empty", "marker", "version", "length", "checksum", "truncated", "cut body",
                              "huge count", "trailing bytes"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    void corrupt() {
        // Damaged bytes answer false and change nothing, raising nothing.
        QFETCH(QString, damage);
        Fixture saved(Naming::Captions, false);
        Arrange(saved, TreeView::ExtendedSelection);
        QByteArray bytes = saved.tree->saveState();
        constexpr int kHeader = 12;
        // The body changed, with its length and checksum made to match it.
        const auto rewrap = [&](QByteArray body) {
            QByteArray out = bytes.left(kHeader);
            QDataStream s(&out, QIODevice::WriteOnly);
            s.skipRawData(6);
            s << quint32(body.size()) << quint16(qChecksum(body));
            return out + body;
        };
        if (damage == "empty")
            bytes.clear();
        else if (damage == "marker")
            bytes[0] = char(bytes[0] ^ 0x20);
        else if (damage == "version")
            bytes[5] = char(bytes[5] + 1);
        else if (damage == "length")
            bytes[9] = char(bytes[9] + 1);
        else if (damage == "checksum")
            bytes[kHeader + 3] = char(bytes[kHeader + 3] ^ 1);
        else if (damage == "truncated")
            bytes.chop(3);
        else if (damage == "cut body")
            bytes = rewrap(bytes.mid(kHeader, bytes.size() - kHeader - 5));
        else if (damage == "huge count")
            bytes =
                rewrap(bytes.mid(kHeader, 8) + QByteArray("\x7f\xff\xff\xff", 4) + bytes.mid(kHeader + 12));
        else if (damage == "trailing bytes")
            bytes = rewrap(bytes.mid(kHeader) + QByteArray(1, '\0'));

        Fixture f(Naming::Captions, false);
        f.tree->setSelectionMode(TreeView::ExtendedSelection);
        QVERIFY(f.Show());
        f.At({1}).setExpanded(true);
        f.tree->setCurrentNode(f.At({1, 2}), QItemSelectionModel::ClearAndSelect);
        const Snapshot before = Take(*f.tree);
        Spies spies(f.tree);
        QVERIFY(!f.tree->restoreState(bytes));
        QCOMPARE(Take(*f.tree), before);
        QCOMPARE(spies.selection.count() + spies.current.count(), 0);
    }
};

QTEST_MAIN(TestCoreState)
#include "tst_corestate.moc"
