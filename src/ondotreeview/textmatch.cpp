// TextMatch: the flags read once, into the comparison every caption goes through.

#include "ondotreeview/textmatch.h"

namespace OndoTreeView {

namespace {

// True for an empty text as well. The check comes before toLatin1(), which would lose characters
// above 0xff.
bool IsLatin1(QStringView s) {
    for (QChar c : s)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

} // namespace

TextMatch::TextMatch(const QString& text, Qt::MatchFlags flags) : m_text(text), m_flags(flags) {
    m_cs = flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Qt::MatchFixedString makes the whole-caption comparison string-based; with another kind
    // (as MatchFixedString | MatchContains) that kind decides, string-based as it is anyway.
    const int type = static_cast<int>(flags.toInt() & 0x07);
    // The mask drops the MatchFixedString bit: given alone it arrives here as MatchExactly, and
    // together with MatchContains as MatchContains.
    switch (type) {
    case Qt::MatchExactly:
        m_kind = Kind::Equal;
        // Without MatchFixedString, case counts even if MatchCaseSensitive was not given.
        if (!flags.testFlag(Qt::MatchFixedString))
            m_cs = Qt::CaseSensitive;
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
    case Qt::MatchRegularExpression: {
        m_kind = Kind::Pattern;
        // The conversion anchors the pattern, which is what makes a wildcard cover the whole
        // caption.
        const QString pattern =
            type == Qt::MatchWildcard ? QRegularExpression::wildcardToRegularExpression(text) : text;
        m_pattern = QRegularExpression(pattern, m_cs == Qt::CaseInsensitive
                                                    ? QRegularExpression::CaseInsensitiveOption
                                                    : QRegularExpression::NoPatternOption);
        // Checked once here, so that comparisons with an invalid pattern end at Kind::Never
        // without running it.
        if (!m_pattern.isValid())
            m_kind = Kind::Never;
        break;
    }
    default: // no kind of Qt's: the whole caption
        m_kind = Kind::Equal;
        break;
    }
    // A pattern is left out because its comparison uses m_pattern and ignores the needle.
    if (m_kind != Kind::Pattern && IsLatin1(m_text)) {
        m_latin1Needle = true;
        m_latin1 = m_text.toLatin1();
    }
}

// `start` and `length` are meaningful only when the answer is true; `length` is written even on
// failure.
bool TextMatch::Span(QStringView caption, qsizetype& start, qsizetype& length) const {
    length = m_text.size();
    switch (m_kind) {
    case Kind::Never:
        return false;
    case Kind::Pattern: {
        const QRegularExpressionMatch match = m_pattern.match(caption.toString());
        if (!match.hasMatch())
            return false;
        // Offsets count UTF-16 units, as in `caption` itself.
        start = match.capturedStart();
        length = match.capturedLength();
        break;
    }
    case Kind::Equal:
        if (!Compare(caption, QStringView(m_text)))
            return false;
        start = 0;
        length = caption.size();
        break;
    case Kind::Contains:
        start = caption.indexOf(m_text, 0, m_cs);
        if (start < 0)
            return false;
        break;
    case Kind::StartsWith:
        if (!caption.startsWith(m_text, m_cs))
            return false;
        start = 0;
        break;
    case Kind::EndsWith:
        if (!caption.endsWith(m_text, m_cs))
            return false;
        // For "treeview" and the text "view" this is 8 - 4 = 4.
        start = caption.size() - length;
        break;
    }
    // An empty text passes the prefix test in Matches() too, yet has nothing to mark here, so the
    // answer is false.
    return length > 0;
}

} // namespace OndoTreeView
