// The run-time error report and the count of running dispatches.
//
// Decisions: the report also goes to standard error, so a failure is visible in a terminal or a
// test log after the box is gone. A failure raised while the report is already showing (another
// handler reached from the report's own modal loop) ends the process at once with the same code.

#include "platform/dialogs/dispatch.h"
#include "platform/dialogs/dialogs.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
int g_dispatchDepth = 0;
bool g_reporting = false;
} // namespace

int DispatchDepth() {
    return g_dispatchDepth;
}

detail::DispatchScope::DispatchScope() {
    ++g_dispatchDepth;
}
detail::DispatchScope::~DispatchScope() {
    --g_dispatchDepth;
}

void ReportRuntimeError(const QString& message) {
    const QString text = QStringLiteral("Run-time error: ") + message;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!g_reporting) {
        g_reporting = true;
        try {
            Dialogs().MsgBox(text, MsgBoxStyle::CriticalOk, ProgramTitle());
        } catch (...) {
            // The report must end the process whatever the dialog does.
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(1);
}

} // namespace platform
