#include "ondotreeview/treescrollbar.h"

#include "ondotreeview/rastertarget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

namespace OndoTreeView {

namespace {

bool Opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Styles draw the handle's outline and shadow just outside its rectangle.
constexpr int kHandleMargin = 2;

// The looks of the bar kept as images (see PaintFromLayers).
constexpr std::size_t kKeptLooks = 3;
// The places of the handle a look whose layers are not exact keeps the whole bar for.
constexpr std::size_t kKeptPlaces = 4;

} // namespace

TreeScrollBar::TreeScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

TreeScrollBar::Look TreeScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    return look;
}

void TreeScrollBar::sliderChange(SliderChange change) {
    // A change of value, range or steps that leaves the handle where it was painted needs no
    // repaint; a paint already pending draws the new state anyway, and a hidden bar is painted
    // afresh when it shows. A drag and a change of orientation repaint as Qt does.
    const bool lookOnly =
        change == SliderValueChange || change == SliderRangeChange || change == SliderStepsChange;
    if (lookOnly && m_everPainted && isVisible() && !isSliderDown() && CurrentLook() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void TreeScrollBar::paintEvent(QPaintEvent* event) {
    m_painted = CurrentLook();
    m_everPainted = true;
    if (!PaintFromLayers(event, m_painted.handle))
        QScrollBar::paintEvent(event);
}

bool TreeScrollBar::AtRest() const {
    // Hovered or pressed parts are drawn from state only Qt's own painting knows, and a transient
    // bar fades in and out.
    return !underMouse() && !isSliderDown() && !m_buttonDown &&
           !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

std::optional<TreeScrollBar::Target> TreeScrollBar::TargetOf(QPainter& painter) const {
    const std::optional<RasterTarget> raster = ExactRasterTarget(painter);
    if (!raster)
        return std::nullopt;
    const QImage::Format format = raster->image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        return std::nullopt;
    const QRect onImage = painter.deviceTransform().mapRect(QRectF(rect())).toRect();
    if (!raster->image->rect().contains(onImage))
        return std::nullopt;
    return Target{raster->image, onImage, raster->ratio};
}

bool TreeScrollBar::PaintFromLayers(QPaintEvent* event, const QRect& handle) {
    if (!AtRest())
        return false;
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QPainter painter(this);
    const std::optional<Target> target = TargetOf(painter);
    if (!target)
        return false;
    const LayersKey key{
        size(),        target->onImage.topLeft(), target->ratio,       target->image->format(),
        style(),       palette().cacheKey(),      option.state,        layoutDirection(),
        handle.size(), value() == minimum(),      value() == maximum()};
    const std::optional<QRect> band = Band(option, handle, key);
    const auto made =
        std::find_if(m_layers.begin(), m_layers.end(), [&key](const Layers& l) { return l.key == key; });
    if (made != m_layers.end()) {
        if (made->exact && band) {
            painter.drawImage(QPoint(0, 0), made->bar);
            painter.drawImage(band->topLeft(), made->band);
            return true;
        }
        if (made->exact)
            return false;
        return PaintWhole(event, painter, *target, option, handle, *made);
    }
    // The images are made for a look seen before among the last few paints (a handle that shrinks
    // on every append would remake them for each paint), in a paint of the whole bar. A log that
    // scrolls to its end now and then shows the bar with the handle at the end and elsewhere in
    // turn: a few looks are kept.
    if (!band || event->rect() != rect() ||
        std::find(m_recentKeys.begin(), m_recentKeys.end(), key) == m_recentKeys.end()) {
        if (m_recentKeys.size() == kKeptLooks + 1)
            m_recentKeys.pop_back();
        m_recentKeys.insert(m_recentKeys.begin(), key);
        return false;
    }
    if (m_layers.size() == kKeptLooks)
        m_layers.pop_back();
    m_layers.insert(m_layers.begin(), MakeLayers(painter, *target, option, *band, key));
    return true;
}

bool TreeScrollBar::PaintWhole(QPaintEvent* event, QPainter& painter, const Target& target,
                               const QStyleOptionSlider& option, const QRect& handle, Layers& layers) {
    // A style whose handle does not move as one band (it draws the ends of the groove into it, say)
    // paints the bar anew wherever the handle goes. A log whose scroll position moves between a
    // few places as it grows shows the handle at those few places in turn: the whole bar is kept
    // as the style drew it at each, the style's own pixels, which stand for any paint of the same
    // look with the handle there, as long as nothing beneath shows through.
    const auto kept = std::find_if(layers.wholes.begin(), layers.wholes.end(),
                                   [&handle](const auto& w) { return w.first == handle; });
    if (kept != layers.wholes.end()) {
        painter.drawImage(QPoint(0, 0), kept->second);
        if (kept != layers.wholes.begin())
            std::rotate(layers.wholes.begin(), kept, kept + 1);
        return true;
    }
    if (event->rect() != rect())
        return false;
    QImage whole = Drawn(painter, target, option);
    if (!Opaque(whole))
        return true; // drawn as the style draws it, and not kept
    if (layers.wholes.size() == kKeptPlaces)
        layers.wholes.pop_back();
    layers.wholes.insert(layers.wholes.begin(), {handle, std::move(whole)});
    return true;
}

QImage TreeScrollBar::Drawn(QPainter& painter, const Target& target, const QStyleOptionSlider& option) const {
    // Whatever the style leaves set on the painter goes with its drawing.
    painter.save();
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
    painter.restore();
    QImage image = target.image->copy(target.onImage);
    image.setDevicePixelRatio(target.ratio);
    return image;
}

std::optional<QRect> TreeScrollBar::Band(const QStyleOptionSlider& option, const QRect& handle,
                                         const LayersKey& key) const {
    const QRect band =
        orientation() == Qt::Vertical
            ? QRect(0, handle.top() - kHandleMargin, width(), handle.height() + 2 * kHandleMargin)
            : QRect(handle.left() - kHandleMargin, 0, handle.width() + 2 * kHandleMargin, height());
    // At either end of the range the handle has one place only: its band may reach the arrows.
    if (key.atMinimum || key.atMaximum)
        return band & rect();
    const QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    const bool inside = orientation() == Qt::Vertical
                            ? band.top() >= groove.top() && band.bottom() <= groove.bottom()
                            : band.left() >= groove.left() && band.right() <= groove.right();
    return inside ? std::optional<QRect>(band) : std::nullopt;
}

QImage TreeScrollBar::Composed(const Layers& layers, const QRect& band) {
    QImage image = layers.bar;
    QPainter painter(&image);
    painter.drawImage(band.topLeft(), layers.band);
    return image;
}

TreeScrollBar::Layers TreeScrollBar::MakeLayers(QPainter& painter, const Target& target,
                                                const QStyleOptionSlider& option, const QRect& band,
                                                const LayersKey& key) const {
    // The style draws the bar where it is shown, on the image the window is painted on, and the
    // images are that image's pixels: exactly what the style draws there, gradients included,
    // whose pixels depend on where on the image they fall. The whole bar is drawn first, on what
    // lies beneath it, then without its handle, then with the handle elsewhere, and at last the
    // whole bar is put back.
    Layers layers;
    layers.key = key;
    const QImage whole = Drawn(painter, target, option);
    QStyleOptionSlider without = option;
    without.subControls &= ~QStyle::SC_ScrollBarSlider;
    layers.bar = Drawn(painter, target, without);
    layers.band = whole.copy(QRect(band.topLeft() * target.ratio, band.size() * target.ratio));
    layers.band.setDevicePixelRatio(target.ratio);
    // Painted over whatever lies beneath, the images equal the style's drawing only where they are
    // opaque; the band must also fit the handle's other places, checked a quarter of the range
    // from the far end. At either end of the range the handle has one place only.
    layers.exact = Opaque(whole) && Composed(layers, band) == whole;
    if (layers.exact && !key.atMinimum && !key.atMaximum) {
        QStyleOptionSlider moved = option;
        const int quarter = (maximum() - minimum()) / 4;
        moved.sliderPosition = moved.sliderValue =
            value() < minimum() + 2 * quarter ? maximum() - quarter : minimum() + quarter;
        const QRect there =
            style()->subControlRect(QStyle::CC_ScrollBar, &moved, QStyle::SC_ScrollBarSlider, this);
        const std::optional<QRect> thereBand = Band(moved, there, key);
        layers.exact = thereBand && thereBand->topLeft() != band.topLeft() && there.size() == key.handle &&
                       Composed(layers, *thereBand) == Drawn(painter, target, moved);
    }
    painter.drawImage(QPoint(0, 0), whole);
    return layers;
}

void TreeScrollBar::mousePressEvent(QMouseEvent* event) {
    m_buttonDown = true;
    QScrollBar::mousePressEvent(event);
}

void TreeScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    QScrollBar::mouseReleaseEvent(event);
    m_buttonDown = event->buttons() != Qt::NoButton;
}

} // namespace OndoTreeView
