// The core's node handle through its own members: navigation, state and formatting on a node in
// its tree, and on a removed node (its subtree deleted or its tree destroyed) and a null handle
// every change that needs a tree returns false and changes nothing, while reads still answer.

#include "ondotreeview/treemodel.h"
#include <OndoTreeView/node.h>

#include <QtTest>
#include <functional>
#include <memory>

using namespace OndoTreeView;

namespace {

// "a" with children "a1" and "a2", and "b".
struct Tree {
    std::unique_ptr<TreeModel> model = std::make_unique<TreeModel>();
    Node a{model->Insert(model->Root(), SIZE_MAX, u"ka", u"a", 1, -1)};
    Node a1{model->Insert(a.data_ptr(), SIZE_MAX, u"ka1", u"a1", 2, -1)};
    Node a2{model->Insert(a.data_ptr(), SIZE_MAX, u"ka2", u"a2", 3, -1)};
    Node b{model->Insert(model->Root(), SIZE_MAX, u"kb", u"b", 4, -1)};
};

using Change = std::function<bool(const Node&)>;

} // namespace

class TestCoreNode : public QObject {
    Q_OBJECT

private slots:
    void navigatesItsTree() {
        Tree t;
        QCOMPARE(t.a.childCount(), 2);
        QCOMPARE(t.a.child(1), t.a2);
        QVERIFY(t.a.child(2).isNull());
        QVERIFY(t.a.child(-1).isNull());
        QCOMPARE(t.a1.parent(), t.a);
        QVERIFY(t.a.parent().isNull());
        QCOMPARE(t.a2.key(), QStringLiteral("ka2"));
        QCOMPARE(t.a2.image(), 3);
        QVERIFY(t.a.setText(QStringLiteral("A")));
        QCOMPARE(t.a.text(), QStringLiteral("A"));
    }

    void selectionAndExpansion() {
        Tree t;
        QVERIFY(t.a1.setSelected(true));
        QVERIFY(t.a1.isSelected());
        QVERIFY(!t.b.isSelected());
        // Deselecting another node leaves the selection alone.
        QVERIFY(t.b.setSelected(false));
        QVERIFY(t.a1.isSelected());
        QVERIFY(t.a1.setSelected(false));
        QVERIFY(!t.a1.isSelected());
        QVERIFY(t.a.setExpanded(true));
        QVERIFY(t.a.isExpanded());
        QVERIFY(t.b.setChecked(true));
        QVERIFY(t.b.isChecked());
    }

    void formattingReadsBack() {
        Tree t;
        QVERIFY(!t.a.hasBackgroundColor());
        QCOMPARE(t.a.backgroundColor(), t.model->Colors().back);
        // A colour assigned counts as set even when it is the tree's own.
        QVERIFY(t.a.setBackgroundColor(t.model->Colors().back));
        QVERIFY(t.a.hasBackgroundColor());
        QVERIFY(t.a.setForegroundColor(Color::fixed(Qt::red, 5), RowState::Hot));
        QCOMPARE(t.a.foregroundColor(RowState::Hot), Color::fixed(Qt::red, 5));
        QVERIFY(!t.a.hasForegroundColor());
        const QFont f(QStringLiteral("Serif"), 13);
        auto tag = std::make_shared<int>(7);
        QVERIFY(t.a.setFont(&f, tag));
        QVERIFY(t.a.hasFont());
        QCOMPARE(t.a.font(), f);
        QCOMPARE(t.a.fontTag(), std::static_pointer_cast<void>(tag));
        QVERIFY(t.a.setFont(nullptr));
        QVERIFY(!t.a.hasFont() && !t.a.fontTag());
        QVERIFY(t.a.setBold(true) && t.a.isBold());
        QVERIFY(t.a.setCheckBoxHidden(true) && t.a.isCheckBoxHidden());
        QVERIFY(t.a.setItemNumber(12));
        QCOMPARE(t.a.itemNumber(), 12);
        QVERIFY(t.a.setSelectedImage(9));
        QCOMPARE(t.a.selectedImage(), 9);
    }

    void treeChangesFailOnARemovedNode_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("viaDestroyedTree");
        const struct {
            const char* name;
            Change change;
        } changes[] = {
            {"setExpanded",
             [](const Node& n) {
                 return n.setExpanded(true);
             }},
            {"setSelected",
             [](const Node& n) {
                 return n.setSelected(true);
             }},
            {"setChecked",
             [](const Node& n) {
                 return n.setChecked(true);
             }},
            {"ensureVisible",
             [](const Node& n) {
                 return n.ensureVisible();
             }},
            {"remove",
             [](const Node& n) {
                 return n.remove();
             }},
        };
        for (const auto& c : changes) {
            QTest::addRow("%s, deleted", c.name) << c.change << false;
            QTest::addRow("%s, tree destroyed", c.name) << c.change << true;
        }
    }

    void treeChangesFailOnARemovedNode() {
        QFETCH(Change, change);
        QFETCH(bool, viaDestroyedTree);
        Tree t;
        const Node held = t.a1;
        if (viaDestroyedTree)
            t.model.reset();
        else
            QVERIFY(t.a.remove());
        QVERIFY(held.isRemoved());
        QVERIFY(!change(held));
        QVERIFY(!held.isChecked() && !held.isSelected() && !held.isExpanded());
        // Reads answer from the record; the removed node has no place in a tree.
        QCOMPARE(held.text(), QStringLiteral("a1"));
        QCOMPARE(held.key(), QStringLiteral("ka1"));
        QVERIFY(held.parent().isNull());
        QCOMPARE(held.childCount(), 0);
        QVERIFY(held.tree() == nullptr);
        if (!viaDestroyedTree) {
            QCOMPARE(t.model->Root()->ChildCount(), std::size_t(1));
            QCOMPARE(t.model->Current(), nullptr);
        }
    }

    // A long list built from front to back with its nodes' rows asked for between the appends,
    // as a shown tree asks: the sums over its chunks, kept current as chunks are appended, agree
    // with a recount, in positions and, with expanded branches, in rows.
    void appendedListKeepsItsSums_data() {
        QTest::addColumn<bool>("branches");
        QTest::newRow("leaves") << false;
        QTest::newRow("expanded branches") << true;
    }
    void appendedListKeepsItsSums() {
        QFETCH(bool, branches);
        constexpr int kNodes = 3000; // dozens of chunks
        TreeModel model;
        const int rowsEach = branches ? 2 : 1;
        for (int i = 0; i < kNodes; ++i) {
            NodeData* n = model.Insert(model.Root(), SIZE_MAX, u"", u"n", -1, -1);
            if (branches) {
                model.Insert(n, SIZE_MAX, u"", u"c", -1, -1);
                model.SetExpanded(n, true);
            }
            QCOMPARE(model.RowOf(n), i * rowsEach);
        }
        QVERIFY(model.CheckIndex());
        for (int i = 0; i < kNodes; i += 97) {
            NodeData* n = model.ChildAt(model.Root(), static_cast<std::size_t>(i));
            QCOMPARE(model.PositionOf(n), static_cast<std::size_t>(i));
            QCOMPARE(model.NodeAtRow(i * rowsEach), n);
        }
    }

    void nullHandleReportsEveryChange() {
        const Node none;
        QVERIFY(none.isNull() && !none.isRemoved());
        QVERIFY(!none.setText(QStringLiteral("x")));
        QVERIFY(!none.setImage(1));
        QVERIFY(!none.setBackgroundColor(Color::fixed(Qt::red)));
        QVERIFY(!none.setFont(nullptr));
        QVERIFY(!none.setBold(true));
        QVERIFY(!none.setItemNumber(1));
        QVERIFY(!none.setExpanded(true));
        QVERIFY(none.text().isEmpty());
        QCOMPARE(none.image(), -1);
    }
};

QTEST_GUILESS_MAIN(TestCoreNode)
#include "tst_corenode.moc"
