#pragma once
// The colours a row shows: the five row states with the colour roles each reads, the tree-wide
// colours that the node store keeps, and a node's colour for a role (its own where set, else the
// tree's for that role).

#include "platform/handles/syscolors.h"

namespace ondo {

struct NodeData;

// The states a row is drawn in. A node's state colours 1 to 4 are those of Hot to DropTarget.
enum class RowState { Normal, Hot, SelectedFocused, SelectedUnfocused, DropTarget };

// The slots of NodeExtra::colours that a state's back and fore colours live in.
struct ColourRoles {
    int back;
    int fore;
};
ColourRoles RolesOf(RowState state);
// A node's state number (1 to 4) as its row state.
inline RowState StateNumbered(int state) {
    return static_cast<RowState>(state);
}

// The tree-wide colours that nodes fall back to.
struct TreeColours {
    platform::OleColor back = platform::SystemColour(platform::COLOR_WINDOW);
    platform::OleColor fore = platform::SystemColour(platform::COLOR_WINDOWTEXT);
    platform::OleColor selectedBack = platform::SystemColour(platform::COLOR_HIGHLIGHT);
    platform::OleColor selectedFore = platform::SystemColour(platform::COLOR_HIGHLIGHTTEXT);
};

// The tree's colour for a role.
platform::OleColor TreeColour(const TreeColours& tree, int role);
// The colour a node shows for a role: its own when set, else the tree's.
platform::OleColor NodeColour(const TreeColours& tree, const NodeData* node, int role);

} // namespace ondo
