// Dialogs: the seam that tests answer through, the real Qt dialogs with their buttons pressed, and
// the run-time error report that ends the process (run in a child process).

#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>

using namespace platform;

namespace {

const QString kTitle = QStringLiteral("Demo title");

// Turns a result into the text used in the data tables, so that message boxes and input boxes can
// share one QString column.
QString ResultText(MsgBoxResult r) {
    switch (r) {
    case MsgBoxResult::OK:
        return QStringLiteral("OK");
    case MsgBoxResult::Cancel:
        return QStringLiteral("Cancel");
    case MsgBoxResult::Yes:
        return QStringLiteral("Yes");
    case MsgBoxResult::No:
        return QStringLiteral("No");
    }
    return {};
}

} // namespace

// Three layers are covered: scripted answers in place of dialogs, real Qt dialogs operated by a
// timer, and the error report, which needs a process of its own because it ends the one it runs
// in.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // Set before every row, so the test that clears the title cannot affect the others, even if it
    // fails halfway.
    void init() { SetProgramTitle(kTitle); }

    void seamRecordsAndAnswers_data();
    void seamRecordsAndAnswers();
    void programTitleDefaultsToApplicationName();
    void realDialogsPressed_data();
    void realDialogsPressed();
    void runtimeErrorReportEndsProcess_data();
    void runtimeErrorReportEndsProcess();
};

// An empty title must become the program's title in "shownTitle". With nothing queued, the
// scripted service answers as if the user had declined: an empty text for an input box, No for a
// question, and OK where that is the one button.
void TestDialogs::seamRecordsAndAnswers_data() {
    QTest::addColumn<QString>("kind"); // "input" or a message style
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("queued"); // empty: nothing queued
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("input answered") << "input"
                                    << ""
                                    << "typed text"
                                    << "typed text" << kTitle;
    QTest::newRow("input cancelled") << "input"
                                     << ""
                                     << ""
                                     << "" << kTitle;
    QTest::newRow("input with its own title") << "input"
                                              << "Own"
                                              << "x"
                                              << "x"
                                              << "Own";
    QTest::newRow("information") << "information"
                                 << ""
                                 << ""
                                 << "OK" << kTitle;
    QTest::newRow("question unanswered is No") << "question"
                                               << ""
                                               << ""
                                               << "No" << kTitle;
    QTest::newRow("question answered Yes") << "question"
                                           << ""
                                           << "Yes"
                                           << "Yes" << kTitle;
}

void TestDialogs::seamRecordsAndAnswers() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, queued);
    QFETCH(QString, result);
    QFETCH(QString, shownTitle);
    ScriptedDialogs dialogs;
    // Declared after dialogs and so destroyed before it: the scripted object is still alive when
    // its scope ends.
    ScopedDialogService scope(dialogs);
    QCOMPARE(&Dialogs(), &dialogs);
    int openCalls = 0;
    // Called while a dialog counts as open; the check below expects exactly one call for the one
    // dialog asked.
    dialogs.whileOpen = [&] {
        ++openCalls;
    };
    const QString prompt = QStringLiteral("Enter new caption");
    QString answer;
    MsgBoxStyle style = MsgBoxStyle::InformationOk;
    if (kind == "input") {
        if (!queued.isEmpty())
            dialogs.inputAnswers.push_back(queued);
        answer = InputBox(prompt, title);
    } else {
        style = kind == "question" ? MsgBoxStyle::QuestionYesNo : MsgBoxStyle::InformationOk;
        // "Yes" is the one message answer the table queues; the other message rows test the
        // default.
        if (queued == "Yes")
            dialogs.messageAnswers.push_back(MsgBoxResult::Yes);
        answer = ResultText(MsgBox(prompt, style, title));
    }
    QCOMPARE(answer, result);
    QCOMPARE(openCalls, 1);
    QCOMPARE(dialogs.asked.size(), size_t(1));
    const auto& asked = dialogs.asked.front();
    QCOMPARE(asked.kind, kind == "input" ? ScriptedDialogs::Asked::Input : ScriptedDialogs::Asked::Message);
    QCOMPARE(asked.prompt, prompt);
    QCOMPARE(asked.title, shownTitle);
    if (kind != "input")
        QCOMPARE(asked.style, style);
}

void TestDialogs::programTitleDefaultsToApplicationName() {
    SetProgramTitle({});
    QCOMPARE(ProgramTitle(), QCoreApplication::applicationName());
    // Qt falls back to the executable's name when no application name is set, so the default title
    // is not empty.
    QVERIFY(!ProgramTitle().isEmpty());
    SetProgramTitle(kTitle);
    QCOMPARE(ProgramTitle(), kTitle);
}

// Escape on a question must count as No, and a cancelled input box must return an empty text even
// though something was typed into it.
void TestDialogs::realDialogsPressed_data() {
    QTest::addColumn<QString>("kind");   // "input" or a message style
    QTest::addColumn<QString>("action"); // the button pressed, or Escape
    QTest::addColumn<QString>("result");
    QTest::newRow("question, Yes") << "question"
                                   << "Yes"
                                   << "Yes";
    QTest::newRow("question, No") << "question"
                                  << "No"
                                  << "No";
    QTest::newRow("question, Escape") << "question"
                                      << "Escape"
                                      << "No";
    QTest::newRow("information, OK") << "information"
                                     << "OK"
                                     << "OK";
    QTest::newRow("input, OK") << "input"
                               << "OK"
                               << "<i>new</i> caption";
    QTest::newRow("input, Cancel") << "input"
                                   << "Cancel"
                                   << "";
}

void TestDialogs::realDialogsPressed() {
    QFETCH(QString, kind);
    QFETCH(QString, action);
    QFETCH(QString, result);
    // No scripted service may be in force here, or the dialogs below would be answered without
    // appearing and the timer would find nothing to press.
    QCOMPARE(&Dialogs(), &RealDialogs());
    // The tags are there on purpose: if the prompt were taken as markup, they would vanish from
    // the screen and the label would not be in plain text format.
    const QString prompt = QStringLiteral("Are you sure you want to delete the node <b>x</b>?");
    QString shownTitle;
    QStringList plainLabels;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool acted = false;

    // Once the real dialog is up, read what it shows and press its button as a person would.
    QTimer driver;
    // A modal dialog blocks its caller in an event loop of its own, and this timer fires inside
    // that loop. It is started before the dialog is opened and polls every 10 ms until the dialog
    // is visible.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        driver.stop();
        acted = true;
        shownTitle = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Both conditions matter: the same text in a label that detects its format could still
            // be drawn as markup. Other labels of the dialog, such as the icon's, do not match the
            // text.
            if (label->text() == prompt && label->textFormat() == Qt::PlainText)
                plainLabels << label->text();
        }
        // A message box and an input box need different handling; whatever is not a QMessageBox is
        // treated as the input box further down.
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            icon = box->icon();
            if (action == "Escape") {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            // Any action other than Yes and No means the OK button.
            const auto which = action == "Yes"  ? QMessageBox::Yes
                               : action == "No" ? QMessageBox::No
                                                : QMessageBox::Ok;
            QTest::mouseClick(box->button(which), Qt::LeftButton);
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>();
        QVERIFY(edit);
        // Typed before either button is pressed. With OK the tags must come back as typed; with
        // Cancel the text must be discarded.
        QTest::keyClicks(edit, QStringLiteral("<i>new</i> caption"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QTest::mouseClick(buttons->button(action == "OK" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    driver.start(10);

    QString answer;
    if (kind == "input") {
        answer = InputBox(prompt);
    } else {
        const MsgBoxStyle style =
            kind == "question" ? MsgBoxStyle::QuestionYesNo : MsgBoxStyle::InformationOk;
        answer = ResultText(MsgBox(prompt, style));
        QCOMPARE(icon, kind == "question" ? QMessageBox::Question : QMessageBox::Information);
    }
    // Shows that the answer came from the pressed button and not from a dialog that closed or
    // returned by itself.
    QVERIFY(acted);
    QCOMPARE(answer, result);
    QCOMPARE(shownTitle, kTitle);
    // The prompt is shown as typed, never as markup.
    QCOMPARE(plainLabels, QStringList{prompt});
}

// --- The run-time error report, in a child process: it must end the process. ---

namespace {

// A form whose Load fails.
class FailingForm : public Form {
public:
    FailingForm() : Form("frmFailing", FormDesign{}) {}

protected:
    void BuildControls(QWidget*) override {}
    // Thrown from the load step, so the error comes up through Show and not through a control's
    // event.
    void OnLoad() override { throw RuntimeError(kErrObjectRequired, QStringLiteral("Object required")); }
};

// Body of the child process. It provokes one error according to the scenario and prints what the
// report shows, which the parent compares. An error that did not end the process would lead to the
// "survived" line and exit code 0, and both would fail the parent's checks.
int RunReportChild(const QString& scenario) {
    SetProgramTitle(kTitle);
    ScriptedDialogs dialogs;
    ScopedDialogService scope(dialogs);
    // The report ends the process, so the child says what was shown while the box is "open".
    dialogs.whileOpen = [&dialogs] {
        const auto& asked = dialogs.asked.back();
        // In the menu scenario the pop-up is recorded too and calls this first; it must add no
        // line to the output.
        if (asked.kind != ScriptedDialogs::Asked::Message)
            return;
        std::printf("%s|%s|%s\n", asked.style == MsgBoxStyle::CriticalOk ? "critical" : "other",
                    qPrintable(asked.title), qPrintable(asked.prompt));
        // Flushed at once, so that the line reaches the parent however the process is ended.
        std::fflush(stdout);
    };
    QWidget host;
    host.resize(200, 100);
    CommandButton button(&host);
    button.SetCaption(QStringLiteral("&Go"));
    button.Move(0, 0, 1500, 450);
    Menu menu(QStringLiteral("mnu"), QString(), false, {{QStringLiteral("&Fail")}});
    QObject::connect(&button, &CommandButton::Click, [] {
        throw RuntimeError(kErrInvalidCall, QStringLiteral("Invalid procedure call or argument"));
    });
    // A standard exception, not the platform's RuntimeError: the report has to handle both and
    // show the text of either.
    QObject::connect(&menu, &Menu::Click, [](int) { throw std::runtime_error("disk full"); });
    host.show();

    if (scenario == "button") {
        QTest::mouseClick(&button, Qt::LeftButton);
    } else if (scenario == "menu") {
        // Chooses item 0, the menu's one item, whose handler throws.
        dialogs.popupAnswers.push_back(0);
        menu.Popup(&host, 0, 0);
    } else {
        std::make_shared<FailingForm>()->Show();
    }
    std::printf("survived\n");
    return 0;
}

} // namespace

// "shown" is the full text of the report: the prefix "Run-time error: " followed by the message of
// the exception thrown in that scenario.
void TestDialogs::runtimeErrorReportEndsProcess_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("shown");
    QTest::newRow("button click") << "button"
                                  << "Run-time error: Invalid procedure call or argument";
    QTest::newRow("menu click") << "menu"
                                << "Run-time error: disk full";
    QTest::newRow("form load") << "load"
                               << "Run-time error: Object required";
}

void TestDialogs::runtimeErrorReportEndsProcess() {
    QFETCH(QString, scenario);
    QFETCH(QString, shown);
    QProcess child;
    // The program starts itself again; the first argument makes main run the scenario in place of
    // the tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report-child"), scenario});
    QVERIFY(child.waitForFinished(60000));
    // A normal exit rules out an abort, which is how an exception that nobody catches would end
    // the process. The exit code checked below must then be 1.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The whole output is compared, so a second report or the "survived" line would fail the test.
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QStringLiteral("critical|%1|%2\n").arg(kTitle, shown));
    QCOMPARE(child.exitCode(), 1);
    // The report must also go to standard error, where it can be read without the dialog.
    QVERIFY(QString::fromUtf8(child.readAllStandardError()).contains(shown));
}

// Written out in place of QTEST_MAIN because the same executable also serves as the child process.
// The QApplication comes first, since the child creates widgets as well.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--report-child")
        return RunReportChild(QString::fromUtf8(argv[2]));
    TestDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogs.moc"
