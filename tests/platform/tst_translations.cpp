// Qt's own translation follows the user's language: the real message box's and input box's buttons
// read in the language LANG names. Each case runs in a child process of its own, started with
// that LANG, since the language is read from the environment.

#include "platform/dialogs/dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>

using namespace platform;

namespace {

// In the child: opens the real dialog, prints its buttons' texts joined by "|", in the order the
// dialog lays them out, then presses the first and prints the answer on a second line.
int RunDialogChild(const QString& kind) {
    // Must come before the dialog is created, so that its buttons get their translated texts.
    LoadQtTranslations();
    QStringList texts;
    QTimer driver;
    // MsgBox and InputBox block until they are answered, so the pressing has to happen from inside
    // their event loop. The timer is set going beforehand and fires there.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        // The first ticks may come before the dialog is on screen. Returning without stopping the
        // timer means the next tick tries again.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before anything is pressed, so no later tick can act on a dialog that is already
        // closing.
        driver.stop();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        // With no button box there is nothing to press, so the dialog is closed instead. The list
        // of texts stays empty, and the parent's comparison then fails.
        if (!box) {
            dialog->close();
            return;
        }
        QList<QAbstractButton*> buttons = box->buttons();
        // The button box does not promise its list in screen order. Sorting by x within the window
        // gives the order the user sees from left to right, and makes first() the leftmost button.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
        });
        for (QAbstractButton* b : buttons)
            texts << b->text();
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
    });
    driver.start(10);
    QString answer;
    // The answers are fixed English words taken from the result, not from the button's text, so
    // they read the same in every language. Any other kind opens the input box, where an empty
    // result counts as Cancel and the text "typed" makes OK tell itself apart.
    if (kind == QLatin1String("question"))
        answer = MsgBox(QStringLiteral("Delete?"), MsgBoxStyle::QuestionYesNo) == MsgBoxResult::Yes
                     ? QStringLiteral("Yes")
                     : QStringLiteral("No");
    else if (kind == QLatin1String("information"))
        answer = MsgBox(QStringLiteral("Done."), MsgBoxStyle::InformationOk) == MsgBoxResult::OK
                     ? QStringLiteral("OK")
                     : QStringLiteral("?");
    else
        answer = InputBox(QStringLiteral("Name?"), {}, QStringLiteral("typed")).isEmpty()
                     ? QStringLiteral("Cancel")
                     : QStringLiteral("OK");
    std::printf("%s\n%s\n", qPrintable(texts.join(QLatin1Char('|'))), qPrintable(answer));
    return 0;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void buttonsFollowLang_data();
    void buttonsFollowLang();
};

void TestTranslations::buttonsFollowLang_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("firstAnswer");
    // The button texts keep the "&" that marks the shortcut letter. Pressing "&Ja" must still come
    // back as Yes, which shows that translating changes the label and not the result.
    QTest::newRow("German question") << "de_DE.UTF-8"
                                     << "question"
                                     << "&Ja|&Nein"
                                     << "Yes";
    QTest::newRow("German information") << "de_DE.UTF-8"
                                        << "information"
                                        << "OK"
                                        << "OK";
    QTest::newRow("German input box") << "de_DE.UTF-8"
                                      << "input"
                                      << "OK|Abbrechen"
                                      << "OK";
    QTest::newRow("French question") << "fr_FR.UTF-8"
                                     << "question"
                                     << "&Oui|&Non"
                                     << "Yes";
    QTest::newRow("C question") << "C.UTF-8"
                                << "question"
                                << "&Yes|&No"
                                << "Yes";
    // No such language exists, so the buttons must fall back to the English source texts.
    QTest::newRow("no translation: English") << "xx_XX.UTF-8"
                                             << "input"
                                             << "OK|Cancel"
                                             << "OK";
}

void TestTranslations::buttonsFollowLang() {
    QFETCH(QString, lang);
    QFETCH(QString, kind);
    QFETCH(QString, buttons);
    QFETCH(QString, firstAnswer);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables take precedence over LANG when the message language is chosen. One left over
    // from the user's session would override the row's language.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    QProcess child;
    child.setProcessEnvironment(env);
    // The child is this same program. The marker argument makes main open one dialog instead of
    // running the tests.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--dialog-child"), kind});
    // Fails the row if the child is still running after 60 seconds, for instance because its
    // dialog was never answered.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Output that ends in a line break splits into three parts, the last one empty, hence at least
    // 2 and not exactly 2. The check also guards the access to lines[1] below.
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lines[0], buttons);
    QCOMPARE(lines[1], firstAnswer);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The application object already exists at this point because both paths need it, the child
    // for its dialogs. Any other arguments go on to QtTest, so its usual options still work.
    if (argc == 3 && QByteArrayView(argv[1]) == "--dialog-child")
        return RunDialogChild(QString::fromUtf8(argv[2]));
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
