// Sticky ancestors: which nodes the band pins at each depth and under its 40 % cap, what a click on
// a pinned row does, the keys, scrollTo() and ensureVisible() keeping the current row below the
// band, a live log growing under it, accessibility and right to left, on a shown tree with real
// input.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QAccessible>
#include <QMimeData>
#include <QScrollBar>

#include <QtTest>

using namespace OndoTreeView;

namespace {

enum class Shape {
    Branches, // r0..r2, each with c0..c2, each with leaves l0..l9, all open; r0c1 reads "Branch"
    Chain,    // d0 > d1 > ... > d11, each the only child of the one before, d11 with 30 leaves
};

// The rows of the Branches shape, as the tests below count them: r0 0, r0c0 1, its leaves 2 to 11,
// r0c1 12, its leaves 13 to 22, r0c2 23, its leaves 24 to 33, r1 34, and so on.
struct Window : coretreetest::TreeWindow<> {
    explicit Window(int rows = 10, Shape shape = Shape::Branches) : TreeWindow({320, 100}) {
        layout->setContentsMargins(0, 0, 0, 0);
        tree->setStickyAncestors(true);
        if (shape == Shape::Branches) {
            for (int r = 0; r < 3; ++r) {
                const QString root = QStringLiteral("r%1").arg(r);
                const Node rn = tree->addNode(Node(), root, root);
                for (int c = 0; c < 3; ++c) {
                    const QString branch = root + QStringLiteral("c%1").arg(c);
                    const Node cn =
                        tree->addNode(rn, branch, branch == "r0c1" ? QStringLiteral("Branch") : branch);
                    for (int l = 0; l < 10; ++l) {
                        const QString leaf = branch + QStringLiteral("l%1").arg(l);
                        tree->addNode(cn, leaf, leaf);
                    }
                    cn.setExpanded(true);
                }
                rn.setExpanded(true);
            }
        } else {
            Node parent;
            for (int d = 0; d < 12; ++d) {
                const QString key = QStringLiteral("d%1").arg(d);
                parent = tree->addNode(parent, key, key);
            }
            for (int l = 0; l < 30; ++l)
                tree->addNode(parent, QStringLiteral("leaf%1").arg(l), QStringLiteral("leaf%1").arg(l));
            tree->expandAll();
        }
        // Exactly `rows` rows in the viewport.
        tree->setFixedHeight(tree->rowHeight() * rows + 2 * tree->frameWidth());
    }
    Node N(const QString& key) const { return tree->findNode(key); }
    int Top() const { return tree->verticalScrollBar()->value(); }
    void SetTop(int row) {
        tree->verticalScrollBar()->setValue(row);
        QCoreApplication::processEvents();
    }
    // The middle of the slot `slot` (0: the viewport's top row), at `x`.
    QPoint At(int slot, int x = 1) const { return {x, slot * tree->rowHeight() + tree->rowHeight() / 2}; }
    // The keys of the pinned rows, from the top: a row is pinned when the node it hits is not the
    // node of that place's row.
    QStringList Band() const {
        QStringList keys;
        for (int slot = 0;; ++slot) {
            const Node n = tree->nodeAt(At(slot));
            if (n.isNull() || tree->rowOf(n) == Top() + slot)
                return keys;
            keys << n.key();
        }
    }
    // The place of `node`'s own row in the viewport, counted in rows from the top.
    int SlotOf(const Node& node) const { return tree->rowOf(node) - Top(); }
    // The selected node's own row shows, below the band and inside the viewport.
    bool SelectionShows() const {
        const Node sel = tree->selectedNode();
        const int slot = SlotOf(sel);
        return !sel.isNull() && slot >= Band().size() &&
               slot < tree->viewport()->height() / tree->rowHeight() && tree->nodeAt(At(slot)) == sel;
    }
};

} // namespace

class TestCoreSticky : public QObject {
    Q_OBJECT

private slots:
    void pinsTheTopRowsAncestors_data() {
        QTest::addColumn<bool>("sticky");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<int>("top");
        QTest::addColumn<QStringList>("band");
        QTest::newRow("a root at the top") << true << false << 0 << QStringList{};
        QTest::newRow("a branch at the top") << true << false << 1 << QStringList{"r0", "r0c0"};
        QTest::newRow("a leaf at the top") << true << false << 14 << QStringList{"r0", "r0c1"};
        QTest::newRow("a branch's last leaves") << true << false << 21 << QStringList{"r0"};
        QTest::newRow("a root's last leaf") << true << false << 33 << QStringList{};
        QTest::newRow("off") << false << false << 14 << QStringList{};
        QTest::newRow("right to left") << true << true << 14 << QStringList{"r0", "r0c1"};
    }
    void pinsTheTopRowsAncestors() {
        QFETCH(bool, sticky);
        QFETCH(bool, rightToLeft);
        QFETCH(int, top);
        QFETCH(QStringList, band);
        Window w;
        w.tree->setStickyAncestors(sticky);
        if (rightToLeft)
            w.tree->setLayoutDirection(Qt::RightToLeft);
        QVERIFY(w.Show());
        w.SetTop(top);
        QCOMPARE(w.Top(), top);
        QCOMPARE(w.Band(), band);
        // Each pinned row is laid out as its own row, at its depth, mirrored right to left: its
        // caption is where the caption of its own row would be.
        for (int slot = 0; slot < band.size(); ++slot) {
            const Node n = w.N(band[slot]);
            const QPoint caption = w.At(slot, w.tree->partRect(n, TreeView::HitLabel).center().x());
            QCOMPARE(w.tree->nodeAt(caption), n);
            QCOMPARE(w.tree->hitPart(caption), TreeView::HitLabel);
        }
        // Below the band the rows are the rows of their places.
        const auto below = static_cast<int>(band.size());
        QCOMPARE(w.tree->nodeAt(w.At(below)), w.tree->nodeAtRow(top + below));
    }

    void keepsTheOutermostUnderTheCap_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pinned");
        QTest::newRow("30 rows: all twelve") << 30 << 12;
        QTest::newRow("10 rows: four") << 10 << 4;
        QTest::newRow("5 rows: two") << 5 << 2;
        QTest::newRow("3 rows: one") << 3 << 1;
        QTest::newRow("2 rows: none") << 2 << 0;
    }
    void keepsTheOutermostUnderTheCap() {
        QFETCH(int, rows);
        QFETCH(int, pinned);
        Window w(rows, Shape::Chain);
        QVERIFY(w.Show());
        w.SetTop(w.tree->rowOf(w.N("leaf0")));
        QStringList outermost;
        for (int d = 0; d < pinned; ++d)
            outermost << QStringLiteral("d%1").arg(d);
        QCOMPARE(w.Band(), outermost);
    }

    void clickOnAPinnedRow_data() {
        QTest::addColumn<QString>("pinned");
        QTest::addColumn<TreeView::HitPart>("part");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("open");
        QTest::newRow("caption of the outermost") << "r0" << TreeView::HitLabel << "r0" << true;
        QTest::newRow("caption of the innermost") << "r0c1" << TreeView::HitLabel << "r0c1" << true;
        QTest::newRow("image side of the innermost") << "r0c1" << TreeView::HitRight << "r0c1" << true;
        QTest::newRow("button of the innermost") << "r0c1" << TreeView::HitButton << "" << false;
    }
    void clickOnAPinnedRow() {
        QFETCH(QString, pinned);
        QFETCH(TreeView::HitPart, part);
        QFETCH(QString, selected);
        QFETCH(bool, open);
        Window w;
        QVERIFY(w.Show());
        w.SetTop(14);
        QCOMPARE(w.Band(), (QStringList{"r0", "r0c1"}));
        const Node n = w.N(pinned);
        const int slot = static_cast<int>(w.Band().indexOf(pinned));
        const QRect own = w.tree->partRect(n, part == TreeView::HitRight ? TreeView::HitLabel : part);
        const int x = part == TreeView::HitRight ? own.right() + 20 : own.center().x();
        const QPoint pos = w.At(slot, x);
        QCOMPARE(w.tree->hitPart(pos), part);
        w.Click(pos);
        QCOMPARE(w.tree->selectedNode().key(), selected);
        QCOMPARE(n.isExpanded(), open);
        // The node's own row now shows where its pinned row was, under the pointer.
        QCOMPARE(w.SlotOf(n), slot);
        QCOMPARE(w.tree->nodeAt(pos), n);
        QCOMPARE(w.Band().size(), slot);
    }

    void keysKeepTheSelectionBelowTheBand_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("topAfter");
        QTest::addColumn<QString>("closed"); // a branch collapsed before the key
        // At top 13, r0 and r0c1 are pinned over rows 13 and 14: r0c1l2 is the first row shown.
        QTest::newRow("Down") << 13 << "r0c1l2" << Qt::Key_Down << "r0c1l3" << 13 << "";
        QTest::newRow("Up into the band") << 13 << "r0c1l2" << Qt::Key_Up << "r0c1l1" << 12 << "";
        QTest::newRow("Left to the pinned parent") << 13 << "r0c1l2" << Qt::Key_Left << "r0c1" << 11 << "";
        QTest::newRow("PageDown by the rows below the band")
            << 13 << "r0c1l2" << Qt::Key_PageDown << "r0c1l9" << 13 << "";
        QTest::newRow("PageUp by the rows below the band")
            << 13 << "r0c1l9" << Qt::Key_PageUp << "r0c1l2" << 13 << "";
        QTest::newRow("Down off the bottom") << 13 << "r0c1l9" << Qt::Key_Down << "r0c2" << 14 << "";
        // Expanding r0c2 on the last row brings its rows in with r0c2 itself below the band.
        QTest::newRow("Right expands on the last row")
            << 14 << "r0c2" << Qt::Key_Right << "r0c2" << 22 << "r0c2";
        QTest::newRow("type-ahead to a pinned node") << 14 << "r0c1l5" << Qt::Key_B << "r0c1" << 11 << "";
    }
    void keysKeepTheSelectionBelowTheBand() {
        QFETCH(int, top);
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        QFETCH(int, topAfter);
        QFETCH(QString, closed);
        Window w;
        if (!closed.isEmpty())
            w.N(closed).setExpanded(false);
        QVERIFY(w.Show());
        w.SetTop(top);
        w.N(from).setSelected(true);
        QVERIFY(w.SelectionShows());
        w.Key(w.tree, key);
        QCoreApplication::processEvents(); // an expansion's layout sets the scroll bar
        QCOMPARE(w.tree->selectedNode().key(), to);
        QCOMPARE(w.Top(), topAfter);
        QVERIFY(w.SelectionShows());
    }

    void scrollsBelowTheBand_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("hint"); // a ScrollHint; -1: Node::ensureVisible()
        QTest::addColumn<int>("topAfter");
        QTest::newRow("at the top") << 0 << "r0c1l0" << int(TreeView::PositionAtTop) << 11;
        QTest::newRow("at the centre") << 0 << "r0c1l0" << int(TreeView::PositionAtCenter) << 9;
        QTest::newRow("at the bottom") << 0 << "r0c1l0" << int(TreeView::PositionAtBottom) << 4;
        QTest::newRow("ensure visible, from above") << 0 << "r0c1l0" << -1 << 4;
        QTest::newRow("ensure visible, from below") << 20 << "r0c1l0" << -1 << 11;
        QTest::newRow("ensure visible, under the band") << 13 << "r0c1l1" << -1 << 12;
        QTest::newRow("ensure visible, a pinned node") << 14 << "r0c1" << -1 << 11;
        QTest::newRow("ensure visible, shown already") << 13 << "r0c1l5" << -1 << 13;
        QTest::newRow("keyboard search") << 20 << "r0c1" << -2 << 11;
    }
    void scrollsBelowTheBand() {
        QFETCH(int, top);
        QFETCH(QString, key);
        QFETCH(int, hint);
        QFETCH(int, topAfter);
        Window w;
        QVERIFY(w.Show());
        w.SetTop(top);
        const Node n = w.N(key);
        if (hint == -1)
            QVERIFY(n.ensureVisible());
        else if (hint == -2)
            w.tree->keyboardSearch(n.text());
        else
            QVERIFY(w.tree->scrollTo(n, static_cast<TreeView::ScrollHint>(hint)));
        QCoreApplication::processEvents();
        QCOMPARE(w.Top(), topAfter);
        const int slot = w.SlotOf(n);
        QVERIFY2(slot >= w.Band().size() && slot < 10, qPrintable(QString::number(slot)));
        QCOMPARE(w.tree->nodeAt(w.At(slot)), n);
    }

    // A drop on a pinned row is a drop on its node, its upper half counted on the pinned row.
    void dropOnAPinnedRow_data() {
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("above");
        QTest::newRow("upper half") << -3 << true;
        QTest::newRow("lower half") << 3 << false;
    }
    void dropOnAPinnedRow() {
        QFETCH(int, dy);
        QFETCH(bool, above);
        Window w;
        w.tree->setDragMode(TreeView::ManualDrag);
        QVERIFY(w.Show());
        w.SetTop(14);
        Node dropped;
        bool droppedAbove = !above;
        QObject::connect(w.tree, &TreeView::dropRequested, w.tree,
                         [&](const QMimeData*, const Node& n, bool a, TreeView::HitPart) {
                             dropped = n;
                             droppedAbove = a;
                         });
        QMimeData data;
        data.setText(QStringLiteral("dragged"));
        const QPoint pos = w.At(1, 60) + QPoint(0, dy);
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w.Viewport(), &enter);
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(w.Viewport(), &drop);
        QCOMPARE(dropped, w.N("r0c1"));
        QCOMPARE(droppedAbove, above);
        // The drop scrolls nothing.
        QCOMPARE(w.Top(), 14);
    }

    // A live log: entries appended to a pinned branch, each scrolled into view as it comes; the
    // branch stays pinned and the newest entry shows on the last row.
    void liveLogUnderThePinnedBranch() {
        Window w;
        const Node log = w.N("r2c2");
        QVERIFY(w.Show());
        w.N("r2c2l9").ensureVisible();
        QCoreApplication::processEvents();
        QCOMPARE(w.Band(), (QStringList{"r2", "r2c2"}));
        for (int i = 0; i < 30; ++i) {
            const Node entry =
                w.tree->addNode(log, QStringLiteral("e%1").arg(i), QStringLiteral("entry %1").arg(i));
            if (i % 3 == 0)
                QCoreApplication::processEvents(); // some entries come between two layouts
            entry.ensureVisible();
        }
        QTRY_COMPARE(w.SlotOf(w.N("e29")), 9);
        QCOMPARE(w.Band(), (QStringList{"r2", "r2c2"}));
        QCOMPARE(w.tree->nodeAt(w.At(9)), w.N("e29"));
    }

    // Assistive technology sees each node once, as its own row: the tree's children are its rows
    // whether ancestors are pinned or not; a pinned node's extent is its pinned row, the rows under
    // the band are off screen, and the pinned place answers with the pinned node.
    void accessibilitySeesEachRowOnce() {
        Window w;
        QVERIFY(w.Show());
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(w.tree.data());
        QVERIFY(tree);
        w.tree->setStickyAncestors(false);
        const int unpinned = tree->childCount();
        w.tree->setStickyAncestors(true);
        w.SetTop(14);
        QCOMPARE(w.Band(), (QStringList{"r0", "r0c1"}));
        QCOMPARE(tree->childCount(), unpinned);
        QSet<QString> names;
        for (int i = 0; i < tree->childCount(); ++i)
            names.insert(tree->child(i)->text(QAccessible::Name));
        QCOMPARE(names.size(), unpinned);

        const Node branch = w.N("r0c1");
        QAccessibleInterface* pinned = tree->child(w.tree->rowOf(branch));
        QCOMPARE(pinned->text(QAccessible::Name), QStringLiteral("Branch"));
        QVERIFY(!pinned->state().offscreen);
        const QPoint place = w.Viewport()->mapToGlobal(w.At(1, w.tree->visualRect(branch).center().x()));
        QVERIFY2(pinned->rect().contains(place),
                 qPrintable(QString("%1,%2").arg(pinned->rect().y()).arg(place.y())));
        QCOMPARE(tree->childAt(place.x(), place.y()), pinned);
        QCOMPARE(tree->indexOfChild(pinned), w.tree->rowOf(branch));
        // r0c1l1, on row 14 at the top, is under the band; r0c1l3 below it shows.
        QVERIFY(tree->child(14)->state().offscreen);
        QVERIFY(!tree->child(16)->state().offscreen);
    }
};

QTEST_MAIN(TestCoreSticky)
#include "tst_coresticky.moc"
