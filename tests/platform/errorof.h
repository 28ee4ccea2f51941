#pragma once
// The run-time error an operation of the program's platform fails with, for tests of the errors
// the program expects.

#include "platform/runtime/errors.h"

#include <functional>

namespace errorof {

// The error number `f` fails with; 0 when it succeeds.
inline int ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.Number();
    }
    return 0;
}

} // namespace errorof
