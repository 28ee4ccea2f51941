// Filters: which rows each mode shows for matches at each depth, nodes added, renamed, removed and
// moved while a filter stands, the selection and the current node leaving hidden rows, the
// expansion from before the filter coming back, the text flags, and a predicate that destroys the
// tree. The row index is checked against a recount after each change.

#include "coretreetest.h"
#include "ondotreeview/treeview_p.h"
#include "tablesource.h"

#include <OndoTreeView/treeview.h>

#include <QSignalSpy>
#include <QTest>

using namespace OndoTreeView;
using coretreetest::TableSource;
using coretreetest::TreeWindow;

namespace {

// The shown rows as "key" lines, one '>' a level: "a >a1 >>a11".
QString Rows(const TreeView& tree) {
    QStringList out;
    for (int r = 0; r < tree.rowCount(); ++r) {
        const Node n = tree.nodeAtRow(r);
        int depth = 0;
        for (Node p = n.parent(); !p.isNull(); p = p.parent())
            ++depth;
        out << QString(depth, QLatin1Char('>')) + n.key();
    }
    return out.join(QLatin1Char(' '));
}

bool IndexHolds(const TreeView& tree) {
    return LayoutOf(&tree).Model().CheckIndex();
}

// a
//   a1 "red apple"
//     a11 "pear"
//   a2 "plum"
// b
//   b1 "fig"
//     b11 "apple pie"
//       b111 "crust"
// c "Apple"
//   c1 "kiwi"
struct Fixture {
    TreeWindow<> w{QSize(300, 400)};
    TreeView& t = *w.tree;
    Node a, a1, a11, a2, b, b1, b11, b111, c, c1;
    Fixture() {
        a = t.addNode({}, "a", "a");
        a1 = t.addNode(a, "a1", "red apple");
        a11 = t.addNode(a1, "a11", "pear");
        a2 = t.addNode(a, "a2", "plum");
        b = t.addNode({}, "b", "b");
        b1 = t.addNode(b, "b1", "fig");
        b11 = t.addNode(b1, "b11", "apple pie");
        b111 = t.addNode(b11, "b111", "crust");
        c = t.addNode({}, "c", "Apple");
        c1 = t.addNode(c, "c1", "kiwi");
    }
    Node Key(const QString& key) const { return t.findNode(key); }
};

} // namespace

class tst_CoreFilter : public QObject {
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void textFlags_data();
    void textFlags();
    void nodeAddedWhileFiltered();
    void childrenOnDemandTested();
    void captionChanged();
    void removedAndMoved();
    void selectionLeavesHiddenRows();
    void currentMoves_data();
    void currentMoves();
    void expansionRestored();
    void keysAndLinesSeeShownRows();
    void predicateMayDestroyTree();
    void predicateCannotChangeTree();
    void virtualRowsShowUnfiltered();
    void sourceFilters_data();
    void sourceFilters();
    void sourceCannotFilter();
    void sourceFilterCleared();
    void branchRecordsTakeAnswer();
    void branchBelowMatchShowsWhole();
    void rowsChangedWhileFiltered();
    void sourceMayDestroyTreeLater();
    void emphasisDrawn_data();
    void emphasisDrawn();
    void linkedToggleSetsShownNodes_data();
    void linkedToggleSetsShownNodes();
};

void tst_CoreFilter::modes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    const int anc = TreeView::FilterKeepAncestors;
    const int sub = TreeView::FilterKeepSubtrees;
    const int mark = TreeView::FilterMarkMatches;
    // Matches at depth 0 (c), 1 (a1), 2 (b11), 3 (b111), none.
    QTest::newRow("ancestors, depths 0-2") << anc << "apple"
                                           << "a >a1 b >b1 >>b11 c";
    QTest::newRow("ancestors, depth 0") << anc << "b"
                                        << "b";
    QTest::newRow("ancestors, depth 3") << anc << "crust"
                                        << "b >b1 >>b11 >>>b111";
    QTest::newRow("ancestors, depth 2 leaf") << anc << "pear"
                                             << "a >a1 >>a11";
    QTest::newRow("ancestors, no match") << anc << "zebra"
                                         << "";
    QTest::newRow("subtrees, depths 0-2") << sub << "apple"
                                          << "a >a1 b >b1 >>b11 c";
    QTest::newRow("subtrees, open matches") << sub << "fig"
                                            << "b >b1";
    QTest::newRow("subtrees, no match") << sub << "zebra"
                                        << "";
    QTest::newRow("mark, depths 0-2") << mark << "apple"
                                      << "a >a1 >a2 b >b1 >>b11 c";
    QTest::newRow("mark, no match") << mark << "zebra"
                                    << "a b c";
}

void tst_CoreFilter::modes() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, rows);
    Fixture f;
    f.t.setFilterMode(static_cast<TreeView::FilterMode>(mode));
    f.t.setFilterText(text);
    QVERIFY(f.t.isFilterActive());
    QCOMPARE(Rows(f.t), rows);
    QVERIFY(IndexHolds(f.t));
    // Every shown row is a match, an ancestor of one or (keeping subtrees) below one.
    for (int r = 0; r < f.t.rowCount(); ++r)
        QVERIFY(!f.t.nodeAtRow(r).isFilteredOut());
    if (mode != TreeView::FilterMarkMatches && !rows.contains(QLatin1String("a2")))
        QVERIFY(f.a2.isFilteredOut());
    // A subtree kept shows when the user opens its match.
    if (mode == TreeView::FilterKeepSubtrees && text == QLatin1String("fig")) {
        QVERIFY(f.b1.setExpanded(true));
        QCOMPARE(Rows(f.t), QStringLiteral("b >b1 >>b11"));
    }
    f.t.clearFilter();
    QVERIFY(!f.t.isFilterActive());
    QVERIFY(!f.a2.isFilteredOut());
    QCOMPARE(Rows(f.t), QStringLiteral("a b c"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::textFlags_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("matches");
    const int cs = Qt::MatchCaseSensitive;
    QTest::newRow("contains") << "Red Apple"
                              << "apple" << int(Qt::MatchContains) << true;
    QTest::newRow("contains, case") << "Red Apple"
                                    << "apple" << (int(Qt::MatchContains) | cs) << false;
    QTest::newRow("starts") << "Red Apple"
                            << "red" << int(Qt::MatchStartsWith) << true;
    QTest::newRow("starts, not") << "Red Apple"
                                 << "apple" << int(Qt::MatchStartsWith) << false;
    QTest::newRow("ends") << "Red Apple"
                          << "APPLE" << int(Qt::MatchEndsWith) << true;
    QTest::newRow("ends, case") << "Red Apple"
                                << "APPLE" << (int(Qt::MatchEndsWith) | cs) << false;
    QTest::newRow("exactly: as it is") << "Red Apple"
                                       << "red apple" << int(Qt::MatchExactly) << false;
    QTest::newRow("exactly") << "Red Apple"
                             << "Red Apple" << int(Qt::MatchExactly) << true;
    QTest::newRow("fixed ignores case") << "Red Apple"
                                        << "red apple" << int(Qt::MatchFixedString) << true;
    QTest::newRow("fixed, case") << "Red Apple"
                                 << "red apple" << (int(Qt::MatchFixedString) | cs) << false;
    QTest::newRow("fixed, whole") << "Red Apple"
                                  << "red" << int(Qt::MatchFixedString) << false;
    QTest::newRow("wildcard whole") << "Red Apple"
                                    << "r*e" << int(Qt::MatchWildcard) << true;
    QTest::newRow("wildcard anchored") << "Red Apple"
                                       << "d*p" << int(Qt::MatchWildcard) << false;
    QTest::newRow("wildcard, case") << "Red Apple"
                                    << "r*E" << (int(Qt::MatchWildcard) | cs) << false;
    QTest::newRow("regex anywhere") << "Red Apple"
                                    << "p+l" << int(Qt::MatchRegularExpression) << true;
    QTest::newRow("regex ignores case") << "Red Apple"
                                        << "^RED" << int(Qt::MatchRegularExpression) << true;
    QTest::newRow("regex, case") << "Red Apple"
                                 << "^RED" << (int(Qt::MatchRegularExpression) | cs) << false;
    QTest::newRow("regex invalid") << "Red Apple"
                                   << "(" << int(Qt::MatchRegularExpression) << false;
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("Straße Ωmega") << QString::fromUtf8("ωMEGA")
                                    << int(Qt::MatchContains) << true;
    QTest::newRow("Latin-1 case") << QString::fromUtf8("CAFÉ") << QString::fromUtf8("café")
                                  << int(Qt::MatchContains) << true;
}

void tst_CoreFilter::textFlags() {
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(bool, matches);
    TreeView t;
    const Node n = t.addNode({}, "n", caption);
    const Node other = t.addNode({}, "o", "-");
    t.setFilterText(text, Qt::MatchFlags(flags));
    QCOMPARE(t.matchesFilter(n), matches);
    QCOMPARE(n.isFilteredOut(), !matches);
    QVERIFY(other.isFilteredOut());
    QCOMPARE(t.rowCount(), matches ? 1 : 0);
}

void tst_CoreFilter::nodeAddedWhileFiltered() {
    Fixture f;
    f.t.setFilterText("apple");
    // A match deep under a hidden branch shows it open; a node that does not match stays hidden.
    const Node x = f.t.addNode(f.a2, "x", "no");
    QVERIFY(x.isFilteredOut());
    QCOMPARE(Rows(f.t), QStringLiteral("a >a1 b >b1 >>b11 c"));
    const Node y = f.t.addNode(x, "y", "apple tart");
    QVERIFY(!y.isFilteredOut());
    QVERIFY(!f.a2.isFilteredOut());
    QVERIFY(f.a2.isExpanded() && x.isExpanded());
    QCOMPARE(Rows(f.t), QStringLiteral("a >a1 >a2 >>x >>>y b >b1 >>b11 c"));
    QVERIFY(IndexHolds(f.t));
    f.t.clearFilter();
    // The expansion the filter made goes with it.
    QVERIFY(!f.a2.isExpanded());
    QCOMPARE(Rows(f.t), QStringLiteral("a b c"));
}

void tst_CoreFilter::childrenOnDemandTested() {
    Fixture f;
    QVERIFY(f.c1.setChildrenOnDemand(true));
    connect(&f.t, &TreeView::fetchChildren, this, [&f](const Node& n) {
        f.t.addNode(n, "k1", "apple seed");
        f.t.addNode(n, "k2", "stone");
    });
    f.t.setFilterMode(TreeView::FilterKeepSubtrees);
    f.t.setFilterText("kiwi");
    QCOMPARE(Rows(f.t), QStringLiteral("c >c1"));
    QVERIFY(f.c1.setExpanded(true));
    // Below a match the whole subtree shows as it loads.
    QCOMPARE(Rows(f.t), QStringLiteral("c >c1 >>k1 >>k2"));
    f.t.setFilterMode(TreeView::FilterKeepAncestors);
    QCOMPARE(Rows(f.t), QStringLiteral("c >c1"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::captionChanged() {
    Fixture f;
    f.t.setFilterText("apple");
    QVERIFY(f.a11.setText("apple core"));
    QCOMPARE(Rows(f.t), QStringLiteral("a >a1 >>a11 b >b1 >>b11 c"));
    QVERIFY(f.b11.setText("tart"));
    QVERIFY(f.b.isFilteredOut() && f.b1.isFilteredOut() && f.b11.isFilteredOut());
    QCOMPARE(Rows(f.t), QStringLiteral("a >a1 >>a11 c"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::removedAndMoved() {
    Fixture f;
    f.t.setFilterText("apple");
    QVERIFY(f.b11.remove());
    QCOMPARE(Rows(f.t), QStringLiteral("a >a1 c"));
    QVERIFY(f.b.isFilteredOut());
    QVERIFY(IndexHolds(f.t));
    // The match moves with its node: its old ancestors hide, its new ones show open.
    QVERIFY(f.a1.moveTo(f.b1));
    QCOMPARE(Rows(f.t), QStringLiteral("b >b1 >>a1 c"));
    QVERIFY(f.a.isFilteredOut());
    QVERIFY(IndexHolds(f.t));
    QVERIFY(f.t.removeChildren(f.b));
    QCOMPARE(Rows(f.t), QStringLiteral("c"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::selectionLeavesHiddenRows() {
    Fixture f;
    f.t.setSelectionMode(TreeView::ExtendedSelection);
    f.t.expandAll();
    QVERIFY(f.t.select(f.a2, QItemSelectionModel::Select));
    QVERIFY(f.t.select(f.a1, QItemSelectionModel::Select));
    QVERIFY(f.t.select(f.c1, QItemSelectionModel::Select));
    QSignalSpy changed(&f.t, &TreeView::selectionChanged);
    f.t.setFilterText("apple");
    // a2 and c1 leave the selection, reported as any change is; a1 stays.
    QCOMPARE(changed.count(), 1);
    const auto deselected = changed.at(0).at(1).value<NodeSelection>();
    QCOMPARE(deselected.size(), 2);
    QVERIFY(!f.a2.isSelected() && !f.c1.isSelected());
    QVERIFY(f.a1.isSelected());
    QCOMPARE(f.t.selectionCount(), 1);
    // A caption change that hides a selected node deselects it too.
    QVERIFY(f.a1.setText("lemon"));
    QVERIFY(!f.a1.isSelected());
    QCOMPARE(changed.count(), 2);
    // Clearing the filter selects nothing back.
    f.t.clearFilter();
    QCOMPARE(f.t.selectionCount(), 0);
    QCOMPARE(changed.count(), 2);
}

void tst_CoreFilter::currentMoves_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("moved");
    QTest::newRow("shown stays") << "a1"
                                 << "apple"
                                 << "a1";
    QTest::newRow("nearest shown ancestor") << "a11"
                                            << "apple"
                                            << "a1";
    QTest::newRow("ancestor two up") << "b111"
                                     << "fig"
                                     << "b1";
    QTest::newRow("next shown row") << "b11"
                                    << "kiwi"
                                    << "c";
    QTest::newRow("next root") << "a"
                               << "kiwi"
                               << "c";
    QTest::newRow("previous row") << "c1"
                                  << "pear"
                                  << "a11";
    QTest::newRow("nothing shown") << "a"
                                   << "zebra"
                                   << "";
}

void tst_CoreFilter::currentMoves() {
    QFETCH(QString, current);
    QFETCH(QString, text);
    QFETCH(QString, moved);
    Fixture f;
    f.t.expandAll();
    QVERIFY(f.t.setCurrentNode(f.Key(current)));
    QSignalSpy currentSpy(&f.t, &TreeView::currentNodeChanged);
    f.t.setFilterText(text);
    const Node now = f.t.currentNode();
    QCOMPARE(now.isNull() ? QString() : now.key(), moved);
    QCOMPARE(currentSpy.count(), moved == current ? 0 : 1);
    // The selection follows the current node in single selection.
    if (!now.isNull())
        QVERIFY(now.isSelected());
}

void tst_CoreFilter::expansionRestored() {
    Fixture f;
    f.w.tree->resize(300, 60); // a few rows: the current node must be scrolled to
    QVERIFY(f.w.Show());
    QVERIFY(f.a.setExpanded(true));
    QVERIFY(f.c.setExpanded(true));
    f.t.setFilterText("a");
    f.t.setFilterText("ap"); // saved once, at the first text
    f.t.setFilterText("apple");
    QVERIFY(f.b.isExpanded() && f.b1.isExpanded());
    // c shows no children while filtered: Left does not collapse it.
    QVERIFY(f.t.setCurrentNode(f.c));
    QSignalSpy collapsed(&f.t, &TreeView::collapsed);
    f.w.Key(f.w.tree, Qt::Key_Left);
    QCOMPARE(collapsed.count(), 0);
    // The user collapses a while filtered: kept for after.
    QVERIFY(f.t.setCurrentNode(f.a));
    f.w.Key(f.w.tree, Qt::Key_Left);
    QCOMPARE(collapsed.count(), 1);
    QVERIFY(!f.a.isExpanded());
    // The current node is deep in b's branch, which was collapsed before the filter.
    QVERIFY(f.t.setCurrentNode(f.b11));
    QSignalSpy expandedSpy(&f.t, &TreeView::expanded);
    f.t.clearFilter();
    QCOMPARE(expandedSpy.count(), 0); // code raises no expand signals
    QVERIFY(!f.a.isExpanded());
    QVERIFY(!f.a1.isExpanded());
    QVERIFY(f.c.isExpanded());
    // b and b1 stay open: they hold the current node, which shows.
    QVERIFY(f.b.isExpanded() && f.b1.isExpanded());
    QVERIFY(!f.b11.isExpanded());
    QCOMPARE(Rows(f.t), QStringLiteral("a b >b1 >>b11 c >c1"));
    QTRY_VERIFY(f.t.viewport()->rect().contains(f.t.visualRect(f.b11).center()));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::keysAndLinesSeeShownRows() {
    Fixture f;
    QVERIFY(f.w.Show());
    f.t.setFilterText("apple");
    QVERIFY(f.t.setCurrentNode(f.a));
    // Down walks the shown rows only; Right goes to the first shown child.
    f.w.Key(f.w.tree, Qt::Key_Down);
    QCOMPARE(f.t.currentNode(), f.a1);
    f.w.Key(f.w.tree, Qt::Key_Down);
    QCOMPARE(f.t.currentNode(), f.b);
    f.w.Key(f.w.tree, Qt::Key_Right);
    QCOMPARE(f.t.currentNode(), f.b1);
    f.w.Key(f.w.tree, Qt::Key_End);
    QCOMPARE(f.t.currentNode(), f.c);
    // A click lands on the row that shows there.
    f.w.Click(f.w.At(f.b11));
    QCOMPARE(f.t.currentNode(), f.b11);
    QCOMPARE(f.t.nodeAt(f.w.At(f.b11)), f.b11);
    QCOMPARE(f.t.rowOf(f.a2), -1);
}

void tst_CoreFilter::predicateMayDestroyTree() {
    auto* w = new TreeWindow<>(QSize(200, 200));
    QPointer<TreeView> t = w->tree;
    for (int i = 0; i < 20; ++i)
        t->addNode({}, QString::number(i), QString::number(i));
    int calls = 0;
    t->setFilter([&](const Node& n) {
        if (++calls == 5)
            delete w;
        return n.text().size() == 1;
    });
    QVERIFY(t.isNull());
    QCOMPARE(calls, 5);
}

void tst_CoreFilter::predicateCannotChangeTree() {
    Fixture f;
    bool added = true;
    f.t.setFilter([&](const Node& n) {
        // Changes from inside the test are refused.
        added = added && !f.t.addNode(n, "z", "z").isNull();
        return n.key() == QLatin1String("a11");
    });
    QVERIFY(!added);
    QVERIFY(f.Key("z").isNull());
    QCOMPARE(Rows(f.t), QStringLiteral("a >a1 >>a11"));
    // Added while the predicate stands: tested as added.
    f.t.setFilter([](const Node& n) { return n.text().startsWith(QLatin1Char('k')); });
    QCOMPARE(Rows(f.t), QStringLiteral("c >c1"));
    f.t.addNode(f.a2, "k", "keep");
    QCOMPARE(Rows(f.t), QStringLiteral("a >a2 >>k c >c1"));
    QVERIFY(IndexHolds(f.t));
}

namespace {

class Rows100 : public RowSource {
public:
    void row(const Node&, int position, Row& out) const override {
        out.text = QStringLiteral("row %1").arg(position);
    }
};

} // namespace

void tst_CoreFilter::virtualRowsShowUnfiltered() {
    Fixture f;
    Rows100 source;
    f.t.setVirtualChildren(f.c1, &source, 100);
    QVERIFY(f.c1.setExpanded(true));
    f.t.setFilterText("kiwi");
    // The branch is never read whole: its rows show unfiltered under the match.
    QCOMPARE(f.t.rowCount(), 2 + 100);
    QVERIFY(!f.c1.child(7).isFilteredOut());
    QVERIFY(IndexHolds(f.t));
}

namespace {

// A collapsed node "p" (caption "parent") whose virtual rows are keyed by their captions, and a
// node "q" after it.
struct SourceFixture {
    TreeWindow<> w{QSize(300, 400)};
    TreeView& t = *w.tree;
    TableSource source{{"alpha", "beta", "gamma", "delta", "zeta"}};
    Node p, q;
    explicit SourceFixture(bool filters = true) {
        source.filters = filters;
        p = t.addNode({}, "p", "parent");
        q = t.addNode({}, "q", "other");
        t.setVirtualChildren(p, &source, static_cast<int>(source.rows.size()));
    }
};

} // namespace

void tst_CoreFilter::sourceFilters_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    const int anc = TreeView::FilterKeepAncestors;
    const int sub = TreeView::FilterKeepSubtrees;
    const int mark = TreeView::FilterMarkMatches;
    // The parent starts collapsed: the matches below open it.
    QTest::newRow("start") << anc << "alp"
                           << "p >alpha";
    QTest::newRow("middle") << anc << "gam"
                            << "p >gamma";
    QTest::newRow("end") << anc << "zet"
                         << "p >zeta";
    QTest::newRow("several") << anc << "ta"
                             << "p >beta >delta >zeta";
    QTest::newRow("all") << anc << "a"
                         << "p >alpha >beta >gamma >delta >zeta";
    QTest::newRow("none") << anc << "x"
                          << "";
    QTest::newRow("none, the parent matches") << anc << "par"
                                              << "p";
    QTest::newRow("subtrees") << sub << "gam"
                              << "p >gamma";
    QTest::newRow("mark") << mark << "gam"
                          << "p >alpha >beta >gamma >delta >zeta q";
}

void tst_CoreFilter::sourceFilters() {
    QFETCH(int, mode);
    QFETCH(QString, text);
    QFETCH(QString, rows);
    SourceFixture f;
    QVERIFY(f.w.Show());
    f.t.setFilterMode(static_cast<TreeView::FilterMode>(mode));
    f.t.setFilterText(text);
    // One question for the branch, none per row.
    QCOMPARE(f.source.filterAnswers, 1);
    QCOMPARE(Rows(f.t), rows);
    QVERIFY(IndexHolds(f.t));
    // Every shown row is where the row index says, for hit-testing too; the matches are marked.
    for (int r = 0; r < f.t.rowCount(); ++r) {
        const Node n = f.t.nodeAtRow(r);
        QCOMPARE(f.t.rowOf(n), r);
        QCOMPARE(f.t.nodeAt(f.w.At(n)), n);
        if (n.parent() == f.p)
            QCOMPARE(f.t.matchesFilter(n), n.text().contains(text));
    }
    // A new text asks again.
    f.t.setFilterText("delta");
    QCOMPARE(f.source.filterAnswers, 2);
    QCOMPARE(Rows(f.t), mode == TreeView::FilterMarkMatches
                            ? QStringLiteral("p >alpha >beta >gamma >delta >zeta q")
                            : QStringLiteral("p >delta"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::sourceCannotFilter() {
    SourceFixture f(false);
    QVERIFY(f.p.setExpanded(true));
    f.t.setFilterText("par");
    QCOMPARE(Rows(f.t), QStringLiteral("p >alpha >beta >gamma >delta >zeta"));
    // A source that filters still shows every row under a predicate: it sees text only.
    SourceFixture g;
    QVERIFY(g.p.setExpanded(true));
    g.t.setFilter([](const Node& n) { return n.key() == QLatin1String("p"); });
    QCOMPARE(g.source.filterAnswers, 0);
    QCOMPARE(Rows(g.t), QStringLiteral("p >alpha >beta >gamma >delta >zeta"));
    QVERIFY(IndexHolds(f.t) && IndexHolds(g.t));
}

void tst_CoreFilter::sourceFilterCleared() {
    SourceFixture f;
    QVERIFY(f.w.Show());
    f.t.setFilterText("ta");
    QCOMPARE(f.t.rowCount(), 4);
    // Keys move over the matches only.
    f.t.setCurrentNode(f.t.nodeAtRow(1));
    f.w.Key(f.w.tree, Qt::Key_Down);
    QCOMPARE(f.t.currentNode().text(), QStringLiteral("delta"));
    f.w.Key(f.w.tree, Qt::Key_End);
    QCOMPARE(f.t.currentNode().text(), QStringLiteral("zeta"));
    // Cleared: every row back, the parent as it was before (collapsed, but for the current row).
    f.t.clearFilter();
    QVERIFY(IndexHolds(f.t));
    QCOMPARE(Rows(f.t), QStringLiteral("p >alpha >beta >gamma >delta >zeta q"));
    QVERIFY(!f.t.currentNode().isFilteredOut());
    f.t.setCurrentNode(f.q);
    QVERIFY(f.p.setExpanded(false));
    QCOMPARE(Rows(f.t), QStringLiteral("p q"));
}

void tst_CoreFilter::branchRecordsTakeAnswer() {
    SourceFixture f;
    // Rows that are nodes of the tree: held by handles, one selected.
    const Node beta = f.p.child(1);
    const Node gamma = f.p.child(2);
    QVERIFY(!beta.isNull() && !gamma.isNull());
    QVERIFY(gamma.setSelected(true));
    f.t.setFilterText("ta");
    QVERIFY(!beta.isFilteredOut());
    QVERIFY(f.t.matchesFilter(beta));
    QVERIFY(gamma.isFilteredOut());
    QVERIFY(!f.t.matchesFilter(gamma));
    QVERIFY(!gamma.isSelected()); // a hidden row leaves the selection
    QCOMPARE(Rows(f.t), QStringLiteral("p >beta >delta >zeta"));
    QVERIFY(IndexHolds(f.t));
    f.t.clearFilter();
    QVERIFY(!gamma.isFilteredOut());
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::branchBelowMatchShowsWhole() {
    SourceFixture f;
    f.t.setFilterMode(TreeView::FilterKeepSubtrees);
    f.t.setFilterText("gam");
    QCOMPARE(Rows(f.t), QStringLiteral("p >gamma"));
    // The parent matches once renamed: its branch is a match's subtree, shown whole.
    QVERIFY(f.p.setText("gamut"));
    QCOMPARE(Rows(f.t), QStringLiteral("p >alpha >beta >gamma >delta >zeta"));
    QVERIFY(IndexHolds(f.t));
    QVERIFY(f.p.setText("parent"));
    QCOMPARE(Rows(f.t), QStringLiteral("p >gamma"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::rowsChangedWhileFiltered() {
    SourceFixture f;
    f.t.setFilterText("ta");
    QCOMPARE(Rows(f.t), QStringLiteral("p >beta >delta >zeta"));
    // Inserted: the source answers again for the branch, which shows the new matches.
    f.source.rows.insert(f.source.rows.begin(), TableSource::Make("theta"));
    f.source.rows.insert(f.source.rows.begin() + 3, TableSource::Make("omega"));
    QVERIFY(f.t.insertVirtualRows(f.p, 0, 1));
    QVERIFY(f.t.insertVirtualRows(f.p, 3, 1));
    QCOMPARE(f.source.filterAnswers, 3);
    QCOMPARE(Rows(f.t), QStringLiteral("p >theta >beta >delta >zeta"));
    QVERIFY(IndexHolds(f.t));
    // Removed: the matches after it keep their rows.
    f.source.rows.erase(f.source.rows.begin() + 2);
    QVERIFY(f.t.removeVirtualRows(f.p, 2, 1)); // "beta"
    QCOMPARE(Rows(f.t), QStringLiteral("p >theta >delta >zeta"));
    QVERIFY(IndexHolds(f.t));
    // A branch set while the filter stands is asked at once; one without matches leaves.
    TableSource other({"kappa", "beta"});
    other.filters = true;
    const Node r = f.t.addNode({}, "r", "rest");
    QVERIFY(f.t.setVirtualChildren(r, &other, 2));
    QCOMPARE(other.filterAnswers, 1);
    QCOMPARE(Rows(f.t), QStringLiteral("p >theta >delta >zeta r >beta"));
    f.source.rows = {TableSource::Make("none")};
    QVERIFY(f.t.resetVirtualRows(f.p, 1));
    QCOMPARE(Rows(f.t), QStringLiteral("r >beta"));
    QVERIFY(IndexHolds(f.t));
    f.t.clearFilter();
    QCOMPARE(Rows(f.t), QStringLiteral("p q r"));
    QVERIFY(IndexHolds(f.t));
}

void tst_CoreFilter::sourceMayDestroyTreeLater() {
    auto* w = new TreeWindow<>(QSize(200, 200));
    QPointer<TreeView> t = w->tree;
    TableSource source({"one", "two", "three"});
    source.filters = true;
    const Node p = t->addNode({}, "p", "p");
    t->setVirtualChildren(p, &source, 3);
    source.onFilter = [t] {
        t->deleteLater();
    };
    t->setFilterText("t");
    // The answer is taken in full before the tree goes.
    QVERIFY(!t.isNull());
    QCOMPARE(t->rowCount(), 3);
    QTRY_VERIFY(t.isNull());
    delete w;
}

void tst_CoreFilter::emphasisDrawn_data() {
    QTest::addColumn<int>("direction");
    QTest::newRow("left to right") << int(Qt::LeftToRight);
    QTest::newRow("right to left") << int(Qt::RightToLeft);
}

void tst_CoreFilter::emphasisDrawn() {
    QFETCH(int, direction);
    TreeWindow<> w(QSize(240, 120));
    w.tree->setLayoutDirection(static_cast<Qt::LayoutDirection>(direction));
    w.tree->addNode({}, "n", "pineapple");
    w.tree->addNode({}, "o", "pear");
    QVERIFY(w.Show());
    const auto shot = [&w] {
        QCoreApplication::processEvents();
        return w.Viewport()->grab().toImage();
    };
    // The matched characters show on a mark; without it, the row is drawn as an unfiltered one.
    w.tree->setFilterText("apple");
    const QImage marked = shot();
    w.tree->setFilterHighlight(false);
    const QImage plain = shot();
    QVERIFY(marked != plain);
    w.tree->clearFilter();
    w.tree->addNode({}, "p", "plum"); // the filter showed one row: so does this tree
    w.tree->findNode("o").remove();
    w.tree->findNode("p").remove();
    QCOMPARE(shot(), plain);
    // Marking matches draws them bold, the others as they are.
    w.tree->addNode({}, "o", "pear");
    const QImage unmarked = shot();
    w.tree->setFilterMode(TreeView::FilterMarkMatches);
    w.tree->setFilterText("apple");
    const QImage bold = shot();
    QVERIFY(bold != unmarked);
    QCOMPARE(bold.copy(0, w.tree->rowHeight(), bold.width(), w.tree->rowHeight()),
             unmarked.copy(0, w.tree->rowHeight(), unmarked.width(), w.tree->rowHeight()));
}

QTEST_MAIN(tst_CoreFilter)
#include "tst_corefilter.moc"

void tst_CoreFilter::linkedToggleSetsShownNodes_data() {
    QTest::addColumn<QString>("toggled");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("checked"); // every node checked afterwards
    QTest::addColumn<QStringList>("partial"); // every node partly checked afterwards
    const int ancestors = TreeView::FilterKeepAncestors;
    const int subtrees = TreeView::FilterKeepSubtrees;
    // Shown with "apple", keeping ancestors: a, a1 (its child a11 hidden), b, b1, b11 (b111 hidden),
    // c (c1 hidden). A shown node whose children the filter hides shows as a leaf and takes the
    // state with its subtree; hidden siblings keep theirs.
    QTest::newRow("a parent of a shown leaf")
        << "a" << ancestors << QStringList{"a1", "a11"} << QStringList{"a"};
    QTest::newRow("a deep branch") << "b" << ancestors << QStringList{"b", "b1", "b11", "b111"}
                                   << QStringList{};
    QTest::newRow("a match with hidden children")
        << "c" << ancestors << QStringList{"c", "c1"} << QStringList{};
    // Keeping subtrees, a11 shows too (under the match a1); a2 stays hidden.
    QTest::newRow("subtrees") << "a" << subtrees << QStringList{"a1", "a11"} << QStringList{"a"};
}

void tst_CoreFilter::linkedToggleSetsShownNodes() {
    QFETCH(QString, toggled);
    QFETCH(int, mode);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, partial);
    Fixture f;
    f.t.setCheckBoxes(true);
    f.t.setCheckMode(TreeView::LinkedChecks);
    f.t.setFilterMode(TreeView::FilterMode(mode));
    f.t.setFilterText("apple");
    QVERIFY(f.Key(toggled).setCheckState(Qt::Checked));
    for (const QString key : {"a", "a1", "a11", "a2", "b", "b1", "b11", "b111", "c", "c1"}) {
        const Qt::CheckState want = checked.contains(key)   ? Qt::Checked
                                    : partial.contains(key) ? Qt::PartiallyChecked
                                                            : Qt::Unchecked;
        QVERIFY2(f.Key(key).checkState() == want, qPrintable(key));
    }
    // The states stay once the filter goes.
    f.t.clearFilter();
    for (const QString& key : checked)
        QVERIFY2(f.Key(key).checkState() == Qt::Checked, qPrintable(key));
}
