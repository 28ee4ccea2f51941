#pragma once
// The program's title: the main window's caption, and the title of every dialog that gives none
// (and of the run-time error report).

#include <QString>

inline QString ProgramTitle() {
    return QStringLiteral("Ondoware TreeView Control Demonstration");
}
