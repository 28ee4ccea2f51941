// The end of the program when the X server goes away. Qt's X11 plugin notices it in one of two
// places: its event queue, which prints one line and calls exit(1), or, when an Xlib call comes
// first, Xlib's I/O error handler, which Qt fills with a line of its own followed by Xlib's default
// handler and its second line. The second place is replaced here with the first's behaviour, so the
// program always ends the same way: one line, then exit(1). Nothing static owns a window (see
// forms.h), so the static destructors that exit() runs while the application object still lives
// destroy no widget.

#include "platform/display/display.h"

#include <QGuiApplication>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>

namespace platform::display {
namespace {

int OnXIOError(Display*) {
    // Nearly the words of Qt's event queue, so the end reads alike wherever it was noticed; Xlib
    // calls this handler for an I/O error only.
    qWarning("The X11 connection broke (I/O error). Did the X11 server die?");
    std::exit(1);
}

} // namespace

void EndOnLostDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    XSetIOErrorHandler(&OnXIOError);
    // A request written to the socket of a server that has just gone raises SIGPIPE, whose default
    // action ends the process without a word (exit status 141). Ignored, the write fails instead,
    // the connection is marked broken, and the program ends through the handlers above.
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace platform::display
