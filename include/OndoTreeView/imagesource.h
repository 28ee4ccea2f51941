#pragma once
// OndoTreeView::ImageSource: where a tree's node images come from (a count, one size, and a paint
// of one image in a rectangle), and IconImageSource, a ready-made source over a list of icons.

#include <OndoTreeView/ondotreeview_export.h>

#include <QIcon>
#include <QList>
#include <QSize>
#include <memory>

class QPainter;
class QRect;

namespace OndoTreeView {

/// The images a tree draws by index. The tree never owns its source; the caller keeps it alive
/// while a tree uses it. An index outside 0 to count() - 1 draws nothing.
class ONDOTREEVIEW_EXPORT ImageSource {
public:
    /// How an image is drawn: as it is, as the selected node's (highlighted), or as a node that is
    /// cut or dragged (dimmed).
    enum class Mode {
        Normal,   ///< The image as it is.
        Selected, ///< The image of the selected node.
        Cut,      ///< The image of a node that is cut or dragged.
    };

    /// Destroys the source, which no tree may use any more.
    virtual ~ImageSource();
    /// The number of images, indexed from 0.
    virtual int count() const = 0;
    /// The size every image is drawn at, in device-independent pixels.
    virtual QSize size() const = 0;
    /// Paints the image at `index` in `rect` in the given mode; an index out of range paints
    /// nothing. The painter is the tree's, already set up for the row.
    virtual void paint(QPainter* painter, const QRect& rect, int index, Mode mode) const = 0;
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
