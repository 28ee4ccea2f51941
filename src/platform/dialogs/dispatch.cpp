// The run-time error report, the count of running dispatches, and deletions that wait until no
// dispatched handler is running.
//
// Decisions: the report also goes to standard error, so a failure is visible in a terminal or a
// test log after the box is gone. A failure raised while the report is already showing (another
// handler reached from the report's own modal loop) ends the process at once with the same code.

#include "platform/dialogs/dispatch.h"
#include "platform/dialogs/dialogs.h"

#include <QObject>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

int g_dispatchDepth = 0;
bool g_reporting = false;

std::vector<QPointer<QObject>>& Parked() {
    static std::vector<QPointer<QObject>> parked;
    return parked;
}

} // namespace

int DispatchDepth() {
    return g_dispatchDepth;
}

void DeleteWhenHandlersReturn(QObject* object) {
    if (!object)
        return;
    if (g_dispatchDepth == 0)
        object->deleteLater();
    else
        Parked().emplace_back(object);
}

detail::DispatchScope::DispatchScope() {
    ++g_dispatchDepth;
}

detail::DispatchScope::~DispatchScope() {
    if (--g_dispatchDepth > 0 || Parked().empty())
        return;
    // Posted now, from the outermost handler, the deletions wait for the event loop that runs it.
    const std::vector<QPointer<QObject>> parked = std::move(Parked());
    Parked().clear();
    for (const QPointer<QObject>& object : parked) {
        if (object)
            object->deleteLater();
    }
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
