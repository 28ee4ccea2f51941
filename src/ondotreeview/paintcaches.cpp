#include "ondotreeview/paintcaches.h"

#include "ondotreeview/nodedata.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace OndoTreeView {

void PaintCaches::Note(PaintChanges changes) {
    // Every change moves or reshapes some row's boxes; the glyphs depend on the fonts alone, and
    // the caption images and the dot tile are keyed by all they depend on.
    paintedRows.Drop();
    if (changes & FontsChanged)
        shapes.Clear();
}

void PaintedRows::Begin(std::int32_t top) const {
    if (m_valid && top == m_top)
        return;
    m_rows.clear();
    m_top = top;
    m_valid = true;
}

void PaintedRows::Keep(std::int32_t row, NodeData* node, const RowBoxes& boxes, std::uint64_t epoch,
                       bool pinned) const {
    // A note since the paint began leaves the rows dropped until the next paint.
    if (!m_valid || row < m_top)
        return;
    const auto i = static_cast<std::size_t>(row - m_top);
    if (i >= m_rows.size())
        m_rows.resize(i + 1);
    m_rows[i] = {node, boxes, epoch, pinned};
}

const PaintedRows::Row* PaintedRows::At(std::int32_t row, std::uint64_t epoch) const {
    if (!m_valid || row < m_top)
        return nullptr;
    const auto i = static_cast<std::size_t>(row - m_top);
    if (i >= m_rows.size() || !m_rows[i].node || m_rows[i].epoch != epoch)
        return nullptr;
    // Every removal is noted, and drops the rows: a kept row's node is in the tree.
    Q_ASSERT_X(!m_rows[i].node->Has(kRemoved), "PaintedRows::At", "a painted row's node left the tree");
    return &m_rows[i];
}

const QPalette& InkPalettes::With(const QPalette& palette, const QColor& ink) {
    const qint64 base = palette.cacheKey();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].base == base && m_entries[i].ink == ink.rgba()) {
            std::rotate(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(i),
                        m_entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return m_entries.front().palette;
        }
    QPalette made = palette;
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        made.setColor(role, ink);
    constexpr std::size_t kKept = 8;
    if (m_entries.size() == kKept)
        m_entries.pop_back();
    m_entries.insert(m_entries.begin(), Entry{base, ink.rgba(), made});
    return m_entries.front().palette;
}

const QBrush& DotTile::BrushFor(const QColor& color) {
    if (m_brush.style() != Qt::TexturePattern || m_color != color) {
        QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.fillRect(tile.rect(), QBrush(color, Qt::Dense4Pattern));
        painter.end();
        m_brush = QBrush(tile);
        m_color = color;
    }
    return m_brush;
}

} // namespace OndoTreeView
