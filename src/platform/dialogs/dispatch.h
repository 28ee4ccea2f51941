#pragma once
// The one road from the platform and the controls into program code. Every form event, control
// event and menu or button click runs through Dispatch, which absorbs any failure the program
// did not: it shows the run-time error report (a critical message box titled with the program's
// title, reading "Run-time error: " and the message) and ends the process with exit code 1. So no
// exception ever crosses a Qt frame.

#include "platform/runtime/errors.h"

#include <QString>
#include <exception>
#include <utility>

class QObject;

namespace platform {

[[noreturn]] void ReportRuntimeError(const QString& message);

// How many Dispatch calls are running now. Above 0, program code runs inside some Qt event
// handler, so the platform defers deleting windows and releasing forms to the event loop.
int DispatchDepth();

// Deletes the object through the event loop once no dispatched handler is running any more. A
// plain deleteLater is not enough: inside a modal loop that a handler opened, Qt deletes it as soon
// as that inner loop runs again, while the handler (and the widget whose event called it) is still
// on the stack below. With no handler running, this is deleteLater.
void DeleteWhenHandlersReturn(QObject* object);

namespace detail {
struct DispatchScope {
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;
};
} // namespace detail

template <class F> void Dispatch(F&& f) noexcept {
    detail::DispatchScope scope;
    try {
        std::forward<F>(f)();
    } catch (const RuntimeError& e) {
        ReportRuntimeError(e.Message());
    } catch (const std::exception& e) {
        ReportRuntimeError(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportRuntimeError(QStringLiteral("Unknown failure"));
    }
}

} // namespace platform
