#pragma once
// The row layout of the tree view: its named metrics, and for each shown row the boxes of its
// parts (indent cell, expand button, check box, image, caption, item number and the content box
// around them) in viewport pixels, and where a point falls on a row. Painting, hit-testing, the
// label editor, info tips and accessibility all take a row's boxes from here. It reads the node
// store and the fonts and knows no widget, so it is tested on its own.
//
// With sticky ancestors, the ancestors of the top row's node are pinned over the top of the
// viewport, one row each, outermost first (see PinnedAt): a point there hits the pinned node.

#include "ondotreeview/paintcaches.h"
#include "ondotreeview/rowboxes.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

class TreeModel;
struct NodeData;

// What the tree shows on a row, as its settings decide.
struct LayoutOptions {
    bool lines = true;            // tree lines
    bool buttons = true;          // expand buttons
    bool rootLines = true;        // root nodes have lines and a button too
    bool checkBoxes = false;      // a check box on every node but those that hide theirs
    bool itemNumbers = false;     // a node's item number after its caption
    bool nodeFormatting = true;   // per-node fonts and the bold option apply
    bool rightToLeft = false;     // the rows are mirrored: indentation from the right edge
    bool stickyAncestors = false; // the top row's ancestors stay pinned at the top of the viewport
    QSize imageSize;              // the image column's size; empty: no images
};

class TreeLayout {
public:
    static constexpr int kIndentWidth = 19;  // one level of indentation, the width of a button cell
    static constexpr int kButtonSize = 9;    // the expand button, square
    static constexpr int kCheckBoxSize = 13; // the check box, square
    static constexpr int kImageGap = 3;      // after the check box and after the image
    static constexpr int kTextPadding = 2;   // on either side of the caption and the item number
    static constexpr int kRowExtra = 2;      // a row's height beyond its tallest part

    // The caches are the tree's (paintcaches.h); the layout tells them of its changes.
    TreeLayout(TreeModel& model, PaintCaches& caches);
    TreeLayout(const TreeLayout&) = delete;
    TreeLayout& operator=(const TreeLayout&) = delete;

    // The node store whose shown rows are laid out.
    TreeModel& Model() const { return m_model; }

    // Settings and fonts; each recomputes the row height.
    void SetOptions(const LayoutOptions& options);
    const LayoutOptions& Options() const { return m_options; }
    void SetFont(const QFont& font);
    const QFont& Font() const { return m_font; }

    // The viewport and the scroll position: the row shown at the top and the horizontal offset.
    void SetViewportSize(QSize size) {
        if (size != m_viewport)
            m_caches.Note(ViewportChanged);
        m_viewport = size;
    }
    QSize ViewportSize() const { return m_viewport; }
    void SetTopRow(std::int32_t row) {
        if (row != m_topRow)
            m_caches.Note(ScrollChanged);
        m_topRow = row;
    }
    std::int32_t TopRow() const { return m_topRow; }
    void SetXOffset(int x) {
        if (x != m_xOffset)
            m_caches.Note(ScrollChanged);
        m_xOffset = x;
    }
    int XOffset() const { return m_xOffset; }

    int RowHeight() const { return m_rowHeight; }
    // Whole rows the viewport shows, at least 1.
    int VisibleRows() const;
    // The top of a row in viewport pixels.
    int RowTop(std::int32_t row) const { return (row - m_topRow) * m_rowHeight; }
    // The row at a viewport height (it may not exist).
    std::int32_t RowAt(int y) const { return m_topRow + y / m_rowHeight; }
    bool ShowsImages() const { return !m_options.imageSize.isEmpty(); }
    // Indentation columns that root nodes sit right of: 1 when their lines or button show.
    int RootColumns() const;

    // The font a node's caption is drawn in, and the same as a raw font for measuring.
    QFont NodeFont(const NodeData* node) const;
    const QRawFont& RawFontFor(const NodeData* node) const;
    // The captions this layout measured or painted lately, laid out (see CaptionShapes).
    CaptionShapes* Shapes() const { return &m_caches.shapes; }
    // The tree's paint caches.
    PaintCaches& Caches() const { return m_caches; }
    // The item number as shown after the caption, "(n)"; empty when the row shows none.
    QString ItemNumberText(const NodeData* node) const;

    // Right to left, every row is laid out from the left as here, its "logical" boxes, and then
    // mirrored across the viewport to where it shows: painting, the editor, tool tips and
    // accessibility take visual boxes; hit-testing mirrors the point instead. Left to right, visual
    // and logical are the same.
    bool RightToLeft() const { return m_options.rightToLeft; }
    QRect Visual(const QRect& logical) const;
    RowBoxes Visual(const RowBoxes& logical) const;
    QPoint Logical(QPoint visual) const;

    // The boxes of a node's row at `depth` (0 for a root node), measuring its caption.
    RowBoxes Row(const NodeData* node, int depth, std::int32_t row) const;
    // The boxes of a shown node's row; all empty when the node is not shown.
    RowBoxes BoxesOf(const NodeData* node) const;
    // The boxes up to the caption's start, for a painter that lays the caption out itself and
    // then completes them with SetTextWidth.
    RowBoxes RowStart(const NodeData* node, int depth, std::int32_t row) const;
    void SetTextWidth(RowBoxes& boxes, const NodeData* node, int textWidth) const;

    // A pinned ancestor: its node, at the depth of its place in the band (0: the topmost), and the
    // row the node itself has.
    struct Pinned {
        NodeData* node = nullptr;
        std::int32_t row = -1;
    };
    // The most rows the pinned band may take: 40 % of the viewport's height, in whole rows.
    int MaxPinned() const;
    // The ancestors pinned while `top` is the top row, outermost first; none without sticky
    // ancestors. They are the ancestors of that row's node, and the node itself unless it is a root
    // node, found by walking up from it (O(depth) look-ups, no scan of rows), kept while the first
    // row below the band still lies inside the deepest of them. A branch that starts on a row
    // under the band itself (below the top row) shows its rows without its pinned node until it
    // reaches the top row, one scroll step later. Beyond MaxPinned() the innermost go first, so the band
    // always starts at a root node; a pinned row is replaced, not pushed, since the view scrolls by whole
    // rows.
    std::vector<Pinned> PinnedAt(std::int32_t top) const;
    std::vector<Pinned> PinnedRows() const { return PinnedAt(m_topRow); }
    // The top row that shows `row` first below the rows pinned then: the highest such top, at
    // most `row` (that row itself without sticky ancestors).
    std::int32_t TopShowing(std::int32_t row) const;
    // The place in the current band of `node`'s pinned row; -1 when it is not pinned.
    int PinnedSlot(const NodeData* node) const;

    // Where a viewport point falls: the node of that row and the part of the row.
    HitInfo HitTest(QPoint pos) const;
    // The node of the row at `pos` (anywhere across it), without which part of it is hit.
    NodeData* NodeAt(QPoint pos) const;

private:
    void UpdateRowHeight();

    TreeModel& m_model;
    PaintCaches& m_caches;
    LayoutOptions m_options;
    QFont m_font;
    int m_rowHeight = 18;
    QSize m_viewport;
    std::int32_t m_topRow = 0;
    int m_xOffset = 0;
};

} // namespace OndoTreeView
