#include "ondotreeview/captiontext.h"

#include <algorithm>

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

QString OneLineCaption(QLatin1StringView text, qsizetype limit) {
    if (limit >= 0 && text.size() > limit)
        text = text.first(limit);
    QString shown = text.toString();
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            c = QLatin1Char(' ');
    }
    return shown;
}

QString OneLineCaption(const CharsView& text, qsizetype limit) {
    return text.Visit([limit](auto chars) { return OneLineCaption(chars, limit); });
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

CaptionFont CaptionFont::Of(const QFont& font, const QRawFont& raw) {
    return {raw, font.underline(), font.strikeOut(),
            font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
                font.capitalization() == QFont::MixedCase};
}

size_t qHash(const CaptionFont& font, size_t seed) {
    return qHashMulti(seed, font.raw, font.underline, font.strikeOut, font.plain);
}

std::shared_ptr<const CaptionShapes::Shape> CaptionShapes::Find(const QString& text, const CaptionFont& font,
                                                                bool* known) {
    const Key key{text, font};
    auto it = m_recent.constFind(key);
    *known = it != m_recent.cend();
    if (*known)
        return *it;
    // A caption of the older half found again moves to the recent half.
    it = m_older.constFind(key);
    if (it == m_older.cend())
        return nullptr;
    *known = true;
    std::shared_ptr<const Shape> shape = *it;
    Insert(text, font, shape);
    return shape;
}

void CaptionShapes::Insert(const QString& text, const CaptionFont& font, std::shared_ptr<const Shape> shape) {
    // The captions of the last thousand or two rows laid out, in two halves: when the recent half
    // is full, it becomes the older one and the older one goes. What a tree shows again and again
    // stays, however many new captions it lays out in between.
    if (m_recent.size() >= kHalf) {
        m_older = std::move(m_recent);
        m_recent.clear();
    }
    m_recent.emplace(Key{text, font}, std::move(shape));
}

size_t qHash(const CaptionShapes::Key& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font);
}

namespace {

// Whether a caption of the fast path's characters reads the same in a right-to-left paragraph:
// only its first and last characters could move, and letters stay where they are.
bool SameBothWays(const QString& text) {
    return !text.isEmpty() && text.front().isLetter() && text.back().isLetter();
}

} // namespace

CaptionText::CaptionText(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth,
                         CaptionShapes* shapes, Qt::LayoutDirection direction) {
    if ((direction == Qt::LeftToRight || SameBothWays(text)) &&
        LayOutFast(text, font, raw, drawnWidth, shapes))
        return;
    m_layout = std::make_unique<QTextLayout>(text, font);
    m_layout->setCacheEnabled(true); // Draw() reuses the shaping done here
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    if (direction == Qt::RightToLeft) {
        // A right-to-left paragraph, drawn from the box's left edge all the same.
        option.setTextDirection(Qt::RightToLeft);
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    }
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

std::shared_ptr<const CaptionShapes::Shape> CaptionText::Shape(const QString& text, const QFont& font,
                                                               const QRawFont& raw) {
    if (!Simple(text) || font.letterSpacing() != 0 || font.wordSpacing() != 0 ||
        font.capitalization() != QFont::MixedCase || !raw.isValid())
        return nullptr;
    auto shape = std::make_shared<CaptionShapes::Shape>();
    const auto count = static_cast<std::size_t>(text.size());
    shape->glyphs.resize(count);
    int found = static_cast<int>(count);
    if (!raw.glyphIndexesForChars(text.constData(), found, shape->glyphs.data(), &found))
        return nullptr;
    shape->glyphs.resize(static_cast<std::size_t>(found));
    for (quint32 g : shape->glyphs)
        if (g == 0)
            return nullptr; // a character the font lacks: the full path finds a fallback font
    shape->positions.resize(shape->glyphs.size());
    if (!shape->glyphs.empty() && !raw.advancesForGlyphIndexes(shape->glyphs.data(), shape->positions.data(),
                                                               found, QRawFont::KernedAdvances))
        return nullptr;
    qreal x = 0;
    for (QPointF& p : shape->positions) {
        const qreal advance = p.x();
        p = QPointF(x, 0);
        x += advance;
    }
    shape->width = x;
    return shape;
}

bool CaptionText::LayOutFast(const QString& text, const QFont& font, const QRawFont& raw, int drawnWidth,
                             CaptionShapes* shapes) {
    bool known = false;
    const CaptionFont key = shapes ? CaptionFont::Of(font, raw) : CaptionFont();
    m_shape = shapes ? shapes->Find(text, key, &known) : nullptr;
    if (!known) {
        m_shape = Shape(text, font, raw);
        if (shapes)
            shapes->Insert(text, key, m_shape);
    }
    if (!m_shape)
        return false;
    // The glyphs and their positions live in the shape; the run only points at them, which saves
    // the lists a run would allocate for every row painted.
    const std::vector<QPointF>& positions = m_shape->positions;
    m_drawn = 0;
    while (m_drawn < positions.size() && positions[m_drawn].x() < drawnWidth)
        ++m_drawn;
    m_run.setRawFont(raw);
    m_run.setRawData(m_shape->glyphs.data(), positions.data(), static_cast<int>(m_drawn));
    m_run.setUnderline(font.underline());
    m_run.setStrikeOut(font.strikeOut());
    m_width = qCeil(m_shape->width);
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
        ink |= raw.boundingRect(m_shape->glyphs[i]).translated(origin + m_shape->positions[i]);
    return ink.isNull() ? ink : ink.adjusted(-1, -1, 1, 1);
}

QRectF MarkBox(const QRawFont& raw, const QString& text, qsizetype start, qsizetype length, int left,
               int width, int top, int rowHeight, Qt::LayoutDirection direction) {
    const auto advance = [&raw](QStringView part) {
        const QList<quint32> glyphs = raw.glyphIndexesForString(part.toString());
        qreal sum = 0;
        for (const QPointF& a : raw.advancesForGlyphIndexes(glyphs))
            sum += a.x();
        return sum;
    };
    const QStringView all(text);
    start = std::clamp<qsizetype>(start, 0, all.size());
    length = std::clamp<qsizetype>(length, 0, all.size() - start);
    const qreal before = advance(all.left(start));
    const qreal span = advance(all.mid(start, length));
    const qreal x = direction == Qt::RightToLeft ? left + width - before - span : left + before;
    return QRectF(x, top, span, rowHeight);
}

} // namespace OndoTreeView
