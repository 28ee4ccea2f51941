#pragma once
// Keys of the system image list: a number, or a text that consists of one, is an index; any other
// text is a name to look up.

#include "platform/runtime/variant.h"

#include <cstdint>
#include <optional>

namespace sysimagelist {

// The number a key stands for, or nullopt when it is a name. A text is a number when, after blanks
// at either end, it is an optional sign, decimal digits with an optional decimal part (a point or
// the locale's separator) and an optional exponent. An empty key is the number 0.
std::optional<double> NumberOfKey(const platform::Variant& key);

// The number as a 32-bit signed index: a non-whole number rounds half to even; a number outside the
// range (or not a number) throws platform::OverflowError.
std::int32_t IndexOfNumber(double number);

} // namespace sysimagelist
