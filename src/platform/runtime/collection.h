#pragma once
// A keyed collection of strings in insertion order, as the program's sample paths use it.

#include <QHash>
#include <QString>
#include <QStringList>

namespace platform {

class KeyedCollection {
public:
    // Appends a value under a key. Adding a key that is already present fails (kErrKeyExists).
    void Add(const QString& value, const QString& key);
    int Count() const { return static_cast<int>(m_values.size()); }
    bool Contains(const QString& key) const { return m_index.contains(key); }
    // The value stored under a key; a missing key fails with a clear error (kErrInvalidCall).
    QString Item(const QString& key) const;
    // The value at a 1-based position, as collections count.
    QString ItemAt(int position) const;

private:
    QStringList m_values;
    QHash<QString, int> m_index;
};

} // namespace platform
