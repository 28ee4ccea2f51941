// The tree view's row layout on its own, over a node store and no widget: the row height, each
// part's box for every combination of lines, buttons, check boxes, images and item numbers, the
// boxes shifting with the scroll position, where points fall on a row, and the rows kept from the
// last paint dropped by every change to the rows or the layout.

#include "ondotreeview/treelayout.h"
#include "ondotreeview/treemodel.h"
#include <OndoTreeView/node.h>

#include <QFontMetrics>
#include <QtTest>
#include <functional>

using namespace OndoTreeView;

namespace {

using L = TreeLayout;

// Tells the caches of every change of the store, as the view does.
struct CacheNotes : TreeListener {
    explicit CacheNotes(PaintCaches& caches) : caches(caches) {}
    // A reference, not a copy: the listener has to mark the same caches that the layout under test
    // reads, so they must outlive it.
    PaintCaches& caches;
    // Each callback sends the same RowsChanged note and ignores its arguments, so a caption change
    // counts as much as a removed row.
    void NodeInserted(NodeData*, std::int32_t) override { caches.Note(RowsChanged); }
    void RowsRemoved(NodeData*, bool, std::int32_t, std::int32_t) override { caches.Note(RowsChanged); }
    void RowsInserted(NodeData*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        caches.Note(RowsChanged);
    }
    void NodeMoved(NodeData*, std::int32_t, std::int32_t) override { caches.Note(RowsChanged); }
    void Cleared() override { caches.Note(RowsChanged); }
    void ExpansionChanged(NodeData*, std::int32_t) override { caches.Note(RowsChanged); }
    void CurrentChanged(NodeData*, NodeData*) override { caches.Note(RowsChanged); }
    void NodeChanged(NodeData*, NodeChange) override { caches.Note(RowsChanged); }
};

// A store with "a" (children a1, a2; expanded) and "b", laid out in a 200 x 100 viewport.
struct Store {
    // Declaration order matters here: the listener and the layout below bind to the model and the
    // caches in their initializers, so these two must come first, and they are destroyed last.
    TreeModel model;
    PaintCaches caches;
    CacheNotes notes{caches};
    TreeLayout layout{model, caches};
    // Plain pointers to records that belong to the model. They hold nothing alive, so a1 must not
    // be used once its node is removed.
    NodeData* a;
    NodeData* a1;
    NodeData* b;

    // The listener is added before the first insert, so the caches are told of the building of the
    // tree too. Appending with SIZE_MAX and expanding "a" gives four visible rows: a on 0, a1 on
    // 1, a2 on 2 and b on 3. The tests below count on these numbers.
    explicit Store(const LayoutOptions& options) {
        model.AddListener(&notes);
        a = model.Insert(model.Root(), SIZE_MAX, u"a", u"Caption a", 0, -1);
        a1 = model.Insert(a, SIZE_MAX, u"a1", u"Caption a1", 0, -1);
        model.Insert(a, SIZE_MAX, u"a2", u"Caption a2", 0, -1);
        b = model.Insert(model.Root(), SIZE_MAX, u"b", u"Caption b", 0, -1);
        model.SetExpanded(a, true);
        layout.SetOptions(options);
        layout.SetViewportSize(QSize(200, 100));
    }
};

// Item numbers keep their default here; a test that wants them sets the field on the result. An
// empty image size stands for a tree without images.
LayoutOptions Options(bool lines, bool buttons, bool rootLines, bool checkBoxes, QSize imageSize) {
    LayoutOptions o;
    o.lines = lines;
    o.buttons = buttons;
    o.rootLines = rootLines;
    o.checkBoxes = checkBoxes;
    o.imageSize = imageSize;
    return o;
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds, so a Store made inside a slot
// starts fresh for every row.
class TestTreeLayout : public QObject {
    Q_OBJECT
private slots:
    void rowHeight_data();
    void rowHeight();
    void boxes_data();
    void boxes();
    void itemNumberAndContent();
    void scrolling();
    void hitTest_data();
    void hitTest();
    void paintedRowsDroppedByEveryChange_data();
    void paintedRowsDroppedByEveryChange();
};

void TestTreeLayout::rowHeight_data() {
    QTest::addColumn<bool>("checkBoxes");
    QTest::addColumn<QSize>("imageSize");
    // A negative value names a height known only at run time, since the font differs between
    // machines: -1 is the font's, and -2 (in the last row) the larger of font and check box.
    QTest::addColumn<int>("tallest"); // -1: the font's height
    QTest::newRow("text") << false << QSize() << -1;
    QTest::newRow("tall images") << false << QSize(16, 40) << 40;
    QTest::newRow("check boxes") << true << QSize() << -2; // the larger of font and check box
}

void TestTreeLayout::rowHeight() {
    QFETCH(bool, checkBoxes);
    QFETCH(QSize, imageSize);
    QFETCH(int, tallest);
    Store s(Options(true, true, true, checkBoxes, imageSize));
    const int font = QFontMetrics(s.layout.Font()).height();
    // The two markers are resolved here, and any other value is taken as pixels: the 16 x 40
    // images give 40, to which kRowExtra is added below.
    const int expected = tallest == -1 ? font : tallest == -2 ? std::max(font, L::kCheckBoxSize) : tallest;
    QCOMPARE(s.layout.RowHeight(), expected + L::kRowExtra);
    // Integer division counts whole rows only: rows 30 pixels high in the viewport of 100 would
    // give 3, the cut-off fourth not counted.
    QCOMPARE(s.layout.VisibleRows(), 100 / s.layout.RowHeight());
}

void TestTreeLayout::boxes_data() {
    QTest::addColumn<LayoutOptions>("options");
    // The number of indent columns in front of a top-level node. It is 1 only if root lines are on
    // together with lines or buttons: "text only" has root lines but nothing to draw in the
    // column, so it expects 0.
    QTest::addColumn<int>("rootColumns");
    QTest::newRow("text only") << Options(false, false, true, false, {}) << 0;
    QTest::newRow("buttons") << Options(false, true, true, false, {}) << 1;
    QTest::newRow("lines and buttons, not at the root") << Options(true, true, false, false, {}) << 0;
    QTest::newRow("everything") << Options(true, true, true, true, QSize(16, 16)) << 1;
    QTest::newRow("check boxes and wide images") << Options(false, false, true, true, QSize(24, 12)) << 0;
}

// Rebuilds the row of a1 from left to right, part by part, and compares each box with the
// layout's. Only the label's width is left inexact, as it depends on the font.
void TestTreeLayout::boxes() {
    QFETCH(LayoutOptions, options);
    QFETCH(int, rootColumns);
    Store s(options);
    const L& layout = s.layout;
    QCOMPARE(layout.RootColumns(), rootColumns);
    const int rowH = layout.RowHeight();
    // The child a1 on the second row, one level in.
    const RowBoxes g = layout.BoxesOf(s.a1);
    QCOMPARE(g.row, QRect(0, rowH, 200, rowH));
    // One column for the level of a1, plus the root's if there is one. With a root column the
    // content starts at 2 * kIndentWidth and the cell takes up the column before it, from 1 *
    // kIndentWidth.
    const int columns = 1 + rootColumns;
    QCOMPARE(g.contentLeft, columns * L::kIndentWidth);
    if (options.lines || options.buttons)
        QCOMPARE(g.cell, QRect((columns - 1) * L::kIndentWidth, rowH, L::kIndentWidth, rowH));
    else
        QVERIFY(g.cell.isEmpty());
    QVERIFY(g.button.isEmpty()); // a1 has no children
    // The running left edge: each part that is present moves it on by its width and the gap, so
    // the label is expected wherever the last part leaves it.
    int x = g.contentLeft;
    if (options.checkBoxes) {
        QCOMPARE(g.check.size(), QSize(L::kCheckBoxSize, L::kCheckBoxSize));
        QCOMPARE(g.check.left(), x);
        QCOMPARE(g.check.center().y(), g.row.center().y());
        x += L::kCheckBoxSize + L::kImageGap;
    } else {
        QVERIFY(g.check.isEmpty());
    }
    // A default QSize has negative sides and so counts as empty, which is how the rows without
    // images arrive here.
    if (!options.imageSize.isEmpty()) {
        QCOMPARE(g.image,
                 QRect(QPoint(x, rowH + (rowH - options.imageSize.height()) / 2), options.imageSize));
        x += options.imageSize.width() + L::kImageGap;
    } else {
        QVERIFY(g.image.isEmpty());
    }
    QCOMPARE(g.label.left(), x);
    QCOMPARE(g.label.top(), rowH);
    QVERIFY(g.label.width() > 2 * L::kTextPadding); // the caption was measured
    QVERIFY(g.number.isEmpty());
    QCOMPARE(g.Text(), g.label);

    // The expand button of "a", centred in its cell; none without buttons.
    const RowBoxes top = layout.BoxesOf(s.a);
    // "a" has children in every case, yet without a root column there is no cell to put its button
    // in, so buttons being on is not enough.
    if (options.buttons && rootColumns == 1) {
        QCOMPARE(top.button.size(), QSize(L::kButtonSize, L::kButtonSize));
        QCOMPARE(top.button.center(), top.cell.center());
    } else {
        QVERIFY(top.button.isEmpty());
    }
}

void TestTreeLayout::itemNumberAndContent() {
    LayoutOptions o = Options(true, true, true, true, QSize(16, 16));
    o.itemNumbers = true;
    Store s(o);
    // Only a1 gets a number; b stays without one and must give an empty text, not a bracketed
    // default.
    s.a1->EnsureExtra().itemNumber = 12;
    QCOMPARE(s.layout.ItemNumberText(s.a1), QStringLiteral("(12)"));
    QCOMPARE(s.layout.ItemNumberText(s.b), QString());
    const RowBoxes g = s.layout.BoxesOf(s.a1);
    // QRect::right() is left + width - 1, the last pixel inside, so the box that follows directly
    // begins at right() + 1. The width of the content below adds 1 for the same reason: from 40 to
    // 139 is 100 pixels.
    QCOMPARE(g.number.left(), g.label.right() + 1);
    QCOMPARE(g.number.width(),
             QFontMetrics(s.layout.Font()).horizontalAdvance(QStringLiteral("(12)")) + 2 * L::kTextPadding);
    QCOMPARE(g.Text(), g.label.united(g.number));
    QCOMPARE(g.Content(),
             QRect(g.check.left(), g.row.top(), g.number.right() - g.check.left() + 1, g.row.height()));
    // A node with OptionB has no box, but its column stays, so captions line up.
    s.b->SetFlag(kNoCheckBox, true);
    // Both b and a are top-level nodes, so their images line up only if the missing check box
    // still takes its space. The content, in contrast, starts at the image, as there is no box to
    // include.
    const RowBoxes nb = s.layout.BoxesOf(s.b);
    QVERIFY(nb.check.isEmpty());
    QCOMPARE(nb.image.left(), s.layout.BoxesOf(s.a).image.left());
    QCOMPARE(nb.Content().left(), nb.image.left());
    // Hidden rows have no boxes.
    s.model.SetExpanded(s.a, false);
    QVERIFY(s.layout.BoxesOf(s.a1).row.isEmpty());
}

// Moves the layout by two rows and 5 pixels and compares b, on row 3, with its boxes from before:
// its top goes from 3 * rowH to rowH.
void TestTreeLayout::scrolling() {
    Store s(Options(true, true, true, false, {}));
    const RowBoxes before = s.layout.BoxesOf(s.b);
    s.layout.SetTopRow(2);
    s.layout.SetXOffset(5);
    const RowBoxes after = s.layout.BoxesOf(s.b);
    const int rowH = s.layout.RowHeight();
    QCOMPARE(after.label, before.label.translated(-5, -2 * rowH));
    QCOMPARE(after.row, before.row.translated(0, -2 * rowH)); // the row keeps the viewport's width
    // Row numbers stay those of the whole tree, not of the viewport: y = 0 falls on row 2, and row
    // 3 starts at (3 - 2) * rowH.
    QCOMPARE(s.layout.RowAt(0), 2);
    QCOMPARE(s.layout.RowTop(3), rowH);
    QCOMPARE(s.layout.HitTest(after.label.center()).node, s.b);
}

void TestTreeLayout::hitTest_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("part");
    QTest::newRow("button") << "button" << int(TreeView::HitButton);
    QTest::newRow("indent left of the cell") << "indent" << int(TreeView::HitIndent);
    QTest::newRow("check box") << "check" << int(TreeView::HitCheckBox);
    // The gap counts as part of the check box, so a click slightly to its right still reaches it.
    QTest::newRow("gap after the check box") << "check gap" << int(TreeView::HitCheckBox);
    QTest::newRow("image") << "image" << int(TreeView::HitImage);
    QTest::newRow("caption") << "label" << int(TreeView::HitLabel);
    // The number has no part of its own: a hit on it reports the label.
    QTest::newRow("item number") << "number" << int(TreeView::HitLabel);
    QTest::newRow("right of the caption") << "right" << int(TreeView::HitRight);
    QTest::newRow("below the last row") << "below" << int(TreeView::HitNowhere);
    QTest::newRow("outside the viewport") << "outside" << int(TreeView::HitNowhere);
}

// Turns the name of each place into a point taken from a1's own boxes, so the test doesn't depend
// on the font's width.
void TestTreeLayout::hitTest() {
    QFETCH(QString, where);
    QFETCH(int, part);
    LayoutOptions o = Options(true, true, true, true, QSize(16, 16));
    o.itemNumbers = true;
    Store s(o);
    s.a1->EnsureExtra().itemNumber = 3;
    // a1 gets a child, so it has a button of its own.
    s.model.Insert(s.a1, SIZE_MAX, u"c", u"c", 0, -1);
    const RowBoxes g = s.layout.BoxesOf(s.a1);
    const int y = g.row.center().y();
    // Two of the points are fixed. "below" uses y = 99, which is under the four rows only while a
    // row is at most 24 pixels high (4 * 24 = 96; at 25 the last row would reach it). "outside"
    // uses x = 200, one past the last column, 199.
    QPoint p;
    if (where == "button")
        p = g.button.center();
    else if (where == "indent")
        p = QPoint(g.cell.left() - 3, y);
    else if (where == "check")
        p = g.check.center();
    else if (where == "check gap")
        p = QPoint(g.check.right() + L::kImageGap, y);
    else if (where == "image")
        p = g.image.center();
    else if (where == "label")
        p = g.label.center();
    else if (where == "number")
        p = g.number.center();
    else if (where == "right")
        p = QPoint(g.number.right() + 4, y);
    else if (where == "below")
        p = QPoint(g.label.center().x(), 99);
    else
        p = QPoint(200, y);
    const HitInfo hit = s.layout.HitTest(p);
    QCOMPARE(hit.part, part);
    QCOMPARE(hit.node, part == TreeView::HitNowhere ? nullptr : s.a1);
    // A miss must clear the node and the row as well as the part; a hit is on row 1, where a1
    // stands.
    QCOMPARE(hit.row, part == TreeView::HitNowhere ? -1 : 1);
}

using StoreChange = std::function<void(Store&)>;

void TestTreeLayout::paintedRowsDroppedByEveryChange_data() {
    QTest::addColumn<StoreChange>("change");
    // The control case: with nothing changed, the kept rows themselves must give the same hits as
    // a fresh layout.
    QTest::newRow("none") << StoreChange([](Store&) {});
    // The node goes with its record (no handle holds it): a kept row must not hand it out.
    QTest::newRow("remove") << StoreChange([](Store& s) { s.model.Remove(s.a1); });
    // Inserted at position 0, the new node takes row 1 and pushes a1 to row 2, so a row kept by
    // its number would name the wrong node.
    QTest::newRow("insert above") << StoreChange(
        [](Store& s) { s.model.Insert(s.a, 0, u"n", u"New", 0, -1); });
    QTest::newRow("collapse") << StoreChange([](Store& s) { s.model.SetExpanded(s.a, false); });
    // Has an effect only because the test gives a1 a child first; that child then takes row 2.
    QTest::newRow("expand") << StoreChange([](Store& s) { s.model.SetExpanded(s.a1, true); });
    QTest::newRow("select") << StoreChange([](Store& s) { s.model.SetCurrent(s.b); });
    QTest::newRow("caption") << StoreChange(
        [](Store& s) { static_cast<void>(TreeModel::SetCaption(s.a1, u"A much longer caption")); });
    QTest::newRow("bold") << StoreChange([](Store& s) { Node(s.a1).setBold(true); });
    // This and the changes below go to the layout, not the model, so no model listener is
    // involved: the layout itself has to see that the kept rows no longer apply.
    QTest::newRow("scroll down") << StoreChange([](Store& s) { s.layout.SetTopRow(1); });
    QTest::newRow("scroll right") << StoreChange([](Store& s) { s.layout.SetXOffset(7); });
    QTest::newRow("viewport") << StoreChange([](Store& s) { s.layout.SetViewportSize(QSize(120, 100)); });
    QTest::newRow("font") << StoreChange([](Store& s) {
        QFont big = s.layout.Font();
        big.setPointSizeF(big.pointSizeF() * 2);
        s.layout.SetFont(big);
    });
    QTest::newRow("options") << StoreChange(
        [](Store& s) { s.layout.SetOptions(Options(false, false, false, true, {})); });
}

// After a paint kept its rows, a change to the rows or the layout: every point of the viewport
// hits what a layout that never painted finds.
void TestTreeLayout::paintedRowsDroppedByEveryChange() {
    QFETCH(StoreChange, change);
    Store s(Options(true, true, true, false, {}));
    s.model.Insert(s.a1, SIZE_MAX, u"c", u"c", 0, -1); // a1 collapsed, with a child to expand
    const int visible = s.layout.VisibleRows();
    // Stands in for a paint: the kept set is begun at row 0 and then filled with the rows as laid
    // out now. It has to happen before the change, or there would be nothing stale to find.
    s.caches.paintedRows.Begin(0);
    // The viewport may have room for more rows than the tree has; the lookup then gives null and
    // nothing is kept for that row.
    for (std::int32_t row = 0; row < visible; ++row)
        if (NodeData* n = s.model.NodeAtRow(row))
            s.caches.paintedRows.Keep(row, n, s.layout.Row(n, s.model.Depth(n), row),
                                      s.model.TransientEpoch());
    change(s);
    // The reference layout has empty caches of its own but shares the model, so its node pointers
    // can be compared directly. It is made after the change and sees only the final state.
    PaintCaches freshCaches;
    TreeLayout fresh(s.model, freshCaches);
    // Each setting that a change may touch is copied over, up to the scroll offset. One left out
    // would make the two layouts differ for a reason that has nothing to do with kept rows.
    fresh.SetOptions(s.layout.Options());
    fresh.SetFont(s.layout.Font());
    fresh.SetViewportSize(s.layout.ViewportSize());
    fresh.SetTopRow(s.layout.TopRow());
    fresh.SetXOffset(s.layout.XOffset());
    // A grid of 34 by 40 points, 1,360 in all, over the original 200 x 100 area. After the
    // "viewport" change the points from x = 120 on lie outside, and both layouts must agree there
    // too.
    for (int y = 0; y < 100; y += 3) {
        for (int x = 0; x < 200; x += 5) {
            const HitInfo got = s.layout.HitTest(QPoint(x, y));
            const HitInfo want = fresh.HitTest(QPoint(x, y));
            QVERIFY2(got.node == want.node && got.part == want.part && got.row == want.row,
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
        }
    }
}

// Font metrics need a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestTreeLayout)
#include "tst_treelayout.moc"
