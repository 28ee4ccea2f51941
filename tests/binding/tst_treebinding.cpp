// The program's binding over the core's tree view: what it translates and nothing of the core's
// behaviour. Colours read back in the program's form, the core's defaults as the system colours
// that name them; the program's integer settings become the core's enums, and a value out of range
// is run-time error 380; a sibling relative of another tree is refused; and while events are
// suppressed the core's signals reach no program handler. The table of the core's signals and the
// program's events (treecontrol/treeview.h), row by row: the event each signal raises, the numbers
// it carries (which the program logs), and what the handler's by-reference arguments do.

#include "binding/treetest.h"
#include "platform/forms/screen.h"
#include "platform/handles/syscolors.h"
#include "platform/runtime/errors.h"
#include "treecontrol/treeview.h"

#include "platform/errorof.h"
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>

#include <QtTest>
#include <functional>

using namespace ondo;
using Core = OndoTreeView::TreeView;
using platform::OleColor;
using platform::SystemColour;

using errorof::ErrorOf;

namespace {

// A tree whose program events are written down as lines, and whose handlers set the by-reference
// arguments as a row of the table asks.
struct EventLines {
    // Declared ahead of node, because members are initialised in declaration order and node's
    // initialiser adds to this tree.
    TreeView tree;
    // Added before the constructor body connects a handler, so whatever adding a node may raise
    // stays out of lines. Its key is the "n" that the expected lines end with or contain.
    Node node = treetest::Add(tree, "n");
    // One entry for each handler call, in the order of the calls; a row compares the whole list,
    // so an extra or a missing event fails it too.
    QStringList lines;
    // Written to the handler's flag also when false, so a row without cancelling states that
    // explicitly instead of relying on the value passed in.
    bool cancel = false;       // what a handler sets Cancel to
    // The mark for "leave alone" is -1 and not 0, because 0 is the very value the rows set to
    // swallow a key.
    std::int16_t zeroKey = -1; // set KeyCode or KeyAscii to this when not -1
    // Since empty means "leave the text", this cannot express a handler that clears the caption.
    QString newString;         // set NewString to this when not empty
    std::int32_t effects = -1; // set AllowedEffects to this when not -1

    // Connects a recording handler to the program's events. Handlers with by-reference arguments
    // write down the incoming value first and change it afterwards, so a line shows what the
    // program was given and the row's "back" column shows what its change did.
    EventLines() {
        // Formats floats with the same "%1 %2" pattern as Twips() below, so both sides of a
        // comparison round to the same text.
        const auto twips = [](float x, float y) {
            return QStringLiteral("%1 %2").arg(x).arg(y);
        };
        const auto key = [](const Node& n) {
            return n.Key();
        };
        // The copy capture is needed: twips and key are locals of the constructor, while the
        // handlers run long after it has returned. Capturing this gives access to lines and to the
        // settings, which a row may still change after construction. Capturing the lambdas by
        // reference would leave them dangling.
        QObject::connect(&tree, &TreeView::MouseDown, &tree, [=, this](auto& b, auto& s, float& x, float& y) {
            lines << QStringLiteral("MouseDown %1 %2 ").arg(b).arg(s) + twips(x, y);
        });
        QObject::connect(&tree, &TreeView::MouseUp, &tree, [=, this](auto& b, auto& s, float& x, float& y) {
            lines << QStringLiteral("MouseUp %1 %2 ").arg(b).arg(s) + twips(x, y);
        });
        QObject::connect(&tree, &TreeView::MouseMove, &tree, [=, this](auto& b, auto& s, float& x, float& y) {
            lines << QStringLiteral("MouseMove %1 %2 ").arg(b).arg(s) + twips(x, y);
        });
        QObject::connect(&tree, &TreeView::Click, &tree, [this] { lines << "Click"; });
        QObject::connect(&tree, &TreeView::DblClick, &tree, [this] { lines << "DblClick"; });
        QObject::connect(&tree, &TreeView::NodeClick, &tree,
                         [=, this](Node n) { lines << "NodeClick " + key(n); });
        QObject::connect(&tree, &TreeView::NodeDblClick, &tree,
                         [=, this](Node n) { lines << "NodeDblClick " + key(n); });
        QObject::connect(&tree, &TreeView::NodeRightClick, &tree,
                         [=, this](Node n) { lines << "NodeRightClick " + key(n); });
        QObject::connect(&tree, &TreeView::NodeCheck, &tree,
                         [=, this](Node n) { lines << "NodeCheck " + key(n); });
        // The veto flag comes by reference; assigning it is how the handler answers, and the
        // core's event is then read back through Veto().
        QObject::connect(&tree, &TreeView::BeforeExpand, &tree, [=, this](Node n, bool& c) {
            lines << "BeforeExpand " + key(n);
            c = cancel;
        });
        QObject::connect(&tree, &TreeView::Expand, &tree, [=, this](Node n) { lines << "Expand " + key(n); });
        QObject::connect(&tree, &TreeView::BeforeCollapse, &tree, [=, this](Node n, bool& c) {
            lines << "BeforeCollapse " + key(n);
            c = cancel;
        });
        QObject::connect(&tree, &TreeView::Collapse, &tree,
                         [=, this](Node n) { lines << "Collapse " + key(n); });
        // Carries no node, so the line is the bare event name even though the core's signal passes
        // one.
        QObject::connect(&tree, &TreeView::SelectedNodeChanged, &tree,
                         [this] { lines << "SelectedNodeChanged"; });
        // Logs the key before overwriting it: with zeroKey 0, Shift+F2 still gives "KeyDown 113
        // 1", and the zero shows up as an ignored core event.
        QObject::connect(&tree, &TreeView::KeyDown, &tree, [this](std::int16_t& k, std::int16_t& sh) {
            lines << QStringLiteral("KeyDown %1 %2").arg(k).arg(sh);
            if (zeroKey != -1)
                k = zeroKey;
        });
        QObject::connect(&tree, &TreeView::KeyPress, &tree, [this](std::int16_t& k) {
            lines << QStringLiteral("KeyPress %1").arg(k);
            if (zeroKey != -1)
                k = zeroKey;
        });
        QObject::connect(&tree, &TreeView::GotFocus, &tree, [this] { lines << "GotFocus"; });
        QObject::connect(&tree, &TreeView::LostFocus, &tree, [this] { lines << "LostFocus"; });
        QObject::connect(&tree, &TreeView::BeforeLabelEdit, &tree, [=, this](Node n, bool& c) {
            lines << "BeforeLabelEdit " + key(n);
            c = cancel;
        });
        // Text and veto are independent answers here: a row may replace the text, cancel, or do
        // neither. The line holds the text as typed, for example "AfterLabelEdit n typed", even
        // when newString then replaces it with "changed".
        QObject::connect(&tree, &TreeView::AfterLabelEdit, &tree, [=, this](Node n, QString& text, bool& c) {
            lines << "AfterLabelEdit " + key(n) + " " + text;
            if (!newString.isEmpty())
                text = newString;
            c = cancel;
        });
        // The allowed effects are logged as offered and narrowed afterwards, so the line reads 3
        // while the core's event ends up with 1.
        QObject::connect(&tree, &TreeView::OLEStartDrag, &tree,
                         [this](QMimeData* data, std::int32_t& allowed) {
                             lines << QStringLiteral("OLEStartDrag %1 %2").arg(data->text()).arg(allowed);
                             if (effects != -1)
                                 allowed = effects;
                         });
        // The bool is written as a number, so a drop above the node gives "1" between the key and
        // the hit code, as in "DragDropRequest dropped n 1 4".
        QObject::connect(&tree, &TreeView::DragDropRequest, &tree,
                         [=, this](QMimeData* data, Node n, bool above, std::int32_t hit) {
                             lines << QStringLiteral("DragDropRequest %1 %2 %3 %4")
                                          .arg(data->text(), key(n))
                                          .arg(above)
                                          .arg(hit);
                         });
    }
};

// One row of the table: the core signal emitted with its arguments, and what came back of them.
using CoreSignal = std::function<QString(EventLines&)>;

// The twips of a viewport point, as the program reads them.
QString Twips(int x, int y) {
    // The product is cast to float because the events carry float coordinates; comparing the text
    // of a double could differ in its last digits. The factor is asked of the platform for each
    // axis, so the expected lines do not depend on one screen resolution.
    return QStringLiteral("%1 %2")
        .arg(static_cast<float>(x * platform::TwipsPerPixelX()))
        .arg(static_cast<float>(y * platform::TwipsPerPixelY()));
}

// Turns the core event's accepted flag into text for the "back" column. Call it after the emit:
// the handlers are called directly during it, so their answer is in the event by then.
QString Veto(const OndoTreeView::TreeViewEvent& e) {
    return e.isAccepted() ? QStringLiteral("accepted") : QStringLiteral("ignored");
}

} // namespace

// QtTest runs the private slots as tests, apart from the one ending in _data, which feeds its rows
// to the slot of the same name. Each test builds its own trees, so none depends on what another
// left behind.
class TestTreeBinding : public QObject {
    Q_OBJECT

private slots:
    // Nothing has been assigned to the tree at first, so these getters have to express the core's
    // own defaults as system colours. A getter that returned the resolved RGB value instead would
    // fail here, whatever the theme.
    void defaultsReadBackAsSystemColours() {
        TreeView tv;
        QCOMPARE(tv.BackColor(), SystemColour(platform::COLOR_WINDOW));
        QCOMPARE(tv.ForeColor(), SystemColour(platform::COLOR_WINDOWTEXT));
        QCOMPARE(tv.LineColor(), SystemColour(platform::COLOR_BTNSHADOW));
        QCOMPARE(tv.SelectedBackColor(), SystemColour(platform::COLOR_HIGHLIGHT));
        QCOMPARE(tv.SelectedForeColor(), SystemColour(platform::COLOR_HIGHLIGHTTEXT));
        // These three settings are read as plain numbers and wrapped in OleColor to be comparable
        // with SystemColour().
        QCOMPARE(OleColor(tv.ColourSetting1()), SystemColour(platform::COLOR_BTNSHADOW));
        QCOMPARE(OleColor(tv.ColourSetting2()), SystemColour(platform::COLOR_WINDOWTEXT));
        QCOMPARE(OleColor(tv.ColourSetting3()), SystemColour(platform::COLOR_GRAYTEXT));
        // State colours are read through a node, not through the tree, so one has to exist first.
        const Node n = treetest::Add(tv, "n");
        QCOMPARE(n.StateForeColor(1), SystemColour(platform::COLOR_HOTLIGHT));
        QCOMPARE(n.StateBackColor(3), SystemColour(platform::COLOR_BTNFACE));
        QCOMPARE(n.StateForeColor(3), SystemColour(platform::COLOR_BTNTEXT));
        // Assigned values read back exactly, also one that names no colour; a system colour stays a
        // palette colour in the core, so it follows the theme.
        tv.SetColourSetting1(0x7f123456);
        QCOMPARE(tv.ColourSetting1(), 0x7f123456);
        tv.SetBackColor(SystemColour(platform::COLOR_INFOBK));
        QCOMPARE(tv.BackColor(), SystemColour(platform::COLOR_INFOBK));
        // Two separate facts: the core holds a palette reference rather than a fixed colour, and
        // it knows that the colour was assigned.
        QVERIFY(tv.color(Core::BackgroundColor).isPaletteColor());
        QVERIFY(tv.isColorSet(Core::BackgroundColor));
        // The foreground was read above but not assigned; reading a default must not mark it as
        // set.
        QVERIFY(!tv.isColorSet(Core::ForegroundColor));
    }

    // Each setting is written through the program's setter and read through the core's getter,
    // which shows the translation itself and not merely that a number was stored.
    void settingsBecomeTheCoresEnums() {
        TreeView tv;
        // One number selects a combination of parts: 5 turns on lines and images together.
        tv.SetStyle(5);
        QCOMPARE(tv.displayParts(), Core::DisplayParts(Core::Lines | Core::Images));
        tv.SetLineStyle(0);
        QCOMPARE(tv.lineStyle(), Core::TreeLines);
        tv.SetBorderStyle(0);
        QCOMPARE(tv.borderStyle(), Core::NoBorder);
        tv.SetOleDropMode(1);
        QCOMPARE(tv.dragMode(), Core::ManualDrag);
        // The program's form of true is -1: the core sees a plain bool, and reading the setting
        // back gives -1 again, not 1.
        tv.SetDragAutoExpand(-1);
        QVERIFY(tv.dragAutoExpand());
        QCOMPARE(tv.DragAutoExpand(), -1);
        // The sense is reversed between the two sides: "no custom draw" true means node formatting
        // false in the core.
        tv.SetNoCustomDraw(true);
        QVERIFY(!tv.nodeFormatting());
        // Each lambda has a type of its own, so std::function gives them a common one to loop
        // over. ErrorOf runs the setter and yields the number of the error it raised.
        for (const auto& bad :
             std::vector<std::function<void()>>{[&] { tv.SetStyle(8); }, [&] { tv.SetLineStyle(2); },
                                                [&] { tv.SetBorderStyle(-1); }, [&] { tv.SetOleDropMode(2); },
                                                [&] {
                                                    tv.SetForeColor(0x81000000);
                                                }})
            QCOMPARE(ErrorOf(bad), int(platform::kErrInvalidProperty));
        QCOMPARE(tv.Style(), 5); // unchanged by the refused value
    }

    // Adds to one tree next to a node of another, which has no sensible place to go. The error
    // number is the one for a removed node: to this tree, the foreign node is not among its own.
    void siblingOfAnotherTreeIsRefused() {
        TreeView tv, other;
        treetest::Add(tv, "a");
        const Node foreign = treetest::Add(other, "f");
        // The relationships that place the new node beside its relative.
        for (const int relationship : {tvwFirst, tvwLast, tvwNext, tvwPrevious})
            QCOMPARE(ErrorOf([&] { tv.GetNodes().Add(foreign, relationship, "x", "x"); }),
                     int(platform::kErrNodeRemoved));
        // One node in each tree, as before the four attempts: a refused add leaves nothing behind,
        // neither in the target nor in the relative's tree.
        QCOMPARE(tv.GetNodes().Count(), 1);
        QCOMPARE(other.GetNodes().Count(), 1);
    }

    // Builds the rows; nothing is emitted yet. Each row holds a function that sets up the
    // handlers' answers, emits one core signal and reports what the core's side holds, followed by
    // the expected lines and the expected report. The values must be streamed in the order of the
    // columns.
    void everyCoreSignalRaisesItsEvent_data() {
        QTest::addColumn<CoreSignal>("emitSignal");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("back"); // what the core's side holds afterwards
        using K = Qt::KeyboardModifiers;
        // The explicit CoreSignal is required: QtTest checks a value's type against its column,
        // and a bare lambda has a type of its own.
        QTest::newRow("mousePressed, left") << CoreSignal([](EventLines& e) {
            emit e.tree.mousePressed(Qt::LeftButton, K(), QPoint(10, 20));
            return QString();
        }) << QStringList{"MouseDown 1 0 " + Twips(10, 20)}
                                            << QString();
        QTest::newRow("mousePressed, right with Shift and Ctrl") << CoreSignal([](EventLines& e) {
            // Shift counts 1 and Ctrl 2, so the two together are logged as 3 after the right
            // button's 2.
            emit e.tree.mousePressed(Qt::RightButton, K(Qt::ShiftModifier | Qt::ControlModifier),
                                     QPoint(3, 4));
            return QString();
        }) << QStringList{"MouseDown 2 3 " + Twips(3, 4)} << QString();
        QTest::newRow("mouseReleased, middle with Alt") << CoreSignal([](EventLines& e) {
            // The 4s are unrelated: the first is the middle button, the second the Alt key.
            emit e.tree.mouseReleased(Qt::MiddleButton, K(Qt::AltModifier), QPoint(0, 7));
            return QString();
        }) << QStringList{"MouseUp 4 4 " + Twips(0, 7)} << QString();
        QTest::newRow("mouseMoved, two buttons held") << CoreSignal([](EventLines& e) {
            // While moving, the button number is the sum of those held: left 1 plus right 2 gives
            // 3.
            emit e.tree.mouseMoved(Qt::LeftButton | Qt::RightButton, K(), QPoint(5, 6));
            return QString();
        }) << QStringList{"MouseMove 3 0 " + Twips(5, 6)}
                                                      << QString();
        QTest::newRow("clicked") << CoreSignal([](EventLines& e) {
            emit e.tree.clicked();
            return QString();
        }) << QStringList{"Click"}
                                 << QString();
        QTest::newRow("doubleClicked") << CoreSignal([](EventLines& e) {
            emit e.tree.doubleClicked();
            return QString();
        }) << QStringList{"DblClick"} << QString();
        QTest::newRow("nodeClicked") << CoreSignal([](EventLines& e) {
            emit e.tree.nodeClicked(e.node.Core());
            return QString();
        }) << QStringList{"NodeClick n"}
                                     << QString();
        QTest::newRow("nodeDoubleClicked") << CoreSignal([](EventLines& e) {
            emit e.tree.nodeDoubleClicked(e.node.Core());
            return QString();
        }) << QStringList{"NodeDblClick n"} << QString();
        QTest::newRow("nodeRightClicked") << CoreSignal([](EventLines& e) {
            // The reason for the context menu, here the keyboard, is not part of the program's
            // event; the line names just the node.
            emit e.tree.nodeRightClicked(e.node.Core(), QContextMenuEvent::Keyboard);
            return QString();
        }) << QStringList{"NodeRightClick n"}
                                          << QString();
        QTest::newRow("nodeCheckToggled") << CoreSignal([](EventLines& e) {
            emit e.tree.nodeCheckToggled(e.node.Core());
            return QString();
        }) << QStringList{"NodeCheck n"} << QString();
        // Both answers are tried for the three requests that can be vetoed. The lambdas capture
        // cancel by value, because they run in the test function, after this loop has ended.
        for (const bool cancel : {false, true}) {
            const char* how = cancel ? ", cancelled" : "";
            QTest::addRow("expandRequested%s", how) << CoreSignal([cancel](EventLines& e) {
                e.cancel = cancel;
                // The event can live on the stack, since emit returns after the connected handlers
                // have run.
                OndoTreeView::NodeEvent event(e.node.Core());
                emit e.tree.expandRequested(&event);
                return Veto(event);
            }) << QStringList{"BeforeExpand n"} << (cancel ? "ignored" : "accepted");
            QTest::addRow("collapseRequested%s", how) << CoreSignal([cancel](EventLines& e) {
                e.cancel = cancel;
                OndoTreeView::NodeEvent event(e.node.Core());
                emit e.tree.collapseRequested(&event);
                return Veto(event);
            }) << QStringList{"BeforeCollapse n"} << (cancel ? "ignored" : "accepted");
            QTest::addRow("labelEditRequested%s", how) << CoreSignal([cancel](EventLines& e) {
                e.cancel = cancel;
                OndoTreeView::LabelEditEvent event(e.node.Core(), "n");
                emit e.tree.labelEditRequested(&event);
                return Veto(event);
            }) << QStringList{"BeforeLabelEdit n"} << (cancel ? "ignored" : "accepted");
        }
        QTest::newRow("expanded") << CoreSignal([](EventLines& e) {
            emit e.tree.expanded(e.node.Core());
            return QString();
        }) << QStringList{"Expand n"}
                                  << QString();
        QTest::newRow("collapsed") << CoreSignal([](EventLines& e) {
            emit e.tree.collapsed(e.node.Core());
            return QString();
        }) << QStringList{"Collapse n"}
                                   << QString();
        QTest::newRow("selectedNodeChanged") << CoreSignal([](EventLines& e) {
            emit e.tree.selectedNodeChanged(e.node.Core());
            return QString();
        }) << QStringList{"SelectedNodeChanged"}
                                             << QString();
        // -1 leaves the key as it came, 0 has the handler swallow it. Both are spelled as int16_t
        // so that the list has one element type, the same as zeroKey's.
        for (const std::int16_t zero : {std::int16_t(-1), std::int16_t(0)}) {
            const char* how = zero == 0 ? ", set to 0" : "";
            QTest::addRow("keyPressed, Shift+F2%s", how) << CoreSignal([zero](EventLines& e) {
                e.zeroKey = zero;
                // Logged as "KeyDown 113 1": the virtual key code of F2 is 113, unlike Qt's own
                // number for the key, and Shift is 1.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_F2, Qt::ShiftModifier);
                OndoTreeView::KeyEvent event(&key);
                emit e.tree.keyPressed(&event);
                return Veto(event);
            }) << QStringList{"KeyDown 113 1"} << (zero == 0 ? "ignored" : "accepted");
            QTest::addRow("characterTyped, a%s", how) << CoreSignal([zero](EventLines& e) {
                e.zeroKey = zero;
                // The event's text decides, not its key: "a" gives character code 97, where the
                // virtual key of the letter would be 65.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {}, "a");
                OndoTreeView::KeyEvent event(&key);
                emit e.tree.characterTyped(&event);
                return Veto(event);
            }) << QStringList{"KeyPress 97"} << (zero == 0 ? "ignored" : "accepted");
        }
        // With no number to hand to the program, no KeyDown is raised, and the event stays
        // accepted so that the core goes on with the key.
        QTest::newRow("keyPressed, a key without a virtual key") << CoreSignal([](EventLines& e) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, {});
            OndoTreeView::KeyEvent event(&key);
            emit e.tree.keyPressed(&event);
            return Veto(event);
        }) << QStringList{} << "accepted";
        QTest::newRow("focusGained") << CoreSignal([](EventLines& e) {
            emit e.tree.focusGained();
            return QString();
        }) << QStringList{"GotFocus"} << QString();
        QTest::newRow("focusLost") << CoreSignal([](EventLines& e) {
            emit e.tree.focusLost();
            return QString();
        }) << QStringList{"LostFocus"}
                                   << QString();
        QTest::newRow("labelEdited, the text changed") << CoreSignal([](EventLines& e) {
            // The handler's replacement must travel back into the core's event, so the report
            // joins the veto and the text: "accepted changed".
            e.newString = "changed";
            OndoTreeView::LabelEditEvent event(e.node.Core(), "typed");
            emit e.tree.labelEdited(&event);
            return Veto(event) + " " + event.text();
        }) << QStringList{"AfterLabelEdit n typed"} << "accepted changed";
        QTest::newRow("labelEdited, cancelled") << CoreSignal([](EventLines& e) {
            // newString stays empty here, so the text comes back as typed and the veto alone
            // changes.
            e.cancel = true;
            OndoTreeView::LabelEditEvent event(e.node.Core(), "typed");
            emit e.tree.labelEdited(&event);
            return Veto(event) + " " + event.text();
        }) << QStringList{"AfterLabelEdit n typed"}
                                                << "ignored typed";
        QTest::newRow("dragStarting, narrowed to copy") << CoreSignal([](EventLines& e) {
            // Copy 1 and move 2 are offered as 3; the handler sets 1, and the core's event must
            // then allow copying alone.
            e.effects = 1;
            QMimeData data;
            data.setText("n");
            OndoTreeView::DragStartEvent event(e.node.Core(), &data, Qt::CopyAction | Qt::MoveAction);
            emit e.tree.dragStarting(&event);
            return QString::number(event.supportedActions().toInt());
        }) << QStringList{"OLEStartDrag n 3"} << QString::number(int(Qt::CopyAction));
        // effects keeps its -1, so the handler writes nothing. Link 4 and move 2 are offered as 6
        // and must come back unchanged, with the link bit intact.
        QTest::newRow("dragStarting, link allowed") << CoreSignal([](EventLines& e) {
            QMimeData data;
            data.setText("n");
            OndoTreeView::DragStartEvent event(e.node.Core(), &data, Qt::LinkAction | Qt::MoveAction);
            emit e.tree.dragStarting(&event);
            return QString::number(event.supportedActions().toInt());
        }) << QStringList{"OLEStartDrag n 6"} << QString::number(int(Qt::LinkAction | Qt::MoveAction));
        // The hit codes are written out as numbers because the program logs and compares them;
        // they must stay as they are even if the core's enum is reordered.
        for (const auto& [part, hit] : std::vector<std::pair<Core::HitPart, int>>{{Core::HitNowhere, 1},
                                                                                  {Core::HitImage, 2},
                                                                                  {Core::HitLabel, 4},
                                                                                  {Core::HitIndent, 8},
                                                                                  {Core::HitButton, 16},
                                                                                  {Core::HitRight, 32},
                                                                                  {Core::HitCheckBox, 64}}) {
            // An ordinary copy of the structured binding, which some compilers do not let a lambda
            // capture directly. It is captured by value, so it outlives the loop.
            const Core::HitPart p = part;
            QTest::addRow("dropRequested, part %d", hit) << CoreSignal([p](EventLines& e) {
                QMimeData data;
                data.setText("dropped");
                emit e.tree.dropRequested(&data, e.node.Core(), true, p);
                return QString();
            }) << QStringList{QStringLiteral("DragDropRequest dropped n 1 %1").arg(hit)}
                                                         << QString();
        }
        // The core's request for children has no counterpart among the program's events, so the
        // expected list is empty.
        QTest::newRow("fetchChildren") << CoreSignal([](EventLines& e) {
            emit e.tree.fetchChildren(e.node.Core());
            return QString();
        }) << QStringList{} << QString();
    }
    // Runs once per row with a fresh EventLines, so cancel, zeroKey and the other answers of one
    // row do not leak into the next. emitSignal has to be called before lines is compared, since
    // that call fills it.
    void everyCoreSignalRaisesItsEvent() {
        QFETCH(CoreSignal, emitSignal);
        QFETCH(QStringList, lines);
        QFETCH(QString, back);
        EventLines e;
        QCOMPARE(emitSignal(e), back);
        QCOMPARE(e.lines, lines);
    }

    // Uses real mouse clicks in a shown window instead of emitting the signal by hand, so the
    // core's own path from click to nodeClicked is included.
    void suppressedEventsReachNoHandler() {
        treetest::TreeWindow w(QSize(300, 200), QRect(0, 0, 300, 200));
        const Node a = treetest::Add(*w.tree, "a");
        w.Show();
        // Two spies on the same object: one on the program's event, one on the core's signal
        // beneath it.
        QSignalSpy program(w.tree, &TreeView::NodeClick);
        QSignalSpy core(w.tree, &Core::nodeClicked);
        w.tree->SetEventsSuppressed(true);
        QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, treetest::Boxes(*w.tree, a).label.center());
        // Checked first for a reason: it proves that the click hit the node, so the zero on the
        // next line means suppression and not a missed click.
        QCOMPARE(core.count(), 1);
        QCOMPARE(program.count(), 0);
        w.tree->SetEventsSuppressed(false);
        QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, treetest::Boxes(*w.tree, a).label.center());
        // One and not two: the click made during suppression is dropped, not kept and delivered
        // once events are allowed again.
        QCOMPARE(program.count(), 1);
    }
};

// Supplies main() with the application object that widgets need. The include after it is required
// because the Q_OBJECT class is defined in a source file, so its generated code has to be compiled
// here, after the class.
QTEST_MAIN(TestTreeBinding)
#include "tst_treebinding.moc"
