#pragma once
// Run-time errors: failures that travel up to the nearest code that absorbs them, or else to the
// run-time error report (platform/dialogs/dispatch.h), which ends the process.

#include <QString>
#include <stdexcept>

namespace platform {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& message)
        : std::runtime_error(message.toStdString()), m_number(number), m_message(message) {}
    int Number() const { return m_number; }
    const QString& Message() const { return m_message; }

private:
    int m_number;
    QString m_message;
};

// Error numbers the platform raises, with their messages.
enum ErrorNumber : int {
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrSubscript = 9,
    kErrTypeMismatch = 13,
    kErrInvalidProperty = 380,
    kErrKeyExists = 457,
    kErrObjectRequired = 424,
    kErrElementNotFound = 35601,
    kErrNodeRemoved = 35605,
};

class OverflowError : public RuntimeError {
public:
    OverflowError() : RuntimeError(kErrOverflow, QStringLiteral("Overflow")) {}
};

} // namespace platform
