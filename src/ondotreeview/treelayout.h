#pragma once
// The row layout of the tree view: its named metrics, and for each shown row the boxes of its
// parts (indent cell, expand button, check box, image, caption, item number and the content box
// around them) in viewport pixels, and where a point falls on a row. Painting, hit-testing, the
// label editor, info tips and accessibility all take a row's boxes from here. It reads the node
// store and the fonts and knows no widget, so it is tested on its own.

#include "ondotreeview/captiontext.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

class TreeModel;
struct NodeData;

// Where a point falls on a row; the values are the HitTest flags of DragDropRequest.
enum HitPart : std::int32_t {
    kHitNowhere = 1,
    kHitIcon = 2,
    kHitLabel = 4,
    kHitIndent = 8,
    kHitButton = 16,
    kHitRight = 32,
    kHitCheckBox = 64,
};

struct HitInfo {
    NodeData* node = nullptr;
    std::int32_t part = kHitNowhere;
    std::int32_t row = -1;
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

// What the tree shows on a row, as its settings decide.
struct LayoutOptions {
    bool lines = true;        // tree lines
    bool buttons = true;      // expand buttons
    bool rootLines = true;    // root nodes have lines and a button too
    bool checkBoxes = false;  // a check box on every node without OptionB
    bool itemNumbers = false; // a node's item number after its caption
    bool customDraw = true;   // per-node fonts and the bold option apply
    QSize imageSize;          // the image column's size; empty: no images
};

class TreeLayout {
public:
    static constexpr int kIndentWidth = 19;  // one level of indentation, the width of a button cell
    static constexpr int kButtonSize = 9;    // the expand button, square
    static constexpr int kCheckBoxSize = 13; // the check box, square
    static constexpr int kImageGap = 3;      // after the check box and after the image
    static constexpr int kTextPadding = 2;   // on either side of the caption and the item number
    static constexpr int kRowExtra = 2;      // a row's height beyond its tallest part

    explicit TreeLayout(TreeModel& model);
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
            DropPaintedRows();
        m_viewport = size;
    }
    QSize ViewportSize() const { return m_viewport; }
    void SetTopRow(std::int32_t row) {
        if (row != m_topRow)
            DropPaintedRows();
        m_topRow = row;
    }
    std::int32_t TopRow() const { return m_topRow; }
    void SetXOffset(int x) {
        if (x != m_xOffset)
            DropPaintedRows();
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
    CaptionShapes* Shapes() const { return &m_shapes; }
    // The item number as shown after the caption, "(n)"; empty when the row shows none.
    QString ItemNumberText(const NodeData* node) const;

    // The boxes of a node's row at `depth` (0 for a root node), measuring its caption.
    RowBoxes Row(const NodeData* node, int depth, std::int32_t row) const;
    // The boxes of a shown node's row; all empty when the node is not shown.
    RowBoxes BoxesOf(const NodeData* node) const;
    // The boxes up to the caption's start, for a painter that lays the caption out itself and
    // then completes them with SetTextWidth.
    RowBoxes RowStart(const NodeData* node, int depth, std::int32_t row) const;
    void SetTextWidth(RowBoxes& boxes, const NodeData* node, int textWidth) const;

    // Where a viewport point falls: the node of that row and the part of the row.
    HitInfo HitTest(QPoint pos) const;
    // The node of the row at `pos` (anywhere across it), without which part of it is hit.
    NodeData* NodeAt(QPoint pos) const;

    // The rows of the last paint, kept so that a hit-test on one of them neither seeks its node
    // nor measures its caption again. The painter starts them at its first row and adds every row
    // it lays out, in order. They are dropped by every change the node store tells (insertion,
    // removal, expansion, selection, captions, formatting), by scrolling, and by a change of the
    // viewport, the options or the fonts.
    void BeginPaintedRows(std::int32_t firstRow) const;
    void KeepPaintedRow(NodeData* node, const RowBoxes& boxes) const;

private:
    struct PaintedRow {
        NodeData* node;
        RowBoxes boxes;
    };

    void UpdateRowHeight();
    void DropPaintedRows() const { m_paintedValid = false; }
    // The painted row at `row`, or null when it is not kept or no longer valid.
    const PaintedRow* PaintedAt(std::int32_t row) const;

    TreeModel& m_model;
    LayoutOptions m_options;
    QFont m_font;
    mutable RawFontCache m_rawFonts;
    mutable CaptionShapes m_shapes;
    int m_rowHeight = 18;
    QSize m_viewport;
    std::int32_t m_topRow = 0;
    int m_xOffset = 0;
    mutable std::vector<PaintedRow> m_painted;
    mutable std::int32_t m_paintedFirst = 0;
    mutable std::uint64_t m_paintedGeneration = 0; // the store's generation they were painted at
    mutable bool m_paintedValid = false;
};

} // namespace OndoTreeView
