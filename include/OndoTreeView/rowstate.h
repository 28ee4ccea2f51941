#pragma once
// OndoTreeView::RowState: the states a row is drawn in, each with its own back and fore colors.

namespace OndoTreeView {

/// The states a row is drawn in; a node may have its own colors for each of them.
enum class RowState {
    Normal,            ///< No other state applies.
    Hot,               ///< The pointer is over the row.
    SelectedFocused,   ///< The node is selected and the tree has the keyboard focus.
    SelectedUnfocused, ///< The node is selected and the tree does not have the focus.
    DropTarget,        ///< The row is the target of a drag under way.
};

} // namespace OndoTreeView
