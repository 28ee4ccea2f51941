#include "ondotreeview/captionimages.h"

#include "ondotreeview/captiontext.h"

#include <QPainter>
#include <algorithm>

namespace OndoTreeView {

size_t qHash(const CaptionImages::Key& key, size_t seed) {
    return qHashMulti(seed, key.text, key.font, key.fore, key.back, key.drawnWidth, key.rowHeight,
                      key.markStart, key.markLength);
}

void CaptionImages::BeginPaint(bool full) {
    m_partial = !full;
    if (m_partial)
        return;
    // Only the captions of the last paint are kept: a row shown again in the next paint (a view
    // scrolled by less than a page, a repaint after a click) is what the images serve. A caption
    // seen longer ago would make an image that the paint after might well not use.
    const quint64 last = m_paint++;
    m_entries.removeIf([last](const auto& it) { return it.value().used < last; });
    m_seenLast.swap(m_seenNow);
    m_seenNow.clear();
    std::sort(m_seenLast.begin(), m_seenLast.end());
}

CaptionImages::Entry* CaptionImages::Find(const Key& key) {
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return nullptr;
    it->used = m_paint;
    return &*it;
}

CaptionImages::Entry* CaptionImages::Seen(const Key& key, int width) {
    if (m_partial)
        return nullptr;
    const size_t hash = qHash(key);
    if (!std::binary_search(m_seenLast.begin(), m_seenLast.end(), hash)) {
        m_seenNow.push_back(hash);
        return nullptr;
    }
    Entry& e = m_entries[key];
    e.width = width;
    e.used = m_paint;
    return &e;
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
    if (key.markLength > 0)
        painter.fillRect(MarkBox(key.font.raw, key.text, key.markStart, key.markLength, textLeft - box.left(),
                                 caption.Width(), 0, key.rowHeight,
                                 key.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight),
                         QColor::fromRgba(key.mark));
    painter.setPen(QColor::fromRgba(key.fore));
    caption.Draw(painter, textLeft - box.left(), 0, key.rowHeight);
    painter.end();
    entry.image = std::move(image);
    return true;
}

} // namespace OndoTreeView
