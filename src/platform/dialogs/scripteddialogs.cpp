// Scripted answers for tests. Each call records what was asked and takes the next queued answer.
//
// Decision: a scripted pop-up answer that names a separator, a hidden or a disabled item chooses
// nothing, as a person could not choose it either.

#include "platform/dialogs/dialogs.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

namespace platform {

QString ScriptedDialogs::InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    (void)defaultText;
    asked.push_back(
        {Asked::Input, prompt, title.isEmpty() ? ProgramTitle() : title, MsgBoxStyle::InformationOk, {}});
    if (whileOpen)
        whileOpen();
    if (inputAnswers.empty())
        return {};
    QString answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

MsgBoxResult ScriptedDialogs::MsgBox(const QString& prompt, MsgBoxStyle style, const QString& title) {
    asked.push_back({Asked::Message, prompt, title.isEmpty() ? ProgramTitle() : title, style, {}});
    if (whileOpen)
        whileOpen();
    if (messageAnswers.empty())
        return style == MsgBoxStyle::QuestionYesNo ? MsgBoxResult::No : MsgBoxResult::OK;
    const MsgBoxResult answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

QAction* ScriptedDialogs::PopupMenu(QMenu& menu, QPoint globalPos) {
    QStringList shown;
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions) {
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    asked.push_back({Asked::Popup, shown.join(u'|'), {}, MsgBoxStyle::InformationOk, globalPos});
    if (whileOpen)
        whileOpen();
    int answer = -1;
    if (!popupAnswers.empty()) {
        answer = popupAnswers.front();
        popupAnswers.pop_front();
    }
    if (answer < 0 || answer >= actions.size())
        return nullptr;
    QAction* chosen = actions[answer];
    if (chosen->isSeparator() || !chosen->isVisible() || !chosen->isEnabled())
        return nullptr;
    return chosen;
}

} // namespace platform
