#pragma once
// The characters of a node's key or caption as its record keeps them: one byte each where every
// character is Latin-1, else UTF-16.

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

namespace OndoTreeView {

// The characters of a key or a caption where a record keeps them: one byte each, or UTF-16.
class CharsView {
public:
    CharsView() = default;
    CharsView(QLatin1StringView latin1) : m_latin1(latin1), m_isLatin1(true) {}
    CharsView(QStringView utf16) : m_utf16(utf16) {}

    qsizetype size() const { return m_isLatin1 ? m_latin1.size() : m_utf16.size(); }
    bool isEmpty() const { return size() == 0; }
    QString toString() const { return m_isLatin1 ? QString(m_latin1) : m_utf16.toString(); }
    char16_t at(qsizetype i) const {
        return m_isLatin1 ? static_cast<char16_t>(static_cast<unsigned char>(m_latin1[i].toLatin1()))
                          : m_utf16[i].unicode();
    }
    bool startsWith(QStringView prefix, Qt::CaseSensitivity cs) const {
        return m_isLatin1 ? m_latin1.startsWith(prefix, cs) : m_utf16.startsWith(prefix, cs);
    }
    bool operator==(QStringView other) const {
        return m_isLatin1 ? QLatin1StringView(m_latin1) == other : m_utf16 == other;
    }
    bool operator==(const CharsView& other) const {
        return other.m_isLatin1 ? *this == other.m_latin1 : *this == other.m_utf16;
    }
    bool operator==(QLatin1StringView other) const {
        return m_isLatin1 ? m_latin1 == other : m_utf16 == other;
    }
    // Calls `f` with the characters as a QLatin1StringView or a QStringView.
    template <class F> decltype(auto) Visit(F&& f) const { return m_isLatin1 ? f(m_latin1) : f(m_utf16); }

private:
    QLatin1StringView m_latin1;
    QStringView m_utf16;
    bool m_isLatin1 = false;
};

} // namespace OndoTreeView
