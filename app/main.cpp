// The program: a thin main() over the libraries. It runs on X11 whenever an X display answers (also
// under a Wayland desktop, through XWayland) because it places its windows itself.

#include "commandline.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/dispatch.h"
#include "platform/display/display.h"
#include "platform/forms/forms.h"
#include "shell/appicon.h"
#include "shell/mmain.h"
#include "shell/programtitle.h"

#include <QApplication>

#ifdef TVD_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

namespace {

// Loading the font configuration (parsing its files, scanning the font cache) is the largest
// single cost before the first window can draw text, and Qt does it only when the trees ask for
// their fonts. Fontconfig is thread-safe and keeps one process-wide configuration, so loading it
// here, beside the application object's construction, leaves Qt's own call nothing to do.
class FontConfigWarmUp {
public:
    FontConfigWarmUp() {
#ifdef TVD_HAVE_FONTCONFIG
        m_thread = std::thread([] { FcInit(); });
#endif
    }
    ~FontConfigWarmUp() {
#ifdef TVD_HAVE_FONTCONFIG
        if (m_thread.joinable())
            m_thread.join();
#endif
    }
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
#ifdef TVD_HAVE_FONTCONFIG
    std::thread m_thread;
#endif
};

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = AnswerCommandLine(argc, argv))
        return *exitCode;
    if (!platform::display::SelectPlatform(argc, argv))
        return 1;
    const FontConfigWarmUp fontConfig;
    QApplication app(argc, argv);
    platform::LoadQtTranslations();
    platform::display::EndOnLostDisplay();
    // Every window of the program shares the main window's icon unless its design gives one.
    QApplication::setWindowIcon(MainWindowIcon());
    platform::SetProgramTitle(ProgramTitle());
    platform::Dispatch([] { Main(); });
    platform::Forms::StartupReturned();
    return app.exec();
}
