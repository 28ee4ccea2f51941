#pragma once
// How a filter text matches a caption, with the meaning QAbstractItemModel::match() gives each
// Qt::MatchFlag: MatchExactly compares the strings as they are; MatchFixedString, MatchContains,
// MatchStartsWith and MatchEndsWith compare them ignoring case unless MatchCaseSensitive is given;
// MatchWildcard matches the whole caption against a wildcard pattern and MatchRegularExpression
// finds the pattern anywhere in it, both ignoring case unless MatchCaseSensitive is given.

#include "ondotreeview/charsview.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <vector>

namespace OndoTreeView {

class TextMatcher {
public:
    TextMatcher(const QString& text, Qt::MatchFlags flags);

    bool Matches(const CharsView& caption) const;
    // Where the text matches in `caption`: the first match's start and length (a whole-string
    // match gives the whole caption). False when it does not match, or matches an empty span.
    bool Span(QStringView caption, qsizetype& start, qsizetype& length) const;

private:
    enum class Kind { Exactly, Fixed, Contains, StartsWith, EndsWith, Pattern, Never };
    // The first place in `caption` where the needle starts (contains, starts-with, ends-with and
    // the fixed-string kinds), -1 when none.
    template <class View> qsizetype Find(View caption) const;

    Kind m_kind = Kind::Never;
    bool m_caseSensitive = false;
    QString m_text;
    // The text case-folded, for the comparisons that ignore case.
    std::vector<char16_t> m_folded;
    QRegularExpression m_pattern;
};

} // namespace OndoTreeView
