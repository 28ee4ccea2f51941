#pragma once
// Where the program runs: the choice of Qt's platform plugin before the application object exists,
// and the program's end when the X server goes away under it.

#include <QByteArray>
#include <QString>

namespace platform::display {

// The platform plugin chosen from the environment.
struct PlatformChoice {
    QByteArray platform; // "xcb" or "wayland"; empty when the user chose, or when no display answered
    QString problem;     // when no display answered: one line on what was looked at and tried
};

// X11 whenever an X server answers at DISPLAY (XWayland included), since the program places its
// windows itself; else Wayland when a compositor answers at WAYLAND_DISPLAY. QT_QPA_PLATFORM or a
// -platform argument set by the user always wins and is left as it is.
PlatformChoice ChoosePlatform(int argc, char** argv);

// Applies ChoosePlatform: sets QT_QPA_PLATFORM, or prints the problem on standard error and returns
// false. Runs before the application object is made.
bool SelectPlatform(int argc, char** argv);

// Once the application object runs on X11: a lost connection to the X server ends the process with
// exit code 1 and one line on standard error, whichever X library notices first.
void EndOnLostDisplay();

} // namespace platform::display
