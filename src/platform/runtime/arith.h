#pragma once
// Conversions of double-precision results to 32-bit integers, as the program's arithmetic makes
// them: rounding to the nearest whole number with an exact half going to the even neighbour, or
// taking the integer part rounded down. A result outside the 32-bit signed range is an overflow.

#include <cstdint>

namespace platform {

std::int32_t RoundToInt32(double value); // halves to even; throws OverflowError
std::int32_t FloorToInt32(double value); // rounded down; throws OverflowError

} // namespace platform
