#pragma once
// The boxes of one row's parts in viewport pixels, and where a point falls on a row: what the row
// layout answers, painting draws in, and hit-testing reads.

#include <OndoTreeView/treeview.h>

#include <QRect>
#include <cstdint>

namespace OndoTreeView {

struct NodeData;

// Where a point falls on a row: the public API's parts.
using HitPart = TreeView::HitPart;

struct HitInfo {
    NodeData* node = nullptr;
    HitPart part = TreeView::HitNowhere;
    std::int32_t row = -1; // the row whose place in the viewport the point is on
    bool pinned = false;   // the point is on a pinned ancestor's row (see TreeLayout::PinnedAt)
};

// The boxes of one row, in viewport pixels.
struct RowBoxes {
    QRect row;           // the whole row, full width
    QRect cell;          // the indent cell of the expand button; empty when the row has none
    QRect button;        // the drawn expand button; empty when none
    QRect check;         // empty when no check box
    QRect image;         // empty when no image column
    QRect label;         // the caption box (text plus padding)
    QRect number;        // the item number box; empty when none
    int contentLeft = 0; // where the node's own column starts (after indentation)

    // The caption with its item number: what a selection fills and its focus frame surrounds.
    QRect Text() const { return number.isEmpty() ? label : label.united(number); }
    // Check box, image, caption and item number: the node's own part of the row.
    QRect Content() const;
};

} // namespace OndoTreeView
