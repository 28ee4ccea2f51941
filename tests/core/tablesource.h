#pragma once
// A row source over a plain table of rows, for the core's tests of virtual branches: each row of
// the table is what the source answers at its position, the test changes the table and tells the
// tree as a caller would, and a hook runs inside every answer, where a hostile caller acts.

#include <OndoTreeView/rowsource.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace coretreetest {

class TableSource : public OndoTreeView::RowSource {
public:
    // Rows captioned by `captions`, each keyed by its caption in lower case and checkable.
    explicit TableSource(const QStringList& captions = {}) {
        for (const QString& c : captions)
            rows.push_back(Make(c));
    }
    static Row Make(const QString& caption) {
        Row r;
        r.text = caption;
        r.key = caption.toLower();
        r.checkable = true;
        return r;
    }

    void row(const OndoTreeView::Node& parent, int position, Row& row) const override {
        ++answers;
        if (position >= 0 && position < static_cast<int>(rows.size()))
            row = rows[static_cast<std::size_t>(position)];
        if (onAnswer)
            onAnswer(parent, position);
    }
    int positionOfKey(const OndoTreeView::Node& parent, const QString& key) const override {
        if (!findsKeys)
            return RowSource::positionOfKey(parent, key);
        ++keyAnswers;
        if (onKey)
            onKey();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].key == key)
                return static_cast<int>(i);
        return -1;
    }
    int findPrefix(const OndoTreeView::Node& parent, const QString& prefix, int from) const override {
        if (!searches)
            return RowSource::findPrefix(parent, prefix, from);
        ++prefixAnswers;
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            const int p = (from + i) % n;
            if (rows[static_cast<std::size_t>(p)].text.startsWith(prefix, Qt::CaseInsensitive))
                return p;
        }
        return -1;
    }

    // Compares captions as the tree does for the kinds of Qt::MatchFlags it needs: whole, start,
    // end or anywhere, ignoring case unless Qt::MatchCaseSensitive.
    static bool Hits(const QString& caption, const QString& text, Qt::MatchFlags flags) {
        const Qt::CaseSensitivity cs =
            flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        switch (flags.toInt() & 0x07) {
        case Qt::MatchStartsWith:
            return caption.startsWith(text, cs);
        case Qt::MatchEndsWith:
            return caption.endsWith(text, cs);
        case Qt::MatchContains:
            return caption.contains(text, cs);
        default:
            return caption.compare(text, cs) == 0;
        }
    }
    int findRow(const OndoTreeView::Node& parent, const QString& text, Qt::MatchFlags flags,
                int from) const override {
        if (!findsRows)
            return RowSource::findRow(parent, text, flags, from);
        ++rowAnswers;
        for (int p = std::max(0, from); p < static_cast<int>(rows.size()); ++p)
            if (Hits(rows[static_cast<std::size_t>(p)].text, text, flags))
                return p;
        return -1;
    }
    int filterRows(const OndoTreeView::Node& parent, const QString& text, Qt::MatchFlags flags,
                   QList<int>& positions) const override {
        if (!filters)
            return RowSource::filterRows(parent, text, flags, positions);
        ++filterAnswers;
        for (int p = 0; p < static_cast<int>(rows.size()); ++p)
            if (Hits(rows[static_cast<std::size_t>(p)].text, text, flags))
                positions.append(p);
        if (onFilter)
            onFilter();
        return static_cast<int>(positions.size());
    }

    // The rows' captions, in order.
    QStringList Captions() const {
        QStringList out;
        for (const Row& r : rows)
            out << r.text;
        return out;
    }

    std::vector<Row> rows;
    bool findsKeys = true; // positionOfKey() answers; false: the default, -2
    bool searches = true;  // findPrefix() answers; false: the default, -2
    bool findsRows = true; // findRow() answers; false: the default, -2
    bool filters = false;  // filterRows() answers; false: the default, -2
    mutable int answers = 0;
    mutable int keyAnswers = 0;
    mutable int prefixAnswers = 0;
    mutable int rowAnswers = 0;
    mutable int filterAnswers = 0;
    // Runs inside every row() answer, after the row is filled in.
    std::function<void(const OndoTreeView::Node&, int)> onAnswer;
    // Runs inside every positionOfKey() answer.
    std::function<void()> onKey;
    // Runs inside every filterRows() answer.
    std::function<void()> onFilter;
};

} // namespace coretreetest
