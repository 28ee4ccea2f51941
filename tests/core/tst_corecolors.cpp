// The core's colours: fixed and palette-following values, the caller's tag read back as given, and
// a node's colour for each row state falling back to the tree's.

#include "ondotreeview/nodecolors.h"
#include "ondotreeview/treemodel.h"

#include <QtTest>

using namespace OndoTreeView;

class TestCoreColors : public QObject {
    Q_OBJECT

private slots:
    void paletteColourFollowsThePalette() {
        const Color c = Color::fromPalette(QPalette::Active, QPalette::Base, 0x80000005u);
        QPalette light;
        light.setColor(QPalette::Active, QPalette::Base, Qt::white);
        QPalette dark = light;
        dark.setColor(QPalette::Active, QPalette::Base, QColor(0x20, 0x20, 0x20));
        QCOMPARE(c.resolve(light), QColor(Qt::white));
        QCOMPARE(c.resolve(dark), QColor(0x20, 0x20, 0x20));
        QVERIFY(c.isPaletteColor());
        QCOMPARE(c.tag(), 0x80000005u);
    }

    void fixedColourIgnoresThePalette() {
        const Color c = Color::fixed(QColor(10, 20, 30, 40), 7);
        QPalette pal;
        pal.setColor(QPalette::Active, QPalette::Base, Qt::red);
        // Rows are opaque: the alpha is dropped.
        QCOMPARE(c.resolve(pal), QColor(10, 20, 30));
        QVERIFY(c.isFixed());
        QCOMPARE(c.tag(), 7u);
    }

    void equalityIncludesTheTag() {
        QVERIFY(Color::fixed(Qt::red, 1) == Color::fixed(Qt::red, 1));
        QVERIFY(Color::fixed(Qt::red, 1) != Color::fixed(Qt::red, 2));
        QVERIFY(Color::none(3) != Color());
        QVERIFY(!Color::none(3).resolve(QPalette()).isValid());
    }

    // A node's colour is its own once set (even a colour that names none, which draws the tree's),
    // else the tree's for that role; a hot node keeps its own back colour.
    void nodeColourFallsBackToTheTree() {
        TreeModel model;
        NodeData* n = model.Insert(model.Root(), SIZE_MAX, u"k", u"t", -1, -1);
        const TreeColors& tree = model.Colors();
        const ColorRoles normal = RolesOf(RowState::Normal);
        const ColorRoles hot = RolesOf(RowState::Hot);
        QCOMPARE(NodeColor(tree, n, normal.back), tree.back);
        QCOMPARE(NodeColor(tree, n, hot.fore), tree.hotFore);
        QCOMPARE(NodeColor(tree, nullptr, normal.fore), tree.fore);
        n->EnsureExtra().Set(normal.back, Color::fixed(Qt::yellow, 11));
        QCOMPARE(NodeColor(tree, n, normal.back), Color::fixed(Qt::yellow, 11));
        QCOMPARE(NodeColor(tree, n, hot.back), Color::fixed(Qt::yellow, 11));
        n->EnsureExtra().Set(hot.back, Color::none(12));
        QCOMPARE(NodeColor(tree, n, hot.back), Color::none(12));
        QVERIFY(n->EnsureExtra().Has(hot.back));
        QVERIFY(!n->EnsureExtra().Has(hot.fore));
    }

    // Unfocused selection: button colours until the tree's selected colours change, then those.
    void unfocusedSelectionTakesChangedSelectedColours() {
        TreeColors tree;
        const ColorRoles unfocused = RolesOf(RowState::SelectedUnfocused);
        QCOMPARE(TreeColor(tree, unfocused.back), tree.unfocusedBack);
        QCOMPARE(TreeColor(tree, unfocused.fore), tree.unfocusedFore);
        tree.selectedBack = Color::fixed(Qt::green);
        QCOMPARE(TreeColor(tree, unfocused.back), Color::fixed(Qt::green));
        QCOMPARE(TreeColor(tree, unfocused.fore), tree.selectedFore);
        QCOMPARE(TreeColor(tree, RolesOf(RowState::DropTarget).back), Color::fixed(Qt::green));
    }
};

QTEST_GUILESS_MAIN(TestCoreColors)
#include "tst_corecolors.moc"
