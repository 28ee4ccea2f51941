#pragma once
// Every cache the tree's painting uses, in one place: what each is keyed by, when it lets go of
// what it keeps, and the test that guards it. Each is exact: it hands back only what painting or
// measuring anew would give, so a cache whose key misses a field the pixels depend on shows on the
// screen, and the tests compare the pixels with a tree painted once, fresh.
//
// - shapes: a caption's glyphs and their positions. Key: the shown text, the raw font, underline,
//   strike-out, plain spacing. Lets go: two halves of 1,024 captions; everything on FontsChanged.
//   Guarded by tst_corepaintcaches and tst_corescrolling.
// - rawFonts: the raw fonts of QFonts. Key: the font's key; the tree's two fonts apart. Lets go:
//   beyond 64 fonts; everything on FontsChanged. Guarded by tst_corepaintcaches.
// - captionImages: a caption's pixels in its box. Key: the shown text, the font, the fore and back
//   colors, the drawn width, the row height, the device pixel ratio, the image format and the
//   paragraph's direction. Lets go: what the last four full paints did not use. Guarded by
//   tst_corepaintcaches and tst_corerepaint.
// - paintedRows: the boxes of each painted row. Key: the row's place in the viewport and the
//   store's transient epoch (a virtual row's record may go when it moves). Lets go: on every note. Guarded by
//   tst_corepaintcaches and tst_treelayout. With sticky ancestors the rows of the pinned band are
//   kept at their places with their pinned nodes; the band changes only with a note (rows, scroll,
//   viewport, settings), so what is kept stays right.
// - dots: the tree lines' dot tile. Key: the lines' color. Lets go: one color at a time. Guarded
//   by tst_corepaintcaches.
// - inkPalettes: the palette a style's expand button is drawn with on a row of its own color, its
//   text colors made readable there. Key: the tree's palette and the ink. Lets go: beyond eight.
//   It keeps the palette's cache key the same from paint to paint, which the style's own pixmap
//   cache is keyed by (a palette made anew each time would fill that cache for good). Guarded by
//   tst_corepaintcaches and tst_windowcycle.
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
#include <QPalette>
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
        std::uint64_t epoch = 0; // the store's transient epoch when kept
        bool pinned = false;     // a pinned ancestor's row, laid out in the band at the top
    };
    // A paint starts at the viewport's top row `top`: what no note dropped since stays.
    void Begin(std::int32_t top) const;
    // `epoch` is the store's TransientEpoch(): a row whose node was a virtual row's transient record
    // may have lost it once that moved.
    void Keep(std::int32_t row, NodeData* node, const RowBoxes& boxes, std::uint64_t epoch,
              bool pinned = false) const;
    // The kept row at `row`; null when it is not kept, or kept in another transient epoch.
    const Row* At(std::int32_t row, std::uint64_t epoch) const;
    void Drop() const {
        m_rows.clear();
        m_valid = false;
    }

private:
    mutable std::vector<Row> m_rows; // from m_top on
    mutable std::int32_t m_top = 0;
    mutable bool m_valid = false;
};

// The dots of tree lines as a ready-made tile of the pattern in the lines' color: the painter
// colors a pattern brush anew on every fill, a texture brush it takes as it is. The tile is the
// pattern itself, painted once, so the dots fall on the same pixels.
class DotTile {
public:
    const QBrush& BrushFor(const QColor& color);

private:
    QColor m_color;
    QBrush m_brush;
};

// Palettes with their text colors set to one ink, made once for each.
class InkPalettes {
public:
    const QPalette& With(const QPalette& palette, const QColor& ink);

private:
    struct Entry {
        qint64 base;
        QRgb ink;
        QPalette palette;
    };
    std::vector<Entry> m_entries; // latest first
};

struct PaintCaches {
    mutable CaptionShapes shapes;
    mutable RawFontCache rawFonts;
    CaptionImages captionImages;
    PaintedRows paintedRows;
    DotTile dots;
    InkPalettes inkPalettes;

    // The one way in for every change the cached pixels or boxes depend on.
    void Note(PaintChanges changes);
};

} // namespace OndoTreeView

Q_DECLARE_OPERATORS_FOR_FLAGS(OndoTreeView::PaintChanges)
