// The core's tree view through its Qt API alone (the order of each gesture's signals is
// tst_coreeventorder's): the vetoes and changes its event objects carry, every property with its
// change signal, the members that fail on a caller's mistake, a handler that destroys the tree,
// images from an icon source, and the name assistive technology reads.

#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPainter>
#include <QSignalSpy>

#include <QtTest>
#include <memory>

using namespace OndoTreeView;
using coretreetest::SignalLog;

namespace {

// A tree whose drags end at once with no drop, counting them.
class DraggingTree : public TreeView {
public:
    // Runs up over the whole life of the tree and is not reset here, so a test compares it with a
    // count taken just before the gesture.
    int drags = 0;

protected:
    // Stands in for the blocking loop of QDrag::exec(), which would wait for a real pointer.
    // IgnoreAction tells the caller that no target took the data.
    Qt::DropAction execDrag(QDrag*, Qt::DropActions, Qt::DropAction) override {
        ++drags;
        return Qt::IgnoreAction;
    }
};

// A shown window with one tree, whose signals `log` writes down: "a" (children "a1", "a2") and "b".
struct Fixture : coretreetest::TreeWindow<DraggingTree> {
    // The base class is constructed before this member, so `tree` exists here, and the log is in
    // place before the constructor body adds the first node.
    SignalLog* log = new SignalLog(tree);
    Node a, a1, a2, b;

    // Nothing is expanded here, so the rows shown are a and b, and b sits directly below a. The
    // key tests rely on that: Up from b would reach a.
    Fixture() : TreeWindow({300, 200}) {
        a = tree->addNode(Node(), QStringLiteral("a"), QStringLiteral("Alpha"));
        a1 = tree->addNode(a, QStringLiteral("a1"), QStringLiteral("Alpha one"));
        a2 = tree->addNode(a, QStringLiteral("a2"), QStringLiteral("Alpha two"));
        b = tree->addNode(Node(), QStringLiteral("b"), QStringLiteral("Beta"));
        // A failure here is recorded but returns from this constructor alone; the test function
        // that built the fixture still goes on.
        QVERIFY(Show());
    }
};

} // namespace

// QtTest runs each private slot as a test, once per row of the matching _data slot where there is
// one. Each test builds its own trees, so no state passes from one to the next and their order
// does not matter.
class TestCoreTreeView : public QObject {
    Q_OBJECT

private slots:
    void checkBoxToggles() {
        Fixture f;
        QSignalSpy changed(f.tree, &TreeView::checkBoxesChanged);
        f.tree->setCheckBoxes(true);
        QCOMPARE(changed.count(), 1);
        // Lets the work queued by the property change run before At() asks where the box is. The
        // log is cleared after it, so the exact list below holds the lines of the click alone.
        QCoreApplication::processEvents();
        f.log->lines.clear();
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, f.At(f.b, TreeView::HitCheckBox));
        QVERIFY(f.b.isChecked());
        // The toggle is reported inside the gesture, after the press and ahead of clicked and
        // release. The whole list is compared, so an additional or repeated line fails too.
        QCOMPARE(f.log->lines, (QStringList{"press", "nodeCheckToggled b", "clicked", "release"}));
    }

    void vetoedExpandKeepsTheNodeClosed() {
        Fixture f;
        f.log->vetoExpand = true;
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, f.At(f.a, TreeView::HitButton));
        QVERIFY(!f.a.isExpanded());
        // The refusal must also keep the expanded signal back, or listeners would act on a node
        // that is still closed.
        QVERIFY(!f.log->lines.contains("expanded a"));
    }

    // Takes one key through its two stages: keyPressed comes first and can stop everything, then
    // characterTyped can stop type-ahead alone. With neither swallowed, the final A finds "Alpha"
    // and selects a.
    void keyEvents() {
        Fixture f;
        f.b.setSelected(true);
        f.log->swallowKeys = true;
        QTest::keyClick(f.tree, Qt::Key_Up);
        QVERIFY(f.b.isSelected()); // swallowed: no navigation
        f.log->swallowKeys = false;
        f.log->swallowCharacters = true;
        f.log->lines.clear();
        QTest::keyClick(f.tree, Qt::Key_A);
        QVERIFY(f.b.isSelected()); // typed character kept from type-ahead
        // Keys are logged in hexadecimal: Qt::Key_A is 0x41. Both lines appear because only the
        // second stage was swallowed.
        QCOMPARE(f.log->lines, (QStringList{"keyPressed 41", "characterTyped a"}));
        f.log->swallowCharacters = false;
        QTest::keyClick(f.tree, Qt::Key_A);
        QVERIFY(f.a.isSelected());
    }

    // The Menu key and Shift+F10 ask for the selected node's menu, once, after the key's
    // keyPressed; the keyboard context-menu event the window system adds raises nothing.
    void contextMenuKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("swallow");
        QTest::addColumn<bool>("raised");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true << false << true;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true
                                   << false << true;
        // The modifiers must match exactly: F10 without Shift, or with Ctrl added to it, asks for
        // no menu.
        QTest::newRow("F10 alone") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << true << false << false;
        QTest::newRow("Ctrl+Shift+F10")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << true
            << false << false;
        QTest::newRow("no selection")
            << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << false << false << false;
        QTest::newRow("swallowed") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true << true << false;
    }
    void contextMenuKeys() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, selection);
        QFETCH(bool, swallow);
        QFETCH(bool, raised);
        Fixture f;
        if (selection)
            f.b.setSelected(true);
        f.log->swallowKeys = swallow;
        // Drops what selecting b may have logged, so the comparison starts at the key.
        f.log->lines.clear();
        QTest::keyClick(f.tree, Qt::Key(key), modifiers);
        // QTest::keyClick() sends key events only, so the window system's follow-up event is made
        // by hand. In the raised rows a second nodeRightClicked line from it would break the exact
        // comparison; in the others any such line would.
        QContextMenuEvent keyboardMenu(QContextMenuEvent::Keyboard, QPoint(2, 2),
                                       f.tree->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(f.tree, &keyboardMenu);
        // keyPressed is expected in every row, even the swallowed one, since swallowing happens in
        // its handler. The key is written in base 16 to match the log: Qt::Key_Menu, 0x01000055,
        // gives "keyPressed 1000055".
        QStringList expected{QStringLiteral("keyPressed %1").arg(key, 0, 16)};
        if (raised)
            expected << QStringLiteral("nodeRightClicked b keyboard");
        // QTest presses the modifier keys first; those raise their own keyPressed.
        for (int modifier : {Qt::Key_Shift, Qt::Key_Control})
            f.log->lines.removeAll(QStringLiteral("keyPressed %1").arg(modifier, 0, 16));
        QCOMPARE(f.log->lines, expected);
    }

    // While the label editor is open, keys reach the editor alone: a modifier pressed alone, or a
    // key the editor has no use for, raises nothing and moves nothing.
    void keysInTheLabelEditorStayThere_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl") << int(Qt::Key_Control);
        QTest::newRow("Shift") << int(Qt::Key_Shift);
        QTest::newRow("Alt") << int(Qt::Key_Alt);
        QTest::newRow("Up") << int(Qt::Key_Up);
    }
    void keysInTheLabelEditorStayThere() {
        QFETCH(int, key);
        Fixture f;
        f.tree->setLabelEditing(true);
        f.b.setSelected(true);
        QTest::keyClick(f.tree, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The editor may appear only after events have run, so this polls for it; the focus check
        // after it does the same.
        QTRY_VERIFY((editor = f.tree->findChild<QLineEdit*>()) != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        // Opening the editor logs lines of its own; they must be gone before the key under test.
        f.log->lines.clear();
        // Qt passes a key event that a widget ignores on to its parent, and the editor is a
        // descendant of the tree. An unused key could therefore climb back to the tree, where Up
        // would move the selection from b to a.
        QTest::keyPress(editor, Qt::Key(key));
        QTest::keyRelease(editor, Qt::Key(key));
        QCOMPARE(f.log->lines, QStringList());
        QVERIFY(f.b.isSelected());
        QVERIFY(editor->hasFocus());
    }

    void labelEdit_data() {
        QTest::addColumn<bool>("veto");
        QTest::addColumn<QString>("editTo");
        QTest::addColumn<QString>("caption");
        QTest::newRow("typed text") << false << QString() << "Gamma";
        // The user types "Gamma", the handler puts "Delta" in its place, and the node ends up with
        // "Delta".
        QTest::newRow("changed by the handler") << false << "Delta"
                                                << "Delta";
        QTest::newRow("vetoed") << true << QString() << "Beta";
    }
    void labelEdit() {
        QFETCH(bool, veto);
        QFETCH(QString, editTo);
        QFETCH(QString, caption);
        Fixture f;
        f.tree->setLabelEditing(true);
        f.b.setSelected(true);
        f.log->editTo = editTo;
        f.log->vetoEdit = veto;
        QTest::keyClick(f.tree, Qt::Key_F2);
        // A veto answers the request itself, so no editor opens, there is nothing to type into,
        // and the request is the last line logged.
        if (veto) {
            QVERIFY(!f.tree->findChild<QLineEdit*>());
            QCOMPARE(f.log->lines.last(), QStringLiteral("labelEditRequested Beta"));
            return;
        }
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = f.tree->findChild<QLineEdit*>()) != nullptr);
        QTRY_VERIFY(editor->hasFocus());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Gamma"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f.b.text(), caption);
        QVERIFY(f.log->lines.contains("labelEditRequested Beta"));
        // Holds for the row where the handler changes the text as well: the signal carries what
        // was typed, and the replacement comes after.
        QVERIFY(f.log->lines.contains("labelEdited Gamma"));
    }

    void dragActionsComeFromTheHandler() {
        Fixture f;
        f.tree->setDragMode(TreeView::ManualDrag);
        const QPoint from = f.At(f.b);
        // With CopyAction the count rises by one; with an empty set the handler has left no action
        // to offer, so execDrag() must not be reached and the count stays.
        for (const Qt::DropActions actions : {Qt::DropActions(Qt::CopyAction), Qt::DropActions()}) {
            f.log->dragActions = actions;
            const int before = f.tree->drags;
            QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, from);
            // 40 pixels is well past Qt's default start-drag distance of 10, so the move counts as
            // a drag and not as a shaky click.
            f.Move(from + QPoint(40, 0), Qt::LeftButton);
            QTest::mouseRelease(f.Viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
            QCOMPARE(f.tree->drags, before + (actions ? 1 : 0));
        }
        // The handler is first offered copy and move together, 1 | 2, so the line reads
        // "dragStarting Beta 3" whatever it then chooses.
        QVERIFY(f.log->lines.contains(
            QStringLiteral("dragStarting Beta %1").arg(int(Qt::CopyAction | Qt::MoveAction))));
    }

    // Every property reads back what was written, and its change signal fires once per change.
    void properties_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QVariant>("value");
        // Enum and flag values are wrapped in their own types, so that the QVariant comparisons in
        // properties() compare like with like.
        QTest::newRow("displayParts")
            << QByteArray("displayParts") << QVariant::fromValue(TreeView::DisplayParts(TreeView::Buttons));
        QTest::newRow("lineStyle") << QByteArray("lineStyle") << QVariant::fromValue(TreeView::TreeLines);
        QTest::newRow("borderStyle") << QByteArray("borderStyle") << QVariant::fromValue(TreeView::NoBorder);
        QTest::newRow("dragMode") << QByteArray("dragMode") << QVariant::fromValue(TreeView::ManualDrag);
        for (const char* flag : {"checkBoxes", "fullRowSelect", "labelEditing", "singleExpand",
                                 "historyStyle", "hotTracking", "itemNumbers", "dragAutoExpand"})
            QTest::newRow(flag) << QByteArray(flag) << QVariant(true);
        // Written as false, unlike the flags above, because each value must differ from the
        // default and this property starts out true.
        QTest::newRow("nodeFormatting") << QByteArray("nodeFormatting") << QVariant(false);
        for (const char* colour :
             {"backgroundColor", "foregroundColor", "lineColor", "selectedBackgroundColor",
              "selectedForegroundColor", "buttonColor", "checkMarkColor", "itemNumberColor"})
            QTest::newRow(colour) << QByteArray(colour) << QVariant(QColor(0x12, 0x34, 0x56));
    }
    void properties() {
        QFETCH(QByteArray, name);
        QFETCH(QVariant, value);
        TreeView tree;
        const QMetaObject* meta = tree.metaObject();
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        QVERIFY(p.isValid() && p.hasNotifySignal() && p.isDesignable());
        QSignalSpy spy(&tree, p.notifySignal());
        const QVariant before = p.read(&tree);
        // A value equal to the default would make the write no change at all, and the signal count
        // below would mean nothing.
        QVERIFY(before != value);
        QVERIFY(p.write(&tree, value));
        QCOMPARE(p.read(&tree), value);
        QVERIFY(p.write(&tree, value)); // the same value again: no change, no signal
        // Two writes of one value give one signal. The count is taken before the reset below,
        // which may signal again.
        QCOMPARE(spy.count(), 1);
        if (p.isResettable()) {
            QVERIFY(p.reset(&tree));
            QCOMPARE(p.read(&tree), before);
        }
    }

    void coloursCountAsSetOnceAssigned() {
        TreeView tree;
        QVERIFY(!tree.isColorSet(TreeView::ButtonColor));
        QCOMPARE(tree.buttonColor().rgb(), tree.palette().color(QPalette::Mid).rgb());
        // Being set is a state apart from the colour's value: assigning the very colour already
        // shown still marks it as set, and only a reset clears that.
        tree.setColor(TreeView::ButtonColor, tree.color(TreeView::ButtonColor)); // its own default
        QVERIFY(tree.isColorSet(TreeView::ButtonColor));
        tree.resetButtonColor();
        QVERIFY(!tree.isColorSet(TreeView::ButtonColor));
        // An unset colour follows the palette.
        QPalette dark = tree.palette();
        dark.setColor(QPalette::Base, QColor(20, 20, 20));
        tree.setPalette(dark);
        QCOMPARE(tree.backgroundColor().rgb(), QColor(20, 20, 20).rgb());
    }

    // A caller's mistake returns a failure and changes nothing.
    void mistakesFailAndChangeNothing() {
        TreeView tree, other;
        const Node a = tree.addNode(Node(), "a", "a");
        const Node elsewhere = other.addNode(Node(), "x", "x");
        // Node a has no children, so position 1 is already beyond its end.
        QVERIFY(tree.insertNode(a, 1, "k", "t").isNull());  // past the end
        QVERIFY(tree.insertNode(a, -2, "k", "t").isNull()); // before the start
        QVERIFY(tree.insertNode(elsewhere, 0, "k", "t").isNull());
        QVERIFY(!tree.removeChildren(elsewhere));
        QVERIFY(tree.findNode("missing").isNull());
        QVERIFY(tree.topLevelNode(1).isNull());
        QCOMPARE(tree.rowOf(elsewhere), -1);
        // From here on a is a handle to a removed node; using it as a parent must fail just as a
        // node of another tree does.
        QVERIFY(a.remove());
        QVERIFY(tree.addNode(a, "k", "t").isNull());
        QVERIFY(!tree.removeChildren(a));
        QCOMPARE(tree.rowCount(), 0);
        QCOMPARE(other.rowCount(), 1);
        // Placing works as documented.
        const Node b = tree.addNode(Node(), "b", "b");
        // Inserting at 0 pushes b from position 0 to 1, and b's handle reports the new place.
        QCOMPARE(tree.insertNode(Node(), 0, "c", "c").position(), 0);
        QCOMPARE(b.position(), 1);
        QCOMPARE(tree.findNode("c"), tree.topLevelNode(0));
    }

    void handlerMayDestroyTheTree() {
        auto f = std::make_unique<Fixture>();
        // The tree is deleted while it is still emitting nodeClicked, so its mouse handling must
        // not touch its members once the signal returns.
        QObject::connect(f->tree, &TreeView::nodeClicked, f->tree, [&](Node) { delete f->tree.data(); });
        f->Click(f->At(f->b));
        QVERIFY(!f->tree);
        // A node handle may outlive its tree and can still be asked; it then reports its node as
        // removed.
        QVERIFY(f->b.isRemoved());
    }

    void imagesComeFromTheSource() {
        Fixture f;
        QPixmap red(16, 16);
        red.fill(Qt::red);
        IconImageSource icons({QIcon(red)});
        // The image is an index into the source, 0 being the first icon, and may be set before
        // there is a source.
        f.b.setImage(0);
        f.tree->setImageSource(&icons);
        QCoreApplication::processEvents();
        const QRect box = f.tree->partRect(f.b, TreeView::HitImage);
        QCOMPARE(box.size(), QSize(16, 16));
        const QImage shot = f.Viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(box.center()), QColor(Qt::red));
        // Without a source the node keeps its index but takes up no image space.
        f.tree->setImageSource(nullptr);
        QCoreApplication::processEvents();
        QVERIFY(f.tree->partRect(f.b, TreeView::HitImage).isEmpty());
    }

    void accessibleNameFromItsLabel() {
        QWidget window;
        auto* label = new QLabel(QStringLiteral("&Files && folders"), &window);
        auto* tree = new TreeView(&window);
        tree->setObjectName(QStringLiteral("files"));
        // With no label attached the object name serves as the name; once the buddy is set, the
        // label takes precedence.
        QCOMPARE(tree->accessibleNameFallback(), QStringLiteral("files"));
        label->setBuddy(tree);
        // The label's mnemonic markup is resolved: the single & before "Files" goes, and &&
        // becomes one literal &.
        QCOMPARE(tree->accessibleNameFallback(), QStringLiteral("Files & folders"));
        QCOMPARE(tree->accessibleLabel(), label);
    }
};

// Supplies main() with an application object. The include after it is needed because a Q_OBJECT
// class defined in a .cpp file has its moc output compiled in here.
QTEST_MAIN(TestCoreTreeView)
#include "tst_coretreeview.moc"
