#pragma once
// The program's command line, read before the application object exists: --help and --version are
// answered without a display, Qt's own options pass through to Qt, anything else is refused.

#include <optional>

// Sets the application's name, version, organisation and desktop file name, then reads the command
// line. Returns the exit code when the program is to end at once (0 after --help or --version, 2
// after a message on standard error for an argument it does not take), or nothing when it is to run
// with argv as given: Qt's options are left there for the application object to take.
std::optional<int> AnswerCommandLine(int argc, char** argv);
