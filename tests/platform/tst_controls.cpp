// Controls on a form: twips geometry on whole pixels and refused moves, control arrays of buttons,
// the check box's values, access keys, tab order, labels' captions and colours, and menus shown as
// pop-ups with the index of the chosen item.

#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/handles/windows.h"
#include "platform/runtime/errors.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cmath>
#include <functional>

using namespace platform;

namespace {

// The design is in twips. At 96 DPI a pixel is 15 twips, so the client area of 6000 x 4500 is 400
// x 300 pixels, wide enough for the last button, which ends at 2660 + 1155 = 3815.
FormDesign ControlsDesign() {
    FormDesign d;
    d.caption = QStringLiteral("Controls");
    d.clientLeft = 1500;
    d.clientTop = 1500;
    d.clientWidth = 6000;
    d.clientHeight = 4500;
    return d;
}

// A form with a label, a control array of three buttons, a check box and a pop-up menu. Every
// event a control raises is appended to `log`.
class ControlsForm : public Form {
public:
    ControlsForm() : Form("frmControls", ControlsDesign()) {}

    // Entries are "cmd i", "chk value" and "mnu index" in the order raised; accessKeys adds "focus
    // cmd i" lines of its own.
    QStringList log;
    // Runs at the end of BuildControls, when every control and connection exists, so whatever it
    // raises would reach the log.
    std::function<void()> duringBuild;
    // Runs inside the form's query before unloading, while the controls are still there to be
    // clicked.
    std::function<void()> duringQueryUnload;
    // The client widget owns the controls as their parent. QPointer turns null when a control is
    // destroyed, so a pointer kept over an unload does not dangle.
    QPointer<Label> lblName;
    std::array<QPointer<CommandButton>, 3> cmd;
    QPointer<CheckBox> chk;
    // Owned here and not by the client widget, so it has to be released separately, in
    // ForgetControls.
    std::unique_ptr<Menu> mnu;

protected:
    // Runs again when the form is loaded anew, replacing the pointers and the menu. The
    // connections to the controls need no disconnecting, since each one goes with its sender.
    void BuildControls(QWidget* client) override {
        lblName = new Label(client);
        lblName->SetName(QStringLiteral("lblName"));
        lblName->SetCaption(QStringLiteral("&Name"));
        lblName->Move(60, 60, 1200, 255);
        lblName->SetTabIndex(0);
        // "&&" stands for one literal ampersand, so the third button's access key is X, not the E
        // or the blank after the pair.
        const QString captions[] = {QStringLiteral("&One"), QStringLiteral("&Two"),
                                    QStringLiteral("Save && E&xit")};
        // Tab order differs from creation order on purpose.
        const int tabIndexes[] = {3, 1, 2};
        // The three buttons share the name "cmd" and differ by index. Their left edges are 60,
        // 1360 and 2660 twips, which leaves 145 twips between neighbours, so a click in the middle
        // of one cannot land on another.
        for (int i = 0; i < 3; ++i) {
            cmd[i] = new CommandButton(client);
            cmd[i]->SetName(QStringLiteral("cmd"));
            cmd[i]->SetIndex(i);
            cmd[i]->SetCaption(captions[i]);
            cmd[i]->Move(60 + i * 1300, 600, 1155, 315);
            cmd[i]->SetTabIndex(tabIndexes[i]);
            QObject::connect(cmd[i], &CommandButton::Click,
                             [this, i] { log << QStringLiteral("cmd %1").arg(i); });
        }
        chk = new CheckBox(client);
        chk->SetName(QStringLiteral("chk"));
        chk->SetCaption(QStringLiteral("&History Mode"));
        chk->Move(60, 1200, 2595, 195);
        chk->SetTabIndex(4);
        // The value is read when Click arrives, so the log shows the state after the change.
        QObject::connect(chk, &CheckBox::Click,
                         [this] { log << QStringLiteral("chk %1").arg(chk->Value()); });
        // Separators and hidden items count in the numbering: 0 Add, 1 separator, 2 Count
        // (disabled), 3 separator, 4 Delete, 5 Hidden (enabled but not visible). The popup tests
        // rely on these indexes.
        mnu = std::make_unique<Menu>(QStringLiteral("mnuContextTOP"), QString(), false,
                                     std::vector<MenuItem>{{QStringLiteral("&Add Child Node...")},
                                                           {QStringLiteral("-")},
                                                           {QStringLiteral("&Count Child Nodes..."), false},
                                                           {QStringLiteral("-")},
                                                           {QStringLiteral("&Delete Node...")},
                                                           {QStringLiteral("Hidden"), true, false}});
        QObject::connect(mnu.get(), &Menu::Click,
                         [this](int index) { log << QStringLiteral("mnu %1").arg(index); });
        // The list is in creation order; the order of the Tab key has to come from the TabIndex
        // values set above. It is called after the last control has its index.
        ApplyTabOrder({lblName, cmd[0], cmd[1], cmd[2], chk});
        if (duringBuild)
            duringBuild();
    }
    // The connection's lambda holds a plain pointer to this form, so the menu is dropped together
    // with the controls it belongs to.
    void ForgetControls() override { mnu.reset(); }
    void OnQueryUnload(int&, UnloadMode) override {
        if (duringQueryUnload)
            duringQueryUnload();
    }
};

// The literal pixel figures in the geometry tests assume 15 twips to the pixel; at another density
// they would be wrong, so those tests skip themselves.
bool Is96Dpi() {
    return QGuiApplication::primaryScreen()->logicalDotsPerInchX() == 96;
}

// Reads through the control's own getters, in twips, so a test can hold them against the pixels of
// the widget's geometry.
QRectF TwipsGeometry(const Control& c) {
    return QRectF(c.Left(), c.Top(), c.Width(), c.Height());
}

} // namespace

// QtTest runs init and cleanup around each test function, and around each row where a _data
// function supplies rows. Every row therefore starts with a new form that is not loaded yet; the
// test itself decides between Load, which builds the controls, and Show.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void geometryOnWholePixels_data();
    void geometryOnWholePixels();
    void moveKeepsOmittedValues();
    void visibleIsTheControlsOwnFlag();
    void refusedMoveChangesNothing_data();
    void refusedMoveChangesNothing();
    void buttonArrayClicksCarryIndex();
    void checkBoxValues();
    void accessKeys_data();
    void accessKeys();
    void tabOrderFollowsTabIndex();
    void labelShowsCaptionAsTyped_data();
    void labelShowsCaptionAsTyped();
    void labelColoursFollowPalette_data();
    void labelColoursFollowPalette();
    void popupMenu_data();
    void popupMenu();
    void realPopupMenu();
    void eventsHeldBackWhileBuildingAndClosing();

private:
    std::shared_ptr<ControlsForm> m_form;
};

void TestControls::init() {
    m_form = std::make_shared<ControlsForm>();
}

// Runs after failed tests too, so forms left loaded are closed here. The deferred deletions are
// then delivered by hand, because no event loop runs between two tests and the old widgets would
// otherwise linger into the next one.
void TestControls::cleanup() {
    for (const auto& form : Forms::Loaded())
        form->Unload();
    m_form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "set" is given to Move in twips, "pixels" is the widget's resulting geometry and "read" is what
// the getters return: the whole pixels turned back into twips, not the number passed in.
void TestControls::geometryOnWholePixels_data() {
    QTest::addColumn<QRectF>("set");
    QTest::addColumn<QRectF>("read");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("stored label") << QRectF(60, 60, 2655, 255) << QRectF(60, 60, 2655, 255)
                                  << QRect(4, 4, 177, 17);
    // 2696 / 15 = 179.73, which rounds to 180 pixels and reads back as 2700.
    QTest::newRow("stored size of the layout")
        << QRectF(60, 360, 2696, 3510) << QRectF(60, 360, 2700, 3510) << QRect(4, 24, 180, 234);
    // 7.5 is half a pixel and becomes 1, where rounding halves to even would give 0. 22.4 is 1.49
    // pixels and becomes 1, 22.5 is 1.5 and becomes 2, and 7.4 falls just short of half and
    // becomes 0.
    QTest::newRow("halves away from zero")
        << QRectF(7.5, 22.4, 22.5, 7.4) << QRectF(15, 15, 30, 0) << QRect(1, 1, 2, 0);
    // -22.5 is -1.5 pixels and goes to -2, away from zero, where rounding halves upwards would
    // give -1. -7.4 rounds to zero.
    QTest::newRow("negative place") << QRectF(-22.5, -7.4, 15, 15) << QRectF(-30, -0.0, 15, 15)
                                    << QRect(-2, 0, 1, 1);
}

void TestControls::geometryOnWholePixels() {
    if (!Is96Dpi())
        QSKIP("the table is for 96 DPI");
    QFETCH(QRectF, set);
    QFETCH(QRectF, read);
    QFETCH(QRect, pixels);
    m_form->Load();
    Label& label = *m_form->lblName;
    label.Move(set.x(), set.y(), set.width(), set.height());
    QCOMPARE(label.geometry(), pixels);
    QCOMPARE(TwipsGeometry(label), read);
    // The same through the single setters.
    label.Move(0, 0, 0, 0);
    // The geometry was cleared first, so a setter that did nothing would leave a zero and not the
    // value of the earlier Move.
    label.SetLeft(set.x());
    label.SetTop(set.y());
    label.SetWidth(set.width());
    label.SetHeight(set.height());
    QCOMPARE(label.geometry(), pixels);
}

void TestControls::moveKeepsOmittedValues() {
    if (!Is96Dpi())
        QSKIP("the figures are for 96 DPI");
    m_form->Load();
    CheckBox& chk = *m_form->chk;
    // The starting place is 60, 1200, 2595, 195 from BuildControls. All figures here are multiples
    // of 15, so rounding plays no part and a difference means that an omitted argument was not
    // kept.
    chk.Move(150);
    QCOMPARE(TwipsGeometry(chk), QRectF(150, 1200, 2595, 195));
    chk.Move(300, 450, 1500);
    QCOMPARE(TwipsGeometry(chk), QRectF(300, 450, 1500, 195));
}

// Visible() reports the flag set on the control itself, while Qt's isVisible() also depends on the
// window being shown. The test moves the two apart in both directions: before the first Show and
// after hiding the window.
void TestControls::visibleIsTheControlsOwnFlag() {
    m_form->Load();
    CommandButton& button = *m_form->cmd[0];
    // True while the form is not shown yet; the control shows with its form.
    QVERIFY(button.Visible());
    m_form->cmd[1]->SetVisible(false);
    m_form->Show();
    QVERIFY(button.isVisible());
    QVERIFY(!m_form->cmd[1]->Visible());
    QVERIFY(!m_form->cmd[1]->isVisible());
    m_form->Window()->hide();
    QVERIFY(button.Visible());
    // Set while the window is hidden: the flag must change at once although nothing appears on
    // screen.
    m_form->cmd[1]->SetVisible(true);
    QVERIFY(m_form->cmd[1]->Visible());

    // Every control has its own window handle, mapping back to it; points turn into its client's.
    const Handle h = button.hWnd();
    QVERIFY(h != 0 && h != m_form->hWnd() && h != m_form->chk->hWnd());
    QCOMPARE(WidgetOfHandle(h), &button);
    const QPoint global = button.mapToGlobal(QPoint(3, 4));
    // ScreenToClient converts the point in place, so p holds screen coordinates before the call
    // and client coordinates after it.
    POINTAPI p{global.x(), global.y()};
    QVERIFY(ScreenToClient(h, p));
    QCOMPARE(QPoint(p.x, p.y), QPoint(3, 4));
}

// Each row is a call that must be refused. The calls to Move also pass a left and top of 0, unlike
// the button's 60 and 600, so a move carried out in part before the refusal would show in the
// geometry.
void TestControls::refusedMoveChangesNothing_data() {
    QTest::addColumn<std::function<void(Control&)>>("call");
    using Call = std::function<void(Control&)>;
    QTest::newRow("negative width") << Call([](Control& c) { c.Move(0, 0, -15, 15); });
    // -0.5 twips would round to 0 pixels, a valid height. The sign must therefore be judged on the
    // value in twips, before rounding; the same holds for the -1 given to SetWidth.
    QTest::newRow("negative height") << Call([](Control& c) { c.Move(0, 0, 15, -0.5); });
    QTest::newRow("width not a number") << Call([](Control& c) { c.Move(0, 0, std::nan("")); });
    QTest::newRow("SetWidth") << Call([](Control& c) { c.SetWidth(-1); });
    QTest::newRow("SetHeight") << Call([](Control& c) { c.SetHeight(-3510); });
}

void TestControls::refusedMoveChangesNothing() {
    QFETCH(std::function<void(Control&)>, call);
    m_form->Load();
    Control& button = *m_form->cmd[0];
    const QRect before = button.Widget()->geometry();
    try {
        // A call that returns normally runs into QFAIL. The catch accepts the platform's
        // RuntimeError and then checks both its number and its text.
        call(button);
        QFAIL("the move must fail");
    } catch (const RuntimeError& e) {
        QCOMPARE(e.Number(), int(kErrInvalidProperty));
        QCOMPARE(e.Message(), QStringLiteral("Invalid property value"));
    }
    QCOMPARE(button.Widget()->geometry(), before);
}

void TestControls::buttonArrayClicksCarryIndex() {
    m_form->Show();
    // Clicked out of creation order, so the log proves that each click carries its own button's
    // index and not a running count.
    for (int i : {2, 0, 1})
        QTest::mouseClick(m_form->cmd[i], Qt::LeftButton);
    QCOMPARE(m_form->log, (QStringList{"cmd 2", "cmd 0", "cmd 1"}));
    QCOMPARE(m_form->cmd[2]->Index(), 2);
    // A disabled button raises nothing; Press raises Click as a click would.
    m_form->log.clear();
    m_form->cmd[1]->setEnabled(false);
    QTest::mouseClick(m_form->cmd[1], Qt::LeftButton);
    m_form->cmd[0]->Press();
    QCOMPARE(m_form->log, QStringList{"cmd 0"});
}

void TestControls::checkBoxValues() {
    m_form->Show();
    CheckBox& chk = *m_form->chk;
    QCOMPARE(chk.Value(), 0);
    QTest::mouseClick(&chk, Qt::LeftButton);
    QTest::mouseClick(&chk, Qt::LeftButton);
    QCOMPARE(m_form->log, (QStringList{"chk 1", "chk 0"}));
    // Code raises Click when the value changes, and only then.
    m_form->log.clear();
    // The first call changes 0 to 2 and raises Click; the second sets the value already there and
    // must raise nothing, so the log gains a single "chk 2".
    chk.SetValue(2);
    chk.SetValue(2);
    QCOMPARE(chk.checkState(), Qt::PartiallyChecked);
    // A click on the greyed box ticks it, and the box is two-state again.
    QTest::mouseClick(&chk, Qt::LeftButton);
    QTest::mouseClick(&chk, Qt::LeftButton);
    QTest::mouseClick(&chk, Qt::LeftButton);
    QCOMPARE(m_form->log, (QStringList{"chk 2", "chk 1", "chk 0", "chk 1"}));
    // Values outside 0 to 2 are refused, and the box keeps the 1 left by the last click.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, chk.SetValue(3));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, chk.SetValue(-1));
    QCOMPARE(chk.Value(), 1);
}

// "expected" is the log entry the key must produce, or empty when the key belongs to no control.
// The label has TabIndex 0 and takes no focus itself, so its key passes the focus to TabIndex 1,
// which is cmd 1.
void TestControls::accessKeys_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("button") << Qt::Key_O << "cmd 0";
    QTest::newRow("second button") << Qt::Key_T << "cmd 1";
    QTest::newRow("after a literal ampersand") << Qt::Key_X << "cmd 2";
    QTest::newRow("literal ampersand is no key") << Qt::Key_E << "";
    QTest::newRow("check box") << Qt::Key_H << "chk 1";
    QTest::newRow("label gives the focus onward") << Qt::Key_N << "focus cmd 1";
}

void TestControls::accessKeys() {
    QFETCH(Qt::Key, key);
    QFETCH(QString, expected);
    m_form->Show();
    QWidget* window = m_form->Window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The focus starts on the check box, so arriving at any of the buttons is a change that
    // focusChanged reports.
    m_form->chk->setFocus();
    // The application outlives the form, so the label serves as context object: the connection
    // ends when the label is destroyed, and the lambda cannot run later against a form that is
    // gone.
    QObject::connect(qApp, &QApplication::focusChanged, m_form->lblName, [this](QWidget*, QWidget* now) {
        for (int i = 0; i < 3; ++i) {
            if (now == m_form->cmd[i])
                m_form->log << QStringLiteral("focus cmd %1").arg(i);
        }
    });
    QTest::keyClick(window, key, Qt::AltModifier);
    if (expected.isEmpty()) {
        // A key that names nothing raises nothing: a later key's click is the first thing raised.
        QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(m_form->log.contains(QStringLiteral("cmd 0")));
        // The focus may move as well and log "focus cmd 0", so only the entries that begin with
        // "cmd" are compared.
        QCOMPARE(m_form->log.filter(QRegularExpression("^cmd")), QStringList{"cmd 0"});
        return;
    }
    // A button's access key presses it and raises Click once released; the focus follows it.
    QTRY_VERIFY(m_form->log.contains(expected));
    // The check box's key must toggle it once; a second toggle would log "chk 0" after "chk 1".
    QVERIFY(!m_form->log.contains(QStringLiteral("chk 0")));
}

void TestControls::tabOrderFollowsTabIndex() {
    m_form->Show();
    QWidget* window = m_form->Window();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    m_form->cmd[1]->setFocus();
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        // The key goes to whichever widget has the focus at that moment, so each Tab continues
        // from where the previous one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* control = dynamic_cast<Control*>(QApplication::focusWidget());
        QVERIFY(control);
        // The index tells the buttons apart, since they share a name. The check box is in no
        // control array and reports -1, hence "chk-1".
        order << control->Name() + QString::number(control->Index());
    }
    // TabIndex 1, 2, 3, 4, then round again (the label takes no focus).
    QCOMPARE(order, (QStringList{"cmd2", "cmd0", "chk-1", "cmd1"}));
}

// "shown" is the text a reader sees: "&&" becomes one ampersand, a single "&" disappears and
// markup stays as typed. "underlined" is true where a "&" stands before a letter that becomes the
// access key.
void TestControls::labelShowsCaptionAsTyped_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("underlined");
    QTest::newRow("markup") << "<b>bold</b> <img src=x>"
                            << "<b>bold</b> <img src=x>" << false;
    QTest::newRow("leading blank") << " Per-Item Formatting"
                                   << " Per-Item Formatting" << false;
    QTest::newRow("literal ampersand") << "A && B"
                                       << "A & B" << false;
    QTest::newRow("access key with markup") << " &Name <i>&&"
                                            << " Name <i>&" << true;
    QTest::newRow("trailing ampersand") << "End&"
                                        << "End" << false;
}

void TestControls::labelShowsCaptionAsTyped() {
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    QFETCH(bool, underlined);
    m_form->Load();
    Label& label = *m_form->lblName;
    label.SetCaption(caption);
    QCOMPARE(label.Caption(), caption);
    // Without an access key the label must use plain text, which Qt shows without interpreting
    // tags or dropping leading blanks.
    if (label.textFormat() == Qt::PlainText) {
        QVERIFY(!underlined);
        QCOMPARE(label.text(), shown);
        return;
    }
    QVERIFY(underlined);
    // An underline needs rich text, so the label's HTML is rendered back to plain text. For "
    // &Name <i>&&" this must give " Name <i>&": the leading blank survives, which HTML would
    // normally drop, and the tag appears as characters.
    QTextDocument doc;
    doc.setHtml(label.text());
    QCOMPARE(doc.toPlainText(), shown);
    QVERIFY(label.text().contains(QStringLiteral("<u>N</u>")));
}

// Each system colour index is paired with the palette role it must resolve to. In the second row
// that is Window, the very role the label's background is read from.
void TestControls::labelColoursFollowPalette_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::newRow("button shadow") << int(COLOR_BTNSHADOW) << QPalette::Mid;
    QTest::newRow("menu, the label's own role") << int(COLOR_MENU) << QPalette::Window;
}

void TestControls::labelColoursFollowPalette() {
    QFETCH(int, index);
    QFETCH(QPalette::ColorRole, role);
    m_form->Load();
    Label& label = *m_form->lblName;
    label.SetBackColor(SystemColour(index));
    // The three channels differ, so a swap of red and blue would show in the comparison.
    label.SetForeColor(RGB(0x12, 0x34, 0x56));
    QCOMPARE(label.palette().color(QPalette::Window).rgb(), QApplication::palette().color(role).rgb());
    QCOMPARE(label.palette().color(QPalette::WindowText).rgb(), qRgb(0x12, 0x34, 0x56));

    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(role, QColor(10, 20, 30));
    QApplication::setPalette(dark);
    // The colour is noted and the palette put back before anything is compared, because a failing
    // QCOMPARE returns at once and would leave the changed palette to the tests that follow.
    const QRgb followed = label.palette().color(QPalette::Window).rgb();
    QApplication::setPalette(original);
    QCOMPARE(followed, qRgb(10, 20, 30));
    // A fixed RGB colour must stay as it is when the application's palette changes; only the
    // system colour follows.
    QCOMPARE(label.palette().color(QPalette::WindowText).rgb(), qRgb(0x12, 0x34, 0x56));

    // A colour that does not translate is refused and changes nothing.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, label.SetBackColor(0x12345678u));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, label.SetForeColor(SystemColour(99)));
    // BackColor gives back the system colour as it was set, not the RGB value it currently
    // resolves to.
    QCOMPARE(label.BackColor(), SystemColour(index));
    QCOMPARE(label.ForeColor(), RGB(0x12, 0x34, 0x56));
}

// "answer" is the index the scripted pop-up returns, with -1 for none. The last three rows return
// items a user could not choose, so the menu itself must check the index before it raises Click.
void TestControls::popupMenu_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("first item") << 0 << QStringList{"mnu 0"};
    QTest::newRow("last shown item") << 4 << QStringList{"mnu 4"};
    QTest::newRow("dismissed") << -1 << QStringList{};
    QTest::newRow("separator") << 1 << QStringList{};
    QTest::newRow("disabled item") << 2 << QStringList{};
    QTest::newRow("hidden item") << 5 << QStringList{};
}

void TestControls::popupMenu() {
    QFETCH(int, answer);
    QFETCH(QStringList, log);
    m_form->Show();
    ScriptedDialogs dialogs;
    ScopedDialogService scope(dialogs);
    dialogs.popupAnswers.push_back(answer);
    QWidget* client = m_form->Client();
    m_form->mnu->Popup(client, 1500, 750);
    QCOMPARE(dialogs.asked.size(), size_t(1));
    const auto& asked = dialogs.asked.front();
    QCOMPARE(asked.kind, ScriptedDialogs::Asked::Popup);
    // The record joins the captions of the visible items with "|". The disabled item is listed,
    // the hidden one is not.
    QCOMPARE(asked.prompt, QStringLiteral("&Add Child Node...|-|&Count Child Nodes...|-|&Delete Node..."));
    // The position is given in twips relative to the client widget and has to reach the dialog
    // service in screen pixels.
    const QPoint local(TwipsToPixelsX(1500), TwipsToPixelsY(750));
    QCOMPARE(asked.pos, client->mapToGlobal(local));
    QCOMPARE(m_form->log, log);
}

void TestControls::realPopupMenu() {
    m_form->Show();
    Menu& menu = *m_form->mnu;
    menu.SetItemCaption(4, QStringLiteral("&Delete Child Nodes..."));
    // Item 2 was disabled by the design; enabling it must make it appear among the texts gathered
    // below.
    menu.SetItemEnabled(2, true);
    QCOMPARE(menu.ItemCaption(4), QStringLiteral("&Delete Child Nodes..."));
    // The last item is 5, the hidden one, so 6 is the first index out of range.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, menu.ItemCaption(6));
    QWidget* client = m_form->Client();
    QPoint shownAt;
    QStringList shownTexts;
    // Once the real pop-up is open, note where and what it shows, then choose by access key.
    QTimer driver;
    // Popup does not return until a choice is made, so the choice has to come from a timer that
    // fires while the menu is open. Until the menu is visible the timer simply tries again.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup || !popup->isVisible())
            return;
        // Stopped before the key is sent, so the choice is made once.
        driver.stop();
        shownAt = popup->pos();
        for (QAction* a : popup->actions()) {
            if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                shownTexts << a->text();
        }
        // D is the access key of the renamed item alone. It is third among the texts gathered
        // here, yet Click must carry its index in the full list, 4.
        QTest::keyClick(popup, Qt::Key_D);
    });
    driver.start(10);
    menu.Popup(client, 150, 300);
    QCOMPARE(m_form->log, QStringList{"mnu 4"});
    // 150 and 300 twips are 10 and 20 pixels at 15 twips to the pixel.
    QCOMPARE(shownAt, client->mapToGlobal(QPoint(10, 20)));
    QCOMPARE(shownTexts,
             (QStringList{"&Add Child Node...", "&Count Child Nodes...", "&Delete Child Nodes..."}));
}

void TestControls::eventsHeldBackWhileBuildingAndClosing() {
    // Design values set while the controls are built raise nothing.
    m_form->duringBuild = [this] {
        m_form->chk->SetValue(1);
    };
    m_form->Show();
    QCOMPARE(m_form->chk->Value(), 1);
    QVERIFY(m_form->log.isEmpty());

    // From the moment the closing begins, clicks by the user or by code raise nothing.
    m_form->duringQueryUnload = [this] {
        QTest::mouseClick(m_form->cmd[0], Qt::LeftButton);
        QTest::mouseClick(m_form->chk, Qt::LeftButton);
        m_form->cmd[1]->Press();
    };
    m_form->Window()->close();
    QVERIFY(!m_form->IsLoaded());
    QVERIFY(m_form->log.isEmpty());

    // A choice in a pop-up menu whose form unloaded meanwhile is dropped.
    m_form->duringQueryUnload = nullptr;
    m_form->Show();
    ScriptedDialogs dialogs;
    ScopedDialogService scope(dialogs);
    dialogs.popupAnswers.push_back(0);
    // The form unloads while the pop-up is open. Afterwards the scripted answer 0 arrives, which
    // on a loaded form would log "mnu 0".
    dialogs.whileOpen = [this] {
        m_form->Unload();
    };
    Menu* menu = m_form->mnu.release(); // the form forgets its menu at unload; keep it for the call
    // ForgetControls would otherwise destroy the menu in the middle of its own Popup call.
    std::unique_ptr<Menu> keep(menu);
    menu->Popup(m_form->Client(), 0, 0);
    QCOMPARE(dialogs.asked.size(), size_t(1));
    QVERIFY(!m_form->IsLoaded());
    QVERIFY(m_form->log.isEmpty());
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
