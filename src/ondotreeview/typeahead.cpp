// Type-ahead search: the prefix, its pause, and the search over the shown rows.
//
// Decisions: a new prefix (its first character) searches from the row after the selection, so
// typing a letter moves on; a longer prefix searches from the selection itself, so the selection
// stays while it still matches. A prefix of one character repeated ("sss") that no caption starts
// with steps through the captions starting with that character. A pause of at least the
// keyboard input interval starts a new prefix. When nothing matches, the selection stays.

#include "ondotreeview/typeahead.h"

#include "ondotreeview/treemodel.h"

#include <QApplication>
#include <chrono>

namespace OndoTreeView {

namespace {

std::int64_t SteadyNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TypeAhead::Clock& CurrentClock() {
    static TypeAhead::Clock clock = &SteadyNow;
    return clock;
}

// The selection, or its nearest shown ancestor when it is hidden in a collapsed branch; null when
// there is none.
NodeData* ShownAnchor(TreeModel& model) {
    NodeData* n = model.Selected();
    while (n && !n->Has(kIsRoot) && !model.IsShown(n))
        n = n->parent;
    return n && !n->Has(kIsRoot) ? n : nullptr;
}

NodeData* NextWrapping(TreeModel& model, NodeData* n) {
    NodeData* next = model.NextShown(n);
    return next ? next : model.NodeAtRow(0);
}

bool RepeatsOneCharacter(QStringView s) {
    for (QChar c : s)
        if (c.toCaseFolded() != s.front().toCaseFolded())
            return false;
    return true;
}

} // namespace

void TypeAhead::SetClock(Clock clock) {
    CurrentClock() = clock ? clock : &SteadyNow;
}

NodeData* FindShownByPrefix(TreeModel& model, NodeData* from, QStringView prefix) {
    if (!from)
        from = model.NodeAtRow(0);
    NodeData* n = from;
    for (std::int32_t left = model.RowCount(); n && left > 0; --left) {
        if (n->TextView().startsWith(prefix, Qt::CaseInsensitive))
            return n;
        n = NextWrapping(model, n);
    }
    return nullptr;
}

NodeData* TypeAhead::Type(TreeModel& model, QStringView typed) {
    const std::int64_t now = CurrentClock()();
    if (m_prefix.isEmpty() || now - m_last >= QApplication::keyboardInputInterval())
        m_prefix.clear();
    m_last = now;
    m_prefix += typed;
    if (model.RowCount() == 0)
        return nullptr;
    NodeData* anchor = ShownAnchor(model);
    const QStringView prefix(m_prefix);
    if (prefix.isEmpty())
        return nullptr;
    NodeData* after = anchor ? NextWrapping(model, anchor) : nullptr;
    if (prefix.size() == typed.size()) // a new search moves on from the selection
        return FindShownByPrefix(model, after, prefix);
    if (NodeData* found = FindShownByPrefix(model, anchor, prefix))
        return found;
    if (RepeatsOneCharacter(prefix))
        return FindShownByPrefix(model, after, prefix.first(1));
    return nullptr;
}

} // namespace OndoTreeView
