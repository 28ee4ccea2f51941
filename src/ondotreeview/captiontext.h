#pragma once
// One caption laid out for drawing on one row. Text of the Latin scripts without marks, every
// character present in the font, goes straight to glyphs and their kerned advances (no shaping
// pass), which is several times cheaper for the short captions that fill a tree; everything else
// (other scripts, right-to-left text, combining marks, characters the font lacks) goes through
// QTextLayout with full shaping and font fallback.

#include "ondotreeview/charsview.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <QtMath>
#include <climits>
#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace OndoTreeView {

// Captions longer than this are drawn and measured up to here only; the node keeps the whole text.
constexpr qsizetype kMaxDrawnChars = 4096;

// A caption as one line, as the tree shows it: line breaks, tabs and other control characters
// become blanks; cut to at most `limit` UTF-16 units, never inside a surrogate pair. Painting,
// measuring, info tips and accessible names all show a caption through this.
QString OneLineCaption(QStringView text, qsizetype limit = -1);
QString OneLineCaption(QLatin1StringView text, qsizetype limit = -1);
QString OneLineCaption(const CharsView& text, qsizetype limit = -1);

// Raw fonts by font, so the fast path does not look its font up for every row.
class RawFontCache {
public:
    const QRawFont& Get(const QFont& font);
    // The tree's own font and its bold face, looked up once per change of the tree's font.
    void SetTreeFonts(const QFont& normal, const QFont& bold);
    const QRawFont& ForTree(bool bold) const { return bold ? m_bold : m_normal; }

private:
    QHash<QString, QRawFont> m_fonts;
    QRawFont m_normal;
    QRawFont m_bold;
};

// A font as far as the glyphs and pixels of a caption depend on it: its raw font, and what the
// fast path reads of it besides. Cheap to hash and compare, where a QFont compares its families.
struct CaptionFont {
    QRawFont raw;
    bool underline = false;
    bool strikeOut = false;
    bool plain = true; // no letter or word spacing, no capitalization: the fast path may take it
    static CaptionFont Of(const QFont& font, const QRawFont& raw);
    bool operator==(const CaptionFont&) const = default;
};
size_t qHash(const CaptionFont& font, size_t seed = 0);

// The glyphs and positions of captions laid out on the fast path, by text and font: a caption
// painted again is not laid out again (its kerning looks every pair of glyphs up in the font's
// table, the most of a layout's cost). Captions the fast path does not take are noted as such.
class CaptionShapes {
public:
    struct Shape {
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions; // of each glyph, from the caption's start
        qreal width = 0;
    };
    struct Key {
        QString text;
        CaptionFont font;
        bool operator==(const Key&) const = default;
    };
    // The shape of `text` in `font`, null for a caption the fast path does not take; `known` tells
    // whether the caption was laid out before.
    std::shared_ptr<const Shape> Find(const QString& text, const CaptionFont& font, bool* known);
    void Insert(const QString& text, const CaptionFont& font, std::shared_ptr<const Shape> shape);
    void Clear() {
        m_recent.clear();
        m_older.clear();
    }

private:
    static constexpr qsizetype kHalf = 1024;
    QHash<Key, std::shared_ptr<const Shape>> m_recent;
    QHash<Key, std::shared_ptr<const Shape>> m_older;
};

size_t qHash(const CaptionShapes::Key& key, size_t seed = 0);

// The box of the `length` characters from `start` of `text`, a caption drawn with `raw` from `left`
// (`width` wide) in a row from `top` of height `rowHeight`: what a filter's match emphasises.
// `direction` is the text's own (a right-to-left script runs from the caption's right end, Latin
// text from its left end in either layout). The glyphs' advances are added without shaping:
// close enough for a mark behind the characters.
QRectF MarkBox(const QRawFont& raw, const QString& text, qsizetype start, qsizetype length, int left,
               int width, int top, int rowHeight, Qt::LayoutDirection direction);

class CaptionText {
public:
    // `raw` is `font` as a raw font (see RawFontCache). Glyphs starting `drawnWidth` or more
    // pixels into the caption are measured but not drawn (they fall outside the viewport). With
    // `shapes`, a caption laid out before is taken from there, and a new one noted there.
    // Right to left (`direction`), the caption is a right-to-left paragraph: text laid out in full
    // takes Qt's bidirectional rules from there, and the fast path only takes text that reads the
    // same in either (letters at both ends).
    CaptionText(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth = INT_MAX,
                CaptionShapes* shapes = nullptr, Qt::LayoutDirection direction = Qt::LeftToRight);
    ~CaptionText();
    CaptionText(const CaptionText&) = delete;
    CaptionText& operator=(const CaptionText&) = delete;

    int Width() const { return m_width; }
    int Height() const { return qCeil(m_height); }
    // Draws the caption centred vertically in a row from `top` of height `rowHeight`.
    void Draw(QPainter& painter, int left, int top, int rowHeight) const;
    // Where Draw at the same place puts ink, with a pixel to spare for antialiasing; null when that
    // is not known (text laid out in full, underlined or struck out).
    QRectF InkBounds(int left, int top, int rowHeight) const;

private:
    qreal Baseline(int top, int rowHeight) const;
    // The fast path's layout of `text`; null where it does not apply.
    static std::shared_ptr<const CaptionShapes::Shape> Shape(const QString& text, const QFont& font,
                                                             const QRawFont& raw);
    bool LayOutFast(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth,
                    CaptionShapes* shapes);

    int m_width = 0;
    QGlyphRun m_run; // over m_shape's glyphs and positions
    std::shared_ptr<const CaptionShapes::Shape> m_shape;
    std::size_t m_drawn = 0; // glyphs the run draws, from the first
    qreal m_ascent = 0;
    qreal m_height = 0;
    std::unique_ptr<QTextLayout> m_layout; // the full path, when the fast one does not apply
};

} // namespace OndoTreeView
