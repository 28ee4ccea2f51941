#pragma once
// The colours a row shows: the colour roles each of the five row states reads, the tree-wide
// colours that the node store keeps, and a node's colour for a role (its own where set, else the
// tree's for that role).

#include <OndoTreeView/colour.h>
#include <OndoTreeView/rowstate.h>

namespace OndoTreeView {

struct NodeData;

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

// The tree-wide colours that nodes fall back to, palette colours by default. The hot text and the
// unfocused selection have no setting of their own; the unfocused selection takes the selected
// colours once either differs from its default.
struct TreeColours {
    static Colour Palette(QPalette::ColorRole role) { return Colour::fromPalette(QPalette::Active, role); }

    Colour back = Palette(QPalette::Base);
    Colour fore = Palette(QPalette::Text);
    Colour selectedBack = Palette(QPalette::Highlight);
    Colour selectedFore = Palette(QPalette::HighlightedText);
    Colour hotFore = Palette(QPalette::Link);
    Colour unfocusedBack = Palette(QPalette::Button);
    Colour unfocusedFore = Palette(QPalette::ButtonText);
    Colour defaultSelectedBack = selectedBack;
    Colour defaultSelectedFore = selectedFore;
};

// The tree's colour for a role.
Colour TreeColour(const TreeColours& tree, int role);
// The colour a node shows for a role: its own when set, else the tree's.
Colour NodeColour(const TreeColours& tree, const NodeData* node, int role);

} // namespace OndoTreeView
