#pragma once
// A tree's saved state (TreeView::saveState() and restoreState()): the expanded nodes, the
// selection's runs, the current node and the scroll position, as a nested tree of entries that
// holds only the nodes that carry something and their ancestors. A node is named by its key where
// the key is its alone, else by its step from its parent (nodepath.h). Restoring applies at once
// what it finds and keeps the rest waiting (PendingState), applied to the children of a branch as
// they arrive.

#include "ondotreeview/nodepath.h"
#include "ondotreeview/treemodel.h"
#include <OndoTreeView/node.h>

#include <QByteArray>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OndoTreeView {

class TreeViewPrivate;

// One node of a saved state with what was true of it and the entries of its children.
struct StateEntry {
    enum Flag : std::uint8_t {
        kByKey = 0x1,    // found by `key` first, then by its step
        kExpanded = 0x2, // the node was expanded
        kCurrent = 0x4,  // the node was current
        kTop = 0x8,      // the node's row was the top row of the viewport
        kFlags = 0xf,
    };
    using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;
    std::uint8_t flags = 0;
    PathStep step;
    QString key; // with kByKey
    Runs runs;   // the selected children's positions, runs with both ends included, in order
    std::vector<StateEntry> children;
    bool holdsTop = false; // the entry or one below it is the top row's (not saved: found on reading)
};

struct SavedState {
    std::int32_t xOffset = 0;   // the horizontal scroll position, in pixels
    std::int32_t topPixels = 0; // how far the top row is scrolled out of view, in pixels
    StateEntry root;            // the tree's root: its runs and children only
};

// Nesting deeper than this is neither saved nor read, so that reading and applying a state never
// recurse without bound.
constexpr int kStateDepth = 1024;

// The state of `model` with `top` on the top row (null: none) and the horizontal offset `xOffset`.
SavedState CaptureState(const TreeModel& model, const NodeData* top, int xOffset, int topPixels);
// The state as bytes: a marker, a version, the body's length and checksum, then the body.
QByteArray EncodeState(const SavedState& state);
// Reads bytes made by EncodeState(); false for anything that fails a check or does not read whole.
bool DecodeState(const QByteArray& bytes, SavedState& state);

// The part of a restored state still waiting for its nodes, and the application of a state. It
// watches the store for arriving children only while something waits.
class PendingState : public ArrivalWatcher {
public:
    explicit PendingState(TreeViewPrivate& view);
    PendingState(const PendingState&) = delete;
    PendingState& operator=(const PendingState&) = delete;

    // Drops what waits, then applies `state` to the nodes there and keeps the rest waiting. The
    // selection changes are recorded in the store, for the caller to report.
    void Restore(SavedState&& state);
    // Forgets everything that waits (a clear of the tree, another restore).
    void Drop();
    // The user is about to expand or collapse `node`: what waits for the node's own expansion goes,
    // and when collapsing, whatever waits inside its branch.
    void UserToggles(const NodeData* node, bool collapsing);
    bool Waiting() const { return !m_holds.empty() || !m_keyed.empty(); }

    void ChildrenArrived(NodeData* parent, std::int32_t position, std::int32_t count) override;
    // The view laid out its rows: a horizontal offset that waits for rows that wide applies now.
    void LaidOut();
    // The view scrolled horizontally: the offset that waits goes.
    void ScrolledAcross() { m_x = -1; }

private:
    // What waits for the children of one found node.
    struct Hold {
        Node node;           // keeps the record; null for the tree's root
        bool expand = false; // expand once it has children
        StateEntry::Runs runs;
        std::vector<StateEntry> waiting; // children named by their step, not found yet
        bool Empty() const { return !expand && runs.empty() && waiting.empty(); }
    };

    void Apply(StateEntry&& entry, NodeData* node);
    void ApplyChildren(StateEntry&& entry, NodeData* node);
    void Resolve(StateEntry&& entry, NodeData* parent);
    void Expand(NodeData* node);
    // Selects the runs' positions that `node` has among [from, to), keeping the others in `rest`.
    void SelectRuns(NodeData* node, const StateEntry::Runs& runs, std::int32_t from, std::int32_t to,
                    StateEntry::Runs& rest);
    // Scrolls the top row's node, or the nearest of its ancestors found, to the top, once it moved.
    void ScrollToTop();
    Hold& HoldOf(NodeData* node);
    bool SelectsMany() const;
    // The row of `parent`'s virtual branch among [from, to) with the entry's key; null for none.
    NodeData* KeyedRow(NodeData* parent, const StateEntry& entry, std::int32_t from, std::int32_t to);
    void TakeKeyed(NodeData* parent, std::int32_t position, std::int32_t count);
    // Watches the store while something waits, and not otherwise.
    void Watch();

    TreeViewPrivate& m_view;
    TreeModel& m_model;
    std::unordered_map<const NodeData*, Hold> m_holds;
    std::vector<StateEntry> m_keyed; // entries named by a key no node has yet
    bool m_topWaits = false;         // the top row's node is not found yet
    bool m_topMoved = false;
    Node m_topTarget;
    int m_x = -1;           // the horizontal offset still to apply; -1: none
    bool m_changed = false; // the selection or the current node changed since the last report
};

} // namespace OndoTreeView
