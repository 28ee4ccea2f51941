// The tree control's programming interface: collections, keys and duplicates, subtree removal,
// removed-node safety, selection, the design-time property bag and Move, and the shown-row index
// against a naive recount over random edits.

#include "binding/treetest.h"
#include "binding/treetestaccess.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"
#include "treecontrol/treeview.h"

#include "platform/errorof.h"
#include <QRandomGenerator>

#include <QtTest>
#include <functional>

using namespace ondo;

using errorof::ErrorOf;

namespace {

// A root node, or a child of `parent`, with a key and a caption (the key when none is given).
Node AddRoot(TreeView& tv, const QString& key, const QString& text = {}) {
    return treetest::Add(tv, key, Node(), text);
}

Node AddChild(const Node& parent, const QString& key, const QString& text = {}) {
    // The tree comes from the parent itself, so the parent must still be in one: a removed node's
    // Tree() is null and must not be dereferenced here.
    return treetest::Add(*parent.Tree(), key, parent, text);
}

// Reads one level in order and does not descend into children. Positions count from 1 up to and
// including Count().
QStringList Keys(const Nodes& nodes) {
    QStringList keys;
    for (int i = 1; i <= nodes.Count(); ++i)
        keys << nodes.Item(i).Key();
    return keys;
}

} // namespace

// Qt Test runs a slot whose name ends in _data first and then calls the slot of the same name once
// per row. Every test builds its own tree, so none depends on what another left behind.
class TestTreeNodes : public QObject {
    Q_OBJECT
private slots:
    void addAppendsToItsCollection_data();
    void addAppendsToItsCollection();
    void addRejectsBadArguments();
    void keysAreTreeWideAndFirstAddedWins();
    void keysOfAnyContent_data();
    void keysOfAnyContent();
    void deleteAndClearRemoveWholeSubtrees();
    void removedNodeStaysSafe();
    void nodesOutliveTheirTree();
    void selection();
    void formattingReadsBack();
    void rowIndexMatchesNaiveRecount();
    void propertyBagAppliesKeysInOrder();
    void propertyBagRejectsWrongTypes_data();
    void propertyBagRejectsWrongTypes();
    void moveRejectsNegativeSizes_data();
    void moveRejectsNegativeSizes();
};

// The rows pair each relationship number from 0 to 4 with the order the root keys should have
// afterwards. The relative is b, in the middle, so before, after, first and last all give
// different results.
void TestTreeNodes::addAppendsToItsCollection_data() {
    QTest::addColumn<int>("relationship");
    QTest::addColumn<bool>("withRelative");
    QTest::addColumn<QStringList>("expected");
    // The tree holds a, b, c at the root; "n" is added with b as the relative, or with none.
    QTest::newRow("0 without relative") << 0 << false << QStringList{"a", "b", "c", "n"};
    // With no relative there is no node to go under, so the child relationship ends up the same as
    // 0: n is appended to the collection that Add was called on.
    QTest::newRow("4 without relative") << 4 << false << QStringList{"a", "b", "c", "n"};
    // With a relative, 0 means the front of b's siblings, not the place just before b, which is 3.
    // Hence n, a, b, c here against a, n, b, c there.
    QTest::newRow("first sibling") << 0 << true << QStringList{"n", "a", "b", "c"};
    QTest::newRow("last sibling") << 1 << true << QStringList{"a", "b", "c", "n"};
    QTest::newRow("next sibling") << 2 << true << QStringList{"a", "b", "n", "c"};
    QTest::newRow("previous sibling") << 3 << true << QStringList{"a", "n", "b", "c"};
    // The root order stays a, b, c because n goes under b; the test then looks for it there.
    QTest::newRow("child") << 4 << true << QStringList{"a", "b", "c"};
}

void TestTreeNodes::addAppendsToItsCollection() {
    QFETCH(int, relationship);
    QFETCH(bool, withRelative);
    QFETCH(QStringList, expected);
    TreeView tv;
    AddRoot(tv, "a");
    const Node b = AddRoot(tv, "b");
    AddRoot(tv, "c");
    const Node n = tv.GetNodes().Add(withRelative ? b : Node(), relationship, "n", "new");
    QCOMPARE(Keys(tv.GetNodes()), expected);
    QCOMPARE(n.Text(), QStringLiteral("new"));
    // The row that passes 4 without a relative has to be left out, since its node sits at the root
    // and has no parent b to compare.
    if (withRelative && relationship == tvwChild) {
        QCOMPARE(n.Parent(), b);
        QCOMPARE(b.Children().Count(), 1);
    }
    QVERIFY(TreeTestAccess::CheckIndex(tv));
}

void TestTreeNodes::addRejectsBadArguments() {
    TreeView tv;
    const Node a = AddRoot(tv, "a");
    // Relationships run from 0 to 4, so 5 and -1 are the nearest values on either side that must
    // be refused.
    QCOMPARE(ErrorOf([&] { tv.GetNodes().Add(Node(), 5, "x", "x"); }), int(platform::kErrInvalidCall));
    QCOMPARE(ErrorOf([&] { tv.GetNodes().Add(Node(), -1, "x", "x"); }), int(platform::kErrInvalidCall));
    TreeView other;
    const Node foreign = AddRoot(other, "f");
    // A node that is alive but belongs to another tree is refused with the same error as a removed
    // node, because it cannot serve as a relative in this one.
    QCOMPARE(ErrorOf([&] { tv.GetNodes().Add(foreign, tvwChild, "x", "x"); }),
             int(platform::kErrNodeRemoved));
    // The refused calls must leave nothing behind, neither in this tree nor under the foreign
    // node.
    QCOMPARE(tv.GetNodes().Count(), 1);
    QCOMPARE(other.GetNodes().Item("f").Children().Count(), 0);
    // Positions start at 1. With one node in the collection, 2 is just past the end and 0 just
    // before the start, and both raise the subscript error.
    QCOMPARE(ErrorOf([&] { tv.GetNodes().Item(2); }), int(platform::kErrSubscript));
    QCOMPARE(ErrorOf([&] { tv.GetNodes().Item(0); }), int(platform::kErrSubscript));
    QCOMPARE(tv.GetNodes().Item(1), a);
}

void TestTreeNodes::keysAreTreeWideAndFirstAddedWins() {
    TreeView tv;
    const Node top = AddRoot(tv, "1TOP");
    const Node sub = AddChild(top, "1SUB3");
    // Keys are tree-wide: any collection finds any node.
    QCOMPARE(tv.GetNodes().Item("1SUB3"), sub);
    // sub has no children of its own, yet its empty collection still finds the root by key. Lookup
    // by key ignores the collection it is asked on, unlike Count and lookup by position.
    QVERIFY(sub.Children().Exists("1TOP"));
    QVERIFY(!tv.GetNodes().Exists("1sub3")); // keys compare exactly

    // A second hierarchy with the same keys (as a repopulation adds them): the earliest stays.
    const Node top2 = AddRoot(tv, "1TOP");
    const Node sub2 = AddChild(top2, "1SUB3");
    const Node top3 = AddRoot(tv, "1TOP");
    QCOMPARE(tv.GetNodes().Item("1TOP"), top);
    QCOMPARE(tv.GetNodes().Item("1SUB3"), sub);

    // Removing the earliest lets the next-added one answer; removing a later one changes nothing.
    top.Delete();
    // Deleting top took its child along, so both keys pass to the second hierarchy at once.
    QCOMPARE(tv.GetNodes().Item("1TOP"), top2);
    QCOMPARE(tv.GetNodes().Item("1SUB3"), sub2);
    top3.Delete();
    // top3 was added after top2, so its removal must not disturb the answer. It also means that
    // deleting top2 next leaves no node with either key.
    QCOMPARE(tv.GetNodes().Item("1TOP"), top2);
    top2.Delete();
    QVERIFY(!tv.GetNodes().Exists("1TOP"));
    QVERIFY(!tv.GetNodes().Exists("1SUB3"));
    // Exists reports a missing key as false, while Item raises an error for it.
    QCOMPARE(ErrorOf([&] { tv.GetNodes().Item("1TOP"); }), int(platform::kErrElementNotFound));

    // Many duplicates removed out of order keep answering with the earliest live one.
    std::vector<Node> dups;
    // The caption carries the order of adding, which is how the checks below tell fifty nodes with
    // one key apart.
    for (int i = 0; i < 50; ++i)
        dups.push_back(AddRoot(tv, "dup", QString::number(i)));
    // Removes 0, 2, 4 and so on up to 48. The earliest survivor is then the node captioned 1.
    for (int i = 0; i < 50; i += 2)
        dups[static_cast<std::size_t>(i)].Delete();
    QCOMPARE(tv.GetNodes().Item("dup").Text(), QStringLiteral("1"));
    // Removes the odd ones from 1 to 47, since the loop stops before 49, and so leaves a single
    // node.
    for (int i = 1; i < 49; i += 2)
        dups[static_cast<std::size_t>(i)].Delete();
    QCOMPARE(tv.GetNodes().Item("dup").Text(), QStringLiteral("49"));
    tv.GetNodes().Clear();
    QVERIFY(!tv.GetNodes().Exists("dup"));
    // If Clear left old entries behind under this key, the new node would not be the first and its
    // caption would not come back.
    AddRoot(tv, "dup", "again");
    QCOMPARE(tv.GetNodes().Item("dup").Text(), QStringLiteral("again"));
}

void TestTreeNodes::keysOfAnyContent_data() {
    QTest::addColumn<QString>("key");
    QTest::newRow("blank") << QStringLiteral(" ");
    // The literal keeps its embedded NUL because its length is taken from the array size. The key
    // is five characters long: a, NUL, b, NUL, c. Code that stopped at the first NUL would see
    // just a.
    QTest::newRow("nul inside") << QString(QStringLiteral("a\0b")).append(QChar(0)).append(QLatin1Char('c'));
    QTest::newRow("newlines") << QStringLiteral("line1\nline2\r\n");
    QTest::newRow("right to left") << QStringLiteral("\u05e9\u05dc\u05d5\u05dd");
    // The x between the two halves keeps them from forming a valid pair, so the key is not
    // well-formed UTF-16. A conversion to UTF-8 and back would lose it.
    QTest::newRow("unpaired surrogate") << QString(QChar(0xd800)) + QStringLiteral("x") + QChar(0xdc00);
    // 512 * 1024 characters at two bytes each make one megabyte.
    QTest::newRow("one megabyte") << QString(512 * 1024, QLatin1Char('k'));
    QTest::newRow("markup") << QStringLiteral("<b>&amp;</b>");
}

void TestTreeNodes::keysOfAnyContent() {
    QFETCH(QString, key);
    TreeView tv;
    const Node n = AddRoot(tv, key, QStringLiteral("caption"));
    QVERIFY(tv.GetNodes().Exists(key));
    QCOMPARE(tv.GetNodes().Item(key), n);
    QCOMPARE(n.Key(), key);
    // One extra character at the end must miss. A lookup that cut keys to a fixed length or
    // stopped at a NUL would wrongly find the node.
    QVERIFY(!tv.GetNodes().Exists(key + QLatin1Char('x')));
    // The error message of a missing key stays short whatever the key.
    try {
        tv.GetNodes().Item(key + QLatin1Char('x'));
        QFAIL("no error");
    } catch (const platform::RuntimeError& e) {
        // For the megabyte key, a message that quoted it in full would run to more than half a
        // million characters.
        QVERIFY(e.Message().size() < 200);
    }
}

void TestTreeNodes::deleteAndClearRemoveWholeSubtrees() {
    TreeView tv;
    const Node top = AddRoot(tv, "top");
    // Collects 21 handles: top, its five children and three grandchildren under each. They are
    // kept so that the end of the test can ask every one whether it was removed.
    std::vector<Node> all{top};
    for (int i = 0; i < 5; ++i) {
        const Node s = AddChild(top, QStringLiteral("s%1").arg(i));
        all.push_back(s);
        for (int j = 0; j < 3; ++j)
            all.push_back(AddChild(s, QStringLiteral("s%1c%2").arg(i).arg(j)));
    }
    const Node keep = AddRoot(tv, "keep");
    const Node s2 = tv.GetNodes().Item("s2");

    s2.Delete();
    QCOMPARE(top.Children().Count(), 4);
    QVERIFY(s2.Removed());
    // The neighbouring branch must keep its links after s2 has been taken out from between its
    // siblings.
    QVERIFY(tv.GetNodes().Item("s1c0").Parent() == tv.GetNodes().Item("s1"));
    for (const char* k : {"s2", "s2c0", "s2c1", "s2c2"})
        QVERIFY2(!tv.GetNodes().Exists(QString::fromLatin1(k)), k);

    // Clear on a node's children removes them with their children and keeps the node.
    top.Children().Clear();
    QCOMPARE(top.Children().Count(), 0);
    QVERIFY(!top.Removed());
    QVERIFY(!tv.GetNodes().Exists("s1c1"));
    QVERIFY(TreeTestAccess::CheckIndex(tv));

    tv.GetNodes().Clear();
    QCOMPARE(tv.GetNodes().Count(), 0);
    QCOMPARE(TreeTestAccess::RowCount(tv), 0);
    // Includes the handles from the s2 branch and from top's cleared children, which were removed
    // earlier and must still answer without failing.
    for (const Node& n : all)
        QVERIFY(n.Removed());
    QVERIFY(keep.Removed());
    tv.GetNodes().Clear(); // clearing an empty tree is fine
    QCOMPARE(tv.GetNodes().Count(), 0);
}

void TestTreeNodes::removedNodeStaysSafe() {
    TreeView tv;
    const Node top = AddRoot(tv, "top", "Top caption");
    const Node child = AddChild(top, "child", "Child caption");
    AddChild(child, "grandchild");
    const Node grandchild = tv.GetNodes().Item("grandchild");
    top.Delete();

    // Every level of the removed subtree is cut loose, not just its top. child had a parent and a
    // child of its own, and afterwards it reports neither.
    for (const Node& n : {top, child, grandchild}) {
        QVERIFY(n.Removed());
        QCOMPARE(n.Tree(), nullptr);
        QCOMPARE(n.Children().Count(), 0);
        QVERIFY(n.Parent().IsNothing());
        QVERIFY(!n.Selected());
    }
    // Caption and key stay readable from the handle after removal, unlike the links to the tree.
    QCOMPARE(top.Text(), QStringLiteral("Top caption"));
    QCOMPARE(child.Key(), QStringLiteral("child"));

    // Everything that needs the node in its tree fails with a clear error and changes nothing.
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"EnsureVisible",
         [&] {
             child.EnsureVisible();
         }},
        {"Delete",
         [&] {
             // The temporary is a second handle to the same node, so the call still acts on child.
             Node(child).Delete();
         }},
        {"Expanded",
         [&] {
             Node(child).SetExpanded(true);
         }},
        {"Selected",
         [&] {
             Node(child).SetSelected(true);
         }},
        {"Checked",
         [&] {
             Node(child).SetChecked(true);
         }},
        {"Children.Add",
         [&] {
             child.Children().Add(Node(), tvwChild, "x", "x");
         }},
        {"Add relative",
         [&] {
             tv.GetNodes().Add(child, tvwNext, "x", "x");
         }},
    };
    for (const auto& [name, op] : ops)
        QCOMPARE_EQ(ErrorOf(op), int(platform::kErrNodeRemoved));
    // Two of the operations tried to add a node with key x; neither may have left one in the tree.
    QCOMPARE(tv.GetNodes().Count(), 0);
    QVERIFY(!tv.GetNodes().Exists("x"));
    child.Children().Clear(); // an empty collection has nothing to clear

    // A node reference that names no node at all fails as an empty object reference.
    QCOMPARE(ErrorOf([] { Node().Text(); }), int(platform::kErrObjectRequired));
}

void TestTreeNodes::nodesOutliveTheirTree() {
    Node kept;
    Nodes children;
    {
        // The inner scope destroys the tree while the node and the collection outside it still
        // refer to it.
        TreeView tv;
        kept = AddRoot(tv, "k", "kept");
        AddChild(kept, "c");
        children = kept.Children();
        QCOMPARE(children.Count(), 1);
    }
    QVERIFY(kept.Removed());
    QCOMPARE(kept.Text(), QStringLiteral("kept"));
    // The collection counted 1 while the tree lived. Without its tree it reads as empty, and
    // adding to it raises the removed-node error.
    QCOMPARE(children.Count(), 0);
    QVERIFY(!children.Exists("c"));
    QCOMPARE(ErrorOf([&] { children.Add(Node(), tvwChild, "x", "x"); }), int(platform::kErrNodeRemoved));
}

void TestTreeNodes::selection() {
    TreeView tv;
    QVERIFY(tv.SelectedItem().IsNothing());
    const Node a = AddRoot(tv, "a");
    const Node b = AddRoot(tv, "b");
    const Node b1 = AddChild(b, "b1");
    a.SetSelected(true);
    QCOMPARE(tv.SelectedItem(), a);
    QVERIFY(a.Selected());
    // Selecting from code changes that node alone: b stays collapsed.
    b1.SetSelected(true);
    QCOMPARE(tv.SelectedItem(), b1);
    QVERIFY(!a.Selected());
    QVERIFY(!b.Expanded());
    // Deselecting the selected node leaves the tree with no selection; it does not return to a,
    // which was selected before.
    b1.SetSelected(false);
    QVERIFY(tv.SelectedItem().IsNothing());
    // Selected again so that deleting the parent b has to drop a selection held by a descendant,
    // not by the deleted node itself.
    b1.SetSelected(true);
    b.Delete();
    QVERIFY(tv.SelectedItem().IsNothing());
    a.SetSelected(true);
    tv.GetNodes().Clear();
    QVERIFY(tv.SelectedItem().IsNothing());
}

void TestTreeNodes::formattingReadsBack() {
    TreeView tv;
    const Node n = AddRoot(tv, "n");
    // Unset colours read as the tree's.
    QCOMPARE(n.BackColor(), tv.BackColor());
    QCOMPARE(n.ForeColor(), tv.ForeColor());
    n.SetBackColor(0x00B7FBFA);
    // Written through the setter with the number in its name and read below through the getter
    // that takes the state as an argument; both must reach the same slot.
    n.SetStateBackColor1(n.BackColor());
    n.SetStateForeColor3(0x00477574);
    QCOMPARE(n.BackColor(), 0x00B7FBFAu);
    QCOMPARE(n.StateBackColor(1), 0x00B7FBFAu);
    QCOMPARE(n.StateForeColor(3), 0x00477574u);
    // State 2 was never set on this node, so it falls back to the tree's selected back colour,
    // even though state 1 now has its own.
    QCOMPARE(n.StateBackColor(2), tv.SelectedBackColor());
    // States count from 1 to 4. The getter is tried just above that range and the setter just
    // below it.
    QCOMPARE(ErrorOf([&] { n.StateBackColor(5); }), int(platform::kErrInvalidProperty));
    QCOMPARE(ErrorOf([&] { Node(n).SetStateForeColor(0, 0); }), int(platform::kErrInvalidProperty));
    auto font = platform::MakeFont("Times New Roman", 10, true);
    n.SetFont(font);
    QCOMPARE(n.Font(), font);
    n.SetItemNumber(-7);
    QCOMPARE(n.ItemNumber(), -7);
    n.SetOptionA(true);
    QVERIFY(n.OptionA() && !n.OptionB());
    QCOMPARE(tv.ColourSetting3(), std::int32_t(0x80000011u));
    tv.SetColourSetting3(0);
    QCOMPARE(tv.ColourSetting3(), 0);
}

void TestTreeNodes::rowIndexMatchesNaiveRecount() {
    // Random inserts, removals, expands and collapses; after each step the kept row index must
    // agree with a walk over the tree, both ways (row -> node and node -> row).
    TreeView tv;
    // The fixed seed gives the same sequence of edits on each run, so a failure can be repeated.
    QRandomGenerator rng(20240501);
    std::vector<Node> live;
    // Walks depth first from the root and enters the children of expanded nodes only, which gives
    // the rows in the order they are shown. A node expanded inside a collapsed parent adds no
    // rows.
    auto naiveRows = [&] {
        std::vector<Node> rows;
        std::function<void(const Nodes&)> walk = [&](const Nodes& c) {
            for (int i = 1; i <= c.Count(); ++i) {
                const Node n = c.Item(i);
                rows.push_back(n);
                if (n.Expanded())
                    walk(n.Children());
            }
        };
        walk(tv.GetNodes());
        return rows;
    };
    int serial = 0;
    for (int step = 0; step < 3000; ++step) {
        const int op = rng.bounded(100);
        // One draw from 0 to 99 picks the edit: 45 in 100 add, 10 delete, 2 clear children, 33
        // toggle expansion and 10 call EnsureVisible. An empty list always adds, because the other
        // branches need a node to pick.
        if (live.empty() || op < 45) {
            const QString key = QString::number(serial++);
            const int rel = rng.bounded(5);
            // A quarter of the additions have no relative and go to the root, as do those made
            // while no node is alive. The rest take a random live node, so the tree grows in depth
            // too.
            Node relative =
                live.empty() || rng.bounded(4) == 0 ? Node() : live[rng.bounded(quint32(live.size()))];
            live.push_back(tv.GetNodes().Add(relative, rel, key, key));
        } else if (op < 55) {
            const std::size_t i = rng.bounded(quint32(live.size()));
            live[i].Delete();
        } else if (op < 57) {
            const std::size_t i = rng.bounded(quint32(live.size()));
            // The node itself stays; its whole subtree goes.
            live[i].Children().Clear();
        } else if (op < 90) {
            Node n = live[rng.bounded(quint32(live.size()))];
            n.SetExpanded(!n.Expanded());
        } else {
            live[rng.bounded(quint32(live.size()))].EnsureVisible();
        }
        // One deletion can remove many nodes, so every handle is asked. A dead handle left in the
        // list would make a later step fail with the removed-node error.
        std::erase_if(live, [](const Node& n) { return n.Removed(); });
        // The recount visits every shown row, so it runs on every tenth step, and on each step
        // after 2900, when the tree has been through the most edits.
        if (step % 10 == 0 || step > 2900) {
            const std::vector<Node> rows = naiveRows();
            QCOMPARE(TreeTestAccess::RowCount(tv), int(rows.size()));
            for (int r = 0; r < int(rows.size()); ++r) {
                QCOMPARE(TreeTestAccess::NodeAtRow(tv, r), rows[std::size_t(r)]);
                QCOMPARE(TreeTestAccess::RowOfNode(tv, rows[std::size_t(r)]), r);
            }
            // The row just past the last one must give an empty node, not the last node or an
            // error. In an empty tree that is row 0.
            QVERIFY(TreeTestAccess::NodeAtRow(tv, int(rows.size())).IsNothing());
            QVERIFY(TreeTestAccess::CheckIndex(tv));
        }
    }
}

void TestTreeNodes::propertyBagAppliesKeysInOrder() {
    TreeView tv;
    PropertyBag bag;
    // The same key appears twice on purpose: selectedbackcolor is first 0x00112233 and then
    // 0x00309060, and the later value must win. The unknown key must be skipped without stopping
    // the keys after it.
    bag.Set("_extentx", 4683)
        .Set("_extenty", 5741)
        .Set("backcolor", std::int32_t(0))
        .Set("checkboxes", true)
        .Set("nocustomdraw", false)
        .Set("forecolor", std::int32_t(0x00309060))
        .Set("linecolor", std::int32_t(0x00154530))
        .Set("selectedbackcolor", std::int32_t(0x00112233))
        .Set("selectedbackcolor", std::int32_t(0x00309060))
        .Set("selectedforecolor", std::int32_t(0x0060F0C0))
        .Set("SomeFutureKey", QStringLiteral("ignored"))
        .Set("style", 3)
        .Set("linestyle", 0)
        .Set("borderstyle", 0)
        .Set("labeledit", true)
        .Set("oledropmode", 1)
        .Set("dragautoexpand", -1)
        .Set("historystyle", true)
        .Set("fullrowselect", true)
        .Set("singlesel", true)
        .Set("font", platform::FontObject{QStringLiteral("Tahoma"), 8.25});
    tv.ReadProperties(bag);
    QCOMPARE(tv.BackColor(), 0u);
    QVERIFY(tv.Checkboxes());
    QCOMPARE(tv.ForeColor(), 0x00309060u);
    QCOMPARE(tv.LineColor(), 0x00154530u);
    QCOMPARE(tv.SelectedBackColor(), 0x00309060u);
    QCOMPARE(tv.SelectedForeColor(), 0x0060F0C0u);
    QCOMPARE(tv.Style(), 3);
    QCOMPARE(tv.LineStyle(), 0);
    QCOMPARE(tv.BorderStyle(), 0);
    QVERIFY(tv.LabelEdit() && tv.HistoryStyle() && tv.FullRowSelect() && tv.SingleSel());
    QCOMPARE(tv.OleDropMode(), 1);
    QCOMPARE(tv.DragAutoExpand(), -1);
    QCOMPARE(tv.Font().Name, QStringLiteral("Tahoma"));
    // 4683 x 5741 HIMETRIC are 2655 x 3255 twips: 177 x 217 pixels at 15 twips per pixel.
    QCOMPARE(tv.width(), qRound(4683 * 1440.0 / 2540.0 / platform::TwipsPerPixelX()));
    QCOMPARE(tv.height(), qRound(5741 * 1440.0 / 2540.0 / platform::TwipsPerPixelY()));
}

// Two kinds of failure are told apart: a value of the wrong type gives the type mismatch error,
// and a value of the right type outside its range gives the invalid property error.
void TestTreeNodes::propertyBagRejectsWrongTypes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<PropertyValue>("value");
    QTest::addColumn<int>("error");
    QTest::newRow("style as text") << "style" << PropertyValue(QStringLiteral("3"))
                                   << int(platform::kErrTypeMismatch);
    QTest::newRow("checkboxes as number")
        << "checkboxes" << PropertyValue(std::int32_t(1)) << int(platform::kErrTypeMismatch);
    QTest::newRow("font as text") << "font" << PropertyValue(QStringLiteral("Tahoma"))
                                  << int(platform::kErrTypeMismatch);
    QTest::newRow("backcolor as Boolean")
        << "backcolor" << PropertyValue(true) << int(platform::kErrTypeMismatch);
    QTest::newRow("style out of range")
        << "style" << PropertyValue(std::int32_t(8)) << int(platform::kErrInvalidProperty);
    QTest::newRow("borderstyle out of range")
        << "borderstyle" << PropertyValue(std::int32_t(2)) << int(platform::kErrInvalidProperty);
    // The type is the 32-bit number that colours use. Its top byte is 01, where the colours
    // accepted elsewhere in these tests have 00 or 80.
    QTest::newRow("colour that names none")
        << "forecolor" << PropertyValue(std::int32_t(0x01000000)) << int(platform::kErrInvalidProperty);
}

void TestTreeNodes::propertyBagRejectsWrongTypes() {
    QFETCH(QString, key);
    QFETCH(PropertyValue, value);
    QFETCH(int, error);
    TreeView tv;
    PropertyBag bag;
    bag.Set(key, value);
    QCOMPARE(ErrorOf([&] { tv.ReadProperties(bag); }), error);
    // These are the values of a fresh tree, so they also show that the refused value was not
    // stored before the error was raised.
    QCOMPARE(tv.Style(), 7);
    QCOMPARE(tv.BorderStyle(), 1);
    QVERIFY(!tv.Checkboxes());
}

void TestTreeNodes::moveRejectsNegativeSizes_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("fails");
    QTest::newRow("negative width") << -15.0 << 600.0 << true;
    // One twip is less than a pixel. At 15 twips per pixel, -1 would round to 0 pixels, so the
    // sign has to be checked before the conversion.
    QTest::newRow("negative height") << 600.0 << -1.0 << true;
    QTest::newRow("zero size") << 0.0 << 0.0 << false;
    // At 15 twips per pixel these are exactly 60 and 50 pixels, so reading the size back loses
    // nothing to rounding.
    QTest::newRow("ordinary") << 900.0 << 750.0 << false;
}

void TestTreeNodes::moveRejectsNegativeSizes() {
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, fails);
    QWidget form;
    TreeView tv(&form);
    tv.Move(150, 300, 1500, 1200);
    const QRect before = tv.geometry();
    const int error = ErrorOf([&] { tv.Move(75, 75, width, height); });
    if (fails) {
        QCOMPARE(error, int(platform::kErrInvalidProperty));
        // The refused call also asked for a new position, 75 by 75. Comparing the whole rectangle
        // shows that the control was neither moved nor resized.
        QCOMPARE(tv.geometry(), before);
    } else {
        QCOMPARE(error, 0);
        QCOMPARE(tv.Width(), width);
        QCOMPARE(tv.Height(), height);
    }
}

// The tree is a widget and needs an application object before it is created; the main function
// made here sets one up and then runs the slots.
QTEST_MAIN(TestTreeNodes)
#include "tst_treenodes.moc"
