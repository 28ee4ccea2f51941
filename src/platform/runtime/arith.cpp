#include "platform/runtime/arith.h"

#include "platform/runtime/errors.h"

#include <cmath>

namespace platform {
namespace {

std::int32_t CheckedInt32(double whole) {
    // The negated test also catches NaN.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        throw OverflowError();
    return static_cast<std::int32_t>(whole);
}

} // namespace

// nearbyint rounds half to even in the default rounding mode, which the program never changes.
std::int32_t RoundToInt32(double value) {
    return CheckedInt32(std::nearbyint(value));
}

std::int32_t FloorToInt32(double value) {
    return CheckedInt32(std::floor(value));
}

} // namespace platform
