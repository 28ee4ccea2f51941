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
#include <QPalette>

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

// The README's dark screenshot: scripts/screenshot-session --dark sets TVD_SCREENSHOT_PALETTE=dark,
// and the program runs under Fusion with a dark palette, as a dark desktop theme gives it. No option
// for users: their desktop's theme chooses the style and the palette.
void UseScreenshotPalette() {
    if (qEnvironmentVariable("TVD_SCREENSHOT_PALETTE") != QLatin1String("dark"))
        return;
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QColor window(0x35, 0x35, 0x35), base(0x24, 0x24, 0x24), text(0xe6, 0xe6, 0xe6);
    QPalette palette(text, window, window.lighter(160), window.darker(160), window.lighter(125), text, text,
                     base, window);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xc0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x6a, 0xb0, 0xff));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(palette);
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = AnswerCommandLine(argc, argv))
        return *exitCode;
    if (!platform::display::SelectPlatform(argc, argv))
        return 1;
    const FontConfigWarmUp fontConfig;
    QApplication app(argc, argv);
    UseScreenshotPalette();
    platform::LoadQtTranslations();
    platform::display::EndOnLostDisplay();
    // Every window of the program shares the main window's icon unless its design gives one.
    QApplication::setWindowIcon(MainWindowIcon());
    platform::SetProgramTitle(ProgramTitle());
    platform::Dispatch([] { Main(); });
    platform::Forms::StartupReturned();
    return app.exec();
}
