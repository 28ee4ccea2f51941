// The order of the signals of every gesture, as the tree view's header gives it: one row per gesture
// the header names, run with real input on a shown tree, and the signals it raised compared with
// the documented order.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>

#include <QtTest>
#include <functional>

using namespace OndoTreeView;
using coretreetest::SignalLog;

namespace {

// A tree whose drags end on the tree itself at once: a drop on `dropAt`, through the drag events Qt
// would send.
class DroppingTree : public TreeView {
public:
    // Where the simulated drop lands, in viewport coordinates. Rows that drag set it in their
    // setUp, so the target row has to stay where it was until the drag starts.
    QPoint dropAt{5, 5};

protected:
    // Stands in for the blocking drag loop: both events are sent straight to the viewport before
    // this returns. dropRequested therefore comes while the mouse button is still down, which is
    // why the drag rows expect it before "release".
    Qt::DropAction execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction) override {
        // The enter event comes first, as in a real drag, so the tree sees the mime data and the
        // offered actions before it is asked to take the drop.
        QDragEnterEvent enter(dropAt, actions, drag->mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport(), &enter);
        QDropEvent drop(dropAt, actions, drag->mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport(), &drop);
        // The result is fixed and does not depend on whether the tree accepted the drop.
        return Qt::CopyAction;
    }
};

// a (open: a1, a2), b (closed: b1), c (children on demand: c1 comes when it opens), d; an edit box
// to take the focus.
struct Window : coretreetest::TreeWindow<DroppingTree> {
    // The keys passed to addNode() repeat these names, so "selected b" in an expected list means
    // the node held in b. Lines about labels and drags show the caption instead, such as Beta.
    Node a, a1, a2, b, b1, c, d;
    SignalLog* log = nullptr;

    // Leaves the visible rows in the order a, a1, a2, b, c, d, with b closed, c childless and
    // nothing selected by the constructor. Many expected lists rest on this order, for example
    // Down from a1 reaching a2, or b moving up two rows when a closes, so adding a node or opening
    // another one changes them.
    Window() : TreeWindow({300, 260}, coretreetest::EditBox::Below) {
        a = tree->addNode(Node(), "a", "Alpha");
        a1 = tree->addNode(a, "a1", "Apple");
        a2 = tree->addNode(a, "a2", "Apricot");
        b = tree->addNode(Node(), "b", "Beta");
        b1 = tree->addNode(b, "b1", "Banana");
        c = tree->addNode(Node(), "c", "Gamma");
        // Gives c something to open although it has no child yet. Opening it raises fetchChildren,
        // and the handler connected below adds c1.
        c.setChildrenOnDemand(true);
        d = tree->addNode(Node(), "d", "Delta");
        a.setExpanded(true);
        // The lambda keeps this Window's address to reach c and tree, so a Window must stay where
        // it was built. Passing tree as the context ends the connection with the tree.
        QObject::connect(tree, &TreeView::fetchChildren, tree, [this](const Node& n) {
            if (n == c)
                tree->addNode(c, "c1", "Cherry");
        });
        log = new SignalLog(tree);
    }
    // Clicks the middle of a node's part instead of a bare point. This name hides the base class's
    // Click(), so the call inside, and the rows that click at a point, have to name TreeWindow.
    void Click(const Node& n, TreeView::HitPart part = TreeView::HitLabel,
               Qt::MouseButton button = Qt::LeftButton) {
        TreeWindow::Click(At(n, part), button);
    }
    // The second press of a double click, as Qt delivers it after a first click.
    void DoubleClick(const Node& n, TreeView::HitPart part = TreeView::HitLabel) {
        // A complete first click, whose effects stay in place: it selects the row, or toggles the
        // branch when the part is the button. Its signals are dropped by the clear that follows,
        // so the expected lists hold the second press alone.
        QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(n, part));
        log->lines.clear();
        QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, At(n, part));
        // The release is sent on its own and accounts for the closing "release" in the double
        // click rows.
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(n, part));
    }
    // Finds the label editor by object name, which keeps it apart from the other line edit in the
    // window. The result is null while no such editor exists, so callers can poll it until editing
    // starts.
    QLineEdit* Editor() const { return tree->findChild<QLineEdit*>("ondoTreeViewLabelEditor"); }
};

// One test row's behaviour. Both functions take the Window as an argument because the rows are
// built before any Window exists; gestures() makes one for the row and passes it to both.
struct Gesture {
    std::function<void(Window&)> setUp; // the state before: settings, selection
    std::function<void(Window&)> act;   // the user's input
};

} // namespace

// Qt Test runs gestures() once for each row that gestures_data() adds. A row gets its own Window,
// so settings, selection and open branches do not carry over to the next one.
class TestCoreEventOrder : public QObject {
    Q_OBJECT

private slots:
    // Fills the table. An expected list is the whole log of the gesture, in order, so an extra
    // signal fails a row just as a missing one does. Lines for pointer movement, check state
    // changes and selection changes appear where a row turns on withMoves, withChecks or
    // withSelection; a row that leaves them off says nothing about those signals.
    void gestures_data() {
        // The column names must match the variable names in gestures()' QFETCH calls, and the
        // order of the columns must match the order of the << values in the rows.
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QStringList>("expected");
        // For gestures that start from the tree just as Window builds it, with no selection.
        const auto none = [](Window&) {
        };
        // The signals this raises do not reach the expected lists, since gestures() clears the log
        // after setUp.
        const auto selectA1 = [](Window& w) {
            w.a1.setSelected(true);
        };

        // Left presses on a row.
        QTest::newRow("click on a caption")
            << Gesture{none,
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"press", "selected b", "nodeClicked b", "clicked", "release"};
        // With b selected beforehand the same click has no "selected b" line: selecting the
        // selected node again is no change, yet nodeClicked is still raised.
        QTest::newRow("click on the selected caption")
            << Gesture{[](Window& w) { w.b.setSelected(true); },
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"press", "nodeClicked b", "clicked", "release"};
        // The previous selection's branch collapses below the pressed row, or above it, which moves
        // the pressed row away from the pointer: no nodeClicked() then.
        QTest::newRow("click, single expand")
            << Gesture{[](Window& w) {
                           // Leaves two branches open at the click, a by the constructor and b
                           // here. The click on a2 moves the selection out of b, so b closes; b
                           // lies below a2, so a2 stays under the pointer and nodeClicked follows.
                           w.tree->setSingleExpand(true);
                           w.b.setExpanded(true);
                           w.b1.setSelected(true);
                       },
                       [](Window& w) {
                           w.Click(w.a2);
                       }}
            << QStringList{"press",   "selected a2", "collapseRequested b", "collapsed b", "nodeClicked a2",
                           "clicked", "release"};
        QTest::newRow("click, single expand, the pressed row moved")
            << Gesture{[](Window& w) {
                           // The click on b moves the selection out of a, so a closes and b opens.
                           // The rows a, a1, a2, b, c, d become a, b, b1, c, d: b goes from the
                           // fourth row to the second and the pointer is left over c. That is why
                           // "clicked" comes without "nodeClicked b".
                           w.tree->setSingleExpand(true);
                           w.a1.setSelected(true);
                       },
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"press",
                           "selected b",
                           "collapseRequested a",
                           "collapsed a",
                           "expandRequested b",
                           "expanded b",
                           "clicked",
                           "release"};
        // fetchChildren falls between expandRequested and expanded, so c1 is already in the tree
        // when expanded is raised. No branch above c closes here, so c keeps its place and
        // nodeClicked is raised.
        QTest::newRow("click, single expand, children on demand")
            << Gesture{[](Window& w) { w.tree->setSingleExpand(true); },
                       [](Window& w) {
                           w.Click(w.c);
                       }}
            << QStringList{"press",      "selected c",    "expandRequested c", "fetchChildren c",
                           "expanded c", "nodeClicked c", "clicked",           "release"};
        // The open sibling a closes between b's request and b's expanded, which differs from
        // single expand, where the old branch closes before the request. Closing a moves b up two
        // rows, so there is no nodeClicked.
        QTest::newRow("click, history style, on a closed node")
            << Gesture{[](Window& w) { w.tree->setHistoryStyle(true); },
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"press",       "selected b", "expandRequested b", "collapseRequested a",
                           "collapsed a", "expanded b", "clicked",           "release"};
        // Clicking an open node closes it. Here a is the first row and does not move when its
        // children go, so nodeClicked a is still raised.
        QTest::newRow("click, history style, on an open node")
            << Gesture{[](Window& w) { w.tree->setHistoryStyle(true); },
                       [](Window& w) {
                           w.Click(w.a);
                       }}
            << QStringList{"press",   "selected a", "collapseRequested a", "collapsed a", "nodeClicked a",
                           "clicked", "release"};
        QTest::newRow("second click on the selected caption, label editing")
            << Gesture{[](Window& w) {
                           w.tree->setLabelEditing(true);
                           w.b.setSelected(true);
                       },
                       [](Window& w) {
                           w.Click(w.b);
                           // The editor opens some time after the release, so the row has to wait
                           // for it; otherwise the log would be compared before labelEditRequested
                           // had arrived.
                           QTRY_VERIFY(w.Editor());
                       }}
            << QStringList{"press", "nodeClicked b", "clicked", "release", "labelEditRequested Beta"};

        // Presses on a button, a check box, empty space.
        QTest::newRow("click on a button, expanding")
            << Gesture{none,
                       [](Window& w) {
                           w.Click(w.b, TreeView::HitButton);
                       }}
            << QStringList{"press", "expandRequested b", "expanded b", "clicked", "release"};
        // Closing a hides the selected a1, so the selection moves up to a. "selected a" comes
        // after "collapsed a", when the branch is already closed.
        QTest::newRow("click on a button, collapsing the selection's branch")
            << Gesture{selectA1,
                       [](Window& w) {
                           w.Click(w.a, TreeView::HitButton);
                       }}
            << QStringList{"press", "collapseRequested a", "collapsed a", "selected a", "clicked", "release"};
        QTest::newRow("click on a button, children on demand")
            << Gesture{none,
                       [](Window& w) {
                           w.Click(w.c, TreeView::HitButton);
                       }}
            << QStringList{"press",      "expandRequested c", "fetchChildren c",
                           "expanded c", "clicked",           "release"};
        // The log refuses the request, so the sequence stops at expandRequested: no expanded
        // follows. The mouse signals clicked and release are raised regardless.
        QTest::newRow("click on a button, expansion vetoed")
            << Gesture{[](Window& w) { w.log->vetoExpand = true; },
                       [](Window& w) {
                           w.Click(w.b, TreeView::HitButton);
                       }}
            << QStringList{"press", "expandRequested b", "clicked", "release"};
        // Ticking a box reports nodeCheckToggled in place of nodeClicked and does not select the
        // row.
        QTest::newRow("click on a check box")
            << Gesture{[](Window& w) {
                           w.tree->setCheckBoxes(true);
                           QCoreApplication::processEvents();
                       },
                       [](Window& w) {
                           w.Click(w.b, TreeView::HitCheckBox);
                       }}
            << QStringList{"press", "nodeCheckToggled b", "clicked", "release"};
        // Ticking a1 while a2 stays unticked leaves a partly checked, so a1 is reported with 2 and
        // then its parent a with 1, the values of Qt::Checked and Qt::PartiallyChecked. Both state
        // changes come before nodeCheckToggled, so a handler of that signal finds the linked
        // states settled.
        QTest::newRow("click on a check box, linked checks")
            << Gesture{[](Window& w) {
                           w.tree->setCheckBoxes(true);
                           w.tree->setCheckMode(TreeView::LinkedChecks);
                           w.log->withChecks = true;
                           QCoreApplication::processEvents();
                       },
                       [](Window& w) {
                           w.Click(w.a1, TreeView::HitCheckBox);
                       }}
            << QStringList{"press",
                           "checkStateChanged a1 2",
                           "checkStateChanged a 1",
                           "nodeCheckToggled a1",
                           "clicked",
                           "release"};
        QTest::newRow("click on empty space")
            << Gesture{none,
                       [](Window& w) {
                           // A point below the last row of the starting tree. It is a fixed pixel
                           // position, so a taller starting tree or a smaller window could put a
                           // row under it.
                           QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, QPoint(150, 200));
                       }}
            << QStringList{"press", "clicked", "release"};

        // Double clicks: the second press.
        QTest::newRow("double click on a row")
            << Gesture{none,
                       [](Window& w) {
                           w.DoubleClick(w.b);
                       }}
            << QStringList{"press",       "nodeDoubleClicked b", "doubleClicked",
                           "activated b", "expandRequested b",   "expanded b",
                           "release"};
        // The first click opens b and the second press closes it again, so the list shows a
        // collapse. A button takes the second press as another toggle: no doubleClicked, clicked
        // or activated.
        QTest::newRow("double click on a button")
            << Gesture{none,
                       [](Window& w) {
                           w.DoubleClick(w.b, TreeView::HitButton);
                       }}
            << QStringList{"press", "collapseRequested b", "collapsed b", "release"};
        QTest::newRow("double click on empty space")
            << Gesture{none,
                       [](Window& w) {
                           // The steps of Window::DoubleClick() written out, because that helper
                           // needs a node and here there is none under the pointer.
                           QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, QPoint(150, 200));
                           w.log->lines.clear();
                           QTest::mouseDClick(w.Viewport(), Qt::LeftButton, {}, QPoint(150, 200));
                           QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, QPoint(150, 200));
                       }}
            << QStringList{"press", "doubleClicked", "release"};

        // A press on a pinned ancestor (stickyAncestors): a2 with twenty children, scrolled so
        // that a and a2 are pinned; the click lands on a2's pinned row, which scrolls a2's own row
        // under the pointer, and raises what a click on that row raises.
        const auto pinA2 = [](Window& w) {
            w.tree->setStickyAncestors(true);
            // Twenty children make the tree taller than its viewport, so that a2 can be scrolled
            // out at the top and pinned there.
            for (int i = 0; i < 20; ++i)
                w.tree->addNode(w.a2, QStringLiteral("x%1").arg(i), QStringLiteral("Item %1").arg(i));
            w.a2.setExpanded(true);
            // Lets the tree handle the new rows before scrollTo() is asked to bring one of them to
            // the top.
            QCoreApplication::processEvents();
            w.tree->scrollTo(w.a2.child(10), TreeView::PositionAtTop);
        };
        // The middle of the second row of the viewport, where a2 is pinned below a. With a row
        // height of 20, y would be 20 + 10 = 30. The x comes from a2's own label rectangle; its y
        // is no use, as that row is scrolled away from where the pinned one is drawn.
        const auto pinnedA2 = [](const Window& w) {
            return QPoint(w.tree->partRect(w.a2, TreeView::HitLabel).center().x(),
                          w.tree->rowHeight() + w.tree->rowHeight() / 2);
        };
        QTest::newRow("click on a pinned ancestor")
            << Gesture{pinA2,
                       [=](Window& w) {
                           w.TreeWindow::Click(pinnedA2(w));
                       }}
            << QStringList{"press", "selected a2", "nodeClicked a2", "clicked", "release"};
        QTest::newRow("click on the selected pinned ancestor")
            << Gesture{[=](Window& w) {
                           // These lambdas capture by value because they run from gestures(),
                           // after gestures_data() has returned and its local helpers are gone;
                           // capturing by reference would leave them dangling.
                           pinA2(w);
                           w.a2.setSelected(true);
                       },
                       [=](Window& w) {
                           w.TreeWindow::Click(pinnedA2(w));
                       }}
            << QStringList{"press", "nodeClicked a2", "clicked", "release"};
        // A right click leaves the selection as it was and raises no clicked, the same as on an
        // ordinary row.
        QTest::newRow("right click on a pinned ancestor")
            << Gesture{pinA2,
                       [=](Window& w) {
                           w.TreeWindow::Click(pinnedA2(w), Qt::RightButton);
                       }}
            << QStringList{"press", "nodeRightClicked a2", "release"};

        // Other buttons, movement, a drag.
        QTest::newRow("right click on a row")
            << Gesture{none,
                       [](Window& w) {
                           w.Click(w.b, TreeView::HitLabel, Qt::RightButton);
                       }}
            << QStringList{"press", "nodeRightClicked b", "release"};
        // The middle button raises the bare press and release: no selection, no nodeClicked and no
        // clicked.
        QTest::newRow("middle click") << Gesture{none,
                                                 [](Window& w) {
                                                     w.Click(w.b, TreeView::HitLabel, Qt::MiddleButton);
                                                 }}
                                      << QStringList{"press", "release"};
        // Movement is logged here because withMoves is on. The drag and sweep rows move the
        // pointer too, but leave it off, so their lists have no "moved".
        QTest::newRow("movement") << Gesture{[](Window& w) { w.log->withMoves = true; },
                                             [](Window& w) {
                                                 w.Move(w.At(w.b));
                                             }}
                                  << QStringList{"moved"};
        QTest::newRow("a drag, dropped on the tree")
            << Gesture{[](Window& w) {
                           w.tree->setDragMode(TreeView::ManualDrag);
                           // Taken before the press. Selecting and dragging b opens and closes
                           // nothing, so d is still at this point when the drop arrives.
                           w.tree->dropAt = w.At(w.d);
                       },
                       [](Window& w) {
                           QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, w.At(w.b));
                           // 20 pixels with the button down is more than Qt's default start
                           // distance of 10, so this one move starts the drag. execDrag() runs
                           // within it and drops at once, which puts dropRequested before the
                           // release sent next.
                           w.Move(w.At(w.b) + QPoint(0, 20), Qt::LeftButton);
                           QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, w.At(w.b) + QPoint(0, 20));
                       }}
            << QStringList{"press", "selected b", "dragStarting Beta 3", "dropRequested Beta d above 4",
                           "release"};

        // Keys.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
            return [k, m](Window& w) {
                QTest::keyClick(w.tree, k, m);
            };
        };
        QTest::newRow("Down") << Gesture{selectA1, key(Qt::Key_Down)}
                              << QStringList{"keyPressed 1000015", "selected a2"};
        QTest::newRow("Down, single expand")
            << Gesture{[](Window& w) {
                           // Down from a2, the last child of a, goes to b. The selection leaves
                           // a's branch, so a closes and b opens, in the same order as for a
                           // click.
                           w.tree->setSingleExpand(true);
                           w.a2.setSelected(true);
                       },
                       key(Qt::Key_Down)}
            << QStringList{"keyPressed 1000015", "selected b",        "collapseRequested a",
                           "collapsed a",        "expandRequested b", "expanded b"};
        QTest::newRow("plus") << Gesture{[](Window& w) { w.b.setSelected(true); }, key(Qt::Key_Plus)}
                              << QStringList{"keyPressed 2b", "characterTyped +", "expandRequested b",
                                             "expanded b"};
        QTest::newRow("minus") << Gesture{[](Window& w) { w.a.setSelected(true); }, key(Qt::Key_Minus)}
                               << QStringList{"keyPressed 2d", "characterTyped -", "collapseRequested a",
                                              "collapsed a"};
        QTest::newRow("asterisk, loaded nodes only")
            << Gesture{[](Window& w) {
                           w.b.setSelected(true);
                           // Gives b1 a child so that it can be opened too. Asterisk opens the
                           // selected branch from the top down, hence b before b1; c lies outside
                           // that branch and is not fetched.
                           w.tree->addNode(w.b1, "b11", "Blueberry");
                       },
                       key(Qt::Key_Asterisk)}
            << QStringList{"keyPressed 2a", "characterTyped *",   "expandRequested b",
                           "expanded b",    "expandRequested b1", "expanded b1"};
        // The four Left and Right rows form two pairs: on a node that can close or open, the key
        // does that and the selection stays; otherwise it moves, Left from a1 to its parent a and
        // Right from the open a to its first child a1.
        QTest::newRow("Left on an open node")
            << Gesture{[](Window& w) { w.a.setSelected(true); }, key(Qt::Key_Left)}
            << QStringList{"keyPressed 1000012", "collapseRequested a", "collapsed a"};
        QTest::newRow("Left on a child")
            << Gesture{selectA1, key(Qt::Key_Left)} << QStringList{"keyPressed 1000012", "selected a"};
        QTest::newRow("Right on a closed node")
            << Gesture{[](Window& w) { w.b.setSelected(true); }, key(Qt::Key_Right)}
            << QStringList{"keyPressed 1000014", "expandRequested b", "expanded b"};
        QTest::newRow("Right on an open node")
            << Gesture{[](Window& w) { w.a.setSelected(true); }, key(Qt::Key_Right)}
            << QStringList{"keyPressed 1000014", "selected a1"};
        // "characterTyped  " ends in two spaces on purpose: the separator and the space that was
        // typed.
        QTest::newRow("Space, check boxes")
            << Gesture{[](Window& w) {
                           w.tree->setCheckBoxes(true);
                           w.b.setSelected(true);
                       },
                       key(Qt::Key_Space)}
            << QStringList{"keyPressed 20", "characterTyped  ", "nodeCheckToggled b"};
        QTest::newRow("Space, linked checks") << Gesture{[](Window& w) {
                                                             w.tree->setCheckBoxes(true);
                                                             w.tree->setCheckMode(TreeView::LinkedChecks);
                                                             // Ticking a1 first leaves a partly checked, so Space
                                                             // has to take a to 2 and not back to unchecked.
                                                             // withChecks is turned on last in this setUp, after
                                                             // the states have been prepared.
                                                             w.a1.setChecked(true);
                                                             w.a.setSelected(true);
                                                             w.log->withChecks = true;
                                                         },
                                                         key(Qt::Key_Space)}
                                              << QStringList{"keyPressed 20", "characterTyped  ",
                                                             "checkStateChanged a 2", "nodeCheckToggled a"};
        // Unlike the second click on a caption, F2 needs no wait: the request must have arrived by
        // the time gestures() has processed events once after act.
        QTest::newRow("F2, label editing") << Gesture{[](Window& w) {
                                                          w.tree->setLabelEditing(true);
                                                          w.b.setSelected(true);
                                                      },
                                                      key(Qt::Key_F2)}
                                           << QStringList{"keyPressed 1000031", "labelEditRequested Beta"};
        QTest::newRow("Return") << Gesture{[](Window& w) { w.b.setSelected(true); }, key(Qt::Key_Return)}
                                << QStringList{"keyPressed 1000004", "characterTyped \r", "activated b"};
        // The Return key's character is still reported, but with no selected node there is nothing
        // to activate.
        QTest::newRow("Enter without a selection")
            << Gesture{none, key(Qt::Key_Enter)} << QStringList{"keyPressed 1000005", "characterTyped \r"};
        // The Menu key raises the right click signal for the selected node, marked as coming from
        // the keyboard. Without a selection, as in the next row, just the key press is reported.
        QTest::newRow("Menu") << Gesture{[](Window& w) { w.b.setSelected(true); }, key(Qt::Key_Menu)}
                              << QStringList{"keyPressed 1000055", "nodeRightClicked b keyboard"};
        QTest::newRow("Menu without a selection")
            << Gesture{none, key(Qt::Key_Menu)} << QStringList{"keyPressed 1000055"};
        QTest::newRow("Shift+F10") << Gesture{[](Window& w) { w.b.setSelected(true); },
                                              [](Window& w) {
                                                  // Built by hand because QTest::keyClick() with a
                                                  // modifier also presses the modifier key itself,
                                                  // which would add a keyPressed line for Shift.
                                                  QKeyEvent press(QEvent::KeyPress, Qt::Key_F10,
                                                                  Qt::ShiftModifier);
                                                  QCoreApplication::sendEvent(w.tree, &press);
                                              }}
                                   << QStringList{"keyPressed 1000039", "nodeRightClicked b keyboard"};
        // Typing d selects Delta, so the match ignores case. The search starts with no selection.
        QTest::newRow("type-ahead") << Gesture{none, key(Qt::Key_D)}
                                    << QStringList{"keyPressed 44", "characterTyped d", "selected d"};
        // Over all nodes type-ahead reaches a collapsed node: its branch opens as code opens it,
        // with no expand signals.
        QTest::newRow("type-ahead to a collapsed node, all nodes")
            << Gesture{[](Window& w) {
                           // The search starts from b yet passes over b itself, although Beta
                           // matches too, and finds Banana inside the closed branch.
                           w.tree->setTypeAheadScope(TreeView::TypeAheadAllNodes);
                           w.b.setSelected(true);
                       },
                       key(Qt::Key_B)}
            << QStringList{"keyPressed 42", "characterTyped b", "selected b1"};
        // Swallowing keyPressed stops the key altogether: the selection stays on a1. In the next
        // row the character is swallowed one step later, so keyPressed and characterTyped both
        // appear and the type-ahead search does not follow.
        QTest::newRow("a key swallowed") << Gesture{[](Window& w) {
                                                        w.a1.setSelected(true);
                                                        w.log->swallowKeys = true;
                                                    },
                                                    key(Qt::Key_Down)}
                                         << QStringList{"keyPressed 1000015"};
        QTest::newRow("a character swallowed")
            << Gesture{[](Window& w) { w.log->swallowCharacters = true; }, key(Qt::Key_D)}
            << QStringList{"keyPressed 44", "characterTyped d"};

        // The label editor.
        const auto editB = [](Window& w) {
            w.tree->setLabelEditing(true);
            w.b.setSelected(true);
            QTest::keyClick(w.tree, Qt::Key_F2);
            // On failure this returns from the helper, so the next line does not use a null
            // editor.
            QTRY_VERIFY(w.Editor());
            w.Editor()->setText("Bravo");
            w.log->lines.clear();
        };
        // The key goes to the editor, not the tree, so there is no keyPressed line; the same holds
        // for Escape and for plain typing, which raise nothing at all.
        QTest::newRow("edit committed by Enter") << Gesture{editB,
                                                            [](Window& w) {
                                                                QTest::keyClick(w.Editor(), Qt::Key_Return);
                                                            }}
                                                 << QStringList{"labelEdited Bravo"};
        QTest::newRow("edit abandoned by Escape") << Gesture{editB,
                                                             [](Window& w) {
                                                                 QTest::keyClick(w.Editor(), Qt::Key_Escape);
                                                             }}
                                                  << QStringList{};
        QTest::newRow("keys typed into the editor") << Gesture{editB,
                                                               [](Window& w) {
                                                                   QTest::keyClicks(w.Editor(), "xy");
                                                               }}
                                                    << QStringList{};
        QTest::newRow("edit committed by the focus moving away")
            << Gesture{editB,
                       [](Window& w) {
                           // Leaving the tree first commits the open edit and then reports the
                           // loss of focus, in that order.
                           w.other->setFocus(Qt::TabFocusReason);
                       }}
            << QStringList{"labelEdited Bravo", "focusLost"};
        QTest::newRow("edit committed by a press in the tree")
            << Gesture{editB,
                       [](Window& w) {
                           // The edit is committed before the press is reported, so a handler of
                           // press already sees the new caption. The click on d then runs as
                           // usual.
                           w.Click(w.d);
                       }}
            << QStringList{"labelEdited Bravo", "press", "selected d", "nodeClicked d", "clicked", "release"};

        // Focus.
        QTest::newRow("a click on an unfocused tree")
            << Gesture{[](Window& w) { w.other->setFocus(Qt::TabFocusReason); },
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"focusGained", "press", "selected b", "nodeClicked b", "clicked", "release"};

        // The modes that select many: the selection's signals come before currentNodeChanged()
        // and selectedNodeChanged(), and a change of the selection alone raises selectionChanged()
        // alone.
        const auto extended = [](Window& w) {
            w.tree->setSelectionMode(TreeView::ExtendedSelection);
            w.log->withSelection = true;
        };
        // Makes a1 both the current node and the whole selection, the starting point from which
        // Shift extends and Ctrl toggles.
        const auto extendedFromA1 = [=](Window& w) {
            extended(w);
            w.tree->setCurrentNode(w.a1, QItemSelectionModel::ClearAndSelect);
        };
        // A key with modifiers, without the presses of the modifier keys themselves.
        const auto alone = [](Qt::Key k, Qt::KeyboardModifiers m) {
            return [k, m](Window& w) {
                w.Key(w.tree, k, m);
            };
        };
        // Adds d to the selection while a1 stays current. That is why a later press on d reports
        // "current d" although d was selected already.
        const auto a1AndD = [=](Window& w) {
            extendedFromA1(w);
            w.tree->select(w.d, QItemSelectionModel::Select);
        };
        QTest::newRow("extended: click")
            << Gesture{extendedFromA1,
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"press",         "selectionChanged", "current b", "selected b",
                           "nodeClicked b", "clicked",          "release"};
        // Ctrl+click takes a1 out of the selection, but a1 remains the current node, so no
        // "current" or "selected" line follows.
        QTest::newRow("extended: ctrl+click on the current node")
            << Gesture{extendedFromA1,
                       [](Window& w) {
                           QTest::mouseClick(w.Viewport(), Qt::LeftButton, Qt::ControlModifier, w.At(w.a1));
                       }}
            << QStringList{"press", "selectionChanged", "nodeClicked a1", "clicked", "release"};
        QTest::newRow("extended: shift+click")
            << Gesture{extendedFromA1,
                       [](Window& w) {
                           QTest::mouseClick(w.Viewport(), Qt::LeftButton, Qt::ShiftModifier, w.At(w.d));
                       }}
            << QStringList{"press",         "selectionChanged", "current d", "selected d",
                           "nodeClicked d", "clicked",          "release"};
        // The press keeps both nodes selected, because it may be the start of dragging them, and
        // just makes d current. The selection shrinks to d on release, so selectionChanged comes
        // after "selected d" here, the reverse of a plain click.
        QTest::newRow("extended: a press on one of several selected, released")
            << Gesture{a1AndD,
                       [](Window& w) {
                           w.Click(w.d);
                       }}
            << QStringList{"press",         "current d", "selected d", "selectionChanged",
                           "nodeClicked d", "clicked",   "release"};
        QTest::newRow("extended: a sweep")
            << Gesture{extended,
                       [](Window& w) {
                           QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, w.At(w.a1));
                           // One move per row, so that the list shows the sweep growing step by
                           // step: a1, then a2, then b. It ends with clicked but no nodeClicked.
                           w.Move(w.At(w.a2), Qt::LeftButton);
                           w.Move(w.At(w.b), Qt::LeftButton);
                           QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, w.At(w.b));
                       }}
            << QStringList{"press",       "selectionChanged", "current a1",
                           "selected a1", "selectionChanged", "current a2",
                           "selected a2", "selectionChanged", "current b",
                           "selected b",  "clicked",          "release"};
        // The same press as in the row where several selected nodes are pressed and released, but
        // moving on drags them all: the mime text names Apple and Delta, and the selection does
        // not shrink, so there is no selectionChanged.
        QTest::newRow("extended: a drag of several selected")
            << Gesture{[=](Window& w) {
                           a1AndD(w);
                           w.tree->setDragMode(TreeView::ManualDrag);
                           w.tree->dropAt = w.At(w.b);
                       },
                       [](Window& w) {
                           QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, w.At(w.d));
                           w.Move(w.At(w.d) - QPoint(0, 20), Qt::LeftButton);
                           QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, w.At(w.d) - QPoint(0, 20));
                       }}
            << QStringList{"press",
                           "current d",
                           "selected d",
                           "dragStarting Apple\nDelta 3",
                           "dropRequested Apple\nDelta b above 4",
                           "release"};
        // Empty space clears the selection but leaves a1 current, hence selectionChanged alone.
        QTest::newRow("extended: a click below the rows")
            << Gesture{extendedFromA1,
                       [](Window& w) {
                           QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, QPoint(150, 200));
                       }}
            << QStringList{"press", "selectionChanged", "clicked", "release"};
        QTest::newRow("extended: shift+down")
            << Gesture{extendedFromA1, alone(Qt::Key_Down, Qt::ShiftModifier)}
            << QStringList{"keyPressed 1000015", "selectionChanged", "current a2", "selected a2"};
        // Ctrl+Down moves the current node and keeps the selection, the opposite of Ctrl+Space
        // below, which toggles the current node's selection and keeps it current.
        QTest::newRow("extended: ctrl+down")
            << Gesture{extendedFromA1, alone(Qt::Key_Down, Qt::ControlModifier)}
            << QStringList{"keyPressed 1000015", "current a2", "selected a2"};
        QTest::newRow("extended: ctrl+space")
            << Gesture{extendedFromA1, alone(Qt::Key_Space, Qt::ControlModifier)}
            << QStringList{"keyPressed 20", "characterTyped  ", "selectionChanged"};
        // Selecting everything leaves a1 current, so selectionChanged stands alone. The character
        // is reported even with Ctrl held.
        QTest::newRow("extended: ctrl+a")
            << Gesture{extendedFromA1, alone(Qt::Key_A, Qt::ControlModifier)}
            << QStringList{"keyPressed 41", "characterTyped a", "selectionChanged"};
        QTest::newRow("extended: type-ahead") << Gesture{extendedFromA1, key(Qt::Key_D)}
                                              << QStringList{"keyPressed 44", "characterTyped d",
                                                             "selectionChanged", "current d", "selected d"};
        QTest::newRow("multi: a click on a selected node")
            << Gesture{[](Window& w) {
                           w.tree->setSelectionMode(TreeView::MultiSelection);
                           w.log->withSelection = true;
                           // Makes b current and selected before the click. In this mode a plain
                           // click toggles, so it deselects b, and as b is current already just
                           // selectionChanged is raised.
                           w.tree->setCurrentNode(w.b, QItemSelectionModel::Select);
                       },
                       [](Window& w) {
                           w.Click(w.b);
                       }}
            << QStringList{"press", "selectionChanged", "nodeClicked b", "clicked", "release"};

        // findNext() is a change by code: the selection's signals alone, its match's branch opening
        // without expand signals.
        QTest::newRow("findNext into a collapsed branch")
            << Gesture{[](Window& w) {
                           w.a.setSelected(true);
                           w.log->withSelection = true;
                       },
                       [](Window& w) {
                           // Banana is inside the closed b. The log has "current b1" but no
                           // "selected b1", which is raised for the user's input and not for this
                           // change by code.
                           QCOMPARE(w.tree->findNext("ban"), w.b1);
                       }}
            << QStringList{"selectionChanged", "current b1"};

        // Children on demand opened by code.
        QTest::newRow("setExpanded on a node with children on demand")
            << Gesture{none,
                       [](Window& w) {
                           // Opening by code raises neither expandRequested nor expanded, but
                           // still has to ask for the missing children.
                           QVERIFY(w.c.setExpanded(true));
                       }}
            << QStringList{"fetchChildren c"};

        // Filters set and cleared by code: the selection and the current node leave hidden rows,
        // and the branches the filter opens or closes raise no expand signals.
        const auto currentA1 = [](Window& w) {
            w.log->withSelection = true;
            w.a1.setSelected(true);
        };
        QTest::newRow("a filter hiding the current node") << Gesture{currentA1,
                                                                     [](Window& w) {
                                                                         // Beta is the one matching caption, so a1 is hidden
                                                                         // and both the selection and the current node move
                                                                         // to b.
                                                                         w.tree->setFilterText("Beta");
                                                                     }}
                                                          << QStringList{"selectionChanged", "current b"};
        QTest::newRow("a filter showing the current node") << Gesture{currentA1,
                                                                      [](Window& w) {
                                                                          // Apple is a1's own caption, so a1 stays visible and
                                                                          // nothing has to move.
                                                                          w.tree->setFilterText("Apple");
                                                                      }}
                                                           << QStringList{};
        QTest::newRow("a filter opening a branch, the current node to the previous row")
            << Gesture{[](Window& w) {
                           w.log->withSelection = true;
                           w.d.setSelected(true);
                       },
                       [](Window& w) {
                           // Banana leaves b, opened by the filter, and b1 visible. The hidden d
                           // gives way to the nearest row above it that is still shown, which is
                           // b1 and not b.
                           w.tree->setFilterText("Banana");
                       }}
            << QStringList{"selectionChanged", "current b1"};
        QTest::newRow("a filter cleared") << Gesture{[](Window& w) {
                                                         w.log->withSelection = true;
                                                         // b1 is selected before the filter is set and
                                                         // matches it, so it stays current throughout.
                                                         // Clearing the filter must then leave the selection
                                                         // alone, hence the empty list.
                                                         w.b1.setSelected(true);
                                                         w.tree->setFilterText("Banana");
                                                     },
                                                     [](Window& w) {
                                                         w.tree->clearFilter();
                                                     }}
                                          << QStringList{};
    }

    // Runs one row: prepares the window, empties the log, performs the input and compares what was
    // logged.
    void gestures() {
        QFETCH(Gesture, gesture);
        QFETCH(QStringList, expected);
        Window w;
        // Input is aimed at real row positions in the viewport, so the window has to be shown
        // first.
        QVERIFY(w.Show());
        gesture.setUp(w);
        // Lets anything queued by setUp arrive before the log is cleared; otherwise it would be
        // counted as part of the gesture.
        QCoreApplication::processEvents();
        w.log->lines.clear();
        gesture.act(w);
        // Signals raised through posted events must reach the log before the comparison.
        QCoreApplication::processEvents();
        if (w.log->lines != expected)
            qInfo() << "raised:" << w.log->lines;
        // Comparing two lists reports the first difference, so the whole log is printed beforehand
        // when they differ.
        QCOMPARE(w.log->lines, expected);
    }
};

// Creates a QApplication, which the widgets here need. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCoreEventOrder)
#include "tst_coreeventorder.moc"
