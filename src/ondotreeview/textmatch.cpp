// Matching a filter text against captions (textmatch.h). Captions are compared where the record
// keeps them, one byte a character or UTF-16, without making a string of each: a filter tests
// every caption of the tree at each key typed.

#include "ondotreeview/textmatch.h"

#include <array>

namespace OndoTreeView {

namespace {

// Latin-1 characters case-folded, looked up instead of asked of QChar for every byte.
const std::array<char16_t, 256>& FoldedLatin1() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<std::size_t>(i)] = QChar::toCaseFolded(static_cast<char16_t>(i));
        return t;
    }();
    return table;
}

inline char16_t Unit(QLatin1StringView s, qsizetype i) {
    return static_cast<char16_t>(static_cast<unsigned char>(s.data()[i]));
}
inline char16_t Unit(QStringView s, qsizetype i) {
    return s.utf16()[i];
}
inline char16_t Folded(QLatin1StringView s, qsizetype i) {
    return FoldedLatin1()[static_cast<unsigned char>(s.data()[i])];
}
inline char16_t Folded(QStringView s, qsizetype i) {
    return QChar::toCaseFolded(s.utf16()[i]);
}

} // namespace

TextMatcher::TextMatcher(const QString& text, Qt::MatchFlags flags) : m_text(text) {
    m_caseSensitive = flags.testFlag(Qt::MatchCaseSensitive);
    const int type = static_cast<int>(flags & Qt::MatchTypeMask);
    const QRegularExpression::PatternOptions options =
        m_caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption;
    switch (type) {
    case Qt::MatchExactly:
        m_kind = Kind::Exactly;
        m_caseSensitive = true; // a comparison of the values as they are
        break;
    case Qt::MatchFixedString:
        m_kind = Kind::Fixed;
        break;
    case Qt::MatchContains:
        m_kind = Kind::Contains;
        break;
    case Qt::MatchStartsWith:
        m_kind = Kind::StartsWith;
        break;
    case Qt::MatchEndsWith:
        m_kind = Kind::EndsWith;
        break;
    case Qt::MatchWildcard:
        m_kind = Kind::Pattern;
        m_pattern = QRegularExpression(QRegularExpression::wildcardToRegularExpression(text), options);
        break;
    case Qt::MatchRegularExpression:
        m_kind = Kind::Pattern;
        m_pattern = QRegularExpression(text, options);
        break;
    default:
        m_kind = Kind::Never;
        break;
    }
    if (m_kind == Kind::Pattern && !m_pattern.isValid())
        m_kind = Kind::Never;
    m_folded.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text)
        m_folded.push_back(m_caseSensitive ? c.unicode() : QChar::toCaseFolded(c.unicode()));
}

template <class View> qsizetype TextMatcher::Find(View caption) const {
    const auto n = static_cast<qsizetype>(m_folded.size());
    const qsizetype size = caption.size();
    if (n > size)
        return -1;
    const auto equalAt = [&](qsizetype at) {
        for (qsizetype k = 0; k < n; ++k) {
            const char16_t c = m_caseSensitive ? Unit(caption, at + k) : Folded(caption, at + k);
            if (c != m_folded[static_cast<std::size_t>(k)])
                return false;
        }
        return true;
    };
    switch (m_kind) {
    case Kind::Exactly:
    case Kind::Fixed:
        return n == size && equalAt(0) ? 0 : -1;
    case Kind::StartsWith:
        return equalAt(0) ? 0 : -1;
    case Kind::EndsWith:
        return equalAt(size - n) ? size - n : -1;
    case Kind::Contains:
        if (n == 0)
            return 0;
        for (qsizetype at = 0; at + n <= size; ++at) {
            const char16_t first = m_caseSensitive ? Unit(caption, at) : Folded(caption, at);
            if (first == m_folded.front() && equalAt(at))
                return at;
        }
        return -1;
    default:
        return -1;
    }
}

bool TextMatcher::Matches(const CharsView& caption) const {
    switch (m_kind) {
    case Kind::Never:
        return false;
    case Kind::Pattern:
        return m_pattern.match(caption.toString()).hasMatch();
    default:
        return caption.Visit([this](auto view) { return Find(view) >= 0; });
    }
}

bool TextMatcher::Span(QStringView caption, qsizetype& start, qsizetype& length) const {
    if (m_kind == Kind::Never)
        return false;
    if (m_kind == Kind::Pattern) {
        const QRegularExpressionMatch match = m_pattern.match(caption.toString());
        if (!match.hasMatch())
            return false;
        start = match.capturedStart();
        length = match.capturedLength();
        return length > 0;
    }
    start = Find(caption);
    length = static_cast<qsizetype>(m_folded.size());
    return start >= 0 && length > 0;
}

} // namespace OndoTreeView
