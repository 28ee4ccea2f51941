// The node context menu of the formatting tree, opened by real right clicks: the items offered,
// where the menu opens, adding (Cancel, empty, blanks, the NEW keys per window), counting and
// deleting with Yes and No; once through the real pop-up menu and the real dialogs.

#include "contextmenu/nodecontextmenu.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/screen.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "treecontrol/treeview.h"

#include "program/programtest.h"
#include <QClipboard>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using ondo::Node;
using ondo::TreeView;
using platform::MsgBoxResult;
using platform::MsgBoxStyle;
using platform::ScriptedDialogs;
using Asked = platform::ScriptedDialogs::Asked;
using programtest::OpenShown;

namespace {

const QString kTitle = QStringLiteral("Ondoware TreeView Control Demonstration");

// Right-clicks a node's caption with the pointer there, as the user does, once the node has been
// scrolled into view (from code, which raises nothing).
void RightClick(TreeView& tree, Node node) {
    node.EnsureVisible();
    const QPoint p = tree.VisualRect(node).center();
    QCursor::setPos(tree.viewport()->mapToGlobal(p));
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, p);
}

// Runs `act` on the first visible top-level widget of type T once it shows, from the event loop,
// so that a test can answer a real modal menu or dialog.
template <class T> void WhenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(t);
                return;
            }
        }
    });
    timer->start();
}

} // namespace

class TestContextMenu : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void itemsOffered_data();
    void itemsOffered();
    void opensAtPointer();
    void opensAtRowFromKeyboard_data();
    void opensAtRowFromKeyboard();
    void addChild_data();
    void addChild();
    void newKeysCountPerWindow();
    void countChildren();
    void deleteNodeOrChildren_data();
    void deleteNodeOrChildren();
    void realMenuAndDialogs();
    void realInputBoxTakesLongCaption();

private:
    // Opens the menu on a node and chooses an item (its index among the menu's entries), or
    // dismisses it with -1.
    void Choose(const Node& node, int item);

    QTemporaryDir m_desktop;
    std::shared_ptr<frmSylvar> m_w;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestContextMenu::initTestCase() {
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetProgramTitle(kTitle);
}

void TestContextMenu::init() {
    m_dialogs = std::make_unique<ScriptedDialogs>();
    platform::SetDialogService(m_dialogs.get());
    m_w = OpenShown<frmSylvar>();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->Window()));
}

void TestContextMenu::cleanup() {
    m_w.reset();
    programtest::UnloadAll();
    platform::SetDialogService(nullptr);
    m_dialogs.reset();
}

void TestContextMenu::Choose(const Node& node, int item) {
    m_dialogs->popupAnswers.push_back(item);
    RightClick(*m_w->tvwDemo(), node);
}

void TestContextMenu::itemsOffered_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("countEnabled");
    QTest::addColumn<QString>("deleteCaption");
    QTest::newRow("node with children") << "1SUB2" << true << "&Delete Child Nodes...";
    QTest::newRow("leaf") << "1SUB2 SUB1" << false << "&Delete Node...";
}

void TestContextMenu::itemsOffered() {
    QFETCH(QString, key);
    QFETCH(bool, countEnabled);
    QFETCH(QString, deleteCaption);
    const Node node = m_w->tvwDemo()->GetNodes().Item(key);
    Choose(node, -1);
    QCOMPARE(m_dialogs->asked.size(), std::size_t{1});
    QCOMPARE(m_dialogs->asked[0].kind, Asked::Popup);
    platform::Menu& menu = *m_w->mnuContextTOP();
    QCOMPARE(menu.ItemEnabled(0), true);
    QCOMPARE(menu.ItemEnabled(2), countEnabled);
    QCOMPARE(menu.ItemCaption(4), deleteCaption);
    QVERIFY(!m_dialogs->asked[0].prompt.contains("&Clear Child Nodes..."));
    QCOMPARE(m_w->ContextMenu()->ContextNode(), node);
    // Dismissed: nothing changed.
    QVERIFY(!node.Removed());
}

void TestContextMenu::opensAtPointer() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB3"));
    Choose(node, -1);
    // The pointer's offset within the tree's client area, added to the tree's place in the window.
    const QPoint pointer = demo.VisualRect(node).center();
    const QPoint expected = m_w->Window()->mapToGlobal(demo.geometry().topLeft() + pointer);
    QCOMPARE(m_dialogs->asked.at(0).pos, expected);
}

void TestContextMenu::opensAtRowFromKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

// From the keyboard the menu opens at the left end of the selected node's row, wherever the
// pointer is, and the pointer stays where it was; the menu's commands work on that node.
void TestContextMenu::opensAtRowFromKeyboard() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB3"));
    node.SetSelected(true);
    node.EnsureVisible();
    demo.setFocus();
    QTRY_VERIFY(demo.hasFocus());
    const QPoint pointer = m_w->Window()->mapToGlobal(QPoint(2, 2));
    QCursor::setPos(pointer);
    m_dialogs->popupAnswers.push_back(0); // "&Add Child Node..."
    m_dialogs->inputAnswers.push_back(QStringLiteral("From the keyboard"));
    QTest::keyClick(&demo, Qt::Key(key), modifiers);
    QCOMPARE(m_dialogs->asked.size(), std::size_t{2});
    // The row's left end in the tree's client pixels, added to the tree's place, as the pointer is.
    const QPoint rowEnd(0, demo.VisualRect(node).center().y());
    const QPoint expected = m_w->Window()->mapToGlobal(demo.geometry().topLeft() + rowEnd);
    QCOMPARE(m_dialogs->asked.at(0).pos, expected);
    QCOMPARE(QCursor::pos(), pointer);
    QCOMPARE(node.Children().Item(node.Children().Count()).Text(), QStringLiteral("From the keyboard"));
}

void TestContextMenu::addChild_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("added");
    QTest::newRow("cancel") << "" << false;
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("typed caption") << "A new <i>child</i> & more" << true;
}

void TestContextMenu::addChild() {
    QFETCH(QString, answer);
    QFETCH(bool, added);
    TreeView& demo = *m_w->tvwDemo();
    const Node leaf = demo.GetNodes().Item(QStringLiteral("1SUB1 SUB2"));
    m_dialogs->inputAnswers.push_back(answer);
    Choose(leaf, 0);
    QCOMPARE(m_dialogs->asked.size(), std::size_t{2});
    const Asked& input = m_dialogs->asked[1];
    QCOMPARE(input.kind, Asked::Input);
    QCOMPARE(input.prompt, QStringLiteral("Enter new caption"));
    QCOMPARE(input.title, kTitle);
    QCOMPARE(leaf.Children().Count(), added ? 1 : 0);
    QCOMPARE(m_w->ContextMenu()->NewCount(), added ? 1 : 0);
    if (added) {
        const Node child = leaf.Children().Item(1);
        QCOMPARE(child.Key(), QStringLiteral("NEW1"));
        QCOMPARE(child.Text(), answer);
        QCOMPARE(child.Image(), -1);
        QVERIFY(!child.Selected());
        QVERIFY(!leaf.Expanded());
        // The next opening on that node offers the children's commands.
        Choose(leaf, -1);
        QVERIFY(m_w->mnuContextTOP()->ItemEnabled(2));
        QCOMPARE(m_w->mnuContextTOP()->ItemCaption(4), QStringLiteral("&Delete Child Nodes..."));
    }
}

void TestContextMenu::newKeysCountPerWindow() {
    TreeView& demo = *m_w->tvwDemo();
    m_dialogs->inputAnswers = {"one", "", "two"};
    Choose(demo.GetNodes().Item(QStringLiteral("1SUB1")), 0);
    Choose(demo.GetNodes().Item(QStringLiteral("1SUB2")), 0); // Cancel: no number used
    Choose(demo.GetNodes().Item(QStringLiteral("1TOP")), 0);
    QCOMPARE(demo.GetNodes().Item(QStringLiteral("NEW1")).Text(), QStringLiteral("one"));
    QCOMPARE(demo.GetNodes().Item(QStringLiteral("NEW2")).Text(), QStringLiteral("two"));

    // Clear and Repopulate leave the count as it is.
    QTest::mouseClick(m_w->cmdClear(), Qt::LeftButton);
    QTest::mouseClick(m_w->cmdRepopulate(), Qt::LeftButton);
    m_dialogs->inputAnswers = {"three"};
    Choose(demo.GetNodes().Item(QStringLiteral("1SUB5")), 0);
    QCOMPARE(demo.GetNodes().Item(QStringLiteral("1SUB5")).Children().Item(QStringLiteral("NEW3")).Text(),
             QStringLiteral("three"));

    // Another window counts for itself.
    auto other = OpenShown<frmSylvar>();
    TreeView& otherDemo = *other->tvwDemo();
    m_dialogs->inputAnswers = {"first"};
    m_dialogs->popupAnswers.push_back(0);
    RightClick(otherDemo, otherDemo.GetNodes().Item(QStringLiteral("1SUB1")));
    QCOMPARE(otherDemo.GetNodes().Item(QStringLiteral("NEW1")).Text(), QStringLiteral("first"));
    QCOMPARE(m_w->ContextMenu()->NewCount(), 3);
}

void TestContextMenu::countChildren() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB4"));
    Choose(node, 2);
    QCOMPARE(m_dialogs->asked.size(), std::size_t{2});
    const Asked& box = m_dialogs->asked[1];
    QCOMPARE(box.kind, Asked::Message);
    QCOMPARE(box.prompt, QStringLiteral("Child Nodes: %1").arg(node.Children().Count()));
    QCOMPARE(box.style, MsgBoxStyle::InformationOk);
    QCOMPARE(box.title, kTitle);
}

void TestContextMenu::deleteNodeOrChildren_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("changed");
    const QString leaf = "Are you sure you want to delete the node Sub-item 6, child 2?";
    const QString parent = "Are you sure you want to delete all the children of node Sub-item 6?";
    QTest::newRow("leaf, Yes") << "1SUB6 SUB2" << int(MsgBoxResult::Yes) << leaf << true;
    QTest::newRow("leaf, No") << "1SUB6 SUB2" << int(MsgBoxResult::No) << leaf << false;
    QTest::newRow("children, Yes") << "1SUB6" << int(MsgBoxResult::Yes) << parent << true;
    QTest::newRow("children, No") << "1SUB6" << int(MsgBoxResult::No) << parent << false;
}

void TestContextMenu::deleteNodeOrChildren() {
    QFETCH(QString, key);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(bool, changed);
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(key);
    const Node parent = demo.GetNodes().Item(QStringLiteral("1SUB6"));
    const int children = parent.Children().Count();
    // A grandchild, so that clearing the children is seen to take whole branches.
    const Node grandchild = parent.Children().Item(1).Children().Add(Node(), 4, "GRAND", "grandchild");
    m_dialogs->messageAnswers.push_back(static_cast<MsgBoxResult>(answer));
    Choose(node, 4);
    const Asked& box = m_dialogs->asked.at(1);
    QCOMPARE(box.prompt, question);
    QCOMPARE(box.style, MsgBoxStyle::QuestionYesNo);
    QCOMPARE(box.title, kTitle);
    if (key == "1SUB6") {
        QVERIFY(!parent.Removed());
        QCOMPARE(parent.Children().Count(), changed ? 0 : children);
        QCOMPARE(grandchild.Removed(), changed);
    } else {
        QCOMPARE(node.Removed(), changed);
        QCOMPARE(parent.Children().Count(), changed ? children - 1 : children);
    }
}

void TestContextMenu::realMenuAndDialogs() {
    platform::SetDialogService(nullptr); // the real pop-up menu and dialogs from here on
    TreeView& demo = *m_w->tvwDemo();
    const Node leaf = demo.GetNodes().Item(QStringLiteral("1SUB8 SUB1"));

    QStringList shown;
    WhenShown<QMenu>([&](QMenu* menu) {
        for (QAction* a : menu->actions())
            shown << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isEnabled() ? "" : " (disabled)"));
        QAction* add = menu->actions().at(0);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(add).center());
    });
    WhenShown<QInputDialog>([](QInputDialog* dialog) {
        QVERIFY(dialog->windowTitle() == kTitle);
        QLineEdit* edit = dialog->findChild<QLineEdit*>();
        QTest::keyClicks(edit, QStringLiteral("Typed by hand"));
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    RightClick(demo, leaf);
    QCOMPARE(shown, (QStringList{"&Add Child Node...", "-", "&Count Child Nodes... (disabled)", "-",
                                 "&Delete Node..."}));
    QTRY_COMPARE(leaf.Children().Count(), 1);
    QCOMPARE(leaf.Children().Item(1).Text(), QStringLiteral("Typed by hand"));
    QCOMPARE(leaf.Children().Item(1).Key(), QStringLiteral("NEW1"));

    // Count through the real message box, answered with its OK button.
    QString message;
    WhenShown<QMenu>([](QMenu* menu) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
    });
    WhenShown<QMessageBox>([&](QMessageBox* box) {
        message = box->windowTitle() + ": " + box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    RightClick(demo, leaf);
    QTRY_COMPARE(message, kTitle + ": Child Nodes: 1");
}

// A caption pasted into the real input box reaches the tree whole, however long.
void TestContextMenu::realInputBoxTakesLongCaption() {
    platform::SetDialogService(nullptr);
    TreeView& demo = *m_w->tvwDemo();
    const Node leaf = demo.GetNodes().Item(QStringLiteral("1SUB8 SUB1"));
    QString caption;
    for (int i = 0; caption.size() < 100000; ++i)
        caption += QString::number(i % 10);
    QGuiApplication::clipboard()->setText(caption);

    WhenShown<QMenu>([](QMenu* menu) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
    });
    WhenShown<QInputDialog>([](QInputDialog* dialog) {
        QTest::keySequence(dialog->findChild<QLineEdit*>(), QKeySequence::Paste);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    RightClick(demo, leaf);
    QTRY_COMPARE(leaf.Children().Count(), 1);
    QCOMPARE(leaf.Children().Item(1).Text().size(), caption.size());
    QCOMPARE(leaf.Children().Item(1).Text(), caption);
}

QTEST_MAIN(TestContextMenu)
#include "tst_contextmenu.moc"
