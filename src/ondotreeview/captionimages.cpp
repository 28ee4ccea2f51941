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
    // Only the captions of the last few full paints are kept: a row shown again soon (a view
    // scrolled by less than a page, a repaint after a click, a live log whose scroll position
    // moves between a few places as the rows it scrolls to show or not) is what the images serve.
    // A caption seen longer ago would make an image that the paint after might well not use.
    const quint64 last = m_paint++;
    const auto stale = [last](quint64 used) {
        return used + kKeptPaints <= last;
    };
    m_entries.removeIf([&stale](const auto& it) { return stale(it.value().used); });
    m_seenBefore.erase(std::remove_if(m_seenBefore.begin(), m_seenBefore.end(),
                                      [&stale](const Sighting& s) { return stale(s.paint); }),
                       m_seenBefore.end());
    for (const size_t hash : m_seenNow)
        m_seenBefore.push_back({hash, last});
    m_seenNow.clear();
    std::sort(m_seenBefore.begin(), m_seenBefore.end(),
              [](const Sighting& a, const Sighting& b) { return a.hash < b.hash; });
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
    const auto before = std::lower_bound(m_seenBefore.begin(), m_seenBefore.end(), hash,
                                         [](const Sighting& s, size_t h) { return s.hash < h; });
    if (before == m_seenBefore.end() || before->hash != hash) {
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
