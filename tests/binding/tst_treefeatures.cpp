// The tree view's demonstration features, through real input and the pixels it paints: per-node
// and state colours, bold and no-box options, check boxes, label editing, drag and drop, history
// style and single expand, item numbers and info tips.

#include "binding/treetest.h"
#include "treecontrol/dragseam.h"
#include "treecontrol/treeview.h"

#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QToolTip>
#include <QtTest>
#include <functional>

using namespace ondo;
using platform::OleColor;

namespace {

// The largest difference in any one of the red, green and blue channels; alpha is left out. Pure
// red against (239, 10, 0) gives max(16, 10, 0) = 16.
int Distance(const QColor& a, const QColor& b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The colour in `box` that stands out most from `back`: the ink of the caption drawn there.
QColor Ink(const QImage& shot, const QRect& box, const QColor& back) {
    // Starting from the background itself, at distance 0, means a box with nothing drawn in it
    // returns `back`. The strict comparison below keeps the first of several equally distant
    // pixels. Blended glyph edges lie between the two colours, so the fullest stroke pixel wins
    // over them.
    QColor best = back;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (Distance(c, back) > Distance(best, back))
                best = c;
        }
    return best;
}

// Counts the pixels of `box` within `tolerance` of `colour`, the limit included: at tolerance 16,
// (239, 0, 0) counts as red and (238, 0, 0) does not. The tests compare the count with a low
// threshold, since how many pixels a shape covers depends on how it is drawn.
int CountNear(const QImage& shot, const QRect& box, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += Distance(shot.pixelColor(x, y), colour) <= tolerance ? 1 : 0;
    return n;
}

using treetest::EventRecorder;

// A window with one tree, "a" (a1, a2), "b" (b1), "c", and another widget to take the focus; the
// events of the features recorded with their arguments.
struct Fixture : treetest::TreeWindow {
    // The order of these three members matters: initialising `log` calls Populated(), which uses
    // both `tv` and `other`, so they must be declared, and thus set, before it.
    TreeView* tv = tree;
    QLineEdit* other;
    QStringList& log;

    // Builds and shows the tree first and attaches the recorder afterwards, so nothing raised
    // during set-up gets into the log. Because `log` is a reference to the recorder's own list, a
    // test's `f.log.clear()` empties the list that later events are added to.
    Fixture()
        : TreeWindow(QSize(340, 260), QRect(10, 10, 300, 200)), other(new QLineEdit(&window)),
          log(Populated()
                  .Record(EventRecorder::Checks | EventRecorder::LabelEdits | EventRecorder::DragStart |
                              EventRecorder::Drops | EventRecorder::Expansion,
                          true)
                  .log) {}

    // Gives every node a caption ending in its key: key "b" reads "IIII Caption b", the text the
    // label-edit and drag tests expect. Leaving out `parent` makes a top-level node.
    Node Add(const char* key, const Node& parent = Node()) {
        return TreeWindow::Add(key, parent, QStringLiteral("IIII Caption "));
    }

    // Drags over the tree as the window system would deliver it.
    void DragOver(QPoint p, const QMimeData* data) {
        // Both events are delivered synchronously to the viewport, and no leave event follows, so
        // the tree is still in the middle of a drag when this returns. The events carry just a
        // pointer to `data`, which stays the caller's.
        QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &move);
    }
    void Drop(QPoint p, const QMimeData* data) {
        // The tree gets enter, move and drop in the order of a real drag, so any state it keeps
        // from the hover is in place when the drop arrives.
        DragOver(p, data);
        QDropEvent drop(p, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &drop);
    }

private:
    // Leaves six nodes, three of them top-level, with "a" and "b" collapsed, so the rows on show
    // are a, b and c. Returns the window so that the constructor can chain Record() to it.
    TreeWindow& Populated() {
        tv->SetStyle(0);                      // text only: nothing but the caption (and check box) on a row
        other->setGeometry(10, 220, 100, 24); // owned by the window
        const Node a = Add("a");
        Add("a1", a);
        Add("a2", a);
        Add("b1", Add("b"));
        Add("c");
        Show();
        return *this;
    }
};

// Installs a drag runner for the life of the guard.
struct DragRunnerGuard {
    // The runner is global, and the destructor clears it instead of putting back an earlier one,
    // so guards must not be nested. A runner that captures local variables by reference needs its
    // guard declared after them; the guard then goes first.
    explicit DragRunnerGuard(DragRunner r) { SetDragRunner(std::move(r)); }
    ~DragRunnerGuard() { SetDragRunner(nullptr); }
};

} // namespace

// QtTest runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Every test builds its own Fixture, so tree, nodes and event log start
// afresh and no test relies on an earlier one.
class TestTreeFeatures : public QObject {
    Q_OBJECT
private slots:
    void coloursPaintedInEachState_data();
    void coloursPaintedInEachState();
    void optionABoldAndOptionBNoBox();
    void checkBoxes();
    void labelEdit_data();
    void labelEdit();
    void secondClickOnSelectedCaptionEdits();
    void dragStartsWithTheAllowedEffects_data();
    void dragStartsWithTheAllowedEffects();
    void dropRaisesDragDropRequest_data();
    void dropRaisesDragDropRequest();
    void dragAutoExpand();
    void historyStyle();
    void singleSelExpandsAndCollapses();
    void itemNumbersDrawn();
    void infoTipForCutOffCaptions();
};

// Each row names a state to bring about and the colours then expected. An OleColor holds red in
// its lowest byte: 0x0080FFFF is red 255, green 255, blue 128. The high bit in the last row's
// values marks system colours, window background and window text, which are resolved through the
// widget's palette.
void TestTreeFeatures::coloursPaintedInEachState_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("noCustomDraw");
    QTest::addColumn<OleColor>("back");
    QTest::addColumn<OleColor>("fore");
    // The node's own colours and its four state pairs, all distinct.
    QTest::newRow("normal") << "normal" << false << OleColor(0x0080FFFF) << OleColor(0x00800000);
    QTest::newRow("hot (DemoOption)") << "hot" << false << OleColor(0x00FFC0C0) << OleColor(0x00008000);
    QTest::newRow("hot (history style)")
        << "history hot" << false << OleColor(0x00FFC0C0) << OleColor(0x00008000);
    QTest::newRow("selected with focus") << "focus" << false << OleColor(0x00C0FFC0) << OleColor(0x000000A0);
    QTest::newRow("selected without focus")
        << "nofocus" << false << OleColor(0x00C0C0FF) << OleColor(0x00A000A0);
    QTest::newRow("drop target") << "drop" << false << OleColor(0x00E0E0E0) << OleColor(0x00006060);
    QTest::newRow("nocustomdraw ignores the node")
        << "normal" << true << OleColor(0x80000005) << OleColor(0x80000008);
}

// Gives node "b" all its colours at once, brings about one state through real input, then reads
// the background from the end of the row and the text colour from the caption. As every pair
// differs, a pair picked for the wrong state shows up as a wrong colour.
void TestTreeFeatures::coloursPaintedInEachState() {
    QFETCH(QString, state);
    QFETCH(bool, noCustomDraw);
    QFETCH(OleColor, back);
    QFETCH(OleColor, fore);
    Fixture f;
    f.tv->SetFullRowSelect(true);
    f.tv->SetNoCustomDraw(noCustomDraw);
    const Node n = f.N("b");
    n.SetBackColor(0x0080FFFF);
    n.SetForeColor(0x00800000);
    // The pairs by number: 1 is hot, 2 selected with the focus, 3 selected without it, 4 drop
    // target. They must match the rows of the data function.
    n.SetStateBackColor1(0x00FFC0C0);
    n.SetStateForeColor1(0x00008000);
    n.SetStateBackColor2(0x00C0FFC0);
    n.SetStateForeColor2(0x000000A0);
    n.SetStateBackColor3(0x00C0C0FF);
    n.SetStateForeColor3(0x00A000A0);
    n.SetStateBackColor4(0x00E0E0E0);
    n.SetStateForeColor4(0x00006060);
    QMimeData data;
    if (state == "hot" || state == "history hot") {
        if (state == "hot")
            f.tv->SetDemoOption(true);
        else
            f.tv->SetHistoryStyle(true);
        // The pointer comes from another row, so the move over the node is a real one.
        QTest::mouseMove(f.vp(), f.tv->VisualRect(f.N("c")).center());
        QTest::mouseMove(f.vp(), f.tv->VisualRect(n).center());
    } else if (state == "focus" || state == "nofocus") {
        // The "focus" state takes no step to set the focus: it relies on the tree holding it once
        // the window is shown. For "nofocus" the line edit takes it, and the wait ensures the tree
        // has lost it before any picture is taken.
        n.SetSelected(true);
        if (state == "nofocus") {
            f.other->setFocus();
            QTRY_VERIFY(!f.tv->hasFocus());
        }
    } else if (state == "drop") {
        // No drop or leave event follows, so the node is still the drop target when the picture is
        // taken.
        f.tv->SetOleDropMode(1);
        f.DragOver(f.tv->VisualRect(n).center(), &data);
    }
    // The sampled pixel lies two pixels in from the row's right end, clear of the caption's ink.
    // The comparison is retried with a new picture each time, which allows for a state change that
    // is painted late.
    const QRect row = f.Row("b");
    QTRY_COMPARE(f.Shot().pixelColor(row.right() - 2, row.center().y()),
                 *platform::ResolveColour(back, &f.tv->palette()));
    const QImage shot = f.Shot();
    const QColor backgroundColor = *platform::ResolveColour(back, &f.tv->palette());
    const QColor ink = Ink(shot, f.tv->VisualRect(n), backgroundColor);
    // The tolerance allows for strokes that never cover a whole pixel. In the "normal" row the ink
    // is (0, 0, 128) on (255, 255, 128): with plain blending a pixel covered 80% reads (51, 51,
    // 128), 51 away, and passes, while one covered 70% is about 77 away and fails.
    QVERIFY2(Distance(ink, *platform::ResolveColour(fore, &f.tv->palette())) <= 64,
             qPrintable(QStringLiteral("ink %1").arg(ink.name())));
    // The plain node next to it keeps the tree's colours.
    const QRect plain = f.Row("c");
    // In the two hot states the pointer was over this row a moment before, so this also checks
    // that "c" gave up its hot colour when the pointer left.
    QCOMPARE(shot.pixelColor(plain.right() - 2, plain.center().y()),
             *platform::ResolveColour(f.tv->BackColor(), &f.tv->palette()));
}

void TestTreeFeatures::optionABoldAndOptionBNoBox() {
    Fixture f;
    const int plainWidth = f.tv->VisualRect(f.N("a")).width();
    f.N("a").SetOptionA(true);
    QVERIFY(f.tv->VisualRect(f.N("a")).width() > plainWidth); // bold runs wider
    // OptionA is still set on the node here; switching custom drawing off must bring the caption
    // back to exactly its plain width, not just change how it is painted.
    f.tv->SetNoCustomDraw(true);
    QCOMPARE(f.tv->VisualRect(f.N("a")).width(), plainWidth);
    f.tv->SetNoCustomDraw(false);

    f.tv->SetCheckboxes(true);
    f.tv->SetColourSetting1(0x000000FF); // box frames in pure red
    f.N("b").SetOptionB(true);
    const QImage shot = f.Shot();
    // Left of the caption: where the box is drawn, or its room is kept.
    auto boxArea = [&](const char* key) {
        // Everything from the left edge up to, but not including, the caption's first column. With
        // the text-only style nothing but the check box is drawn there, so red pixels can come
        // from its frame alone. The frame of a 13-pixel square, one pixel thick, has 4 * 13 - 4 =
        // 48 of them, well over the 20 asked for.
        const treetest::RowBoxes g = f.Boxes(key);
        return QRect(0, g.row.top(), g.label.left(), g.row.height());
    };
    QVERIFY(CountNear(shot, boxArea("a"), Qt::red, 16) > 20);
    QCOMPARE(CountNear(shot, boxArea("b"), Qt::red, 16), 0);
    // Captions stay aligned: the node without a box keeps the box's room.
    QCOMPARE(f.tv->VisualRect(f.N("b")).left(), f.tv->VisualRect(f.N("c")).left());
}

// Checks the three ways to change a box: a click on it, Space on the selected node, and code. The
// first two raise NodeCheck with the new value and the last raises nothing. The recorder does not
// take selection events, so the SetSelected calls leave no trace in the log.
void TestTreeFeatures::checkBoxes() {
    Fixture f;
    f.tv->SetCheckboxes(true);
    f.tv->SetColourSetting2(0x00FF0000); // check marks in pure blue
    f.N("b").SetOptionB(true);
    auto box = [&](const char* key) {
        return f.Boxes(key).check.center();
    };
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, box("a"));
    QCOMPARE(f.log, QStringList({"NodeCheck(a,True)"}));
    QVERIFY(f.N("a").Checked());
    QVERIFY(f.tv->SelectedItem().IsNothing()); // the box does not select
    const QRect row = f.Row("a");
    // The mark is thin and may be blended at its edges, hence the wide tolerance and the low
    // count.
    QVERIFY(CountNear(f.Shot(), QRect(0, row.top(), f.tv->VisualRect(f.N("a")).left(), row.height()),
                      Qt::blue, 40) > 3);
    // Space toggles the selected node's box.
    f.N("a").SetSelected(true);
    // Keys go to the tree, which holds the focus, whereas mouse events go to its viewport.
    QTest::keyClick(f.tv, Qt::Key_Space);
    QCOMPARE(f.log, QStringList({"NodeCheck(a,True)", "NodeCheck(a,False)"}));
    QVERIFY(!f.N("a").Checked());
    // A node without a box: neither a click there nor Space checks it.
    f.log.clear();
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, box("b"));
    f.N("b").SetSelected(true);
    QTest::keyClick(f.tv, Qt::Key_Space);
    QCOMPARE(f.log, QStringList());
    QVERIFY(!f.N("b").Checked());
    // Setting Checked from code raises nothing.
    f.N("c").SetChecked(true);
    QCOMPARE(f.log, QStringList());
}

// The flow strings are more than labels: labelEdit() compares them whole and also tests how they
// begin ("clear") and end ("focus away", "Escape"), so rewording one changes what the test does.
// The events are logged as they stood before the test's own handler ran; that is why the
// cancelling rows still show False and the renaming row still shows New.
void TestTreeFeatures::labelEdit_data() {
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("caption");
    const QString old = QStringLiteral("IIII Caption b");
    QTest::newRow("Enter commits") << "type New, Enter"
                                   << QStringList{"BeforeLabelEdit(b,False)", "AfterLabelEdit(b,New,False)"}
                                   << "New";
    QTest::newRow("empty text") << "clear, Enter"
                                << QStringList{"BeforeLabelEdit(b,False)", "AfterLabelEdit(b,,False)"} << "";
    QTest::newRow("focus loss commits")
        << "type New, focus away" << QStringList{"BeforeLabelEdit(b,False)", "AfterLabelEdit(b,New,False)"}
        << "New";
    QTest::newRow("Cancel in BeforeLabelEdit")
        << "cancel before" << QStringList{"BeforeLabelEdit(b,False)"} << old;
    QTest::newRow("Cancel in AfterLabelEdit")
        << "cancel after" << QStringList{"BeforeLabelEdit(b,False)", "AfterLabelEdit(b,New,False)"} << old;
    QTest::newRow("the handler's NewString")
        << "rename" << QStringList{"BeforeLabelEdit(b,False)", "AfterLabelEdit(b,New,False)"} << "Renamed";
    QTest::newRow("Escape abandons") << "type New, Escape" << QStringList{"BeforeLabelEdit(b,False)"} << old;
    QTest::newRow("labeledit off") << "off" << QStringList{} << old;
}

// Opens the editor with F2, types or clears, ends the edit as the flow says, then compares the
// events and the caption left on the node. The handlers are connected after the fixture's
// recorder, and Qt calls slots in the order they were connected, so the recorder sees the
// arguments before these handlers change them.
void TestTreeFeatures::labelEdit() {
    QFETCH(QString, flow);
    QFETCH(QStringList, events);
    QFETCH(QString, caption);
    Fixture f;
    f.tv->SetLabelEdit(flow != "off");
    const Node b = f.N("b");
    b.SetSelected(true);
    if (flow == "cancel before")
        connect(f.tv, &TreeView::BeforeLabelEdit, f.tv, [](const Node&, bool& cancel) { cancel = true; });
    if (flow == "cancel after")
        connect(f.tv, &TreeView::AfterLabelEdit, f.tv,
                [](const Node&, QString&, bool& cancel) { cancel = true; });
    if (flow == "rename")
        connect(f.tv, &TreeView::AfterLabelEdit, f.tv, [](const Node&, QString& s, bool&) { s = "Renamed"; });
    QTest::keyClick(f.tv, Qt::Key_F2);
    auto* editor = f.vp()->findChild<QLineEdit*>();
    // In these two flows no editor may appear, so the typing is skipped, and the events and
    // unchanged caption are checked straight away.
    const bool opens = flow != "off" && flow != "cancel before";
    QCOMPARE(editor != nullptr && editor->isVisible(), opens);
    if (opens) {
        QCOMPARE(editor->text(), QStringLiteral("IIII Caption b"));
        // The text must not be sent before the editor has the focus, since the "focus away" flow
        // depends on the editor losing it. The editor opens with everything selected, so typing
        // "New" replaces the old caption instead of adding to it.
        QTRY_VERIFY(editor->hasFocus());
        if (flow.startsWith("clear"))
            QTest::keyClick(editor, Qt::Key_Backspace); // the whole caption is selected
        else
            QTest::keyClicks(editor, QStringLiteral("New"));
        if (flow.endsWith("focus away"))
            f.other->setFocus();
        else if (flow.endsWith("Escape"))
            QTest::keyClick(editor, Qt::Key_Escape);
        else
            QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!editor || !editor->isVisible());
    }
    QCOMPARE(f.log, events);
    QCOMPARE(b.Text(), caption);
    // After "focus away" the line edit keeps the focus, so that flow is left out here.
    if (flow != "type New, focus away" && opens)
        QTRY_VERIFY(f.tv->hasFocus()); // the focus goes back to the tree
}

void TestTreeFeatures::secondClickOnSelectedCaptionEdits() {
    Fixture f;
    f.tv->SetLabelEdit(true);
    const QPoint p = f.tv->VisualRect(f.N("c")).center();
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p); // selects
    QCOMPARE(f.log, QStringList());
    // The delay goes past the double-click interval, so the two clicks count as separate ones: at
    // an interval of 400 ms the second comes after 450 ms. The editor may open some time after the
    // click, which is why the next check is retried.
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, p, QApplication::doubleClickInterval() + 50);
    QTRY_VERIFY(f.vp()->findChild<QLineEdit*>() && f.vp()->findChild<QLineEdit*>()->isVisible());
    QCOMPARE(f.log, QStringList({"BeforeLabelEdit(c,False)"}));
}

// Effects are a bit set in which 1 is copy and 2 is move, the same values as Qt's actions; the
// default of 3 is both.
void TestTreeFeatures::dragStartsWithTheAllowedEffects_data() {
    QTest::addColumn<int>("handlerEffects"); // -1: the handler leaves the value
    QTest::addColumn<int>("actions");
    QTest::newRow("default: copy and move") << -1 << int(Qt::CopyAction | Qt::MoveAction);
    QTest::newRow("move only") << 2 << int(Qt::MoveAction);
    QTest::newRow("none: no drag") << 0 << 0;
}

// Replaces the real drag loop with a runner that notes what it was given and returns at once, so
// the test needs no drop target and cannot block. With effects 0 the runner must not be called at
// all, and `seen` keeps its empty initial value, which equals the expected 0.
void TestTreeFeatures::dragStartsWithTheAllowedEffects() {
    QFETCH(int, handlerEffects);
    QFETCH(int, actions);
    Fixture f;
    f.tv->SetOleDropMode(1);
    if (handlerEffects >= 0)
        connect(f.tv, &TreeView::OLEStartDrag, f.tv,
                [handlerEffects](QMimeData*, std::int32_t& effects) { effects = handlerEffects; });
    int runs = 0;
    Qt::DropActions seen;
    QString carried;
    DragRunnerGuard guard([&](QDrag& drag, Qt::DropActions allowed, Qt::DropAction) {
        ++runs;
        seen = allowed;
        carried = drag.mimeData()->text();
        return Qt::IgnoreAction;
    });
    const QPoint p = f.tv->VisualRect(f.N("b")).center();
    QTest::mousePress(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    // The move goes beyond the distance at which a press turns into a drag; at a distance of 10 it
    // covers 12 pixels. It has to come between the press and the release.
    QTest::mouseMove(f.vp(), p + QPoint(QApplication::startDragDistance() + 2, 0));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, Qt::NoModifier, p);
    // The logged 3 is the value offered to handlers. It is the same in every row because the
    // recorder runs before the handler that changes it.
    QCOMPARE(f.log, QStringList({"OLEStartDrag(IIII Caption b,3)"}));
    QCOMPARE(runs, actions ? 1 : 0);
    QCOMPARE(int(seen), actions);
    if (actions)
        QCOMPARE(carried, QStringLiteral("IIII Caption b"));
    // Nothing moved by itself.
    QCOMPARE(f.tv->GetNodes().Count(), 3);
    // A default-constructed Node stands for no node, so this says that "b" is still at the top
    // level.
    QCOMPARE(f.N("b").Parent(), Node());
}

// After the dragged text and the target node, the event tells whether the point was in the upper
// half of the row, then where it fell: 4 on the caption, 8 left of it, 32 right of it, 1 on no row
// at all.
void TestTreeFeatures::dropRaisesDragDropRequest_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("event");
    QTest::newRow("upper half of a caption") << "upper"
                                             << "DragDropRequest(dragged,c,True,4)";
    QTest::newRow("lower half, left of the caption") << "indent"
                                                     << "DragDropRequest(dragged,a1,False,8)";
    QTest::newRow("right of the caption") << "right"
                                          << "DragDropRequest(dragged,c,False,32)";
    QTest::newRow("below the last row") << "empty"
                                        << "DragDropRequest(dragged,none,False,1)";
}

void TestTreeFeatures::dropRaisesDragDropRequest() {
    QFETCH(QString, where);
    QFETCH(QString, event);
    Fixture f;
    f.tv->SetOleDropMode(1);
    // This must come before the boxes are taken: it gives a1 a row and moves "c" from the third
    // row to the fifth. Expanding from code raises no event, so the log still holds just the drop
    // at the end.
    f.N("a").SetExpanded(true);
    QMimeData data;
    data.setText(QStringLiteral("dragged"));
    const treetest::RowBoxes c = f.Boxes("c");
    const treetest::RowBoxes a1 = f.Boxes("a1");
    // Each point is set a few pixels inside its zone. For "empty" it is three row heights below
    // the last row: with rows of 16 pixels starting at 0, "c" covers 64 to 79 and the point is at
    // 127.
    QPoint p;
    if (where == "upper")
        p = QPoint(c.label.center().x(), c.row.top() + 2);
    else if (where == "indent")
        p = QPoint(a1.contentLeft - 4, a1.row.bottom() - 2);
    else if (where == "right")
        p = QPoint(c.Text().right() + 30, c.row.bottom() - 1);
    else
        p = QPoint(20, c.row.bottom() + 3 * f.tv->RowHeight());
    f.Drop(p, &data);
    QCOMPARE(f.log, QStringList({event}));
    // Count() gives the three top-level nodes, not all six.
    QCOMPARE(f.tv->GetNodes().Count(), 3); // the control moves nothing
}

void TestTreeFeatures::dragAutoExpand() {
    Fixture f;
    f.tv->SetOleDropMode(1);
    f.tv->SetDragAutoExpand(-1);
    QMimeData data;
    f.DragOver(f.tv->VisualRect(f.N("b")).center(), &data);
    // No more events are sent while this waits: the drag resting over "b" has to be enough to open
    // it. Unlike SetExpanded, this raises the expansion events.
    QTRY_VERIFY(f.N("b").Expanded());
    QCOMPARE(f.log, QStringList({"BeforeExpand(b)", "Expand(b)"}));
    // Ends the drag that DragOver left open while `data` still exists.
    QDragLeaveEvent leave;
    QApplication::sendEvent(f.vp(), &leave);
}

void TestTreeFeatures::historyStyle() {
    Fixture f;
    f.tv->SetHistoryStyle(true);
    f.tv->SetStyle(7); // lines and buttons are not drawn whatever the style
    QVERIFY(f.tv->HistoryStyle());
    const Node a = f.N("a");
    const Node b = f.N("b");
    QCOMPARE(f.tv->VisualRect(a).left(), f.tv->VisualRect(f.N("c")).left()); // no button column
    // Works out the row's position at each call, because expanding and collapsing "a" moves the
    // rows below it.
    auto click = [&](const Node& n) {
        QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.tv->VisualRect(n).center(), 0);
    };
    click(a);
    QVERIFY(a.Expanded());
    QCOMPARE(f.tv->SelectedItem(), a);
    click(a); // a single click toggles
    QVERIFY(!a.Expanded());
    click(a);
    f.log.clear();
    click(b); // expanding by the user collapses the expanded siblings
    // The sibling closes inside b's expansion, after BeforeExpand(b) and before Expand(b), so a
    // handler of Expand already finds "a" collapsed.
    QCOMPARE(f.log, QStringList({"BeforeExpand(b)", "BeforeCollapse(a)", "Collapse(a)", "Expand(b)"}));
    QVERIFY(b.Expanded() && !a.Expanded());
    // Changes from code change that node alone.
    a.SetExpanded(true);
    QVERIFY(a.Expanded() && b.Expanded());
    f.tv->SetHistoryStyle(false);
    QVERIFY(!f.tv->HistoryStyle());
}

// A click opens the clicked node and closes an open branch it does not belong to. The steps build
// on each other: a2 has a row to click because the first click opened "a", and "b" is still open
// at the end because "c" was selected by code, not by a click.
void TestTreeFeatures::singleSelExpandsAndCollapses() {
    Fixture f;
    f.tv->SetSingleSel(true);
    const Node a = f.N("a");
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.tv->VisualRect(a).center());
    QVERIFY(a.Expanded());
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.tv->VisualRect(f.N("a2")).center());
    QVERIFY(a.Expanded()); // a2 lies inside the branch: it stays open
    QTest::mouseClick(f.vp(), Qt::LeftButton, Qt::NoModifier, f.tv->VisualRect(f.N("b")).center());
    QVERIFY(!a.Expanded());
    QVERIFY(f.N("b").Expanded());
    f.N("c").SetSelected(true); // from code: nothing else changes
    QVERIFY(f.N("b").Expanded());
}

void TestTreeFeatures::itemNumbersDrawn() {
    Fixture f;
    f.tv->SetColourSetting3(0x00FF0000); // item numbers in pure blue
    f.N("b").SetItemNumber(42);
    // Counts blue in the strip between the caption and the viewport's right edge. QRect::right()
    // is the last column inside the caption, hence the +1 and -1: with right() at 99 and a
    // viewport 300 wide, the strip is columns 100 to 299.
    auto afterCaption = [&](const QImage& shot) {
        const QRect label = f.tv->VisualRect(f.N("b"));
        return CountNear(
            shot, QRect(label.right() + 1, label.top(), f.vp()->width() - label.right() - 1, label.height()),
            Qt::blue, 80);
    };
    QCOMPARE(afterCaption(f.Shot()), 0); // numbering off
    f.tv->SetItemNumbering(true);
    QVERIFY(f.tv->ItemNumbering());
    QVERIFY(afterCaption(f.Shot()) > 5);
    f.N("b").SetItemNumber(0); // 0 shows nothing
    QCOMPARE(afterCaption(f.Shot()), 0);
}

// The long caption cannot fit the 300-pixel tree, while that of "c" does. Its markup checks that
// the tip's text is escaped, since QToolTip would otherwise show it as rich text.
void TestTreeFeatures::infoTipForCutOffCaptions() {
    Fixture f;
    f.tv->SetDemoOption(true);
    const Node longNode =
        f.tv->GetNodes().Add(Node(), 0, QStringLiteral("long"),
                             QStringLiteral("<b>not bold</b> ") + QString(80, QLatin1Char('x')));
    // Sends the help event directly, with no hover delay. The point is near the caption's top left
    // corner because the middle of a cut-off caption may lie outside the viewport.
    auto tipAt = [&](const Node& n) {
        const QPoint p = f.tv->VisualRect(n).topLeft() + QPoint(4, 4);
        QHelpEvent help(QEvent::ToolTip, p, f.vp()->mapToGlobal(p));
        QApplication::sendEvent(f.vp(), &help);
    };
    tipAt(longNode);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("&lt;b&gt;not bold&lt;/b&gt;"))); // shown as typed
    QVERIFY(QToolTip::text().contains(QString(80, QLatin1Char('x'))));
    tipAt(f.N("c")); // fits: no tip
    // A tool tip may stay up briefly after being told to hide, so this is retried.
    QTRY_VERIFY(!QToolTip::isVisible());
}

// Supplies a main() that creates the application object, which must exist before any of the
// widgets.
QTEST_MAIN(TestTreeFeatures)
#include "tst_treefeatures.moc"
