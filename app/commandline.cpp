// The command line. It is parsed before the application object exists, so that --help and
// --version work without a display; Qt's own options are therefore declared here too (hidden from
// the help text), since Qt takes them from argv only when the application object is made.
//
// Single-dash words are read as long options ("-style fusion", "-style=fusion", "-platform xcb"),
// as Qt reads its own. An unknown option or a stray argument ends the program with exit code 2,
// the usual code for a usage error, after a message on standard error.

#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Options Qt's application objects and its X11 platform take from the command line, with a value
// and without one.
const char* const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",      "qmljsdebugger", "qwindowgeometry",
    "geometry", "qwindowtitle",       "title",         "qwindowicon", "icon",          "session",
    "style",    "stylesheet",         "display",       "name",        "visual"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "testability", "sync", "nograb", "dograb"};

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Qt's options for --help-all, one a line.
QString QtOptionsText() {
    QStringList names;
    for (const char* name : kQtOptionsWithValue)
        names << QLatin1Char('-') + QString::fromLatin1(name) + QStringLiteral(" <value>");
    for (const char* name : kQtFlags)
        names << QLatin1Char('-') + QString::fromLatin1(name);
    return names.join(QStringLiteral("\n  "));
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("treeview-demo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TVD_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Ondoware"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("ondoware.org"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.ondoware.TreeViewDemo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "TreeView Control Demonstration: four trees showing off a tree-view control's features, with a "
        "live log of their events.\nQt's own options (-platform, -style, -display, ...) are taken too."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const char* name : kQtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString program = QCoreApplication::applicationName();
    auto refuse = [&](const QString& why) {
        Print(stderr, program + QStringLiteral(": ") + why + QStringLiteral("\nTry '") + program +
                          QStringLiteral(" --help' for the options it takes.\n"));
        return 2;
    };
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Help comes first, as it would in any order of the two. The parser names the program from the
    // application object's arguments, which do not exist yet.
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        QString text = parser.helpText();
        text.replace(QLatin1String("<executable_name>"), program);
        if (helpAll)
            text += QStringLiteral("\nQt's options:\n  ") + QtOptionsText() + QLatin1Char('\n');
        Print(stdout, text);
        return 0;
    }
    if (parser.isSet(version)) {
        Print(stdout,
              program + QLatin1Char(' ') + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("The program takes no arguments: '%1'.")
                          .arg(parser.positionalArguments().first()));
    return std::nullopt;
}
