// The calls of Qt's tree views on the core's tree view, each a change made by code: what each does
// to the tree, and that it raises no signal but fetchChildren() for the nodes with children on
// demand it opens. Also the node's tool and status tips, activation on a single click where the
// style asks for it, and alternating row colours.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/singleclickstyle.h"
#include "ondotreeview/typeahead.h"
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QToolTip>

#include <QtTest>
#include <functional>

using namespace OndoTreeView;
using coretreetest::SignalLog;

namespace {

// a (a1 (a11), a2), b (b1 (b11 (b111))), c (children on demand: c1, itself on demand: c11), then
// 40 leaves under d, so that the tree scrolls.
struct Window : coretreetest::TreeWindow<> {
    Node a, a1, a11, a2, b, b1, b11, b111, c, d;
    SignalLog* log = nullptr;

    Window() : TreeWindow({260, 240}) {
        a = tree->addNode(Node(), "a", "Alpha");
        a1 = tree->addNode(a, "a1", "Apple");
        a11 = tree->addNode(a1, "a11", "Apple pie");
        a2 = tree->addNode(a, "a2", "Apricot");
        b = tree->addNode(Node(), "b", "Beta");
        b1 = tree->addNode(b, "b1", "Banana");
        b11 = tree->addNode(b1, "b11", "Banana bread");
        b111 = tree->addNode(b11, "b111", "Banana bread slice");
        c = tree->addNode(Node(), "c", "Gamma");
        // From here on c counts as a node with children although it has none: they arrive only
        // when fetchChildren() is raised for it, so a log line shows exactly when it was opened.
        c.setChildrenOnDemand(true);
        d = tree->addNode(Node(), "d", "Delta");
        for (int i = 0; i < 40; ++i)
            tree->addNode(d, QStringLiteral("d%1").arg(i), QStringLiteral("Delta %1").arg(i));
        // Answers a fetch as a caller would. c1 is recognised by its key because it does not exist
        // yet when the lambda is made; c11 is a plain leaf, so a recursive expansion of c ends
        // there.
        QObject::connect(tree, &TreeView::fetchChildren, tree, [this](const Node& n) {
            if (n == c)
                tree->addNode(c, "c1", "Cherry").setChildrenOnDemand(true);
            else if (n.key() == "c1")
                tree->addNode(n, "c11", "Cherry stone");
        });
        // Made last, after the nodes are in, so that building the tree leaves nothing in the log.
        log = new SignalLog(tree);
    }
    // The keys of the expanded nodes, in display order of the whole tree.
    QStringList Expanded() const {
        // A null node stands for the top level, and the walk descends into collapsed nodes too. A
        // node left expanded inside a collapsed parent is therefore listed, which lets the tests
        // tell a closed branch from one whose inner nodes were closed as well.
        QStringList keys;
        std::function<void(const Node&)> walk = [&](const Node& n) {
            for (int i = 0; i < (n.isNull() ? tree->topLevelNodeCount() : n.childCount()); ++i) {
                const Node c = n.isNull() ? tree->topLevelNode(i) : n.child(i);
                if (c.isExpanded())
                    keys << c.key();
                walk(c);
            }
        };
        walk(Node());
        return keys;
    }
};

using Call = std::function<void(Window&)>;

// Catches the status tips a widget's window receives.
class StatusTips : public QObject {
public:
    QStringList tips;
    // Returns false so that the event still reaches the object it was sent to; the filter only
    // records.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StatusTip)
            tips << static_cast<QStatusTipEvent*>(event)->tip();
        return false;
    }
};

} // namespace

class TestCoreCalls : public QObject {
    Q_OBJECT

private slots:
    void expansionCalls_data() {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QStringList>("signalsRaised");
        // c is absent from the expected list: with nothing fetched it has no children to show, so
        // expandAll() leaves it closed. Leaves such as a2 and b111 are not listed as expanded
        // either.
        QTest::newRow("expandAll fetches nothing")
            << Call([](Window& w) { w.tree->expandAll(); }) << QStringList{"a", "a1", "b", "b1", "b11", "d"}
            << QStringList{};
        // Everything is opened first, so the empty list proves that nested nodes such as b11 are
        // closed too, and not only the top level that hides them.
        QTest::newRow("collapseAll") << Call([](Window& w) {
            w.tree->expandAll();
            w.tree->collapseAll();
        }) << QStringList{} << QStringList{};
        QTest::newRow("expandRecursively, all levels")
            << Call([](Window& w) { QVERIFY(w.tree->expandRecursively(w.b)); })
            << QStringList{"b", "b1", "b11"} << QStringList{};
        // The depth counts levels below the given node: 0 opens b alone, 1 opens b and b1, and b11
        // at two levels below stays closed.
        QTest::newRow("expandRecursively, one level below")
            << Call([](Window& w) { QVERIFY(w.tree->expandRecursively(w.b, 1)); }) << QStringList{"b", "b1"}
            << QStringList{};
        QTest::newRow("expandRecursively, the node alone")
            << Call([](Window& w) { QVERIFY(w.tree->expandRecursively(w.b, 0)); }) << QStringList{"b"}
            << QStringList{};
        // Opening c raises the first fetch, which adds c1; the expansion then goes on into the new
        // node and raises the second. c11 has no children, so neither a third signal nor a third
        // expanded key follows.
        QTest::newRow("expandRecursively fetches as far as it reaches")
            << Call([](Window& w) { QVERIFY(w.tree->expandRecursively(w.c)); }) << QStringList{"c", "c1"}
            << QStringList{"fetchChildren c", "fetchChildren c1"};
        QTest::newRow("expandRecursively, one level: c1 is not fetched")
            << Call([](Window& w) { QVERIFY(w.tree->expandRecursively(w.c, 0)); }) << QStringList{"c"}
            << QStringList{"fetchChildren c"};
        // Depth 0 means the top-level nodes themselves are opened. Unlike expandAll(), this call
        // fetches, so c is among them.
        QTest::newRow("expandToDepth 0") << Call([](Window& w) { w.tree->expandToDepth(0); })
                                         << QStringList{"a", "b", "c", "d"} << QStringList{"fetchChildren c"};
        // expandAll() has opened b11, which lies at depth 2, and expandToDepth(1) must close it
        // again: it is missing from the expected keys. c1 is at depth 1, hence the second fetch.
        QTest::newRow("expandToDepth 1 collapses deeper nodes")
            << Call([](Window& w) {
                   w.tree->expandAll();
                   w.tree->expandToDepth(1);
               })
            << QStringList{"a", "a1", "b", "b1", "c", "c1", "d"}
            << QStringList{"fetchChildren c", "fetchChildren c1"};
    }
    void expansionCalls() {
        QFETCH(Call, call);
        QFETCH(QStringList, expanded);
        QFETCH(QStringList, signalsRaised);
        Window w;
        QVERIFY(w.Show());
        // Showing the window may log lines of its own; from here on the log holds only what the
        // call raises.
        w.log->lines.clear();
        // A QVERIFY that fails inside one of the lambdas returns from the lambda alone, so the
        // comparisons below still run, but the test is marked as failed.
        call(w);
        QCOMPARE(w.Expanded(), expanded);
        QCOMPARE(w.log->lines, signalsRaised);
    }

    // A node is accepted only by the tree it belongs to; a null node, which belongs to none, is
    // refused in the same way.
    void expandRecursivelyRefusesAForeignNode() {
        Window w;
        TreeView other;
        const Node foreign = other.addNode(Node(), "x", "x");
        QVERIFY(!w.tree->expandRecursively(foreign));
        QVERIFY(!w.tree->expandRecursively(Node()));
    }

    void scrollTo_data() {
        QTest::addColumn<int>("hint");
        QTest::addColumn<int>("leaf");
        QTest::addColumn<int>("rowFromTop"); // where the leaf's row lands; -1: at the bottom
        QTest::newRow("ensure visible, below") << int(TreeView::EnsureVisible) << 30 << -1;
        QTest::newRow("at the top") << int(TreeView::PositionAtTop) << 20 << 0;
        QTest::newRow("at the bottom") << int(TreeView::PositionAtBottom) << 30 << -1;
        // Here -2 stands for the centre, which the test takes as row (visible - 1) / 2 of the
        // viewport.
        QTest::newRow("at the centre") << int(TreeView::PositionAtCenter) << 20 << -2;
        // With d open the tree has 44 rows, four top-level ones and 40 leaves, so leaf 39 is row
        // 43, the last. It cannot come to the top because nothing lies below it to fill the
        // viewport, and it ends at the bottom instead.
        QTest::newRow("at the top, near the end: as far as it goes")
            << int(TreeView::PositionAtTop) << 39 << -1;
    }
    void scrollTo() {
        QFETCH(int, hint);
        QFETCH(int, leaf);
        QFETCH(int, rowFromTop);
        Window w;
        QVERIFY(w.Show());
        const Node node = w.d.child(leaf);
        w.log->lines.clear();
        QVERIFY(w.tree->scrollTo(node, TreeView::ScrollHint(hint)));
        QVERIFY(w.d.isExpanded()); // the ancestors opened by code
        // Lets pending events run before the scroll position is read.
        QCoreApplication::processEvents();
        // Counts whole rows only: the division drops a row cut off at the bottom edge.
        const int visible = w.tree->viewport()->height() / w.tree->rowHeight();
        // The scroll bar counts in rows, so the difference is the leaf's row within the viewport.
        // If 12 whole rows fit, leaf 30 (row 34) is expected at 11, a scroll value of 23, and leaf
        // 20 (row 24) centred at 5, a value of 19.
        const int at = w.tree->rowOf(node) - w.tree->verticalScrollBar()->value();
        if (rowFromTop == -1)
            QCOMPARE(at, visible - 1);
        else if (rowFromTop == -2)
            QCOMPARE(at, (visible - 1) / 2);
        else
            QCOMPARE(at, rowFromTop);
        QCOMPARE(w.log->lines, QStringList());
    }

    void editOpensTheEditorWithoutARequest() {
        Window w;
        QVERIFY(w.Show());
        // Label editing is off, which keeps the user from starting an edit; a call from code opens
        // the editor all the same.
        QVERIFY(!w.tree->labelEditing());
        w.log->lines.clear();
        QVERIFY(w.tree->edit(w.b11)); // hidden in a collapsed branch: opened and shown
        // The editor is found by its object name, so renaming it in the tree breaks this test.
        QLineEdit* editor = w.tree->findChild<QLineEdit*>("ondoTreeViewLabelEditor");
        QVERIFY(editor);
        QVERIFY(w.b1.isExpanded());
        QCOMPARE(editor->text(), QStringLiteral("Banana bread"));
        QVERIFY(!w.tree->edit(w.a)); // one editor at a time
        // Opening b and b1 on the way to the node and opening the editor have raised nothing.
        QCOMPARE(w.log->lines, QStringList());
        editor->setText("Rye bread");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.log->lines, QStringList{"labelEdited Rye bread"}); // the user's commit
        QCOMPARE(w.b11.text(), QStringLiteral("Rye bread"));
        QVERIFY(!w.tree->edit(Node()));
    }

    void keyboardSearchSelectsAsTyped() {
        Window w;
        QVERIFY(w.Show());
        coretreetest::TypeAheadPauses clock;
        w.log->lines.clear();
        w.tree->keyboardSearch("g");
        QCOMPARE(w.tree->selectedNode(), w.c);
        // A search for "a" alone would have gone to Alpha; staying on Gamma shows that the letter
        // extended the prefix.
        w.tree->keyboardSearch("a"); // "ga", typed within the interval: Gamma still
        QCOMPARE(w.tree->selectedNode(), w.c);
        // Ends the typing interval. Without it the next letter would make the prefix "gab", which
        // no caption starts with. Beta lies above Gamma, so the new search also has to come round
        // to it.
        clock.Pause();
        w.tree->keyboardSearch("b"); // after a pause, a new prefix
        QCOMPARE(w.tree->selectedNode(), w.b);
        QCOMPARE(w.log->lines, QStringList());
    }

    void firstAndLastVisibleNodes() {
        Window w;
        QVERIFY(w.Show());
        QCOMPARE(w.tree->firstVisibleNode(), w.a);
        w.d.setExpanded(true);
        // The scroll bar has to learn of the 40 new rows first: QScrollBar bounds setValue() to
        // its current range, and 5 could be cut down.
        QCoreApplication::processEvents();
        w.tree->verticalScrollBar()->setValue(5);
        QCOMPARE(w.tree->firstVisibleNode(), w.tree->nodeAtRow(5));
        // Finds the row holding the viewport's lowest pixel, so a partly shown row counts. With
        // rows of 20 and a height of 240 this is 239 / 20 = 11, plus the 5 scrolled rows: 16.
        // Without the - 1 it would be 17, a row just below the edge.
        const int lastRow = (w.tree->viewport()->height() - 1) / w.tree->rowHeight() + 5;
        QCOMPARE(w.tree->lastVisibleNode(), w.tree->nodeAtRow(lastRow));
        TreeView empty;
        QVERIFY(empty.firstVisibleNode().isNull());
        QVERIFY(empty.lastVisibleNode().isNull());
    }

    void activatedOnASingleClickWhereTheStyleSaysSo() {
        Window w;
        SingleClickStyle style;
        w.tree->setStyle(&style);
        QVERIFY(w.Show());
        w.log->lines.clear();
        w.Click(w.At(w.b));
        QCOMPARE(w.log->lines,
                 (QStringList{"press", "selected b", "nodeClicked b", "activated b", "clicked", "release"}));
        // A double click then activates no more than its first click did.
        w.log->lines.clear();
        QTest::mouseDClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.b));
        QVERIFY(!w.log->lines.contains("activated b"));
        // setStyle() does not take ownership, and `style` is destroyed before the window, being
        // declared after it. The tree must let go of it first.
        w.tree->setStyle(nullptr);
    }

    void toolTips_data() {
        QTest::addColumn<bool>("captionToolTips");
        QTest::addColumn<bool>("hotTracking");
        QTest::addColumn<QString>("ownTip");
        QTest::addColumn<QString>("shown"); // empty: none
        // The markup at the end is there to show that a caption is escaped. The same text is
        // repeated in toolTips(), so change both together.
        const QString caption =
            "A caption far too long for the viewport of the tree, cut off at its edge <b>";
        QTest::newRow("none asked") << false << false << QString() << QString();
        QTest::newRow("cut-off caption") << true << false << QString() << caption;
        QTest::newRow("cut-off caption, hot tracking") << false << true << QString() << caption;
        QTest::newRow("the node's own") << false << false << "Own tip"
                                        << "Own tip";
        QTest::newRow("the node's own before the caption") << true << false << "Own tip"
                                                           << "Own tip";
    }
    void toolTips() {
        QFETCH(bool, captionToolTips);
        QFETCH(bool, hotTracking);
        QFETCH(QString, ownTip);
        QFETCH(QString, shown);
        Window w;
        const QString caption =
            "A caption far too long for the viewport of the tree, cut off at its edge <b>";
        const Node node = w.tree->addNode(Node(), "long", caption);
        node.setToolTip(ownTip);
        w.tree->setCaptionToolTips(captionToolTips);
        w.tree->setHotTracking(hotTracking);
        QVERIFY(w.Show());
        w.tree->scrollTo(node);
        QCoreApplication::processEvents();
        // A point just inside the row's rectangle, given to the event in viewport and in screen
        // coordinates.
        const QPoint at = w.tree->visualRect(node).topLeft() + QPoint(4, 4);
        QHelpEvent help(QEvent::ToolTip, at, w.tree->viewport()->mapToGlobal(at));
        // Sent directly, so the test does not depend on the delay before a resting mouse asks for
        // a tip.
        QCoreApplication::sendEvent(w.tree->viewport(), &help);
        // `shown` only decides whether a tip is expected at all; the text to look for below
        // follows from ownTip.
        if (shown.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
            return;
        }
        QTRY_VERIFY(QToolTip::isVisible());
        // A caption shows as typed, its markup escaped; the node's own tip as given.
        QVERIFY2(QToolTip::text().contains(ownTip.isEmpty() ? QString(caption).toHtmlEscaped() : ownTip),
                 qPrintable(QToolTip::text()));
        // QToolTip is shared by the whole application, so a tip left open would reach into the
        // next row of data.
        QToolTip::hideText();
    }

    void statusTipsGoToTheWindow() {
        Window w;
        w.a.setStatusTip("About Alpha");
        w.a2.setStatusTip("About Apricot");
        StatusTips tips;
        // Status tip events travel from a widget up through its parents, so a filter on the window
        // sees those the tree sends.
        w.window.installEventFilter(&tips);
        QVERIFY(w.Show());
        const auto hover = [&w](const Node& n) {
            w.Move(w.At(n));
        };
        w.a.setExpanded(true);
        QCoreApplication::processEvents();
        hover(w.a);
        hover(w.a1); // no tip: the shown one is cleared
        hover(w.a2);
        hover(w.a2); // the same row: nothing more
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w.tree->viewport(), &leave);
        // One entry for each change: a's tip, an empty one for a1, a2's tip, nothing for the
        // second move over a2, and an empty one when the mouse leaves.
        QCOMPARE(tips.tips, (QStringList{"About Alpha", "", "About Apricot", ""}));
    }

    void alternatingRowColors() {
        Window w;
        QSignalSpy changed(w.tree, &TreeView::alternatingRowColorsChanged);
        QPalette palette = w.tree->palette();
        // A colour set by the test makes the alternate row distinct whatever the platform's
        // palette.
        palette.setColor(QPalette::AlternateBase, QColor(0x20, 0x40, 0x60));
        w.tree->setPalette(palette);
        w.tree->setAlternatingRowColors(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(w.Show());
        const QImage shot = w.tree->viewport()->grab().toImage();
        // Near the right edge, beyond these short captions, so that the sampled pixel is
        // background and not text.
        const int right = w.tree->viewport()->width() - 2;
        const int rowH = w.tree->rowHeight();
        const auto at = [&shot](int x, int y) {
            // The image is in device pixels while rows are measured in logical ones: at a ratio of
            // 2 the point (200, 30) is read at (400, 60).
            return shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
        };
        // Samples the middle of rows 0, 1 and 2, which are a, b and c; for rows of 20 that is y =
        // 10, 30 and 50. The first row has the base colour and the alternate one starts at the
        // second.
        QCOMPARE(at(right, rowH / 2), w.tree->palette().color(QPalette::Base));
        QCOMPARE(at(right, rowH + rowH / 2), QColor(0x20, 0x40, 0x60));
        QCOMPARE(at(right, 2 * rowH + rowH / 2), w.tree->palette().color(QPalette::Base));
    }
};

// Creates the application object that widgets need and runs the private slots, calling a test once
// for each row of the _data() slot that bears its name.
QTEST_MAIN(TestCoreCalls)
#include "tst_corecalls.moc"
