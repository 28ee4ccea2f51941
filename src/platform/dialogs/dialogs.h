#pragma once
// Modal dialogs (input box, message box, pop-up menu choice) behind one seam: real Qt dialogs by
// default, scripted answers in tests. A dialog given no title shows the program's title.

#include <QPoint>
#include <QString>
#include <deque>
#include <functional>

class QMenu;
class QAction;

namespace platform {

enum class MsgBoxStyle {
    InformationOk, // information icon with an OK button
    QuestionYesNo, // question icon with Yes and No buttons
    CriticalOk,    // critical icon with an OK button (the run-time error report)
};

enum class MsgBoxResult { OK = 1, Cancel = 2, Yes = 6, No = 7 };

// Loads Qt's own translation for the user's language into the application, so that the dialogs'
// standard buttons ("OK", "Cancel", "Yes", "No") read in that language. Call once the application
// object exists.
void LoadQtTranslations();

// The program's title, shown by dialogs that give none of their own.
void SetProgramTitle(const QString& title);
QString ProgramTitle();

// The seam. Every modal dialog of the program goes through the current service.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Returns the typed text, or an empty text on Cancel.
    virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    virtual MsgBoxResult MsgBox(const QString& prompt, MsgBoxStyle style, const QString& title) = 0;
    // Shows the menu at a global position, modally; returns the chosen action or null if dismissed.
    virtual QAction* PopupMenu(QMenu& menu, QPoint globalPos) = 0;
};

// The real Qt dialogs.
DialogService& RealDialogs();
// The service in use; the real one unless a test installed another.
DialogService& Dialogs();
// Installs a service (null restores the real dialogs). The caller keeps ownership.
void SetDialogService(DialogService* service);

// Convenience calls through the current service; an empty title becomes the program's title.
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
MsgBoxResult MsgBox(const QString& prompt, MsgBoxStyle style, const QString& title = {});

// Scripted answers for tests: each call takes the next queued answer (or the fallback when the
// queue is empty) and records what was asked.
class ScriptedDialogs : public DialogService {
public:
    struct Asked {
        enum Kind { Input, Message, Popup } kind;
        QString prompt; // input and message prompts; for pop-ups, the shown item texts joined by "|"
        QString title;
        MsgBoxStyle style = MsgBoxStyle::InformationOk;
        QPoint pos;
    };
    std::deque<QString> inputAnswers;        // fallback: "" (Cancel)
    std::deque<MsgBoxResult> messageAnswers; // fallback: OK for information, No for questions
    // Index among the menu's actions (separators count), or -1 to dismiss. Fallback: dismiss.
    std::deque<int> popupAnswers;
    std::vector<Asked> asked;
    // Called while a dialog is "open", to let a test act inside the modal moment.
    std::function<void()> whileOpen;

    QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
    MsgBoxResult MsgBox(const QString& prompt, MsgBoxStyle style, const QString& title) override;
    QAction* PopupMenu(QMenu& menu, QPoint globalPos) override;
};

// Installs a scripted service for the lifetime of the guard.
class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService& service) { SetDialogService(&service); }
    ~ScopedDialogService() { SetDialogService(nullptr); }
    ScopedDialogService(const ScopedDialogService&) = delete;
    ScopedDialogService& operator=(const ScopedDialogService&) = delete;
};

} // namespace platform
