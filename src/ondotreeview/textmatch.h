#pragma once
// TextMatch: a caption compared with a text as Qt::MatchFlags say, after QAbstractItemModel::match(),
// on the record's own characters: a Latin-1 caption is compared as it is kept, one byte a character,
// without a QString made for it; only wildcard and regular-expression texts make one. Filters test
// every caption with it at each key typed, and find reads captions through it.
//
// Qt::MatchExactly compares the whole caption case-sensitively (a comparison of two values);
// Qt::MatchFixedString compares it whole too and, like the substring kinds (MatchContains,
// MatchStartsWith, MatchEndsWith), ignores case unless Qt::MatchCaseSensitive is given. A wildcard
// pattern must match the whole caption; a regular expression matches anywhere in it; an invalid
// pattern matches nothing.

#include "ondotreeview/charsview.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <Qt>

namespace OndoTreeView {

class TextMatch {
public:
    TextMatch(const QString& text, Qt::MatchFlags flags);

    bool Matches(CharsView caption) const {
        return caption.Visit([this](auto chars) { return MatchesChars(chars); });
    }
    // Where the text matches in `caption`: the first match's start and length (a whole-caption
    // match gives the whole caption). False when it does not match, or matches an empty span.
    bool Span(QStringView caption, qsizetype& start, qsizetype& length) const;
    // The flags a row source is asked with: the same comparison, without the wrap, which is the
    // tree's business.
    Qt::MatchFlags SourceFlags() const { return m_flags & ~Qt::MatchFlags(Qt::MatchWrap); }
    const QString& Text() const { return m_text; }

private:
    enum class Kind { Equal, Contains, StartsWith, EndsWith, Pattern, Never };

    template <class Chars> bool MatchesChars(Chars chars) const {
        if (m_latin1Needle)
            return Compare(chars, QLatin1StringView(m_latin1));
        return Compare(chars, QStringView(m_text));
    }
    template <class Chars, class Needle> bool Compare(Chars chars, Needle needle) const {
        switch (m_kind) {
        case Kind::Equal:
            return chars.size() == needle.size() && chars.compare(needle, m_cs) == 0;
        case Kind::Contains:
            return chars.contains(needle, m_cs);
        case Kind::StartsWith:
            return chars.startsWith(needle, m_cs);
        case Kind::EndsWith:
            return chars.endsWith(needle, m_cs);
        case Kind::Pattern:
            return m_pattern.match(chars.toString()).hasMatch();
        case Kind::Never:
            break;
        }
        return false;
    }

    QString m_text;
    Qt::MatchFlags m_flags;
    Kind m_kind = Kind::Contains;
    Qt::CaseSensitivity m_cs = Qt::CaseInsensitive;
    // The text as Latin-1, when every character of it is.
    bool m_latin1Needle = false;
    QByteArray m_latin1;
    QRegularExpression m_pattern;
};

} // namespace OndoTreeView
