/*
 * Keeps values in a list in insertion order, with a hash from key to 0-based list index. Nothing
 * is removed or reordered, so a stored index stays valid.
 */
#include "platform/runtime/collection.h"

#include "platform/runtime/errors.h"

namespace platform {

void KeyedCollection::Add(const QString& value, const QString& key) {
    if (m_index.contains(key))
        throw RuntimeError(
            kErrKeyExists,
            QStringLiteral("This key is already associated with an element of this collection"));
    // The size before the append is the new value's index, so this line must come first.
    m_index.insert(key, static_cast<int>(m_values.size()));
    m_values.append(value);
}

QString KeyedCollection::Item(const QString& key) const {
    auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        throw RuntimeError(
            kErrInvalidCall,
            QStringLiteral("Invalid procedure call or argument: no element has the key \"%1\"").arg(key));
    return m_values.at(*it);
}

QString KeyedCollection::ItemAt(int position) const {
    // An empty collection refuses every position.
    if (position < 1 || position > m_values.size())
        throw RuntimeError(kErrSubscript, QStringLiteral("Subscript out of range"));
    return m_values.at(position - 1);
}

} // namespace platform
