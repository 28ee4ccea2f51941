#include "ondotreeview/captionimages.h"

#include "ondotreeview/captiontext.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace OndoTreeView {

size_t qHash(const CaptionImages::Key& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.fore, key.back, key.drawnWidth, key.rowHeight);
}

void CaptionImages::BeginPaint(QSize deviceSize, int rowHeight) {
    ++m_paint;
    m_pixelBudget = 2 * qint64(deviceSize.width()) * deviceSize.height();
    // The captions of the last few paints: enough to find again the rows of a view scrolled by a
    // page or less, or repainted after a change of a row or two.
    m_entryBudget = 4 * (deviceSize.height() / std::max(1, rowHeight) + 1) + 16;
    qint64 pixels = 0;
    for (const Entry& e : std::as_const(m_entries))
        pixels += qint64(e.image.width()) * e.image.height();
    if (pixels <= m_pixelBudget && m_entries.size() <= m_entryBudget)
        return;
    // The oldest go first, until both budgets hold again with room for this paint.
    std::vector<quint64> ages;
    ages.reserve(static_cast<std::size_t>(m_entries.size()));
    for (const Entry& e : std::as_const(m_entries))
        ages.push_back(e.used);
    std::sort(ages.begin(), ages.end());
    const quint64 keepFrom = ages[ages.size() / 2];
    m_entries.removeIf([keepFrom](const auto& it) { return it.value().used < keepFrom; });
}

CaptionImages::Entry* CaptionImages::Find(const Key& key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    it->used = m_paint;
    return &*it;
}

CaptionImages::Entry& CaptionImages::Seen(const Key& key, int width) {
    Entry& e = m_entries[key];
    e.width = width;
    e.used = m_paint;
    return e;
}

bool CaptionImages::MakeImage(Entry& entry, const Key& key, const CaptionText& caption, const QRect& label,
                              const QRect& box, int textLeft) {
    // Where the glyphs' ink lies: inside the label, the image holds every pixel the caption changes
    // in the viewport; outside, drawing it would change pixels of its neighbours too.
    const QRectF ink = caption.InkBounds(textLeft, label.top(), key.rowHeight);
    if (ink.isNull() || !QRectF(label).contains(ink)) {
        entry.drawnOnly = true;
        return false;
    }
    QImage image(box.size() * key.ratio, key.format);
    image.setDevicePixelRatio(key.ratio);
    image.fill(QColor::fromRgba(key.back));
    QPainter painter(&image);
    painter.setPen(QColor::fromRgba(key.fore));
    caption.Draw(painter, textLeft - box.left(), 0, key.rowHeight);
    painter.end();
    entry.image = std::move(image);
    return true;
}

} // namespace OndoTreeView
