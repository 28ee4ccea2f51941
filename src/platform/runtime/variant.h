#pragma once
// A value that is empty, a number or a text, for parameters that take either (keys, for instance).

#include <QString>
#include <variant>

namespace platform {

using Variant = std::variant<std::monostate, double, QString>;

inline bool IsEmpty(const Variant& v) {
    return std::holds_alternative<std::monostate>(v);
}
inline bool IsNumber(const Variant& v) {
    return std::holds_alternative<double>(v);
}
inline bool IsText(const Variant& v) {
    return std::holds_alternative<QString>(v);
}

} // namespace platform
