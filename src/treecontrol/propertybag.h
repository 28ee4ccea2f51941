#pragma once
// A control's design-time settings as a form stores them: lower-case keys in stored order, each
// with a typed value. Reading a bag applies each key in order (a key stored twice: the last holds);
// unknown keys are ignored; a value of the wrong type fails with a clear error.

#include "platform/runtime/font.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace ondo {

using PropertyValue = std::variant<std::int32_t, bool, QString, platform::FontObject, QByteArray>;

struct PropertyBag {
    std::vector<std::pair<QString, PropertyValue>> entries;

    PropertyBag& Set(const QString& key, PropertyValue value) {
        entries.emplace_back(key, std::move(value));
        return *this;
    }
};

} // namespace ondo
