#pragma once
// The tree view's scroll bars: Qt's scroll bar, repainted only when a change of its value or range
// moves or resizes its handle or reaches an end of its range, and at rest painted from two images
// its style drew once (the bar without its handle, and the handle) instead of by the style anew.

#include <QImage>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <optional>
#include <utility>
#include <vector>

class QPainter;
class QStyleOptionSlider;

namespace OndoTreeView {

// Page-down through a million rows moves the handle of a bar a couple of hundred pixels long by a
// small fraction of a pixel, and a growing log lengthens its range by one row per append: Qt's bar
// repaints itself for every such change, which draws exactly the pixels it shows already. This bar
// compares its handle with the one it last painted and skips the repaint when nothing it draws has
// changed. Its signals, its accessibility notifications and its behaviour are Qt's own.
//
// A log that jumps between groups moves the handle on every append, and a style's bar costs far
// more to draw than the rows of a small tree: its gradients fill the whole length, which Qt's
// raster engine hands to a pool of threads and waits for. At rest (no part hovered or pressed),
// the bar therefore keeps what its style drew without the handle and the handle itself, and
// paints the two; it uses them only after checking, when it makes them, that they give exactly
// the pixels the style draws at two places of the handle, and paints as Qt does otherwise.
class TreeScrollBar final : public QScrollBar {
public:
    TreeScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the bar's painting depends on beyond its style and state: the handle's place and size,
    // and whether the value sits at either end of the range (styles draw the arrows there as
    // disabled).
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    // Everything the images of the bar at rest depend on, but for the handle's place.
    struct LayersKey {
        QSize size;
        QPoint onImage; // where the bar lands on the image painted on, in its pixels
        qreal ratio = 1;
        QImage::Format format = QImage::Format_Invalid;
        const QStyle* style = nullptr;
        qint64 palette = 0;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QSize handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const LayersKey&) const = default;
    };
    // The bar without its handle, and the handle as the style draws it on the bar.
    struct Layers {
        LayersKey key;
        QImage bar;
        QImage band;        // the handle with the margins its style draws around it, across the whole bar
        bool exact = false; // the two give the style's pixels; when not, the bar paints as Qt does
        // Where the two are not exact: the whole bar as the style drew it, at the last few places
        // of its handle, latest first.
        std::vector<std::pair<QRect, QImage>> wholes;
    };

    // The image a paint of the bar lands on, where on it, and at what device pixel ratio.
    struct Target {
        QImage* image = nullptr;
        QRect onImage;
        qreal ratio = 1;
    };

    bool AtRest() const;
    // Paints the bar at rest, its handle at `handle`, from its images, made when needed; false where
    // Qt's painting is needed.
    bool PaintFromLayers(QPaintEvent* event, const QRect& handle);
    // Paints the bar at rest as the style draws it with `layers`' look, which are not exact, from
    // the whole bar kept for the handle at `handle`, kept now when there is none; false where Qt's
    // painting is needed.
    bool PaintWhole(QPaintEvent* event, QPainter& painter, const Target& target,
                    const QStyleOptionSlider& option, const QRect& handle, Layers& layers);
    // Where `painter` paints the bar: on a raster image, by a whole scale and whole pixels; none
    // elsewhere (a printer, a picture, a fractional ratio), where the bar paints as Qt does.
    std::optional<Target> TargetOf(QPainter& painter) const;
    // The bar as the style draws it with `option`, read back from the image painted on.
    QImage Drawn(QPainter& painter, const Target& target, const QStyleOptionSlider& option) const;
    // The handle's band at `handle`: across the whole bar, a margin beyond the handle along it; none
    // where the margin leaves the groove (at either end of the range: cut to the bar).
    std::optional<QRect> Band(const QStyleOptionSlider& option, const QRect& handle,
                              const LayersKey& key) const;
    Layers MakeLayers(QPainter& painter, const Target& target, const QStyleOptionSlider& option,
                      const QRect& band, const LayersKey& key) const;
    static QImage Composed(const Layers& layers, const QRect& band);

    Look m_painted;
    bool m_everPainted = false;
    bool m_buttonDown = false;           // a mouse button went down on the bar and has not come up yet
    std::vector<LayersKey> m_recentKeys; // of the last paints at rest without images, latest first
    std::vector<Layers> m_layers;        // latest first
};

} // namespace OndoTreeView
