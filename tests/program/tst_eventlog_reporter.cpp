// The tree event reporter, through the real trees of a main window driven with real input: each
// gesture's entries and their exact texts in the events window, and the trees whose events are not
// reported. Runs at 100 dots per inch, where a pixel is 14.4 twips, so mouse positions can be
// fractional.

#include "eventlog/frmevents.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/screen.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "treecontrol/dragseam.h"
#include "treecontrol/treeview.h"

#include "offscreenscreen.h"
#include "program/programtest.h"
#include <QDrag>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

using ondo::Node;
using ondo::TreeView;
using programtest::OpenShown;

namespace {

frmEvents& Events() {
    return *platform::Form::DefaultInstance<frmEvents>();
}

// The texts of a group's entries in the log, oldest first.
QStringList Entries(const QString& group) {
    TreeView* log = Events().tvwEvents();
    if (!log || !log->GetNodes().Exists(group))
        return {};
    QStringList texts;
    for (const Node& entry : programtest::Items(log->GetNodes().Item(group).Children()))
        texts << entry.Text();
    return texts;
}

QStringList Groups() {
    QStringList names;
    if (TreeView* log = Events().tvwEvents())
        for (const Node& group : programtest::Items(log->GetNodes()))
            names << group.Key();
    return names;
}

// What the log gained since `before` entries, without the pointer's movements.
QStringList NewEntries(const QString& group, qsizetype before, bool withMoves = false) {
    QStringList added = Entries(group).mid(before);
    if (!withMoves)
        added.removeIf([](const QString& t) { return t.startsWith(QLatin1String("MouseMove")); });
    return added;
}

QString Mouse(const char* event, int button, int shift, const QString& x, const QString& y) {
    return QStringLiteral("%1 (Button=%2,Shift=%3,X=%4,Y=%5)")
        .arg(QLatin1String(event))
        .arg(button)
        .arg(shift)
        .arg(x, y);
}

// The pixel position's twips, as the log writes them (14.4 twips a pixel here).
QString Twips(int pixels) {
    return QLocale().toString(pixels * 14.4, 'g', 7);
}

} // namespace

class TestEventLogReporter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void clickOnNode();
    void doubleClickOnNode();
    void keys_data();
    void keys();
    void mouseMoves_data();
    void mouseMoves();
    void mouseTextsInUserLanguage();
    void expandAndCollapse();
    void labelEdit();
    void checkInColoursTree();
    void dragAndDrop_data();
    void dragAndDrop();
    void selectionOfEmptyCaption();
    void rightClickLoggedBeforeMenu();
    void otherTreesNotReported();

private:
    // Clicks a node's caption in a tree, as the user does.
    void ClickNode(TreeView& tree, const Node& node, Qt::MouseButton button = Qt::LeftButton);
    // The middle of a node's caption, scrolled into view first (from code, which raises nothing).
    QPoint At(TreeView& tree, Node node) {
        node.EnsureVisible();
        return tree.VisualRect(node).center();
    }

    QTemporaryDir m_desktop;
    std::shared_ptr<frmSylvar> m_w;
    platform::ScriptedDialogs m_dialogs; // the context menu is dismissed unless a test answers it
};

void TestEventLogReporter::initTestCase() {
    QCOMPARE(platform::TwipsPerPixelX(), 14.4);
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetDialogService(&m_dialogs);
}

void TestEventLogReporter::init() {
    QLocale::setDefault(QLocale::c());
    Events().Show();
    m_w = OpenShown<frmSylvar>();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->Window()));
    m_w->Window()->activateWindow();
    QTRY_VERIFY(m_w->Window()->isActiveWindow());
    m_w->tvwDemo()->setFocus();
    QTRY_VERIFY(m_w->tvwDemo()->hasFocus());
}

void TestEventLogReporter::cleanup() {
    m_w.reset();
    programtest::UnloadAll();
    m_dialogs.asked.clear();
    ondo::SetDragRunner({});
}

void TestEventLogReporter::ClickNode(TreeView& tree, const Node& node, Qt::MouseButton button) {
    QTest::mouseClick(tree.viewport(), button, {}, At(tree, node));
}

void TestEventLogReporter::clickOnNode() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB3"));
    const QPoint p = At(demo, node);
    const qsizetype before = Entries("tvwDemo").size();
    ClickNode(demo, node);
    // A click on a node gives two "Click" entries, the node's first, in the control's order.
    QCOMPARE(NewEntries("tvwDemo", before),
             (QStringList{Mouse("MouseDown", 1, 0, Twips(p.x()), Twips(p.y())),
                          "SelectedNodeChanged (Sub-item 3)", "Click (Sub-item 3 (1SUB3))", "Click",
                          Mouse("MouseUp", 1, 0, Twips(p.x()), Twips(p.y()))}));
}

void TestEventLogReporter::doubleClickOnNode() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB3"));
    ClickNode(demo, node);
    const qsizetype before = Entries("tvwDemo").size();
    QTest::mouseDClick(demo.viewport(), Qt::LeftButton, {}, At(demo, node));
    const QStringList added = NewEntries("tvwDemo", before);
    const qsizetype dbl = added.indexOf("NodeDblClick (Sub-item 3 (1SUB3))");
    QVERIFY2(dbl >= 0, qPrintable(added.join(" | ")));
    QCOMPARE(added.value(dbl + 1), QStringLiteral("DblClick"));
    // The double click collapses the expanded sub-item, and the pair is logged after it.
    QVERIFY(!node.Expanded());
    QVERIFY(added.indexOf("Collapse (Sub-item 3 (1SUB3))") > dbl);
}

void TestEventLogReporter::keys_data() {
    QTest::addColumn<int>("key");    // a key without a character, or 0
    QTest::addColumn<char>("typed"); // a character key, or 0
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("expected"); // in order, among the entries the press adds
    QTest::newRow("arrow: no character")
        << int(Qt::Key_Down) << '\0' << 0 << QStringList{"KeyDown (Key=40,Shift=0)"};
    QTest::newRow("letter") << 0 << 'q' << 0
                            << QStringList{"KeyDown (Key=81,Shift=0)", "KeyPress (KeyAscii=113)"};
    QTest::newRow("shifted letter") << 0 << 'Q' << int(Qt::ShiftModifier)
                                    << QStringList{"KeyDown (Key=81,Shift=1)", "KeyPress (KeyAscii=81)"};
    QTest::newRow("digit") << 0 << '7' << 0
                           << QStringList{"KeyDown (Key=55,Shift=0)", "KeyPress (KeyAscii=55)"};
}

void TestEventLogReporter::keys() {
    QFETCH(int, key);
    QFETCH(char, typed);
    QFETCH(int, modifiers);
    QFETCH(QStringList, expected);
    TreeView& demo = *m_w->tvwDemo();
    const qsizetype before = Entries("tvwDemo").size();
    const auto mods = static_cast<Qt::KeyboardModifiers>(modifiers);
    if (typed)
        QTest::keyClick(&demo, typed, mods);
    else
        QTest::keyClick(&demo, static_cast<Qt::Key>(key), mods);
    QStringList added = NewEntries("tvwDemo", before);
    added.removeIf([](const QString& t) {
        return !t.startsWith(QLatin1String("KeyDown")) && !t.startsWith(QLatin1String("KeyPress"));
    });
    added.removeAll("KeyDown (Key=16,Shift=1)"); // the Shift key's own press
    QCOMPARE(added, expected);
}

void TestEventLogReporter::mouseMoves_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole twips") << QPoint(10, 5) << "C"
                                 << "MouseMove (Button=0,Shift=0,X=144,Y=72)";
    QTest::newRow("fractional twips") << QPoint(3, 7) << "C"
                                      << "MouseMove (Button=0,Shift=0,X=43.2,Y=100.8)";
    QTest::newRow("comma separator") << QPoint(3, 7) << "de_DE"
                                     << "MouseMove (Button=0,Shift=0,X=43,2,Y=100,8)";
}

void TestEventLogReporter::mouseMoves() {
    QFETCH(QPoint, pos);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    TreeView& demo = *m_w->tvwDemo();
    // A move with no button held goes through the window, as the window system delivers it.
    QWindow* window = m_w->Window()->windowHandle();
    auto moveTo = [&](QPoint p) {
        QTest::mouseMove(window, demo.viewport()->mapTo(m_w->Window(), p));
    };
    moveTo(pos + QPoint(1, 1));
    const qsizetype before = Entries("tvwDemo").size();
    moveTo(pos);
    QTRY_VERIFY2(NewEntries("tvwDemo", before, true).contains(text),
                 qPrintable(NewEntries("tvwDemo", before, true).join(" | ")));
}

// The log's mouse texts in the language the program runs in (CTest runs this once more under
// LANG=de_DE.UTF-8, with Qt's translation loaded as the program loads it): fractional twips take
// that language's decimal sign, a comma under German, which is also the sign between the values;
// read field by field, each value is still the pixel's twips.
void TestEventLogReporter::mouseTextsInUserLanguage() {
    const QLocale system = QLocale::system();
    if (qEnvironmentVariable("LANG").startsWith(QLatin1String("de_")))
        QCOMPARE(system.decimalPoint(), QStringLiteral(","));
    QLocale::setDefault(system);
    platform::LoadQtTranslations();
    TreeView& demo = *m_w->tvwDemo();
    QWindow* window = m_w->Window()->windowHandle();
    const QPoint pos(3, 7);
    const QPoint inWindow = demo.viewport()->mapTo(m_w->Window(), pos);
    QTest::mouseMove(window, inWindow + QPoint(1, 1));
    const qsizetype before = Entries("tvwDemo").size();
    QTest::mouseMove(window, inWindow);
    QTest::mousePress(window, Qt::LeftButton, Qt::ShiftModifier, inWindow);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::ShiftModifier, inWindow);
    const QStringList wanted{"MouseMove", "MouseDown", "MouseUp"};
    QStringList texts;
    QTRY_VERIFY([&] {
        texts = NewEntries("tvwDemo", before, true).filter(QRegularExpression(QStringLiteral("^Mouse")));
        return texts.size() >= wanted.size();
    }());
    const QRegularExpression form(QStringLiteral(R"(^(\w+) \(Button=(\d),Shift=(\d),X=(.+),Y=(.+)\)$)"));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QRegularExpressionMatch m = form.match(texts[i]);
        QVERIFY2(m.hasMatch(), qPrintable(texts[i]));
        QCOMPARE(m.captured(1), wanted[i]);
        // The move comes before the press: no button and no Shift held yet.
        QCOMPARE(m.captured(2), QString(i == 0 ? "0" : "1"));
        QCOMPARE(m.captured(3), QString(i == 0 ? "0" : "1"));
        QVERIFY2(m.captured(4).contains(system.decimalPoint()), qPrintable(texts[i]));
        bool okX = false, okY = false;
        QCOMPARE(system.toDouble(m.captured(4), &okX), 43.2);
        QCOMPARE(system.toDouble(m.captured(5), &okY), 100.8);
        QVERIFY(okX && okY);
    }
}

void TestEventLogReporter::expandAndCollapse() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB4"));
    ClickNode(demo, node);
    qsizetype before = Entries("tvwDemo").size();
    QTest::keyClick(&demo, Qt::Key_Left);
    QStringList added = NewEntries("tvwDemo", before);
    QCOMPARE(added.mid(added.size() - 2),
             (QStringList{"BeforeCollapse (Sub-item 4 (1SUB4))", "Collapse (Sub-item 4 (1SUB4))"}));
    before = Entries("tvwDemo").size();
    QTest::keyClick(&demo, Qt::Key_Right);
    added = NewEntries("tvwDemo", before);
    QCOMPARE(added.mid(added.size() - 2),
             (QStringList{"BeforeExpand (Sub-item 4 (1SUB4))", "Expand (Sub-item 4 (1SUB4))"}));
    QVERIFY(node.Expanded());

    // By mouse: a double click on the caption toggles the node.
    before = Entries("tvwDemo").size();
    QTest::mouseDClick(demo.viewport(), Qt::LeftButton, {}, At(demo, node));
    QVERIFY(!node.Expanded());
    QVERIFY(NewEntries("tvwDemo", before).contains("Collapse (Sub-item 4 (1SUB4))"));
    before = Entries("tvwDemo").size();
    QTest::mouseDClick(demo.viewport(), Qt::LeftButton, {}, At(demo, node));
    QVERIFY(node.Expanded());
    QVERIFY(NewEntries("tvwDemo", before).contains("Expand (Sub-item 4 (1SUB4))"));
}

void TestEventLogReporter::labelEdit() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB2"));
    ClickNode(demo, node);
    const qsizetype before = Entries("tvwDemo").size();
    QTest::keyClick(&demo, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    QTRY_VERIFY((editor = demo.findChild<QLineEdit*>()) && editor->isVisible());
    // Keys in the editor are the editor's: Ctrl, Shift or Alt pressed alone log nothing.
    const qsizetype editing = Entries("tvwDemo").size();
    for (Qt::Key modifier : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt}) {
        QTest::keyPress(editor, modifier);
        QTest::keyRelease(editor, modifier);
    }
    QVERIFY2(NewEntries("tvwDemo", editing).isEmpty(),
             qPrintable(NewEntries("tvwDemo", editing).join(" | ")));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Renamed <b>node</b>"));
    QTest::keyClick(editor, Qt::Key_Return);
    QStringList added = NewEntries("tvwDemo", before);
    added.removeIf([](const QString& t) { return !t.contains(QLatin1String("LabelEdit")); });
    QCOMPARE(added, (QStringList{"BeforeLabelEdit (1SUB2,Cancel=False)",
                                 "AfterLabelEdit (1SUB2, NewString=Renamed <b>node</b>,Cancel=False)"}));
    QCOMPARE(node.Text(), QStringLiteral("Renamed <b>node</b>"));
}

void TestEventLogReporter::checkInColoursTree() {
    TreeView& colours = *m_w->tvwColours();
    const Node node = colours.GetNodes().Item(QStringLiteral("1SUB5"));
    ClickNode(colours, node);
    QTest::keyClick(&colours, Qt::Key_Space);
    QTRY_COMPARE(Entries("tvwColours"), QStringList{"NodeCheck (1SUB5, Checked=True)"});
    QTest::keyClick(&colours, Qt::Key_Space);
    QCOMPARE(Entries("tvwColours"),
             (QStringList{"NodeCheck (1SUB5, Checked=True)", "NodeCheck (1SUB5, Checked=False)"}));
}

void TestEventLogReporter::dragAndDrop_data() {
    QTest::addColumn<bool>("onNode");
    QTest::newRow("dropped on a node") << true;
    QTest::newRow("dropped below the nodes") << false;
}

void TestEventLogReporter::dragAndDrop() {
    QFETCH(bool, onNode);
    TreeView& demo = *m_w->tvwDemo();
    // Few enough nodes that the tree has empty space below them.
    for (int i = 1; i <= 10; ++i)
        demo.GetNodes().Item(QStringLiteral("1SUB%1").arg(i)).SetExpanded(false);
    const Node source = demo.GetNodes().Item(QStringLiteral("1SUB1"));
    const Node target = demo.GetNodes().Item(QStringLiteral("1SUB6"));
    const QRect targetRect = demo.VisualRect(target);
    const QPoint dropAt = onNode ? QPoint(targetRect.center().x(), targetRect.top() + 1)
                                 : QPoint(5, demo.viewport()->height() - 3);

    // The window system's drag, played by a runner that sees what the drag allows and drops where
    // the user lets go.
    Qt::DropActions allowed;
    ondo::SetDragRunner([&](QDrag& drag, Qt::DropActions actions, Qt::DropAction preferred) {
        allowed = actions;
        QDragEnterEvent enter(dropAt, actions, drag.mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(demo.viewport(), &enter);
        QDropEvent drop(dropAt, actions, drag.mimeData(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(demo.viewport(), &drop);
        return preferred;
    });
    const qsizetype before = Entries("tvwDemo").size();
    const QPoint start = At(demo, source);
    QTest::mousePress(demo.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(demo.viewport(), start + QPoint(QApplication::startDragDistance() + 5, 8));
    QTRY_VERIFY(allowed != Qt::DropActions());
    QTest::mouseRelease(demo.viewport(), Qt::LeftButton, {},
                        start + QPoint(QApplication::startDragDistance() + 5, 8));

    // Move only: the handler allows effect 2 alone.
    QCOMPARE(allowed, Qt::DropActions(Qt::MoveAction));
    const QStringList added = NewEntries("tvwDemo", before);
    const qsizetype start_ = added.indexOf("OLEStartDrag");
    QVERIFY2(start_ >= 0, qPrintable(added.join(" | ")));
    const QString drop = added.value(start_ + 1);
    if (onNode)
        QCOMPARE(drop, QStringLiteral("DragDropRequest (Sub-item 6,Above=True,HitTest=4)"));
    else
        QCOMPARE(drop, QStringLiteral("DragDropRequest (No Node,Above=False,HitTest=1)"));
    // Nothing moved.
    QCOMPARE(source.Parent().Key(), QStringLiteral("1TOP"));
    QCOMPARE(demo.GetNodes().Item(QStringLiteral("1TOP")).Children().Item(1), source);
}

void TestEventLogReporter::selectionOfEmptyCaption() {
    TreeView& demo = *m_w->tvwDemo();
    const Node child = demo.GetNodes().Item(QStringLiteral("1SUB1 SUB1"));
    child.SetText(QString());
    ClickNode(demo, demo.GetNodes().Item(QStringLiteral("1SUB1")));
    const qsizetype before = Entries("tvwDemo").size();
    QTest::keyClick(&demo, Qt::Key_Down); // onto the sub-item's first child, whose caption is empty
    QCOMPARE(demo.SelectedItem(), child);
    QTest::keyClick(&demo, Qt::Key_Up);
    QStringList added = NewEntries("tvwDemo", before);
    QCOMPARE(added.filter("SelectedNodeChanged"),
             (QStringList{"SelectedNodeChanged", "SelectedNodeChanged (Sub-item 1)"}));
}

void TestEventLogReporter::rightClickLoggedBeforeMenu() {
    TreeView& demo = *m_w->tvwDemo();
    const Node node = demo.GetNodes().Item(QStringLiteral("1SUB7"));
    qsizetype logged = -1;
    m_dialogs.whileOpen = [&] {
        logged = Entries("tvwDemo").size();
    };
    const qsizetype before = Entries("tvwDemo").size();
    ClickNode(demo, node, Qt::RightButton);
    m_dialogs.whileOpen = nullptr;
    const QStringList added = NewEntries("tvwDemo", before);
    QVERIFY(added.contains("NodeRightClick (Sub-item 7 (1SUB7))"));
    // The entry was in the log while the menu was open.
    QVERIFY(logged > 0);
    QCOMPARE(Entries("tvwDemo").value(logged - 1), QStringLiteral("NodeRightClick (Sub-item 7 (1SUB7))"));
    QCOMPARE(m_dialogs.asked.size(), std::size_t{1});
}

void TestEventLogReporter::otherTreesNotReported() {
    const qsizetype demoBefore = Entries("tvwDemo").size();
    for (TreeView* tree : {m_w->tvwColours(), m_w->tvwNumbers(), m_w->tvwHistory()}) {
        const Node top = tree->GetNodes().Item(1);
        ClickNode(*tree, top);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, At(*tree, top));
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_A);
        ClickNode(*tree, top, Qt::RightButton);
        QTest::mouseMove(m_w->Window()->windowHandle(),
                         tree->viewport()->mapTo(m_w->Window(), QPoint(20, 30)));
    }
    // Only the formatting tree's loss of focus reached the log; no menu opened.
    QCOMPARE(Groups(), QStringList{"tvwDemo"});
    QCOMPARE(NewEntries("tvwDemo", demoBefore, true), QStringList{"LostFocus"});
    QVERIFY(m_dialogs.asked.empty());
}

// A screen of 100 dots per inch for the whole run, before the application starts.
int main(int argc, char** argv) {
    QTemporaryDir config;
    if (!offscreenscreen::Use(config, 100))
        return 1;
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestEventLogReporter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eventlog_reporter.moc"
