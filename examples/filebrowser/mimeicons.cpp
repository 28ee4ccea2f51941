// Theme icons by MIME type: the type's own icon, else its generic icon, else the style's file or
// folder icon, so every entry has an image even without a theme.

#include "mimeicons.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

MimeIcons::MimeIcons() : IconImageSource({}, QSize(16, 16)) {}

int MimeIcons::imageOf(const QFileInfo& info) {
    const QMimeType type = info.isDir() ? m_mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                        : m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    const auto found = m_images.constFind(type.name());
    if (found != m_images.cend())
        return *found;
    const QIcon fallback =
        QApplication::style()->standardIcon(info.isDir() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
    QList<QIcon> list = icons();
    list.append(icon);
    setIcons(list);
    const int image = static_cast<int>(list.size()) - 1;
    m_images.insert(type.name(), image);
    return image;
}
