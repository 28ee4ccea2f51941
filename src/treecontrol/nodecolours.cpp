// Row states, their colour roles, and the fall-back from a node's colours to the tree's.

#include "treecontrol/nodecolours.h"

#include "treecontrol/nodedata.h"

namespace ondo {

using platform::OleColor;
using platform::SystemColour;

ColourRoles RolesOf(RowState state) {
    if (state == RowState::Normal)
        return {NodeExtra::Back, NodeExtra::Fore};
    const int i = static_cast<int>(state) - 1;
    return {NodeExtra::StateBack1 + i, NodeExtra::StateFore1 + i};
}

OleColor TreeColour(const TreeColours& s, int role) {
    static const TreeColours defaults;
    const bool customSelection =
        s.selectedBack != defaults.selectedBack || s.selectedFore != defaults.selectedFore;
    const ColourRoles hot = RolesOf(RowState::Hot);
    const ColourRoles unfocused = RolesOf(RowState::SelectedUnfocused);
    if (role == NodeExtra::Back || role == hot.back)
        return s.back;
    if (role == NodeExtra::Fore)
        return s.fore;
    if (role == hot.fore)
        return SystemColour(platform::COLOR_HOTLIGHT);
    if (role == unfocused.back)
        return customSelection ? s.selectedBack : SystemColour(platform::COLOR_BTNFACE);
    if (role == unfocused.fore)
        return customSelection ? s.selectedFore : SystemColour(platform::COLOR_BTNTEXT);
    // Selected with focus and drop target.
    return role < NodeExtra::StateFore1 ? s.selectedBack : s.selectedFore;
}

OleColor NodeColour(const TreeColours& tree, const NodeData* node, int role) {
    if (node && node->extra && node->extra->Has(role))
        return node->extra->colours[static_cast<std::size_t>(role)];
    // A hot node keeps its own back colour unless a hot colour was given.
    if (role == RolesOf(RowState::Hot).back)
        return NodeColour(tree, node, NodeExtra::Back);
    return TreeColour(tree, role);
}

} // namespace ondo
