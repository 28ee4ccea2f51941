// Find across the whole tree: findNodes() with every kind of match over collapsed branches, its
// display order, start and wrap, the branches loaded on demand only when asked (with handlers that
// load, and one that destroys the tree), virtual branches with and without a searching source,
// findNext() and findPrevious(), and type-ahead in both scopes by real keys.

#include "coretreetest.h"
#include "tablesource.h"

#include <OndoTreeView/find.h>
#include <OndoTreeView/treeview.h>

#include <QSignalSpy>
#include <QTest>

using namespace OndoTreeView;
using coretreetest::SignalLog;
using coretreetest::TreeWindow;

Q_DECLARE_METATYPE(Qt::MatchFlags)

namespace {

// The keys of the nodes, joined by spaces.
QString Keys(const QList<Node>& nodes) {
    QStringList keys;
    for (const Node& n : nodes)
        keys << n.key();
    return keys.join(' ');
}

// Every node collapsed, in display order:
//   a Alpha            b beta              c Äpfel        d Ωmega
//     a1 alphabet soup   b1 Gamma.txt
//     a2 Beta*             b11 ALPHA
void Build(TreeView& t) {
    const Node a = t.addNode({}, "a", "Alpha");
    t.addNode(a, "a1", "alphabet soup");
    t.addNode(a, "a2", "Beta*");
    const Node b = t.addNode({}, "b", "beta");
    const Node b1 = t.addNode(b, "b1", "Gamma.txt");
    t.addNode(b1, "b11", "ALPHA");
    t.addNode({}, "c", QString::fromUtf8("Äpfel"));
    t.addNode({}, "d", QString::fromUtf8("Ωmega"));
}

} // namespace

class TestCoreFind : public QObject {
    Q_OBJECT

private slots:
    void flags_data() {
        QTest::addColumn<Qt::MatchFlags>("flags");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        const Qt::MatchFlags cs = Qt::MatchCaseSensitive;
        QTest::newRow("contains ignores case") << Qt::MatchFlags(Qt::MatchContains) << "alpha"
                                               << "a a1 b11";
        QTest::newRow("contains, case") << (Qt::MatchContains | cs) << "alpha"
                                        << "a1";
        QTest::newRow("starts with") << Qt::MatchFlags(Qt::MatchStartsWith) << "BE"
                                     << "a2 b";
        QTest::newRow("ends with") << Qt::MatchFlags(Qt::MatchEndsWith) << ".TXT"
                                   << "b1";
        QTest::newRow("ends with, case") << (Qt::MatchEndsWith | cs) << ".TXT"
                                         << "";
        QTest::newRow("exactly is case-sensitive") << Qt::MatchFlags(Qt::MatchExactly) << "beta"
                                                   << "b";
        QTest::newRow("exactly, other case") << Qt::MatchFlags(Qt::MatchExactly) << "BETA"
                                             << "";
        QTest::newRow("exactly, a part") << Qt::MatchFlags(Qt::MatchExactly) << "bet"
                                         << "";
        QTest::newRow("fixed string ignores case") << Qt::MatchFlags(Qt::MatchFixedString) << "BETA"
                                                   << "b";
        QTest::newRow("fixed string, case") << (Qt::MatchFixedString | cs) << "BETA"
                                            << "";
        QTest::newRow("wildcard, whole caption") << Qt::MatchFlags(Qt::MatchWildcard) << "*.txt"
                                                 << "b1";
        QTest::newRow("wildcard ?") << Qt::MatchFlags(Qt::MatchWildcard) << "beta?"
                                    << "a2";
        QTest::newRow("wildcard, a part") << Qt::MatchFlags(Qt::MatchWildcard) << "gamma"
                                          << "";
        QTest::newRow("regular expression") << Qt::MatchFlags(Qt::MatchRegularExpression) << "^a.*a$"
                                            << "a b11";
        QTest::newRow("regular expression, anywhere") << Qt::MatchFlags(Qt::MatchRegularExpression) << "a\\.t"
                                                      << "b1";
        QTest::newRow("regular expression, case") << (Qt::MatchRegularExpression | cs) << "^[A-Z]+$"
                                                  << "b11";
        QTest::newRow("Latin-1 caption, other case")
            << Qt::MatchFlags(Qt::MatchStartsWith) << QString::fromUtf8("äPF") << "c";
        QTest::newRow("UTF-16 caption, other case")
            << Qt::MatchFlags(Qt::MatchContains) << QString::fromUtf8("ωMEGA") << "d";
        QTest::newRow("text beyond Latin-1 on Latin-1 captions")
            << Qt::MatchFlags(Qt::MatchContains) << QString::fromUtf8("αλφα") << "";
        QTest::newRow("empty text is in every caption") << Qt::MatchFlags(Qt::MatchContains) << ""
                                                        << "a a1 a2 b b1 b11 c d";
    }
    void flags() {
        QFETCH(Qt::MatchFlags, flags);
        QFETCH(QString, text);
        QFETCH(QString, found);
        TreeView t;
        Build(t);
        SignalLog log(&t);
        log.withSelection = true;
        QCOMPARE(Keys(t.findNodes(text, flags).toList()), found);
        // Collapsed branches are searched, and stay as they were; a search raises nothing.
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(log.lines, QStringList());
    }

    void fromAndWrap_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("found");
        QTest::newRow("from the first node") << "" << false << "a a1 a2 b b11";
        QTest::newRow("from the first node, wrapping") << "" << true << "a a1 a2 b b11";
        QTest::newRow("from a match, itself included") << "b" << false << "b b11";
        QTest::newRow("from inside a collapsed branch") << "a2" << false << "a2 b b11";
        QTest::newRow("wrapping up to from") << "b" << true << "b b11 a a1 a2";
        QTest::newRow("wrapping from a node that does not match") << "b1" << true << "b11 a a1 a2 b";
        QTest::newRow("from the last node, wrapping") << "d" << true << "a a1 a2 b b11";
    }
    void fromAndWrap() {
        QFETCH(QString, from);
        QFETCH(bool, wrap);
        QFETCH(QString, found);
        TreeView t;
        Build(t);
        const Qt::MatchFlags flags = Qt::MatchRegularExpression | (wrap ? Qt::MatchWrap : Qt::MatchFlags());
        QCOMPARE(Keys(t.findNodes("^(a|b)", flags, t.findNode(from)).toList()), found);
    }

    void fromOutsideTheTreeFindsNothing() {
        TreeView t;
        Build(t);
        const Node gone = t.findNode("a1");
        t.removeChildren(t.findNode("a"));
        QVERIFY(gone.isRemoved());
        QVERIFY(t.findNodes("a", Qt::MatchContains | Qt::MatchWrap, gone).isEmpty());
        TreeView other;
        Build(other);
        QVERIFY(t.findNodes("a", Qt::MatchContains, other.findNode("a")).isEmpty());
    }

    // The range reads the tree as it is when it steps: a node added after the last match is found,
    // a range whose last match left the tree ends, and a destroyed tree ends it too.
    void walksTheTreeAsItIsWhenItSteps() {
        auto t = std::make_unique<TreeView>();
        Build(*t);
        const NodeMatches matches = t->findNodes("alpha");
        auto it = matches.begin();
        QCOMPARE((*it).key(), QString("a"));
        t->addNode(t->findNode("a"), "a0", "ALPHA too"); // a's last child, before b
        ++it;
        QCOMPARE((*it).key(), QString("a1"));
        ++it;
        QCOMPARE((*it).key(), QString("a0"));
        ++it;
        QCOMPARE((*it).key(), QString("b11"));
        auto again = matches.begin(); // a new walk
        QCOMPARE((*again).key(), QString("a"));
        t->removeChildren({}); // its match went: the walk ends
        ++again;
        QVERIFY(again == matches.end());

        Build(*t);
        auto third = matches.begin();
        QVERIFY(third != matches.end());
        t.reset();
        ++third;
        QVERIFY(third == matches.end());
        QVERIFY(matches.begin() == matches.end());
    }

    // Children on demand: loaded only when asked, when the walk reaches them, and only as far as it
    // reads. A handler may add children, add none, remove the node or destroy the tree.
    void onDemand_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("found");
        QTest::addColumn<QStringList>("fetched");
        QTest::newRow("loaded nodes only") << int(LoadedNodes) << "adds"
                                           << "x" << QStringList();
        QTest::newRow("on demand, loading") << int(LoadOnDemand) << "adds"
                                            << "x px qx" << QStringList{"fetchChildren p", "fetchChildren q"};
        QTest::newRow("on demand, adding none") << int(LoadOnDemand) << "none"
                                                << "x" << QStringList{"fetchChildren p", "fetchChildren q"};
        QTest::newRow("on demand, removing the node") << int(LoadOnDemand) << "removes"
                                                      << "x" << QStringList{"fetchChildren p"};
        QTest::newRow("on demand, destroying the tree") << int(LoadOnDemand) << "destroys"
                                                        << "x" << QStringList{"fetchChildren p"};
    }
    void onDemand() {
        QFETCH(int, scope);
        QFETCH(QString, handler);
        QFETCH(QString, found);
        QFETCH(QStringList, fetched);
        TreeWindow<> w(QSize(200, 200));
        TreeView* t = w.tree;
        t->addNode({}, "x", "match");
        t->addNode({}, "p", "p").setChildrenOnDemand(true);
        t->addNode({}, "q", "q").setChildrenOnDemand(true);
        QStringList log;
        connect(t, &TreeView::fetchChildren, t, [&](const Node& n) {
            log << "fetchChildren " + n.key();
            if (handler == "adds") {
                t->addNode(n, n.key() + "x", "match " + n.key());
                t->addNode(n, n.key() + "1", "a match");
            } else if (handler == "removes") {
                t->removeChildren({});
            } else if (handler == "destroys") {
                delete t;
            }
        });
        QStringList keys;
        for (const Node& n : t->findNodes("match", Qt::MatchStartsWith, {}, FindScope(scope)))
            keys << n.key();
        QCOMPARE(keys.join(' '), found);
        QCOMPARE(log, fetched);
        if (handler == "destroys") {
            QVERIFY(!w.tree);
            return;
        }
        // Loading opens nothing.
        QCOMPARE(t->rowCount(), t->topLevelNodeCount());
    }

    // The range finds its next match only when it steps: reading the first match loads nothing
    // beyond it.
    void loadsOnlyAsFarAsItReads() {
        TreeView t;
        t.addNode({}, "x", "match");
        t.addNode({}, "p", "p").setChildrenOnDemand(true);
        QSignalSpy fetch(&t, &TreeView::fetchChildren);
        const NodeMatches matches = t.findNodes("match", Qt::MatchContains, {}, LoadOnDemand);
        auto it = matches.begin();
        QCOMPARE((*it).key(), QString("x"));
        QCOMPARE(fetch.count(), 0);
        ++it;
        QCOMPARE(fetch.count(), 1);
        QVERIFY(it == matches.end());
    }

    // Rows of a virtual branch are searched by the source, and a match among them is handed out as
    // a node; a source that does not search has its rows passed over, the branch's nodes not.
    void virtualBranches_data() {
        QTest::addColumn<bool>("searches");
        QTest::addColumn<QString>("found");
        QTest::newRow("searching source") << true << "x1 x2 x2a x3 x5 z";
        QTest::newRow("source that does not search") << false << "x2 x2a z";
    }
    void virtualBranches() {
        QFETCH(bool, searches);
        QFETCH(QString, found);
        TreeView t;
        const Node v = t.addNode({}, "v", "virtual");
        t.addNode({}, "z", "x last");
        coretreetest::TableSource source({"X1", "y", "x2", "x3", "y", "x5"});
        source.findsRows = searches;
        t.setVirtualChildren(v, &source, 6);
        // Row 2 becomes a node, with a child of its own.
        const Node x2 = v.child(2);
        QVERIFY(!t.addNode(x2, "x2a", "xx child").isNull());
        QStringList keys;
        for (const Node& n : t.findNodes("x", Qt::MatchStartsWith))
            keys << n.key();
        QCOMPARE(keys.join(' '), found);
        QVERIFY(!v.isExpanded());
        if (searches) {
            // One question for the rows before the node and one after it: the answer past the node
            // is kept, not asked again for each step.
            QVERIFY2(source.rowAnswers <= 5, qPrintable(QString::number(source.rowAnswers)));
            // The rows found are nodes now.
            QCOMPARE(v.child(3).text(), QString("x3"));
        }
    }

    // findNext() and findPrevious(): the match after (before) the current node in display order,
    // over collapsed branches; it becomes current and alone selected, its ancestors open without
    // expand signals, and its row scrolls into view. No match changes nothing.
    void findNextAndPrevious_data() {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QString>("found");
        QTest::newRow("next, no current node") << true << "" << true << "a";
        QTest::newRow("next, into a collapsed branch") << true << "a" << true << "a1";
        QTest::newRow("next, deep") << true << "a1" << true << "b11";
        QTest::newRow("next, around") << true << "b11" << true << "a";
        QTest::newRow("next, not around") << true << "b11" << false << "";
        QTest::newRow("next, the only match is current") << true << "b11" << true << "b11";
        QTest::newRow("previous, no current node") << false << "" << true << "b11";
        QTest::newRow("previous, out of a branch") << false << "b" << true << "a1";
        QTest::newRow("previous, into a collapsed branch's last node") << false << "c" << true << "b11";
        QTest::newRow("previous, around") << false << "a" << true << "b11";
        QTest::newRow("previous, not around") << false << "a" << false << "";
    }
    void findNextAndPrevious() {
        QFETCH(bool, forward);
        QFETCH(QString, current);
        QFETCH(bool, wrap);
        QFETCH(QString, found);
        TreeWindow<> w(QSize(200, 120));
        TreeView* t = w.tree;
        t->setSelectionMode(TreeView::ExtendedSelection);
        Build(*t);
        // Enough nodes after the branches that a match deep in them needs the tree to scroll.
        for (int i = 0; i < 40; ++i)
            t->addNode(t->findNode("a"), QString("f%1").arg(i), "filler");
        QVERIFY(w.Show());
        const QString text =
            QTest::currentDataTag() == QByteArray("next, the only match is current") ? "ALPHA" : "alpha";
        const Qt::MatchFlags flags = (text == "ALPHA" ? Qt::MatchCaseSensitive : Qt::MatchFlags()) |
                                     Qt::MatchContains | (wrap ? Qt::MatchWrap : Qt::MatchFlags());
        if (!current.isEmpty()) {
            t->setCurrentNode(t->findNode(current), QItemSelectionModel::ClearAndSelect);
            t->select(t->findNode("d"), QItemSelectionModel::Select); // a second selected node
        }
        SignalLog log(t);
        log.withSelection = true;
        const Node before = t->currentNode();
        const qint64 selectedBefore = t->selectionCount();
        const Node match = forward ? t->findNext(text, flags) : t->findPrevious(text, flags);
        if (found.isEmpty()) {
            QVERIFY(match.isNull());
            QCOMPARE(t->currentNode(), before);
            QCOMPARE(t->selectionCount(), selectedBefore);
            QCOMPARE(log.lines, QStringList());
            return;
        }
        QCOMPARE(match.key(), found);
        QCOMPARE(t->currentNode(), match);
        QCOMPARE(t->selectionCount(), qint64(1));
        QVERIFY(t->isSelected(match));
        for (Node p = match.parent(); !p.isNull(); p = p.parent())
            QVERIFY(p.isExpanded());
        // Code's change: the selection signals, and no expand signals.
        QVERIFY(!log.lines.isEmpty());
        for (const QString& line : log.lines)
            QVERIFY2(line == "selectionChanged" || line.startsWith("current "), qPrintable(line));
        QCOMPARE(log.lines.count("current " + found), before == match ? 0 : 1);
        // In view.
        const int row = t->rowOf(match);
        QVERIFY(row >= t->rowOf(t->firstVisibleNode()));
        QVERIFY(row <= t->rowOf(t->lastVisibleNode()));
    }

    // findNext() reaches the rows of a virtual branch through its source.
    void findNextIntoVirtualRows() {
        TreeWindow<> w(QSize(200, 200));
        TreeView* t = w.tree;
        const Node v = t->addNode({}, "v", "virtual");
        coretreetest::TableSource source({"one", "two", "three"});
        t->setVirtualChildren(v, &source, 3);
        QVERIFY(w.Show());
        const Node found = t->findNext("THR");
        QCOMPARE(found.text(), QString("three"));
        QCOMPARE(found.parent(), v);
        QVERIFY(v.isExpanded());
        QCOMPARE(t->currentNode(), found);
        QCOMPARE(t->findPrevious("tw").text(), QString("two"));
    }

    // Type-ahead by real keys: over the shown rows (the default) a collapsed node is out of reach;
    // over all nodes it is found, its ancestors open, and the user's selection signal comes.
    void typeAheadScopes_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("searched");
        QTest::newRow("shown rows") << int(TreeView::TypeAheadShownRows) << "e"
                                    << "a";
        QTest::newRow("all nodes") << int(TreeView::TypeAheadAllNodes) << "b1"
                                   << "a1";
    }
    void typeAheadScopes() {
        QFETCH(int, scope);
        QFETCH(QString, typed);
        QFETCH(QString, searched);
        coretreetest::TypeAheadPauses clock;
        TreeWindow<> w(QSize(200, 200));
        TreeView* t = w.tree;
        Build(*t);
        t->addNode({}, "e", "gamma"); // a shown match after the collapsed one
        QSignalSpy scopeChanged(t, &TreeView::typeAheadScopeChanged);
        t->setTypeAheadScope(TreeView::TypeAheadScope(scope));
        QCOMPARE(scopeChanged.count(), scope == TreeView::TypeAheadAllNodes ? 1 : 0);
        QVERIFY(w.Show());
        t->setCurrentNode(t->findNode("a"));
        SignalLog log(t);
        QTest::keyClicks(t, "ga");
        QCOMPARE(t->currentNode().key(), typed);
        QVERIFY(log.lines.contains("selected " + typed));
        QVERIFY(!log.lines.join(' ').contains("expand"));
        QCOMPARE(t->findNode("b").isExpanded(), scope == TreeView::TypeAheadAllNodes);
        QVERIFY(t->rowOf(t->currentNode()) >= 0);
        // keyboardSearch() reaches the same nodes.
        clock.Pause();
        t->collapseAll();
        t->setCurrentNode(t->findNode("a"));
        t->keyboardSearch("alp");
        QCOMPARE(t->currentNode().key(), searched);
        QVERIFY(t->rowOf(t->currentNode()) >= 0);
    }

    // Type-ahead over all nodes reaches a collapsed virtual branch's rows through its source:
    // findRow(), or findPrefix() from a source that answers only that.
    void typeAheadIntoVirtualRows_data() {
        QTest::addColumn<bool>("findsRows");
        QTest::newRow("findRow") << true;
        QTest::newRow("findPrefix alone") << false;
    }
    void typeAheadIntoVirtualRows() {
        QFETCH(bool, findsRows);
        coretreetest::TypeAheadPauses clock;
        TreeWindow<> w(QSize(200, 200));
        TreeView* t = w.tree;
        const Node v = t->addNode({}, "v", "virtual");
        t->addNode({}, "w", "after");
        coretreetest::TableSource source({"one", "two", "zeta"});
        source.findsRows = findsRows;
        t->setVirtualChildren(v, &source, 3);
        t->setTypeAheadScope(TreeView::TypeAheadAllNodes);
        QVERIFY(w.Show());
        QTest::keyClick(t, Qt::Key_Z);
        QCOMPARE(t->currentNode().text(), QString("zeta"));
        QCOMPARE(t->currentNode().parent(), v);
        QVERIFY(v.isExpanded());
        QVERIFY(findsRows ? source.rowAnswers > 0 : source.prefixAnswers > 0);
    }
};

QTEST_MAIN(TestCoreFind)
#include "tst_corefind.moc"
