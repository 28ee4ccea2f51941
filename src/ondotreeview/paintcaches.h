#pragma once
// Every cache the tree's painting uses, in one place: what each is keyed by, when it lets go of
// what it keeps, and the test that guards it. Each is exact: it hands back only what painting or
// measuring anew would give, so a cache whose key misses a field the pixels depend on shows on the
// screen, and the tests compare the pixels with a tree painted once, fresh.
//
// | cache          | keeps                          | keyed by                                      | lets go
// | guarded by            |
// |----------------|--------------------------------|-----------------------------------------------|----------------------------------|-----------------------|
// | shapes         | a caption's glyphs, positions  | shown text, raw font, underline, strike-out,  | two
// halves of 1,024 captions;    | tst_corepaintcaches,  | |                |                                |
// plain spacing                                 | FontsChanged                     | tst_corescrolling     |
// | rawFonts       | raw fonts of QFonts            | the font's key; the tree's two fonts apart    | beyond
// 64 fonts; FontsChanged    | tst_corepaintcaches   | | captionImages  | a caption's pixels in its box  |
// shown text, font, fore and back colour, drawn | what the last full paint did not | tst_corepaintcaches,  |
// |                |                                | width, row height, device ratio, image format | use |
// tst_corerepaint       | | paintedRows    | the boxes of each painted row  | the row's place in the viewport
// | every note                       | tst_corepaintcaches,  | |                | | | | tst_treelayout | |
// dots           | the tree lines' dot tile       | the lines' colour                             | one
// colour at a time             | tst_corepaintcaches   |
//
// The scroll bars keep images of their own look (treescrollbar.h, keyed by size, place on the
// image painted on, device ratio, format, style, palette, state, direction, handle size and the
// ends of the range; three looks at most; guarded by tst_corescrollbar).
//
// Every state the pixels depend on reaches the caches through Note(): the store's changes, the
// scroll position, the viewport's size, the settings and the fonts. A cache keyed by all it
// depends on (shapes, captionImages, dots) needs no note beyond what changes its keys' meaning.

#include "ondotreeview/captionimages.h"
#include "ondotreeview/captiontext.h"
#include "ondotreeview/rowboxes.h"

#include <QBrush>
#include <QColor>
#include <QFlags>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

struct NodeData;

// What changed, as far as the caches care.
enum PaintChange : std::uint8_t {
    RowsChanged = 0x1,     // the node store told of a change: rows, expansion, selection, captions, looks
    ScrollChanged = 0x2,   // the top row or the horizontal offset moved
    ViewportChanged = 0x4, // the viewport's size
    SettingsChanged = 0x8, // what the rows show (lines, buttons, check boxes, images, item numbers)
    FontsChanged = 0x10,   // the tree's font
};
Q_DECLARE_FLAGS(PaintChanges, PaintChange)

// The boxes of the rows the last paints laid out, by their place in the viewport, so that a
// hit-test on one of them neither seeks its node nor measures its caption again. A paint of some
// rows only (a repaint of what changed) keeps the others that are still valid.
class PaintedRows {
public:
    struct Row {
        NodeData* node = nullptr; // null: not kept
        RowBoxes boxes;
    };
    // A paint starts at the viewport's top row `top`: what no note dropped since stays.
    void Begin(std::int32_t top) const;
    void Keep(std::int32_t row, NodeData* node, const RowBoxes& boxes) const;
    // The kept row at `row`; null when it is not kept.
    const Row* At(std::int32_t row) const;
    void Drop() const {
        m_rows.clear();
        m_valid = false;
    }

private:
    mutable std::vector<Row> m_rows; // from m_top on
    mutable std::int32_t m_top = 0;
    mutable bool m_valid = false;
};

// The dots of tree lines as a ready-made tile of the pattern in the lines' colour: the painter
// colours a pattern brush anew on every fill, a texture brush it takes as it is. The tile is the
// pattern itself, painted once, so the dots fall on the same pixels.
class DotTile {
public:
    const QBrush& BrushFor(const QColor& colour);

private:
    QColor m_colour;
    QBrush m_brush;
};

struct PaintCaches {
    mutable CaptionShapes shapes;
    mutable RawFontCache rawFonts;
    CaptionImages captionImages;
    PaintedRows paintedRows;
    DotTile dots;

    // The one way in for every change the cached pixels or boxes depend on.
    void Note(PaintChanges changes);
};

} // namespace OndoTreeView

Q_DECLARE_OPERATORS_FOR_FLAGS(OndoTreeView::PaintChanges)
