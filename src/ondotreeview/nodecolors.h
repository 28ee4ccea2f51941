#pragma once
// The colors a row shows: the color roles each of the five row states reads, the tree-wide
// colors that the node store keeps, and a node's color for a role (its own where set, else the
// tree's for that role).

#include <OndoTreeView/color.h>
#include <OndoTreeView/rowstate.h>

namespace OndoTreeView {

struct NodeData;

// The slots of NodeExtra::colors that a state's back and fore colors live in.
struct ColorRoles {
    int back;
    int fore;
};
ColorRoles RolesOf(RowState state);

// The tree-wide colors that nodes fall back to, palette colors by default. The hot text and the
// unfocused selection have no setting of their own; the unfocused selection takes the selected
// colors once either differs from its default.
struct TreeColors {
    static Color Palette(QPalette::ColorRole role) { return Color::fromPalette(QPalette::Active, role); }

    Color back = Palette(QPalette::Base);
    Color fore = Palette(QPalette::Text);
    Color selectedBack = Palette(QPalette::Highlight);
    Color selectedFore = Palette(QPalette::HighlightedText);
    Color hotFore = Palette(QPalette::Link);
    Color unfocusedBack = Palette(QPalette::Button);
    Color unfocusedFore = Palette(QPalette::ButtonText);
    Color defaultSelectedBack = selectedBack;
    Color defaultSelectedFore = selectedFore;
};

// The tree's color for a role.
Color TreeColor(const TreeColors& tree, int role);
// The color a node shows for a role: its own when set, else the tree's.
Color NodeColor(const TreeColors& tree, const NodeData* node, int role);

} // namespace OndoTreeView
