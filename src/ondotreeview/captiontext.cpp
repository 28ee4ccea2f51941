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
    // The glyphs and their positions live in the object; the run only points at them, which
    // saves the lists a run would allocate for every row painted.
    const auto count = static_cast<std::size_t>(text.size());
    m_glyphs.resize(count);
    int found = static_cast<int>(count);
    if (!raw.glyphIndexesForChars(text.constData(), found, m_glyphs.data(), &found))
        return false;
    m_glyphs.resize(static_cast<std::size_t>(found));
    for (quint32 g : m_glyphs)
        if (g == 0)
            return false; // a character the font lacks: the full path finds a fallback font
    m_positions.resize(m_glyphs.size());
    if (!m_glyphs.empty() &&
        !raw.advancesForGlyphIndexes(m_glyphs.data(), m_positions.data(), found, QRawFont::KernedAdvances))
        return false;
    qreal x = 0;
    std::size_t drawn = 0;
    for (QPointF& p : m_positions) {
        if (x < drawnWidth)
            ++drawn;
        const qreal advance = p.x();
        p = QPointF(x, 0);
        x += advance;
    }
    m_run.setRawFont(raw);
    m_drawn = drawn;
    m_run.setRawData(m_glyphs.data(), m_positions.data(), static_cast<int>(drawn));
    m_run.setUnderline(font.underline());
    m_run.setStrikeOut(font.strikeOut());
    m_width = qCeil(x);
    m_ascent = raw.ascent();
    m_height = raw.ascent() + raw.descent();
    return true;
}

qreal CaptionText::Baseline(int top, int rowHeight) const {
    return top + qFloor((rowHeight - m_height) / 2) + qRound(m_ascent);
}

void CaptionText::Draw(QPainter& painter, int left, int top, int rowHeight) const {
    if (m_layout)
        m_layout->draw(&painter, QPointF(left, top + qFloor((rowHeight - m_height) / 2)));
    else if (!m_run.isEmpty())
        painter.drawGlyphRun(QPointF(left, Baseline(top, rowHeight)), m_run);
}

QRectF CaptionText::InkBounds(int left, int top, int rowHeight) const {
    if (m_layout || m_run.isEmpty() || m_run.underline() || m_run.strikeOut())
        return {};
    const QRawFont raw = m_run.rawFont();
    const QPointF origin(left, Baseline(top, rowHeight));
    QRectF ink;
    for (std::size_t i = 0; i < m_drawn; ++i)
        ink |= raw.boundingRect(m_glyphs[i]).translated(origin + m_positions[i]);
    return ink.isNull() ? ink : ink.adjusted(-1, -1, 1, 1);
}

} // namespace OndoTreeView
