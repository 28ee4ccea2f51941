#pragma once
// Captions kept as images of their text box, for rows painted again unchanged: a tree that scrolls
// by a few rows, or repaints after a click, shows mostly captions it drew a moment ago, and a copy
// of their pixels costs a fraction of drawing their glyphs again. A caption gets its entry on its
// second full paint among the last few and its image on the third, and keeps them while one of the
// last few full paints shows it; a paint of some rows only (a repaint of what changed) uses the
// images there are and changes nothing else.

#include "ondotreeview/captiontext.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <vector>

namespace OndoTreeView {

class CaptionImages {
public:
    // Everything the pixels of a caption's box depend on. Node identity is not part of it: two rows
    // that show the same text alike show the same pixels.
    struct Key {
        QString text;       // as shown
        CaptionFont font;   // underline of hot tracking included
        QRgb fore = 0;      // the caption's color
        QRgb back = 0;      // the box's fill, under the caption
        int drawnWidth = 0; // glyphs starting this far into the caption or further are not drawn
        int rowHeight = 0;
        qreal ratio = 1;
        QImage::Format format = QImage::Format_Invalid;  // of the image the tree is painted on
        Qt::LayoutDirection direction = Qt::LeftToRight; // the paragraph's, for text laid out in full
        // The characters a text filter's match emphasises (filterHighlight), drawn on `mark`;
        // none while markLength is 0.
        qsizetype markStart = 0;
        qsizetype markLength = 0;
        QRgb mark = 0;
        bool operator==(const Key&) const = default;
    };

    // What is known of a caption: its width, and its image once it has been painted alike again.
    struct Entry {
        int width = 0;
        QImage image;
        bool drawnOnly = false; // its glyphs reach outside the box: it is always drawn
        quint64 used = 0;
    };

    // Starts a paint: of the whole viewport (`full`), what the last few full paints did not use goes.
    void BeginPaint(bool full);
    // The entry of `key`, noted as used by this paint; null when the caption is new.
    Entry* Find(const Key& key);
    // Notes a caption drawn without an image. One drawn alike in the last paint gets its entry,
    // returned, and its image at its next paint; a new one is only noted, by its hash, which costs
    // a paint of ever new rows (a page down) next to nothing.
    Entry* Seen(const Key& key, int width);
    // Makes the image of a caption seen before: of `box`, the part of its `label` box in the viewport,
    // on the key's back color, with `caption` drawn at `textLeft`. False when the caption's glyphs
    // reach outside the label, or it is drawn by the full text layout: it stays drawn.
    bool MakeImage(Entry& entry, const Key& key, const CaptionText& caption, const QRect& label,
                   const QRect& box, int textLeft);

private:
    // The full paints a caption stays known after the last one that showed it.
    static constexpr quint64 kKeptPaints = 4;
    struct Sighting {
        size_t hash;
        quint64 paint;
    };
    QHash<Key, Entry> m_entries;
    // The captions the last kKeptPaints full paints drew without an entry, by hash, sorted.
    std::vector<Sighting> m_seenBefore;
    std::vector<size_t> m_seenNow; // the hashes of those of this paint
    quint64 m_paint = 1;
    bool m_partial = false; // this paint covers some rows only
};

size_t qHash(const CaptionImages::Key& key, size_t seed = 0);

} // namespace OndoTreeView
