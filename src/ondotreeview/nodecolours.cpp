// Row states, their colour roles, and the fall-back from a node's colours to the tree's.

#include "ondotreeview/nodecolours.h"

#include "ondotreeview/nodedata.h"

namespace OndoTreeView {

ColourRoles RolesOf(RowState state) {
    if (state == RowState::Normal)
        return {NodeExtra::Back, NodeExtra::Fore};
    const int i = static_cast<int>(state) - 1;
    return {NodeExtra::StateBack1 + i, NodeExtra::StateFore1 + i};
}

namespace {

// Whether two colours draw alike, whatever their tags.
bool SameColour(const Colour& a, const Colour& b) {
    return a.kind() == b.kind() && a.rgb() == b.rgb() && a.group() == b.group() && a.role() == b.role();
}

} // namespace

Colour TreeColour(const TreeColours& s, int role) {
    const bool customSelection = !SameColour(s.selectedBack, s.defaultSelectedBack) ||
                                 !SameColour(s.selectedFore, s.defaultSelectedFore);
    const ColourRoles hot = RolesOf(RowState::Hot);
    const ColourRoles unfocused = RolesOf(RowState::SelectedUnfocused);
    if (role == NodeExtra::Back || role == hot.back)
        return s.back;
    if (role == NodeExtra::Fore)
        return s.fore;
    if (role == hot.fore)
        return s.hotFore;
    if (role == unfocused.back)
        return customSelection ? s.selectedBack : s.unfocusedBack;
    if (role == unfocused.fore)
        return customSelection ? s.selectedFore : s.unfocusedFore;
    // Selected with focus and drop target.
    return role < NodeExtra::StateFore1 ? s.selectedBack : s.selectedFore;
}

Colour NodeColour(const TreeColours& tree, const NodeData* node, int role) {
    if (node && node->extra && node->extra->Has(role))
        return node->extra->colours[static_cast<std::size_t>(role)];
    // A hot node keeps its own back colour unless a hot colour was given.
    if (role == RolesOf(RowState::Hot).back)
        return NodeColour(tree, node, NodeExtra::Back);
    return TreeColour(tree, role);
}

} // namespace OndoTreeView
