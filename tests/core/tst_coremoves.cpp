// Moves of nodes in the core's tree view: Node::moveTo() within a parent and across parents, and
// TreeView::moveNodes() for a set, keep each node's handle, key, selection, check mark, expansion
// and subtree; the refused moves change nothing; a move raises no signal and the rows shown after
// it are those of a tree built in the new order.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/tablesource.h"

#include <QScreen>
#include <QtTest>
#include <functional>

using namespace OndoTreeView;

namespace {

// A shown tree: roots A B C D E; A has a1 a2 and is expanded, C has c1 and is collapsed; B is
// selected and checked.
struct Fixture : coretreetest::TreeWindow<> {
    coretreetest::SignalLog* log = nullptr;

    Fixture() : TreeWindow({220, 260}) {
        tree->setCheckBoxes(true);
        Build(*tree, "A(a1 a2)+ B C(c1) D E");
        Find("b").setSelected(true);
        Find("b").setChecked(true);
        log = new coretreetest::SignalLog(tree);
    }
    Node Find(const char* key) const { return tree->findNode(QString::fromLatin1(key)); }

    // Builds `shape` on `tree`: captions separated by blanks, a node's children in parentheses
    // after it, "+" after them for an expanded node; keys are the captions in lower case.
    static void Build(TreeView& tree, const QString& shape) {
        std::vector<Node> parents{Node()};
        Node last;
        QString word;
        const auto flush = [&] {
            if (word.isEmpty())
                return;
            last = tree.addNode(parents.back(), word.toLower(), word);
            word.clear();
        };
        for (const QChar c : shape) {
            if (c == ' ') {
                flush();
            } else if (c == '(') {
                flush();
                parents.push_back(last);
            } else if (c == ')') {
                flush();
                last = parents.back();
                parents.pop_back();
            } else if (c == '+') {
                flush();
                last.setExpanded(true);
            } else {
                word += c;
            }
        }
        flush();
    }
    // The tree as Build() reads it, with every node, shown or not.
    static QString Shape(const TreeView& tree) {
        QString out;
        std::function<void(const Node&)> walk = [&](const Node& parent) {
            const int n = parent.isNull() ? tree.topLevelNodeCount() : parent.childCount();
            for (int i = 0; i < n; ++i) {
                const Node c = parent.isNull() ? tree.topLevelNode(i) : parent.child(i);
                if (!out.isEmpty() && !out.endsWith('('))
                    out += ' ';
                out += c.text();
                if (c.childCount()) {
                    out += '(';
                    walk(c);
                    out += ')';
                }
                if (c.isExpanded())
                    out += '+';
            }
        };
        walk(Node());
        return out;
    }
    QImage Picture() const {
        return tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The window as shown (the backing store's pixels), and as painted from scratch.
    QImage Shown() const {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Fresh() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class TestCoreMoves : public QObject {
    Q_OBJECT
private slots:
    // One node moved: where it lands, with the position counted as before the move (the node
    // itself still among its siblings); everything the node carried goes with it.
    void moveToKeepsTheNode_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("parent"); // empty: the top level
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shape");
        QTest::newRow("later, within") << "a"
                                       << "" << 3 << "B C(c1) A(a1 a2)+ D E";
        QTest::newRow("earlier, within") << "d"
                                         << "" << 1 << "A(a1 a2)+ D B C(c1) E";
        QTest::newRow("to the front") << "e"
                                      << "" << 0 << "E A(a1 a2)+ B C(c1) D";
        QTest::newRow("to the end") << "a"
                                    << "" << -1 << "B C(c1) D E A(a1 a2)+";
        QTest::newRow("to the count") << "b"
                                      << "" << 5 << "A(a1 a2)+ C(c1) D E B";
        QTest::newRow("where it is") << "b"
                                     << "" << 1 << "A(a1 a2)+ B C(c1) D E";
        QTest::newRow("just after itself") << "b"
                                           << "" << 2 << "A(a1 a2)+ B C(c1) D E";
        QTest::newRow("into a collapsed node") << "b"
                                               << "c" << 0 << "A(a1 a2)+ C(B c1) D E";
        QTest::newRow("into a leaf") << "a"
                                     << "e" << -1 << "B C(c1) D E(A(a1 a2)+)";
        QTest::newRow("up a level") << "a2"
                                    << "" << 0 << "a2 A(a1)+ B C(c1) D E";
        QTest::newRow("last child out") << "c1"
                                        << "a" << 1 << "A(a1 c1 a2)+ B C D E";
    }
    void moveToKeepsTheNode() {
        QFETCH(QString, node);
        QFETCH(QString, parent);
        QFETCH(int, position);
        QFETCH(QString, shape);
        Fixture f;
        QVERIFY(f.Show());
        f.log->lines.clear();
        const Node moved = f.tree->findNode(node);
        const Node to = parent.isEmpty() ? Node() : f.tree->findNode(parent);
        const Node b = f.Find("b");
        const Node a1 = f.Find("a1");
        QVERIFY(moved.moveTo(to, position));
        QCOMPARE(Fixture::Shape(*f.tree), shape);
        QCOMPARE(moved.parent(), to);
        QCOMPARE(f.tree->findNode(node), moved);
        QCOMPARE(f.tree->selectedNode(), b);
        QVERIFY(b.isChecked());
        QCOMPARE(a1.parent(), f.Find("a"));
        QVERIFY(f.log->lines.isEmpty());
        // The viewport repaints, and shows what a tree built in the new order shows.
        QVERIFY(QTest::qWaitFor([&] { return f.Shown() == f.Fresh(); }, 2000));
        const QImage after = f.Picture();
        f.window.hide();
        coretreetest::TreeWindow<> fresh({220, 260});
        fresh.tree->setCheckBoxes(true);
        Fixture::Build(*fresh.tree, shape);
        fresh.tree->findNode("b").setSelected(true);
        fresh.tree->findNode("b").setChecked(true);
        QVERIFY(fresh.Show());
        QVERIFY(fresh.tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32) == after);
    }

    // A refused move returns false and changes nothing.
    void refusedMovesChangeNothing_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("position");
        QTest::newRow("into itself") << "a"
                                     << "a" << 0;
        QTest::newRow("into its child") << "a"
                                        << "a1" << 0;
        QTest::newRow("past the end") << "b"
                                      << "" << 7; // A B C D E Branch
        QTest::newRow("before the start") << "b"
                                          << "" << -2;
        QTest::newRow("into another tree") << "b"
                                           << "other" << 0;
        QTest::newRow("a removed node") << "removed"
                                        << "" << 0;
        QTest::newRow("into a removed node") << "b"
                                             << "removed" << 0;
        QTest::newRow("into a virtual branch") << "b"
                                               << "virtual" << 0;
        QTest::newRow("a virtual row") << "row"
                                       << "" << 0;
    }
    void refusedMovesChangeNothing() {
        QFETCH(QString, node);
        QFETCH(QString, parent);
        QFETCH(int, position);
        Fixture f;
        coretreetest::TreeWindow<> other({100, 100});
        const Node foreign = other.tree->addNode(Node(), "other", "Other");
        Node removed = f.tree->addNode(Node(), "removed", "Removed");
        QVERIFY(removed.remove());
        coretreetest::TableSource source(QStringList{"Row"});
        const Node branch = f.tree->addNode(Node(), "branch", "Branch");
        QVERIFY(f.tree->setVirtualChildren(branch, &source, 1));
        const Node row = branch.child(0);
        const auto pick = [&](const QString& name) {
            return name == "other"     ? foreign
                   : name == "removed" ? removed
                   : name == "virtual" ? branch
                   : name == "row"     ? row
                   : name.isEmpty()    ? Node()
                                       : f.tree->findNode(name);
        };
        const QString before = Fixture::Shape(*f.tree);
        const Node moved = pick(node);
        QVERIFY(!moved.moveTo(pick(parent), position));
        QVERIFY(!f.tree->moveNodes({moved}, pick(parent), position));
        QCOMPARE(Fixture::Shape(*f.tree), before);
        QCOMPARE(Fixture::Shape(*other.tree), QStringLiteral("Other"));
        QCOMPARE(row.parent(), branch);
        QVERIFY(f.log->lines.isEmpty());
    }

    // A set moves in the order given, its members' subtrees with them, before the first child from
    // the position on that does not move.
    void moveNodesKeepsTheOrderOfTheSet_data() {
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("shape");
        QTest::newRow("to the end") << QStringList{"d", "b"} << "" << -1 << "A(a1 a2)+ C(c1) E D B";
        QTest::newRow("to the front") << QStringList{"e", "c"} << "" << 0 << "E C(c1) A(a1 a2)+ B D";
        QTest::newRow("among themselves") << QStringList{"b", "c"} << "" << 2 << "A(a1 a2)+ B C(c1) D E";
        QTest::newRow("a child with its parent")
            << QStringList{"a1", "a", "e"} << "c" << -1 << "B C(c1 A(a1 a2)+ E) D";
        QTest::newRow("from two levels") << QStringList{"c1", "d", "a2"} << "" << 1 << "A(a1)+ c1 D a2 B C E";
        QTest::newRow("the same node twice") << QStringList{"b", "b"} << "" << -1 << "A(a1 a2)+ C(c1) D E B";
    }
    void moveNodesKeepsTheOrderOfTheSet() {
        QFETCH(QStringList, nodes);
        QFETCH(QString, parent);
        QFETCH(int, position);
        QFETCH(QString, shape);
        Fixture f;
        QList<Node> set;
        for (const QString& k : nodes)
            set << f.tree->findNode(k);
        const Node b = f.Find("b");
        QVERIFY(f.tree->moveNodes(set, parent.isEmpty() ? Node() : f.tree->findNode(parent), position));
        QCOMPARE(Fixture::Shape(*f.tree), shape);
        for (const Node& n : set)
            QCOMPARE(f.tree->findNode(n.key()), n);
        QCOMPARE(f.tree->selectedNode(), b);
        QVERIFY(b.isChecked());
        QVERIFY(f.log->lines.isEmpty());
    }

    // Moves across a list long enough to span several chunks of children, against the same
    // moves made on a plain list.
    void movesAcrossALongList() {
        TreeView tree;
        std::vector<QString> want;
        for (int i = 0; i < 300; ++i) {
            want.push_back(QString::number(i));
            tree.addNode(Node(), want.back(), want.back());
        }
        const Node other = tree.addNode(Node(), "other", "other");
        const std::vector<std::pair<int, int>> moves{{10, 250}, {290, 3},  {0, 300},
                                                     {64, 128}, {200, 63}, {5, 6}};
        for (const auto& [from, to] : moves) {
            const Node n = tree.topLevelNode(from);
            QVERIFY(n.moveTo(Node(), to));
            const QString moved = want[static_cast<std::size_t>(from)];
            want.erase(want.begin() + from);
            want.insert(want.begin() + (to > from ? to - 1 : to), moved);
            QCOMPARE(n.position(), to > from ? to - 1 : to);
        }
        // Back and forth into another parent, and out again.
        const Node n = tree.topLevelNode(100);
        QVERIFY(n.moveTo(other, 0));
        QCOMPARE(tree.topLevelNodeCount(), 300);
        QVERIFY(n.moveTo(Node(), 100));
        for (int i = 0; i < 300; ++i) {
            QCOMPARE(tree.topLevelNode(i).key(), want[static_cast<std::size_t>(i)]);
            QCOMPARE(tree.nodeAtRow(i).position(), i);
            QCOMPARE(tree.findNode(want[static_cast<std::size_t>(i)]).position(), i);
        }
    }

    // The selection moved into a collapsed branch stays the selection; the keyboard then goes on
    // from its nearest shown ancestor.
    void selectionMovedOutOfSight() {
        Fixture f;
        QVERIFY(f.Show());
        f.log->lines.clear();
        const Node b = f.Find("b");
        QVERIFY(b.moveTo(f.Find("c"), -1));
        QCOMPARE(f.tree->selectedNode(), b);
        QCOMPARE(f.tree->rowOf(b), -1);
        QTest::keyClick(f.tree, Qt::Key_Down);
        QCOMPARE(f.tree->selectedNode(), f.Find("d"));
        QCOMPARE(f.log->lines, QStringList{"keyPressed 1000015"} << "selected d");
    }
};

QTEST_MAIN(TestCoreMoves)
#include "tst_coremoves.moc"
