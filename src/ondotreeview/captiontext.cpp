#include "ondotreeview/captiontext.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace OndoTreeView {

namespace {

// Characters the fast path draws correctly without shaping: printable ASCII and the Latin
// letters of U+00A0..U+024F, none of which combine, join or run right to left.
bool Simple(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x20 && u <= 0x7e) || (u >= 0xa0 && u <= 0x24f && u != 0xad))
            continue;
        return false;
    }
    return true;
}

} // namespace

QString OneLineCaption(QStringView text, qsizetype limit) {
    if (limit >= 0 && text.size() > limit) {
        qsizetype n = limit;
        if (n > 0 && text[n - 1].isHighSurrogate())
            --n;
        text = text.first(n);
    }
    QString shown = text.toString();
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return shown;
}

const QRawFont& RawFontCache::Get(const QFont& font) {
    const QString key = font.key();
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        // A handful of fonts per tree; a tree given many node fonts starts over now and then.
        if (m_fonts.size() > 64)
            m_fonts.clear();
        it = m_fonts.insert(key, QRawFont::fromFont(font));
    }
    return *it;
}

void RawFontCache::SetTreeFonts(const QFont& normal, const QFont& bold) {
    m_fonts.clear();
    m_normal = QRawFont::fromFont(normal);
    m_bold = QRawFont::fromFont(bold);
}

CaptionText::CaptionText(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth) {
    if (LayOutFast(text, font, raw, drawnWidth))
        return;
    m_layout = std::make_unique<QTextLayout>(text, font);
    m_layout->setCacheEnabled(true); // Draw() reuses the shaping done here
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    m_layout->endLayout();
    if (line.isValid()) {
        m_width = qCeil(line.naturalTextWidth());
        m_ascent = line.ascent();
        m_height = line.height();
    }
}

CaptionText::~CaptionText() = default;

bool CaptionText::LayOutFast(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth) {
    if (!Simple(text) || font.letterSpacing() != 0 || font.wordSpacing() != 0 ||
        font.capitalization() != QFont::MixedCase)
        return false;
    if (!raw.isValid())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(text);
    for (quint32 g : glyphs)
        if (g == 0)
            return false; // a character the font lacks: the full path finds a fallback font
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = 0;
    qsizetype drawn = 0;
    for (const QPointF& a : advances) {
        if (x < drawnWidth)
            ++drawn;
        positions.append(QPointF(x, 0));
        x += a.x();
    }
    m_run.setRawFont(raw);
    m_run.setGlyphIndexes(drawn == glyphs.size() ? glyphs : glyphs.first(drawn));
    positions.resize(drawn);
    m_run.setPositions(positions);
    m_run.setUnderline(font.underline());
    m_run.setStrikeOut(font.strikeOut());
    m_width = qCeil(x);
    m_ascent = raw.ascent();
    m_height = raw.ascent() + raw.descent();
    return true;
}

void CaptionText::Draw(QPainter& painter, int left, int top, int rowHeight) const {
    const qreal y = top + qFloor((rowHeight - m_height) / 2);
    if (m_layout)
        m_layout->draw(&painter, QPointF(left, y));
    else if (!m_run.glyphIndexes().isEmpty())
        painter.drawGlyphRun(QPointF(left, y + qRound(m_ascent)), m_run);
}

} // namespace OndoTreeView
