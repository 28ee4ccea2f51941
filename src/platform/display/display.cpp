// The choice of the platform plugin. An X server "answers" when a connection to it completes its
// handshake (authorisation included), as Qt's own would; a Wayland compositor answers when its
// socket accepts a connection. Without either the program says what it looked at and ends, rather
// than letting Qt abort.

#include "platform/display/display.h"

#include <QDir>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform::display {
namespace {

bool UserChosePlatform(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

bool XServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

// The compositor's socket: WAYLAND_DISPLAY itself when it is a path, else a name in the user's
// runtime folder.
QString WaylandSocketPath() {
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (QDir::isAbsolutePath(name))
        return name;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + name;
}

bool CompositorAnswers(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}

QString Quoted(const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    return QStringLiteral("%1=\"%2\"").arg(QLatin1String(variable), value);
}

} // namespace

PlatformChoice ChoosePlatform(int argc, char** argv) {
    if (UserChosePlatform(argc, argv))
        return {};
    const bool displaySet = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (displaySet && XServerAnswers())
        return {"xcb", {}};
    QStringList tried;
    tried << (displaySet ? QStringLiteral("no X server answered at %1").arg(Quoted("DISPLAY"))
                         : QStringLiteral("DISPLAY is not set"));
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        const QString socket = WaylandSocketPath();
        if (CompositorAnswers(socket))
            return {"wayland", {}};
        tried << QStringLiteral("no Wayland compositor answered at %1 (%2)")
                     .arg(Quoted("WAYLAND_DISPLAY"),
                          socket.isEmpty() ? QStringLiteral("XDG_RUNTIME_DIR is not set") : socket);
    } else {
        tried << QStringLiteral("WAYLAND_DISPLAY is not set");
    }
    return {{},
            QStringLiteral("treeview-demo: no display to run on: %1; tried X11, then Wayland. Start it with "
                           "scripts/run, which provides a virtual X server, or set QT_QPA_PLATFORM.")
                .arg(tried.join(QStringLiteral("; ")))};
}

bool SelectPlatform(int argc, char** argv) {
    const PlatformChoice choice = ChoosePlatform(argc, argv);
    if (!choice.problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", choice.problem.toLocal8Bit().constData());
        return false;
    }
    if (!choice.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", choice.platform);
    return true;
}

} // namespace platform::display
