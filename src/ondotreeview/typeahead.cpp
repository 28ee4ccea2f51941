// Type-ahead search: the prefix, its pause, and the search over the shown rows.
//
// Decisions: a new prefix (its first character) searches from the row after the current node, so
// typing a letter moves on; a longer prefix searches from the current node itself, so the node
// stays while it still matches. A prefix of one character repeated ("sss") that no caption starts
// with steps through the captions starting with that character. A pause of at least the
// keyboard input interval starts a new prefix. When nothing matches, the current node stays.

#include "ondotreeview/typeahead.h"

#include "ondotreeview/findwalk.h"
#include "ondotreeview/treemodel.h"
#include <OndoTreeView/node.h>
#include <OndoTreeView/rowsource.h>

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

// The current node, or its nearest shown ancestor when it is hidden in a collapsed branch; null when
// there is none.
NodeData* ShownAnchor(TreeModel& model) {
    NodeData* n = model.Current();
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

namespace {

// The node after `parent`'s last child in display order (the branch's children shown); null at
// the end.
NodeData* AfterChildren(TreeModel& model, NodeData* parent) {
    for (NodeData* a = parent; a && !a->Has(kIsRoot); a = a->parent)
        if (NodeData* s = model.NextSibling(a))
            return s;
    return nullptr;
}

// The first shown node from `n` on to the last row whose caption starts with `prefix`. A run of a
// virtual branch's rows is searched by its source's findPrefix() in one answer, or passed over
// when the source does not search.
NodeData* SearchToEnd(TreeModel& model, NodeData* n, QStringView prefix) {
    for (std::int32_t left = model.RowCount(); n && left > 0; --left) {
        if (!n->Has(kTransient)) {
            if (n->TextView().startsWith(prefix, Qt::CaseInsensitive))
                return n;
            n = model.NextShown(n);
            continue;
        }
        // A virtual row: the rows up to the branch's next node are virtual rows too.
        NodeData* parent = n->parent;
        const ChildList& list = *parent->children;
        const std::int32_t position = n->position;
        const std::int32_t end = list.NextRecordFrom(position);
        int found = -2;
        if (RowSource* source = list.Source()) {
            const TreeModel::AnswerScope answering(model);
            found =
                source->findPrefix(parent->Has(kIsRoot) ? Node() : Node(parent), prefix.toString(), position);
        }
        if (found >= position && found < end)
            return model.ChildAt(parent, static_cast<std::size_t>(found));
        n = end < list.Count() ? model.ChildAt(parent, static_cast<std::size_t>(end))
                               : AfterChildren(model, parent);
    }
    return nullptr;
}

} // namespace

NodeData* FindShownByPrefix(TreeModel& model, NodeData* from, QStringView prefix) {
    NodeData* first = model.NodeAtRow(0);
    if (!from)
        from = first;
    if (NodeData* found = SearchToEnd(model, from, prefix))
        return found;
    // Around from the top: whatever is found there lies before `from`, since nothing after did.
    return from == first ? nullptr : SearchToEnd(model, first, prefix);
}

NodeData* FindAnyByPrefix(TreeModel& model, NodeData* from, bool fromIncluded, QStringView prefix) {
    FindWalk::Options options;
    options.wrap = true;
    options.fromIncluded = fromIncluded || !from;
    options.skipFiltered = true;
    options.prefix = true;
    FindWalk walk(prefix.toString(), Qt::MatchStartsWith, Node(from), options);
    bool dead = false;
    // The node found is a node of the tree (a virtual row became one), which keeps it.
    return walk.Next(model, {}, dead).data_ptr();
}

NodeData* TypeAhead::Find(TreeModel& model, NodeData* from, bool fromIncluded, QStringView prefix) const {
    if (m_allNodes)
        return FindAnyByPrefix(model, from, fromIncluded, prefix);
    return FindShownByPrefix(model, from && !fromIncluded ? NextWrapping(model, from) : from, prefix);
}

NodeData* TypeAhead::Type(TreeModel& model, QStringView typed) {
    const std::int64_t now = CurrentClock()();
    if (m_prefix.isEmpty() || now - m_last >= QApplication::keyboardInputInterval())
        m_prefix.clear();
    m_last = now;
    m_prefix += typed;
    if (m_allNodes ? model.Root()->ChildCount() == 0 : model.RowCount() == 0)
        return nullptr;
    // Over all nodes the search goes on from the current node itself, hidden or not.
    NodeData* anchor = m_allNodes ? model.Current() : ShownAnchor(model);
    const QStringView prefix(m_prefix);
    if (prefix.isEmpty())
        return nullptr;
    if (prefix.size() == typed.size()) // a new search moves on from the current node
        return Find(model, anchor, false, prefix);
    if (NodeData* found = Find(model, anchor, true, prefix))
        return found;
    if (RepeatsOneCharacter(prefix))
        return Find(model, anchor, false, prefix.first(1));
    return nullptr;
}

} // namespace OndoTreeView
