// Row states, their color roles, and the fall-back from a node's colors to the tree's.

#include "ondotreeview/nodecolors.h"

#include "ondotreeview/nodedata.h"

namespace OndoTreeView {

ColorRoles RolesOf(RowState state) {
    if (state == RowState::Normal)
        return {NodeExtra::Back, NodeExtra::Fore};
    const int i = static_cast<int>(state) - 1;
    return {NodeExtra::StateBack1 + i, NodeExtra::StateFore1 + i};
}

namespace {

// Whether two colors draw alike, whatever their tags.
bool SameColor(const Color& a, const Color& b) {
    return a.kind() == b.kind() && a.rgb() == b.rgb() && a.group() == b.group() && a.role() == b.role();
}

} // namespace

Color TreeColor(const TreeColors& s, int role) {
    const bool customSelection = !SameColor(s.selectedBack, s.defaultSelectedBack) ||
                                 !SameColor(s.selectedFore, s.defaultSelectedFore);
    const ColorRoles hot = RolesOf(RowState::Hot);
    const ColorRoles unfocused = RolesOf(RowState::SelectedUnfocused);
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

Color NodeColor(const TreeColors& tree, const NodeData* node, int role) {
    if (node && node->Extra() && node->Extra()->Has(role))
        return node->Extra()->colors[static_cast<std::size_t>(role)];
    // A hot node keeps its own back color unless a hot color was given.
    if (role == RolesOf(RowState::Hot).back)
        return NodeColor(tree, node, NodeExtra::Back);
    return TreeColor(tree, role);
}

} // namespace OndoTreeView
