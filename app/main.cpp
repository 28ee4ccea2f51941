// The program: a thin main() over the libraries. It runs on X11 (also under a Wayland desktop,
// through XWayland) because it places its windows itself.

#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "shell/appicon.h"
#include "shell/mmain.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Every window of the program shares the main window's icon unless its design gives one.
    QApplication::setWindowIcon(MainWindowIcon());
    platform::SetProgramTitle(QStringLiteral("Ondoware TreeView Control Demonstration"));
    platform::Dispatch([] { Main(); });
    platform::Forms::StartupReturned();
    return app.exec();
}
