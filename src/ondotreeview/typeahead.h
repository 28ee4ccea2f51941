#pragma once
// Type-ahead search of the tree view. Typed characters gather into a prefix; the next shown node
// whose caption starts with it (ignoring case) becomes current, and the controller selects it as
// the selection mode has it (treecontroller_selection.cpp). The prefix restarts after a pause of
// QApplication::keyboardInputInterval(). Typing one character again and again steps through the
// nodes that start with it. The clock can be replaced, so tests need not wait. Over all nodes
// (TypeAheadAllNodes) the search reaches collapsed branches too, in display order, passing over
// nodes a filter hides; the node found may then be hidden, and the caller opens its ancestors.

#include <QString>
#include <QStringView>
#include <cstdint>

namespace OndoTreeView {

class TreeModel;
struct NodeData;

class TypeAhead {
public:
    // Milliseconds on a steady clock.
    using Clock = std::int64_t (*)();
    // Replaces the clock of every tree (for tests); nullptr restores the steady clock.
    static void SetClock(Clock clock);

    // Adds typed text to the prefix, restarting it after a pause, and returns the node it leads to
    // from the current node: null when no shown node matches.
    NodeData* Type(TreeModel& model, QStringView typed);
    // Forgets the prefix: the next character starts a new search.
    void Reset() { m_prefix.clear(); }
    QString Prefix() const { return m_prefix; }
    // Whether the search reaches every loaded node, not only the shown rows.
    void SetAllNodes(bool all) { m_allNodes = all; }
    bool AllNodes() const { return m_allNodes; }

private:
    NodeData* Find(TreeModel& model, NodeData* from, bool fromIncluded, QStringView prefix) const;

    QString m_prefix;
    bool m_allNodes = false;
    std::int64_t m_last = 0;
};

// The first shown node in display order, starting at `from` (inclusive) and wrapping around
// after the last row, whose caption starts with `prefix` ignoring case; null when none does.
NodeData* FindShownByPrefix(TreeModel& model, NodeData* from, QStringView prefix);
// The same over every loaded node, shown or not, starting at `from` (null: the first node) or,
// unless `fromIncluded`, right after it, and ending with it.
NodeData* FindAnyByPrefix(TreeModel& model, NodeData* from, bool fromIncluded, QStringView prefix);

} // namespace OndoTreeView
