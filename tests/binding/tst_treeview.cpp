// The tree view as a widget, driven by real mouse and key input: hit-testing, the events of each
// gesture with their argument values and order, Cancel, handlers that delete the event's node or
// run a modal loop, focus, scrolling, captions of any content, and no events once the hosting
// form's closing has begun.

#include "binding/treetest.h"
#include "binding/treetestaccess.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "treecontrol/treeview.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <functional>

using namespace ondo;

namespace {

using treetest::EventRecorder;
using treetest::Twips;

// What these tests follow: the gestures, expansion, check marks and the start of a drag.
constexpr unsigned kRecorded =
    EventRecorder::Gestures | EventRecorder::Expansion | EventRecorder::Checks | EventRecorder::DragStart;

// A window with one tree: "a" (children a1, a2, a3), "b" (child b1), "c"; every gesture's events
// recorded.
struct Fixture : treetest::TreeWindow {
    TreeView* tv = tree;

    Fixture() : TreeWindow(QSize(320, 260), QRect(10, 10, 300, 240)) {
        tv->SetStyle(2); // buttons and text: the button cell sits just left of the caption
        const Node a = Add("a");
        for (const char* k : {"a1", "a2", "a3"})
            Add(k, a);
        Add("b1", Add("b"));
        Add("c");
        Show();
        Record(kRecorded);
    }
    Node Add(const char* key, const Node& parent = Node()) {
        return TreeWindow::Add(key, parent, QStringLiteral("Caption "));
    }
};

class TreeForm : public platform::Form {
public:
    TreeForm() : Form("frmTreeTest", Design()) {}
    TreeView* tree = nullptr;
    std::function<void()> onQueryUnload;

protected:
    static platform::FormDesign Design() {
        platform::FormDesign d;
        d.caption = QStringLiteral("Tree form");
        d.clientLeft = 1500;
        d.clientTop = 1500;
        d.clientWidth = 4500;
        d.clientHeight = 3000;
        return d;
    }
    void BuildControls(QWidget* client) override {
        tree = new TreeView(client); // owned by the client area
        tree->SetName(QStringLiteral("tvwTest"));
        tree->Move(60, 60, 3000, 2400);
        auto* other = new QLineEdit(client); // owned by the client area
        other->setObjectName(QStringLiteral("other"));
        other->move(220, 10);
    }
    void ForgetControls() override { tree = nullptr; }
    void OnQueryUnload(int&, platform::UnloadMode) override {
        if (onQueryUnload)
            onQueryUnload();
    }
};

} // namespace

class TestTreeView : public QObject {
    Q_OBJECT
private slots:
    void hitTesting();
    void clickOnCaption();
    void clickOnButton_data();
    void clickOnButton();
    void cancelStopsTheChange_data();
    void cancelStopsTheChange();
    void doubleClick();
    void rightClick();
    void mouseMoveWithAndWithoutButton();
    void keys_data();
    void keys();
    void handlerSwallowsKey();
    void handlerDeletesTheEventsNode_data();
    void handlerDeletesTheEventsNode();
    void modalLoopInsideNodeRightClick();
    void modalLoopInsideMouseDownDropsThePress();
    void focusEvents();
    void wheelAndEnsureVisibleScroll();
    void captionsOfAnyContentDraw_data();
    void captionsOfAnyContentDraw();
    void noEventsOnceClosingBegan();
    void suppressedEvents();
};

void TestTreeView::hitTesting() {
    Fixture f;
    const int h = f.tv->RowHeight();
    QVERIFY(h > 0);
    QCOMPARE(f.tv->NodeAt(QPoint(f.Label("a").x(), h / 2)), f.N("a"));
    QCOMPARE(f.tv->NodeAt(QPoint(5, h + h / 2)), f.N("b"));  // the whole row counts, left of the caption too
    QVERIFY(f.tv->NodeAt(QPoint(5, 3 * h + 1)).IsNothing()); // below the last row
    f.N("a").SetExpanded(true);
    QCOMPARE(TreeTestAccess::RowCount(*f.tv), 6);
    QCOMPARE(f.tv->NodeAt(QPoint(f.Label("a2").x(), 2 * h + 1)), f.N("a2"));
    // Children are indented one level: their caption starts one indent further right.
    QVERIFY(f.tv->VisualRect(f.N("a1")).left() > f.tv->VisualRect(f.N("a")).left());
    QVERIFY(f.tv->VisualRect(f.N("b1")).isEmpty()); // hidden in a collapsed branch

    // Scrolled by two rows, the first row shows the third node.
    f.tv->resize(300, 3 * h + 2 * f.tv->frameWidth() + f.tv->horizontalScrollBar()->sizeHint().height());
    QCoreApplication::processEvents();
    f.tv->verticalScrollBar()->setValue(2);
    QCOMPARE(f.tv->NodeAt(QPoint(20, 1)), f.N("a2"));
    QCOMPARE(f.tv->VisualRect(f.N("a2")).top(), 0);
}

void TestTreeView::clickOnCaption() {
    Fixture f;
    const QPoint p = f.Label("b");
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(f.rec->log, QStringList({"MouseDown(1,0," + Twips(p) + ")", "SelectedNodeChanged(b)",
                                      "NodeClick(b)", "Click", "MouseUp(1,0," + Twips(p) + ")"}));
    QCOMPARE(f.tv->SelectedItem(), f.N("b"));
    // A second click on the selected node changes nothing in the selection; Shift and Ctrl are told.
    f.rec->log.clear();
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, p);
    QCOMPARE(f.rec->log, QStringList({"MouseDown(1,3," + Twips(p) + ")", "NodeClick(b)", "Click",
                                      "MouseUp(1,3," + Twips(p) + ")"}));
    // A click below the last row: no node, still a Click.
    f.rec->log.clear();
    const QPoint empty(30, 5 * f.tv->RowHeight());
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, empty);
    QCOMPARE(f.rec->log, QStringList({"MouseDown(1,0," + Twips(empty) + ")", "Click",
                                      "MouseUp(1,0," + Twips(empty) + ")"}));
    QCOMPARE(f.tv->SelectedItem(), f.N("b"));
}

void TestTreeView::clickOnButton_data() {
    QTest::addColumn<bool>("expandedBefore");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("expand") << false << QStringList{"BeforeExpand(a)", "Expand(a)"};
    QTest::newRow("collapse") << true << QStringList{"BeforeCollapse(a)", "Collapse(a)"};
}

void TestTreeView::clickOnButton() {
    QFETCH(bool, expandedBefore);
    QFETCH(QStringList, events);
    Fixture f;
    f.N("a").SetExpanded(expandedBefore);
    f.N("c").SetSelected(true);
    const QPoint p = f.Button("a");
    QCOMPARE(f.tv->NodeAt(p), f.N("a"));
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    const QStringList expected = QStringList{"MouseDown(1,0," + Twips(p) + ")"} + events +
                                 QStringList{"Click", "MouseUp(1,0," + Twips(p) + ")"};
    QCOMPARE(f.rec->log, expected);
    QCOMPARE(f.N("a").Expanded(), !expandedBefore);
    QCOMPARE(f.tv->SelectedItem(), f.N("c")); // the button does not select
    QCOMPARE(TreeTestAccess::RowCount(*f.tv), expandedBefore ? 3 : 6);
}

void TestTreeView::cancelStopsTheChange_data() {
    QTest::addColumn<bool>("expandedBefore");
    QTest::addColumn<int>("key");
    QTest::newRow("BeforeExpand by Right") << false << int(Qt::Key_Right);
    QTest::newRow("BeforeCollapse by Left") << true << int(Qt::Key_Left);
    QTest::newRow("BeforeExpand by +") << false << int(Qt::Key_Plus);
}

void TestTreeView::cancelStopsTheChange() {
    QFETCH(bool, expandedBefore);
    QFETCH(int, key);
    Fixture f;
    f.N("a").SetExpanded(expandedBefore);
    f.N("a").SetSelected(true);
    f.rec->cancelNext = true;
    QTest::keyClick(f.tv, Qt::Key(key));
    QCOMPARE(f.N("a").Expanded(), expandedBefore);
    QVERIFY(!f.rec->log.contains("Expand(a)"));
    QVERIFY(!f.rec->log.contains("Collapse(a)"));
    QVERIFY(f.rec->log.contains(expandedBefore ? "BeforeCollapse(a)" : "BeforeExpand(a)"));
    QCOMPARE(f.tv->SelectedItem(), f.N("a"));
}

void TestTreeView::doubleClick() {
    Fixture f;
    const QPoint p = f.Label("a");
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    f.rec->log.clear();
    QTest::mouseDClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    QCOMPARE(f.rec->log, QStringList({"MouseDown(1,0," + Twips(p) + ")", "NodeDblClick(a)", "DblClick",
                                      "BeforeExpand(a)", "Expand(a)", "MouseUp(1,0," + Twips(p) + ")"}));
    QVERIFY(f.N("a").Expanded());
}

void TestTreeView::rightClick() {
    Fixture f;
    f.N("c").SetSelected(true);
    const QPoint p = f.Label("b");
    QTest::mouseClick(f.vp(), Qt::RightButton, Qt::AltModifier, p);
    QCOMPARE(f.rec->log, QStringList({"MouseDown(2,4," + Twips(p) + ")", "NodeRightClick(b)",
                                      "MouseUp(2,4," + Twips(p) + ")"}));
    QCOMPARE(f.tv->SelectedItem(), f.N("c"));
    // Released over another node: no NodeRightClick.
    f.rec->log.clear();
    QTest::mousePress(f.vp(), Qt::RightButton, Qt::NoModifier, p);
    QTest::mouseRelease(f.vp(), Qt::RightButton, Qt::NoModifier, f.Label("c"));
    QVERIFY(!f.rec->log.join(' ').contains("NodeRightClick"));
    // The middle button: only MouseDown and MouseUp, with code 4.
    f.rec->log.clear();
    QTest::mouseClick(f.vp(), Qt::MiddleButton, Qt::NoModifier, p);
    QCOMPARE(f.rec->log, QStringList({"MouseDown(4,0," + Twips(p) + ")", "MouseUp(4,0," + Twips(p) + ")"}));
}

void TestTreeView::mouseMoveWithAndWithoutButton() {
    Fixture f;
    f.rec->recordMoves = true;
    // Without a button: the pointer moves over the tree (mouse tracking is on).
    const QPoint p = f.Label("c");
    QTest::mouseMove(f.vp(), p);
    QTRY_VERIFY(f.rec->log.contains("MouseMove(0,0," + Twips(p) + ")"));
    // With the left button held.
    f.rec->log.clear();
    QTest::mousePress(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    const QPoint q = p + QPoint(1, 1);
    QTest::mouseMove(f.vp(), q);
    QTRY_VERIFY(f.rec->log.contains("MouseMove(1,0," + Twips(q) + ")"));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, Qt::NoModifier, q);
}

void TestTreeView::keys_data() {
    QTest::addColumn<QString>("start"); // selected node before the key; "" for none
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("keyDown");
    QTest::addColumn<QString>("selected"); // after the key
    QTest::addColumn<bool>("aExpanded");
    // "a" starts expanded: rows a, a1, a2, a3, b, c.
    QTest::newRow("Down") << "a" << int(Qt::Key_Down) << 0 << "KeyDown(40,0)"
                          << "a1" << true;
    QTest::newRow("Shift+Down") << "a" << int(Qt::Key_Down) << int(Qt::ShiftModifier) << "KeyDown(40,1)"
                                << "a1" << true;
    QTest::newRow("Up") << "b" << int(Qt::Key_Up) << 0 << "KeyDown(38,0)"
                        << "a3" << true;
    QTest::newRow("Up at the top") << "a" << int(Qt::Key_Up) << 0 << "KeyDown(38,0)"
                                   << "a" << true;
    QTest::newRow("Down with no selection") << "" << int(Qt::Key_Down) << 0 << "KeyDown(40,0)"
                                            << "a" << true;
    QTest::newRow("Home") << "c" << int(Qt::Key_Home) << 0 << "KeyDown(36,0)"
                          << "a" << true;
    QTest::newRow("End") << "a" << int(Qt::Key_End) << 0 << "KeyDown(35,0)"
                         << "c" << true;
    QTest::newRow("PageDown") << "a" << int(Qt::Key_PageDown) << 0 << "KeyDown(34,0)"
                              << "c" << true;
    QTest::newRow("PageUp") << "c" << int(Qt::Key_PageUp) << 0 << "KeyDown(33,0)"
                            << "a" << true;
    QTest::newRow("Left collapses") << "a" << int(Qt::Key_Left) << 0 << "KeyDown(37,0)"
                                    << "a" << false;
    QTest::newRow("Left goes to the parent") << "a2" << int(Qt::Key_Left) << 0 << "KeyDown(37,0)"
                                             << "a" << true;
    QTest::newRow("Right goes to the first child") << "a" << int(Qt::Key_Right) << 0 << "KeyDown(39,0)"
                                                   << "a1" << true;
    QTest::newRow("minus collapses") << "a" << int(Qt::Key_Minus) << 0 << "KeyDown(189,0)"
                                     << "a" << false;
    QTest::newRow("keypad minus") << "a" << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << "KeyDown(109,0)"
                                  << "a" << false;
    QTest::newRow("a letter") << "a" << int(Qt::Key_Q) << 0 << "KeyDown(81,0)"
                              << "a" << true;
}

void TestTreeView::keys() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, keyDown);
    QFETCH(QString, selected);
    QFETCH(bool, aExpanded);
    Fixture f;
    f.tv->resize(300, 8 * f.tv->RowHeight()); // a page holds every row
    f.N("a").SetExpanded(true);
    if (!start.isEmpty())
        f.tv->GetNodes().Item(start).SetSelected(true);
    QTest::keyClick(f.tv, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A modifier raises its own KeyDown first (Shift is 16, with Shift 1).
    QVERIFY2(f.rec->log.contains(keyDown), qPrintable(f.rec->log.join(' ')));
    if (modifiers & Qt::ShiftModifier)
        QCOMPARE(f.rec->log.first(), QStringLiteral("KeyDown(16,1)"));
    QCOMPARE(treetest::Name(f.tv->SelectedItem()), selected);
    QCOMPARE(f.N("a").Expanded(), aExpanded);
    // The selection changed: exactly one SelectedNodeChanged, naming the new selection.
    const bool changed = selected != start;
    QCOMPARE(f.rec->log.count("SelectedNodeChanged(" + selected + ")"), changed ? 1 : 0);
}

void TestTreeView::handlerSwallowsKey() {
    Fixture f;
    f.N("a").SetSelected(true);
    QTest::keyClick(f.tv, Qt::Key_Plus);
    // '+' types a character: KeyDown, then KeyPress with its code, then it expands.
    QCOMPARE(f.rec->log, QStringList({"KeyDown(187,0)", "KeyPress(43)", "BeforeExpand(a)", "Expand(a)"}));
    f.rec->log.clear();
    f.rec->swallowKeys = true;
    QTest::keyClick(f.tv, Qt::Key_Minus);
    QTest::keyClick(f.tv, Qt::Key_Down);
    QCOMPARE(f.rec->log, QStringList({"KeyDown(189,0)", "KeyDown(40,0)"}));
    QVERIFY(f.N("a").Expanded());
    QCOMPARE(f.tv->SelectedItem(), f.N("a"));
}

void TestTreeView::handlerDeletesTheEventsNode_data() {
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("gesture");
    QTest::newRow("MouseDown") << "MouseDown"
                               << "click";
    QTest::newRow("SelectedNodeChanged") << "SelectedNodeChanged"
                                         << "click";
    QTest::newRow("NodeClick") << "NodeClick"
                               << "click";
    QTest::newRow("NodeDblClick") << "NodeDblClick"
                                  << "double";
    QTest::newRow("BeforeExpand") << "BeforeExpand"
                                  << "button";
    QTest::newRow("Expand") << "Expand"
                            << "button";
    QTest::newRow("NodeRightClick") << "NodeRightClick"
                                    << "right";
    QTest::newRow("KeyDown, then a Clear") << "KeyDown"
                                           << "key";
}

void TestTreeView::handlerDeletesTheEventsNode() {
    QFETCH(QString, event);
    QFETCH(QString, gesture);
    Fixture f;
    const Node a = f.N("a");
    const Node a2 = f.N("a2");
    auto kill = [&] {
        if (event == "KeyDown")
            f.tv->GetNodes().Clear();
        else if (!a.Removed())
            a.Delete();
    };
    auto onNode = [&](const Node&) {
        kill();
    };
    auto onCancellable = [&](const Node&, bool&) {
        kill();
    };
    if (event == "MouseDown")
        connect(f.tv, &TreeView::MouseDown, f.rec.get(),
                [&](std::int16_t&, std::int16_t&, float&, float&) { kill(); });
    if (event == "SelectedNodeChanged")
        connect(f.tv, &TreeView::SelectedNodeChanged, f.rec.get(), kill);
    if (event == "NodeClick")
        connect(f.tv, &TreeView::NodeClick, f.rec.get(), onNode);
    if (event == "NodeDblClick")
        connect(f.tv, &TreeView::NodeDblClick, f.rec.get(), onNode);
    if (event == "BeforeExpand")
        connect(f.tv, &TreeView::BeforeExpand, f.rec.get(), onCancellable);
    if (event == "Expand")
        connect(f.tv, &TreeView::Expand, f.rec.get(), onNode);
    if (event == "NodeRightClick")
        connect(f.tv, &TreeView::NodeRightClick, f.rec.get(), onNode);
    if (event == "KeyDown")
        connect(f.tv, &TreeView::KeyDown, f.rec.get(), [&](std::int16_t&, std::int16_t&) { kill(); });

    const QPoint p = gesture == "button" ? f.Button("a") : f.Label("a");
    if (gesture == "click") {
        QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    } else if (gesture == "double") {
        QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    } else if (gesture == "button") {
        QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    } else if (gesture == "right") {
        QTest::mouseClick(f.vp(), Qt::RightButton, Qt::NoModifier, p);
    } else {
        a.SetSelected(true);
        QTest::keyClick(f.tv, Qt::Key_Right);
    }
    QVERIFY(a.Removed());
    QVERIFY(a2.Removed());
    QVERIFY(TreeTestAccess::CheckIndex(*f.tv));
    // Before any repaint, the pointer's row already answers with the node it shows now.
    QCOMPARE(treetest::Name(f.tv->NodeAt(p)),
             gesture == "key" ? QStringLiteral("none") : QStringLiteral("b"));
    // The gesture ends cleanly: its last event is still raised, nothing names the removed node
    // after its removal, and the tree goes on working.
    if (gesture != "key")
        QVERIFY2(f.rec->log.last().startsWith("MouseUp"), qPrintable(f.rec->log.join(' ')));
    QVERIFY(!f.rec->log.contains("Expand(a)") || event == "Expand");
    QVERIFY(f.tv->SelectedItem().IsNothing() || !f.tv->SelectedItem().Removed());
    f.tv->viewport()->repaint();
    f.rec->log.clear();
    if (gesture != "key") {
        QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.Label("c"));
        QVERIFY(f.rec->log.contains("NodeClick(c)"));
    }
}

void TestTreeView::modalLoopInsideNodeRightClick() {
    Fixture f;
    f.tv->SetOleDropMode(1);
    // The handler opens a modal window, as the program's pop-up menu does, and the user clicks in
    // it; the tree must come out of it with no press held.
    QWidget popup;
    popup.resize(80, 40);
    auto* item = new QPushButton(QStringLiteral("Item"), &popup); // owned by the pop-up
    item->resize(80, 40);
    bool chosen = false;
    connect(f.tv, &TreeView::NodeRightClick, f.rec.get(), [&](const Node&) {
        QEventLoop loop;
        connect(item, &QPushButton::clicked, &loop, [&] {
            chosen = true;
            loop.quit();
        });
        popup.show();
        QTimer::singleShot(0, item, [item] { QTest::mouseClick(item, Qt::LeftButton); });
        loop.exec();
        popup.hide();
    });
    const QPoint p = f.Label("b");
    QTest::mouseClick(f.vp(), Qt::RightButton, Qt::NoModifier, p);
    QVERIFY(chosen);
    QCOMPARE(f.rec->log.last(), "MouseUp(2,0," + Twips(p) + ")");
    // Moving with no button after the menu starts no drag and raises no click.
    f.rec->log.clear();
    QTest::mouseMove(f.vp(), p + QPoint(30, 0));
    QTest::mouseMove(f.vp(), p + QPoint(60, 0));
    QCoreApplication::processEvents();
    QCOMPARE(f.rec->log, QStringList());
}

void TestTreeView::modalLoopInsideMouseDownDropsThePress() {
    Fixture f;
    f.tv->SetOleDropMode(1);
    // A modal loop inside MouseDown takes the button's release: the tree never sees it.
    // The loop takes input in another widget of the same window, so no focus change is involved.
    QPushButton other(QStringLiteral("Other"), &f.window);
    other.setFocusPolicy(Qt::NoFocus);
    other.move(0, 0);
    other.show();
    connect(f.tv, &TreeView::MouseDown, f.rec.get(),
            [&](std::int16_t& button, std::int16_t&, float&, float&) {
                if (button != 1)
                    return;
                QEventLoop loop;
                QTimer::singleShot(0, &other, [&] {
                    // The release lands in the other window; then a click there ends the loop.
                    QTest::mouseRelease(&other, Qt::LeftButton);
                    QTest::mouseClick(&other, Qt::LeftButton);
                    loop.quit();
                });
                loop.exec();
            });
    const QPoint p = f.Label("b");
    QTest::mousePress(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    f.rec->log.clear();
    // Later a drag-sized move that still reports the button held, and a stray release over the
    // node: neither a drag nor a click follows the press whose release the loop took.
    const QPoint q = p + QPoint(40, 0);
    QMouseEvent move(QEvent::MouseMove, q, f.vp()->mapToGlobal(q), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.vp(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, p, f.vp()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(f.vp(), &release);
    QVERIFY2(!f.rec->log.join(' ').contains("Click"), qPrintable(f.rec->log.join(' ')));
    QVERIFY(!f.rec->log.join(' ').contains("OLEStartDrag"));
}

void TestTreeView::focusEvents() {
    Fixture f;
    auto* other = new QLineEdit(&f.window); // owned by the window
    other->move(0, 250);
    other->show();
    other->setFocus();
    QTRY_COMPARE(f.rec->log, QStringList({"LostFocus"}));
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.Label("c"));
    QCOMPARE(f.rec->log.mid(0, 3),
             QStringList({"LostFocus", "GotFocus", "MouseDown(1,0," + Twips(f.Label("c")) + ")"}));
    // Hiding the focused tree moves the focus away: LostFocus.
    f.rec->log.clear();
    f.tv->hide();
    QTRY_COMPARE(f.rec->log, QStringList({"LostFocus"}));
}

void TestTreeView::wheelAndEnsureVisibleScroll() {
    Fixture f;
    const Node a = f.N("a");
    for (int i = 0; i < 200; ++i)
        a.Children().Add(Node(), tvwChild, QStringLiteral("x%1").arg(i), QStringLiteral("Entry %1").arg(i));
    a.SetExpanded(true);
    QCoreApplication::processEvents();
    QScrollBar* bar = f.tv->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    const QPoint at = f.Label("a");
    QWheelEvent wheel(at, f.vp()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.vp(), &wheel);
    QCOMPARE(bar->value(), QApplication::wheelScrollLines());
    QCOMPARE(f.tv->NodeAt(QPoint(30, 1)), TreeTestAccess::NodeAtRow(*f.tv, bar->value()));
    // EnsureVisible on a node in a collapsed branch, far below: the branch opens and it comes into view.
    const Node far = a.Children().Item(150);
    const Node hidden = f.N("b1");
    far.EnsureVisible();
    QTRY_VERIFY(f.tv->viewport()->rect().contains(f.tv->VisualRect(far)));
    hidden.EnsureVisible();
    QVERIFY(f.N("b").Expanded());
    QTRY_VERIFY(f.tv->viewport()->rect().contains(f.tv->VisualRect(hidden)));
    // Scrolling down, b1 comes in at the bottom edge: c, the row after it, stays out of view.
    QTRY_COMPARE(bar->value(), bar->maximum() - 1);
}

void TestTreeView::captionsOfAnyContentDraw_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty") << QString();
    QTest::newRow("one megabyte") << QString(512 * 1024, QLatin1Char('W'));
    QTest::newRow("newlines and tabs") << QStringLiteral("first\nsecond\r\n\tthird");
    QTest::newRow("right to left") << QStringLiteral(
        "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627 abc");
    QTest::newRow("unpaired surrogates") << QString(QChar(0xdc00)) + QStringLiteral("x") + QChar(0xd800);
    QTest::newRow("surrogate pair cut at the limit")
        << QString(4095, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600");
    QTest::newRow("markup") << QStringLiteral("<b>bold?</b> &amp; <img src=x>");
    QTest::newRow("combining marks") << QStringLiteral("e\u0301\u0301\u0301 n\u0303");
}

void TestTreeView::captionsOfAnyContentDraw() {
    QFETCH(QString, caption);
    Fixture f;
    const Node n = f.tv->GetNodes().Add(Node(), tvwFirst, QStringLiteral("odd"), caption);
    n.SetSelected(true);
    n.EnsureVisible();
    const QImage shot = f.tv->grab().toImage();
    QVERIFY(!shot.isNull());
    QCOMPARE(n.Text(), caption); // the property keeps the whole text
    const QRect r = f.tv->VisualRect(n);
    QVERIFY(r.height() == f.tv->RowHeight());
    QVERIFY(r.width() >= 0);
    // The tree stays usable: a click on that row selects and clicks it.
    f.N("a").SetSelected(true);
    f.rec->log.clear();
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 1, r.center().y()));
    QVERIFY(f.rec->log.contains("NodeClick(odd)"));
}

void TestTreeView::noEventsOnceClosingBegan() {
    auto form = std::make_shared<TreeForm>();
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
    TreeView* tv = form->tree;
    tv->GetNodes().Add(Node(), tvwFirst, QStringLiteral("k"), QStringLiteral("Node"));
    tv->setFocus();
    QTRY_VERIFY(tv->hasFocus());
    EventRecorder rec(*tv, kRecorded);
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tv->VisualRect(TreeTestAccess::NodeAtRow(*tv, 0)).center());
    QVERIFY(rec.log.contains("NodeClick(k)"));
    rec.log.clear();
    // While the form asks whether it may close, and while it goes, the tree raises nothing: not for
    // a click, not for the focus moving away, not for a key.
    form->onQueryUnload = [&] {
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tv->VisualRect(TreeTestAccess::NodeAtRow(*tv, 0)).center());
        QTest::keyClick(tv, Qt::Key_Down);
        form->Window()->findChild<QLineEdit*>(QStringLiteral("other"))->setFocus();
        QCoreApplication::processEvents();
    };
    form->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rec.log, QStringList());
}

void TestTreeView::suppressedEvents() {
    Fixture f;
    f.tv->SetEventsSuppressed(true);
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.Label("b"));
    QTest::keyClick(f.tv, Qt::Key_Down);
    QCOMPARE(f.rec->log, QStringList());
    // The tree still works; only the events are held back.
    QCOMPARE(f.tv->SelectedItem(), f.N("c"));
    f.tv->SetEventsSuppressed(false);
    QTest::keyClick(f.tv, Qt::Key_Up);
    QCOMPARE(f.rec->log, QStringList({"KeyDown(38,0)", "SelectedNodeChanged(b)"}));
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
