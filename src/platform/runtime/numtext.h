#pragma once
// Number-to-text rules: integers in plain decimal (a "-" only when negative, no leading zeros or
// grouping); single-precision numbers in their shortest general form of at most seven significant
// digits, a whole value without a decimal point, with the locale's decimal separator; Booleans
// "True" and "False".

#include <QString>
#include <cstdint>

namespace platform {

QString IntText(std::int64_t value);
QString SingleText(float value);
QString BoolText(bool value);

} // namespace platform
