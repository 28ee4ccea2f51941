// The image source interface with the object that tells of its end, and the source over a list of
// icons.

#include <OndoTreeView/imagesource.h>

#include <QObject>
#include <QPainter>

namespace OndoTreeView {

ImageSource::ImageSource() = default;

ImageSource::ImageSource(const ImageSource&) {}

ImageSource& ImageSource::operator=(const ImageSource&) {
    return *this;
}

// The lifetime object goes here, after the derived source is gone: a tree told of it then draws
// nothing more from the source.
ImageSource::~ImageSource() = default;

QObject* ImageSource::lifetime() const {
    if (!m_lifetime)
        m_lifetime = std::make_unique<QObject>();
    return m_lifetime.get();
}

struct IconImageSource::Private {
    QList<QIcon> icons;
    QSize size;
};

IconImageSource::IconImageSource(const QList<QIcon>& icons, const QSize& size)
    : d(std::make_unique<Private>(Private{icons, size})) {}

IconImageSource::~IconImageSource() = default;

QList<QIcon> IconImageSource::icons() const {
    return d->icons;
}

void IconImageSource::setIcons(const QList<QIcon>& icons) {
    d->icons = icons;
}

void IconImageSource::setSize(const QSize& size) {
    d->size = size;
}

int IconImageSource::count() const {
    return static_cast<int>(d->icons.size());
}

QSize IconImageSource::size() const {
    return d->size;
}

void IconImageSource::paint(QPainter* painter, const QRect& rect, int index, Mode mode) const {
    if (!painter || index < 0 || index >= count())
        return;
    const QIcon::Mode iconMode = mode == Mode::Selected ? QIcon::Selected
                                 : mode == Mode::Cut    ? QIcon::Disabled
                                                        : QIcon::Normal;
    d->icons.at(index).paint(painter, rect, Qt::AlignCenter, iconMode);
}

} // namespace OndoTreeView
