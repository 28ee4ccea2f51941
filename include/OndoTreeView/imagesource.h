#pragma once
// OndoTreeView::ImageSource: where a tree's node images come from (a count, one size, and a paint
// of one image in a rectangle), and IconImageSource, a ready-made source over a list of icons.

#include <OndoTreeView/ondotreeview_export.h>

#include <QIcon>
#include <QList>
#include <QSize>
#include <memory>

class QObject;
class QPainter;
class QRect;

namespace OndoTreeView {

/// The images a tree draws by index. The tree never owns its source. A source destroyed while a
/// tree uses it is forgotten by the tree at once, which then draws no images until it is given
/// another. An index outside 0 to count() - 1 draws nothing.
///
/// The tree asks its source while it lays out and paints rows: count(), size() and paint() must not
/// change or destroy the tree (as any code run inside a widget's paint, paint() must not delete
/// the widget being painted).
class ONDOTREEVIEW_EXPORT ImageSource {
public:
    /// How an image is drawn: as it is, as the selected node's (highlighted), or as a node that is
    /// cut or dragged (dimmed).
    enum class Mode {
        Normal,   ///< The image as it is.
        Selected, ///< The image of the selected node.
        Cut,      ///< The image of a node that is cut or dragged.
    };

    /// A source; copies are sources of their own.
    ImageSource();
    /// A source with no tree watching it.
    ImageSource(const ImageSource& other);
    /// Keeps the trees that watch this source; copies nothing.
    ImageSource& operator=(const ImageSource& other);
    /// Destroys the source; every tree that uses it forgets it.
    virtual ~ImageSource();
    /// The number of images, indexed from 0.
    virtual int count() const = 0;
    /// The size every image is drawn at, in device-independent pixels.
    virtual QSize size() const = 0;
    /// Paints the image at `index` in `rect` in the given mode; an index out of range paints
    /// nothing. The painter is the tree's, already set up for the row.
    virtual void paint(QPainter* painter, const QRect& rect, int index, Mode mode) const = 0;

    /// An object destroyed with the source, for whoever must know when the source goes (a tree
    /// connects to its QObject::destroyed()). Made on the first call.
    QObject* lifetime() const;

private:
    mutable std::unique_ptr<QObject> m_lifetime;
};

/// Images from a list of icons, each drawn at one size: Selected draws the icon's selected mode,
/// Cut its disabled mode.
class ONDOTREEVIEW_EXPORT IconImageSource : public ImageSource {
public:
    /// A source over `icons`, image i being icons[i], each drawn at `size`.
    explicit IconImageSource(const QList<QIcon>& icons = {}, const QSize& size = QSize(16, 16));
    ~IconImageSource() override;
    IconImageSource(const IconImageSource&) = delete;
    IconImageSource& operator=(const IconImageSource&) = delete;

    /// The icons, in index order.
    QList<QIcon> icons() const;
    /// Replaces the icons.
    void setIcons(const QList<QIcon>& icons);
    /// Sets the size every icon is drawn at, in device-independent pixels.
    void setSize(const QSize& size);

    /// The number of icons.
    int count() const override;
    /// The size every icon is drawn at.
    QSize size() const override;
    /// Paints the icon at `index` centred in `rect`, in the icon's selected mode for
    /// Mode::Selected and its disabled mode for Mode::Cut.
    void paint(QPainter* painter, const QRect& rect, int index, Mode mode) const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace OndoTreeView
