// The dialog seam: the service in use, the program's title, and the convenience calls that give a
// dialog without a title of its own the program's title.
//
// Decision: until the program sets its title, the application's name stands in for it, so a
// dialog never shows an empty title bar.

#include "platform/dialogs/dialogs.h"

#include <QCoreApplication>

namespace platform {
namespace {

QString& TitleStore() {
    static QString title;
    return title;
}

DialogService*& InstalledService() {
    static DialogService* service = nullptr;
    return service;
}

QString TitleOrProgram(const QString& title) {
    return title.isEmpty() ? ProgramTitle() : title;
}

} // namespace

void SetProgramTitle(const QString& title) {
    TitleStore() = title;
}

QString ProgramTitle() {
    const QString& title = TitleStore();
    if (!title.isEmpty())
        return title;
    return QCoreApplication::applicationName();
}

DialogService& Dialogs() {
    DialogService* service = InstalledService();
    return service ? *service : RealDialogs();
}

void SetDialogService(DialogService* service) {
    InstalledService() = service;
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    return Dialogs().InputBox(prompt, TitleOrProgram(title), defaultText);
}

MsgBoxResult MsgBox(const QString& prompt, MsgBoxStyle style, const QString& title) {
    return Dialogs().MsgBox(prompt, style, TitleOrProgram(title));
}

} // namespace platform
