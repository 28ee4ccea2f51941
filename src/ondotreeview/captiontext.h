#pragma once
// One caption laid out for drawing on one row. Text of the Latin scripts without marks, every
// character present in the font, goes straight to glyphs and their kerned advances (no shaping
// pass), which is several times cheaper for the short captions that fill a tree; everything else
// (other scripts, right-to-left text, combining marks, characters the font lacks) goes through
// QTextLayout with full shaping and font fallback.

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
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

class CaptionText {
public:
    // `raw` is `font` as a raw font (see RawFontCache). Glyphs starting `drawnWidth` or more
    // pixels into the caption are measured but not drawn (they fall outside the viewport).
    CaptionText(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth = INT_MAX);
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
    bool LayOutFast(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth);

    int m_width = 0;
    QGlyphRun m_run; // over m_glyphs and m_positions
    std::vector<quint32> m_glyphs;
    std::vector<QPointF> m_positions;
    std::size_t m_drawn = 0; // glyphs the run draws, from the first
    qreal m_ascent = 0;
    qreal m_height = 0;
    std::unique_ptr<QTextLayout> m_layout; // the full path, when the fast one does not apply
};

} // namespace OndoTreeView
