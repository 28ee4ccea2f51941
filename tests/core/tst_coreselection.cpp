// The selection's store and calls: the runs against a plain reference under every change, the rows
// between two rows as runs across levels, the selection kept as the tree changes, virtual rows that
// stay without records, the signals, and the selected nodes in display order.

#include "coretreetest.h"
#include "ondotreeview/selectionset.h"
#include "ondotreeview/treeview_p.h"
#include "tablesource.h"
#include <OndoTreeView/treeview.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <map>
#include <set>

using namespace OndoTreeView;
using coretreetest::TableSource;
using coretreetest::TreeWindow;
using Flag = QItemSelectionModel::SelectionFlag;

namespace {

// Every shown row's node as (parent, position), from the top.
std::vector<std::pair<NodeData*, std::int32_t>> RowsOf(TreeModel& m) {
    std::vector<std::pair<NodeData*, std::int32_t>> rows;
    for (std::int32_t r = 0; r < m.RowCount(); ++r) {
        NodeData* n = m.NodeAtRow(r);
        rows.emplace_back(n->parent, static_cast<std::int32_t>(m.PositionOf(n)));
    }
    return rows;
}

QStringList Texts(const QList<Node>& nodes) {
    QStringList out;
    for (const Node& n : nodes)
        out << n.text();
    return out;
}

// A tree of three levels with open and closed branches: a (a0 a1 [a1x a1y] a2), b (closed: b0 b1),
// c, d (d0).
struct Shaped {
    TreeWindow<> w{QSize(300, 400)};
    Node a, a0, a1, a1x, a1y, a2, b, b0, b1, c, d, d0;
    Shaped() {
        TreeView& t = *w.tree;
        a = t.addNode({}, "a", "a");
        a0 = t.addNode(a, "a0", "a0");
        a1 = t.addNode(a, "a1", "a1");
        a1x = t.addNode(a1, "a1x", "a1x");
        a1y = t.addNode(a1, "a1y", "a1y");
        a2 = t.addNode(a, "a2", "a2");
        b = t.addNode({}, "b", "b");
        b0 = t.addNode(b, "b0", "b0");
        b1 = t.addNode(b, "b1", "b1");
        c = t.addNode({}, "c", "c");
        d = t.addNode({}, "d", "d");
        d0 = t.addNode(d, "d0", "d0");
        a.setExpanded(true);
        a1.setExpanded(true);
        d.setExpanded(true);
        t.setSelectionMode(TreeView::ExtendedSelection);
    }
    QStringList Selected() const { return Texts(w.tree->selectedNodes().toList()); }
};

} // namespace

class TestCoreSelection : public QObject {
    Q_OBJECT

private slots:
    // Random selections and list changes on a few parents, against a set of positions per parent:
    // membership, count, the runs kept apart, and the changes reported exactly.
    void runsAgreeWithAReference() {
        auto* rng = QRandomGenerator::global();
        const quint32 seed = rng->generate();
        QRandomGenerator r(seed);
        NodeData parents[2];
        SelectionSet set;
        std::map<const NodeData*, std::set<std::int32_t>> ref;
        std::int32_t sizes[2] = {200, 200};
        for (int step = 0; step < 4000; ++step) {
            const int pi = r.bounded(2);
            NodeData* p = &parents[pi];
            std::set<std::int32_t>& mine = ref[p];
            const std::int32_t a = r.bounded(sizes[pi]);
            const std::int32_t b = std::min(sizes[pi] - 1, a + r.bounded(12));
            SelectionSet::Spans added;
            SelectionSet::Spans removed;
            // The ops that keep positions are checked for reporting exactly what changed.
            auto before = ref;
            bool kept = true;
            switch (r.bounded(7)) {
            case 0:
                set.Add(p, a, b, &added);
                for (std::int32_t i = a; i <= b; ++i)
                    mine.insert(i);
                break;
            case 1:
                set.Remove(p, a, b, &removed);
                for (std::int32_t i = a; i <= b; ++i)
                    mine.erase(i);
                break;
            case 2:
                set.Toggle(p, a, b, &added, &removed);
                for (std::int32_t i = a; i <= b; ++i)
                    if (!mine.erase(i))
                        mine.insert(i);
                break;
            case 3: { // children inserted
                const std::int32_t n = 1 + r.bounded(3);
                set.Inserted(p, a, n);
                std::set<std::int32_t> shifted;
                for (std::int32_t i : mine)
                    shifted.insert(i >= a ? i + n : i);
                mine = shifted;
                sizes[pi] += n;
                kept = false;
                break;
            }
            case 4: { // children removed
                const std::int32_t n = b - a + 1;
                set.Removed(p, a, n);
                std::set<std::int32_t> shifted;
                for (std::int32_t i : mine)
                    if (i < a || i > b)
                        shifted.insert(i > b ? i - n : i);
                mine = shifted;
                sizes[pi] -= n;
                if (sizes[pi] < 20) {
                    set.Inserted(p, sizes[pi], 50);
                    sizes[pi] += 50;
                }
                kept = false;
                break;
            }
            case 5: { // everything but one span goes, the other parent's runs too
                set.RemoveAllBut({{p, a, b}}, &removed);
                std::set<std::int32_t> inside;
                for (std::int32_t i : mine)
                    if (i >= a && i <= b)
                        inside.insert(i);
                mine = inside;
                ref[&parents[1 - pi]].clear();
                break;
            }
            case 6: { // a run's selection read for a move
                const auto runs = set.RunsIn(p, a, b - a + 1);
                std::set<std::int32_t> got;
                for (const auto& [x, y] : runs)
                    for (std::int32_t i = x; i <= y; ++i)
                        got.insert(a + i);
                std::set<std::int32_t> want;
                for (std::int32_t i : mine)
                    if (i >= a && i <= b)
                        want.insert(i);
                QVERIFY2(got == want, qPrintable(QString("seed %1 step %2").arg(seed).arg(step)));
                break;
            }
            }
            if (kept) {
                for (const auto& sp : removed)
                    for (std::int32_t i = sp.first; i <= sp.last; ++i)
                        QVERIFY2(before[sp.parent].erase(i),
                                 qPrintable(QString("seed %1 step %2").arg(seed).arg(step)));
                for (const auto& sp : added)
                    for (std::int32_t i = sp.first; i <= sp.last; ++i)
                        QVERIFY2(before[sp.parent].insert(i).second,
                                 qPrintable(QString("seed %1 step %2").arg(seed).arg(step)));
                for (int q = 0; q < 2; ++q)
                    QVERIFY2(before[&parents[q]] == ref[&parents[q]],
                             qPrintable(QString("seed %1 step %2").arg(seed).arg(step)));
            }
            std::int64_t count = 0;
            for (int q = 0; q < 2; ++q) {
                count += static_cast<std::int64_t>(ref[&parents[q]].size());
                for (std::int32_t i = 0; i < sizes[q]; ++i)
                    QVERIFY2(set.Contains(&parents[q], i) == (ref[&parents[q]].count(i) == 1),
                             qPrintable(QString("seed %1 step %2 pos %3").arg(seed).arg(step).arg(i)));
                // Runs neither overlap nor touch: the store keeps them joined.
                if (const SelectionSet::Runs* runs = set.RunsOf(&parents[q])) {
                    QVERIFY(!runs->empty());
                    std::int32_t end = INT32_MIN;
                    for (const auto& [x, y] : *runs) {
                        QVERIFY2(x <= y && (end == INT32_MIN || x > end + 1),
                                 qPrintable(QString("seed %1 step %2").arg(seed).arg(step)));
                        end = y;
                    }
                }
            }
            QCOMPARE(set.Count(), count);
        }
    }

    // The runs between any two shown rows cover exactly those rows, across levels and a virtual
    // branch, and come in display order.
    void rowsBetweenTwoRowsAsRuns() {
        Shaped s;
        TableSource source({"v0", "v1", "v2", "v3"});
        s.w.tree->setVirtualChildren(s.c, &source, 4);
        s.c.setExpanded(true);
        TreeModel& m = *TreeViewPrivate::get(s.w.tree)->model;
        const auto rows = RowsOf(m);
        const std::int32_t n = m.RowCount();
        for (std::int32_t first = 0; first < n; ++first)
            for (std::int32_t last = first; last < n; ++last) {
                SelectionSet::Spans spans = m.SpansOfRows(first, last);
                std::set<std::pair<NodeData*, std::int32_t>> got;
                for (const auto& span : spans)
                    for (std::int32_t p = span.first; p <= span.last; ++p)
                        QVERIFY(got.insert({span.parent, p}).second);
                std::set<std::pair<NodeData*, std::int32_t>> want(rows.begin() + first,
                                                                  rows.begin() + last + 1);
                QVERIFY2(got == want, qPrintable(QString("rows %1..%2").arg(first).arg(last)));
                SelectionSet::Spans sorted = spans;
                m.SortSpans(sorted);
                for (std::size_t i = 0; i < spans.size(); ++i)
                    QVERIFY(sorted[i].parent == spans[i].parent && sorted[i].first == spans[i].first);
                // The walk of the selection made of them gives the rows in order.
                m.SelectOnly(spans);
                int row = first;
                for (const Node& node : s.w.tree->selectedNodes()) {
                    const auto [parent, position] = rows[static_cast<std::size_t>(row++)];
                    QVERIFY(node.data_ptr()->parent == parent && node.position() == position);
                }
                QCOMPARE(row, last + 1);
            }
    }

    // What the tree's changes do to the selection: no other node becomes selected or deselected.
    void selectionSurvivesChanges_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("insert before") << 0;
        QTest::newRow("insert inside a selected run") << 1;
        QTest::newRow("remove a selected node") << 2;
        QTest::newRow("move a selected node") << 3;
        QTest::newRow("collapse and expand") << 4;
        QTest::newRow("expand a node inside the run") << 5;
        QTest::newRow("remove the branch holding a selection") << 6;
    }
    void selectionSurvivesChanges() {
        QFETCH(int, change);
        Shaped s;
        TreeView& t = *s.w.tree;
        // a0..a1y, and a2's sibling b selected by a range of rows; d0 alone.
        t.select(NodeSelection{{s.a, 0, 1}, {s.a1, 0, 1}}, Flag::Select);
        t.select(s.d0, Flag::Select);
        QCOMPARE(s.Selected(), QStringList({"a0", "a1", "a1x", "a1y", "d0"}));
        switch (change) {
        case 0:
            t.insertNode(s.a, 0, "n", "n");
            QCOMPARE(s.Selected(), QStringList({"a0", "a1", "a1x", "a1y", "d0"}));
            break;
        case 1:
            t.insertNode(s.a, 1, "n", "n");
            QCOMPARE(s.Selected(), QStringList({"a0", "a1", "a1x", "a1y", "d0"}));
            QVERIFY(!t.isSelected(s.a.child(1)));
            break;
        case 2:
            s.a0.remove();
            QCOMPARE(s.Selected(), QStringList({"a1", "a1x", "a1y", "d0"}));
            QCOMPARE(t.selectionCount(), 4);
            break;
        case 3:
            QVERIFY(s.a1x.moveTo(s.b, 1));
            QCOMPARE(s.Selected(), QStringList({"a0", "a1", "a1y", "a1x", "d0"}));
            QVERIFY(!t.isSelected(s.b0) && !t.isSelected(s.b1));
            break;
        case 4:
            s.a.setExpanded(false);
            QCOMPARE(t.selectionCount(), 5);
            QVERIFY(t.isSelected(s.a1x));
            s.a.setExpanded(true);
            QCOMPARE(s.Selected(), QStringList({"a0", "a1", "a1x", "a1y", "d0"}));
            break;
        case 5:
            t.select(s.b, Flag::Select);
            s.b.setExpanded(true);
            QVERIFY(!t.isSelected(s.b0) && !t.isSelected(s.b1));
            break;
        case 6:
            s.a1.remove();
            QCOMPARE(s.Selected(), QStringList({"a0", "d0"}));
            QCOMPARE(t.selectionCount(), 2);
            break;
        }
    }

    // Selecting every row of a large virtual branch is one run; it makes no record, paints, and
    // follows the source's inserts, removes and moves.
    void virtualRowsStayWithoutRecords() {
        TreeWindow<> w(QSize(300, 300));
        TreeView& t = *w.tree;
        t.setSelectionMode(TreeView::ExtendedSelection);
        TableSource source;
        for (int i = 0; i < 1000; ++i)
            source.rows.push_back(TableSource::Make(QString::number(i)));
        t.setVirtualChildren({}, &source, 1000);
        QVERIFY(coretreetest::ShowFocused(w.window, w.tree));
        TreeModel& m = *TreeViewPrivate::get(&t)->model;
        const std::size_t nodes = m.NodeCount();
        t.selectAll();
        QCOMPARE(t.selectionCount(), 1000);
        QCOMPARE(t.selection().size(), 1);
        w.tree->viewport()->repaint();
        QCOMPARE(m.NodeCount(), nodes);
        QCOMPARE(m.Root()->children->Records(), std::size_t(0));
        // Deselect 10..19, insert 5 rows at 0, remove 3 at 100, move 2 from 50 to 0.
        t.select(NodeSelection{{Node(), 10, 19}}, Flag::Deselect);
        source.rows.insert(source.rows.begin(), 5, TableSource::Make("new"));
        QVERIFY(t.insertVirtualRows({}, 0, 5));
        QVERIFY(!t.isSelected(t.topLevelNode(0)));
        QVERIFY(t.isSelected(t.topLevelNode(5)) && !t.isSelected(t.topLevelNode(15)));
        source.rows.erase(source.rows.begin() + 100, source.rows.begin() + 103);
        QVERIFY(t.removeVirtualRows({}, 100, 3));
        QCOMPARE(t.selectionCount(), 1000 - 10 - 3);
        QVERIFY(t.moveVirtualRows({}, 15, 2, {}, 0)); // two rows not selected
        QVERIFY(!t.isSelected(t.topLevelNode(0)) && !t.isSelected(t.topLevelNode(1)));
        QCOMPARE(t.selectionCount(), 1000 - 10 - 3);
    }

    // 10^8 virtual rows selected: one run, counted, and read lazily from the front.
    void hugeBranchSelectedLazily() {
        TreeWindow<> w(QSize(300, 300));
        TreeView& t = *w.tree;
        t.setSelectionMode(TreeView::ExtendedSelection);
        TableSource source({"first", "second", "third"});
        t.setVirtualChildren({}, &source, 100'000'000);
        t.selectAll();
        QCOMPARE(t.selectionCount(), 100'000'000);
        QCOMPARE(t.selection(), NodeSelection({{Node(), 0, 99'999'999}}));
        QStringList firstThree;
        for (const Node& n : t.selectedNodes()) {
            firstThree << n.text();
            if (firstThree.size() == 3)
                break;
        }
        QCOMPARE(firstThree, QStringList({"first", "second", "third"}));
        QVERIFY(TreeViewPrivate::get(&t)->model->Root()->children->Records() <= 3);
        t.clearSelection();
        QCOMPARE(t.selectionCount(), 0);
    }

    // Signals: the ranges changed, the current node's move, by code too, and nothing repeated.
    void signalsCarryTheChange() {
        Shaped s;
        TreeView& t = *s.w.tree;
        QSignalSpy changed(&t, &TreeView::selectionChanged);
        QSignalSpy current(&t, &TreeView::currentNodeChanged);
        QSignalSpy user(&t, &TreeView::selectedNodeChanged);
        t.select(NodeSelection{{s.a, 0, 2}}, Flag::Select);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<NodeSelection>(), NodeSelection({{s.a, 0, 2}}));
        QVERIFY(changed.at(0).at(1).value<NodeSelection>().isEmpty());
        // ClearAndSelect of a1: deselects a0 and a2 only.
        t.select(s.a1, Flag::ClearAndSelect);
        QCOMPARE(changed.count(), 2);
        QVERIFY(changed.at(1).at(0).value<NodeSelection>().isEmpty());
        QCOMPARE(changed.at(1).at(1).value<NodeSelection>(), NodeSelection({{s.a, 0, 0}, {s.a, 2, 2}}));
        QVERIFY(t.setCurrentNode(s.c, Flag::NoUpdate));
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).value<Node>(), s.c);
        QCOMPARE(changed.count(), 2);
        t.select(s.a1, Flag::Select); // already selected: nothing
        QCOMPARE(changed.count(), 2);
        t.selectAll(); // the shown rows: b stays closed
        QCOMPARE(t.selectionCount(), 10);
        QVERIFY(!t.isSelected(s.b0));
        t.clearSelection();
        QCOMPARE(t.selectionCount(), 0);
        QCOMPARE(t.currentNode(), s.c);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(user.count(), 0); // code's changes raise no user signal
        // Changes undone before they are reported are not told; the rest are, once.
        {
            TreeViewPrivate& d = *TreeViewPrivate::get(&t);
            t.select(NodeSelection{{s.a, 0, 2}}, Flag::Select);
            const int before = changed.count();
            d.model->SelectSpans({{s.a.data_ptr(), 0, 1}}, TreeModel::SelectOp::Deselect);
            d.model->SelectSpans({{s.a.data_ptr(), 0, 0}, {s.a1.data_ptr(), 0, 0}},
                                 TreeModel::SelectOp::Select);
            QVERIFY(d.ReportSelection());
            QCOMPARE(changed.count(), before + 1);
            QCOMPARE(changed.last().at(0).value<NodeSelection>(), NodeSelection({{s.a1, 0, 0}}));
            QCOMPARE(changed.last().at(1).value<NodeSelection>(), NodeSelection({{s.a, 1, 1}}));
            t.clearSelection();
        }
        // Single selection: the current node is the selection.
        t.select(s.a1, Flag::Select);
        t.setSelectionMode(TreeView::SingleSelection);
        QCOMPARE(t.selectionCount(), 1);
        QVERIFY(t.isSelected(s.c));
        QVERIFY(s.a1.setSelected(true));
        QCOMPARE(t.currentNode(), s.a1);
        QCOMPARE(t.selection(), NodeSelection({{s.a, 1, 1}}));
    }

    // A command with several changes merges them as QItemSelectionModel::select() does: Deselect
    // outweighs Toggle, which outweighs Select; Qt's own selection model over four rows is the
    // reference (its selection(), which merges the command into the ranges).
    void commandsMergeAsQtDoes_data() {
        QTest::addColumn<int>("command");
        for (const auto& [name, flags] :
             std::vector<std::pair<const char*, QItemSelectionModel::SelectionFlags>>{
                 {"Select", Flag::Select},
                 {"Deselect", Flag::Deselect},
                 {"Toggle", Flag::Toggle},
                 {"ClearAndSelect", Flag::ClearAndSelect},
                 {"Select|Deselect", Flag::Select | Flag::Deselect},
                 {"Select|Toggle", Flag::Select | Flag::Toggle},
                 {"Deselect|Toggle", Flag::Deselect | Flag::Toggle},
                 {"Clear|Select|Deselect", Flag::Clear | Flag::Select | Flag::Deselect},
                 {"Clear|Toggle", Flag::Clear | Flag::Toggle}})
            QTest::newRow(name) << int(flags);
    }
    void commandsMergeAsQtDoes() {
        QFETCH(int, command);
        const QItemSelectionModel::SelectionFlags flags(command);
        QStandardItemModel model(4, 1);
        QItemSelectionModel qt(&model);
        TreeWindow<> w(QSize(200, 200));
        TreeView& t = *w.tree;
        t.setSelectionMode(TreeView::ExtendedSelection);
        for (int i = 0; i < 4; ++i)
            t.addNode({}, {}, QString::number(i));
        // Rows 0 and 1 selected, then the command on rows 1 and 2.
        qt.select(QItemSelection(model.index(0, 0), model.index(1, 0)), Flag::Select);
        t.select(NodeSelection{{Node(), 0, 1}}, Flag::Select);
        qt.select(QItemSelection(model.index(1, 0), model.index(2, 0)), flags);
        t.select(NodeSelection{{Node(), 1, 2}}, flags);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(t.topLevelNode(i).isSelected(), qt.selection().contains(model.index(i, 0)));
    }

    // In SingleSelection selecting ranges makes their first node current; positions before the
    // first child and past the last are left out, as in the other modes.
    void singleSelectionTakesTheFirstNodeNamed_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("current");
        QTest::newRow("from the first child") << 0 << 1 << "a0";
        QTest::newRow("from before the first child") << -2 << 0 << "a0";
        QTest::newRow("past the last child") << 2 << 7 << "a2";
        QTest::newRow("only past the last child: the next range's") << 3 << 5 << "c";
    }
    void singleSelectionTakesTheFirstNodeNamed() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, current);
        Shaped s;
        TreeView& t = *s.w.tree;
        t.setSelectionMode(TreeView::SingleSelection);
        QVERIFY(t.select(NodeSelection{{s.a, first, last}, {Node(), 2, 2}}, Flag::Select));
        QCOMPARE(t.currentNode().text(), current);
        QCOMPARE(t.selectedNodes().toList(), QList<Node>{t.currentNode()});
    }

    // Each change made by code raises its signals before the call returns, also when a handler of
    // selectionChanged() changes the tree before currentNodeChanged() comes: the nodes the signals
    // select and deselect, and the current node they leave, are the tree's after every call, and
    // each currentNodeChanged() names as previous the node the signals left current (nodes that
    // left the tree leave the selection and the current node silently).
    void codeChangesRaiseTheirSignals_data() {
        QTest::addColumn<int>("call");
        QTest::newRow("keyboardSearch") << 0;
        QTest::newRow("a handler removes the new current node") << 1;
        QTest::newRow("a handler makes another node current") << 2;
        QTest::newRow("a handler clears the tree") << 3;
    }
    void codeChangesRaiseTheirSignals() {
        QFETCH(int, call);
        Shaped s;
        TreeView& t = *s.w.tree;
        QList<Node> mirror;
        Node mirrorCurrent;
        auto prune = [&] {
            mirror.removeIf([](const Node& n) { return n.isRemoved(); });
            if (mirrorCurrent.isRemoved())
                mirrorCurrent = Node();
        };
        QObject::connect(&t, &TreeView::selectionChanged, &t,
                         [&](const NodeSelection& selected, const NodeSelection& deselected) {
                             prune();
                             for (const NodeSelection* ranges : {&deselected, &selected})
                                 for (const NodeRange& r : *ranges)
                                     for (int i = r.first; i <= r.last; ++i) {
                                         const Node n =
                                             r.parent.isNull() ? t.topLevelNode(i) : r.parent.child(i);
                                         if (ranges == &selected)
                                             mirror.push_back(n);
                                         else
                                             mirror.removeAll(n);
                                     }
                         });
        bool previousAgrees = true;
        QObject::connect(&t, &TreeView::currentNodeChanged, &t, [&](Node now, Node previous) {
            prune();
            previousAgrees = previousAgrees && (previous.isRemoved() ? Node() : previous) == mirrorCurrent;
            mirrorCurrent = now;
        });
        // The reaction of rows 1 to 3, once.
        bool reacted = false;
        QObject::connect(&t, &TreeView::selectionChanged, &t, [&] {
            if (std::exchange(reacted, true))
                return;
            if (call == 1)
                s.c.remove();
            else if (call == 2)
                t.setCurrentNode(s.d);
            else if (call == 3)
                t.clear();
        });
        if (call == 0) {
            reacted = true;
            t.keyboardSearch("c");
            QCOMPARE(t.currentNode(), s.c);
        } else {
            // In SingleSelection a new current node is the selection: both signals come.
            t.setSelectionMode(TreeView::SingleSelection);
            reacted = true;
            QVERIFY(t.setCurrentNode(s.a0));
            reacted = false;
            QVERIFY(t.setCurrentNode(s.c));
            QVERIFY(reacted);
        }
        prune();
        const QList<Node> selected = t.selectedNodes().toList();
        QCOMPARE(mirror.size(), selected.size());
        for (const Node& n : selected)
            QVERIFY(mirror.contains(n));
        QCOMPARE(mirrorCurrent, t.currentNode());
        QVERIFY(previousAgrees);
    }

    // A handler that destroys the tree while the selection is reported ends the call cleanly.
    void handlerDestroysTheTree() {
        auto* w = new TreeWindow<>(QSize(200, 200));
        TreeView* t = w->tree;
        t->setSelectionMode(TreeView::ExtendedSelection);
        Node a = t->addNode({}, "a", "a");
        QObject::connect(t, &TreeView::selectionChanged, t, [&] {
            delete w;
            w = nullptr;
        });
        QVERIFY(t->select(a, Flag::Select));
        QVERIFY(w == nullptr);
        QVERIFY(a.isRemoved());
    }
};

QTEST_MAIN(TestCoreSelection)
#include "tst_coreselection.moc"
