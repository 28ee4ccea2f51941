// The file-information lookup over Qt's MIME database and icon theme. Icons are cached by theme
// icon name: the first lookup that needs an icon the list lacks appends it, so an index, once given,
// names the same icon for the rest of the process.

#include "platform/gdi/fileinfo.h"

#include "platform/gdi/objects.h"
#include "platform/shellns/shellns.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Theme icon names of the fixed head, in index order.
constexpr const char* kHeadIconNames[kSystemIconHeadCount] = {
    "application-x-generic",
    "text-x-generic",
    "application-x-executable",
    "folder",
    "folder-open",
    "drive-removable-media",
    "drive-harddisk",
    "drive-optical",
    "network-server",
    "computer",
};

bool& Available() {
    static bool available = true;
    return available;
}

// The icon directories of the freedesktop base directories, most important first.
QStringList IconDirectories() {
    QStringList dirs;
    const QString dataHome =
        qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QLatin1String("/.local/share"));
    dirs << QDir::homePath() + QLatin1String("/.icons") << dataHome + QLatin1String("/icons");
    const QString dataDirs =
        qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << dir + QLatin1String("/icons");
    return dirs;
}

// When the desktop names no theme, Adwaita is used if it is installed. A platform without a desktop
// theme (offscreen, say) may not search the system's icon directories, so they are added.
void EnsureIconTheme() {
    const QString current = QIcon::themeName();
    if (!current.isEmpty() && current != QLatin1String("hicolor"))
        return;
    QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& dir : IconDirectories()) {
        if (!QFileInfo::exists(dir + QLatin1String("/Adwaita/index.theme")))
            continue;
        if (!searchPaths.contains(dir)) {
            searchPaths << dir;
            QIcon::setThemeSearchPaths(searchPaths);
        }
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        return;
    }
}

// A plain page with a folded corner, drawn here, for an index whose icon no theme has.
QIcon FallbackIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        const qreal fold = 4 * u;
        QPolygonF page;
        page << QPointF(3 * u, 1 * u) << QPointF(13 * u - fold, 1 * u) << QPointF(13 * u, 1 * u + fold)
             << QPointF(13 * u, 15 * u) << QPointF(3 * u, 15 * u);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), u));
        p.setBrush(Qt::white);
        p.drawPolygon(page);
        p.drawPolyline(QPolygonF() << QPointF(13 * u - fold, 1 * u) << QPointF(13 * u - fold, 1 * u + fold)
                                   << QPointF(13 * u, 1 * u + fold));
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

struct SystemImageList {
    Handle small = 0;
    Handle large = 0;
    std::shared_ptr<std::vector<QIcon>> images = std::make_shared<std::vector<QIcon>>();
    QHash<QString, int> byIconName;

    SystemImageList() {
        EnsureIconTheme();
        for (const char* name : kHeadIconNames) {
            const QString iconName = QString::fromLatin1(name);
            byIconName.insert(iconName, static_cast<int>(images->size()));
            images->push_back(QIcon::hasThemeIcon(iconName) ? QIcon::fromTheme(iconName) : FallbackIcon());
        }
        small = Insert(QSize(16, 16));
        large = Insert(QSize(32, 32));
    }

    Handle Insert(QSize size) {
        auto list = std::make_unique<gdi::ImageListObject>();
        list->imageSize = size;
        list->images = images;
        list->platformOwned = true;
        ++gdi::PlatformOwnedImageLists();
        return gdi::ImageLists().Insert(std::move(list));
    }

    // The index of the first name the list or the theme has; `otherwise` when none has one.
    int IndexOf(const QStringList& iconNames, int otherwise) {
        for (const QString& name : iconNames) {
            if (name.isEmpty())
                continue;
            if (auto it = byIconName.constFind(name); it != byIconName.constEnd())
                return *it;
            if (QIcon::hasThemeIcon(name)) {
                const int index = static_cast<int>(images->size());
                images->push_back(QIcon::fromTheme(name));
                byIconName.insert(name, index);
                return index;
            }
        }
        return otherwise;
    }

    int IndexOfMime(const QMimeType& mime) {
        // Plain text is the head's text document. Asking the theme for its MIME icon name first
        // would miss ("text-plain" is in no common theme) and make Qt load every inherited theme.
        if (mime.name() == QLatin1String("text/plain"))
            return kIconTextDocument;
        return IndexOf({mime.iconName(), mime.genericIconName()}, kIconGenericFile);
    }
};

SystemImageList& System() {
    static SystemImageList list;
    return list;
}

// The icon of an item on disk, examined by its bytes' path; -1 when there is no such item.
int IndexOnDisk(SystemImageList& list, const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return kIconFolder;
    QByteArray head;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        head.resize(16384);
        const ssize_t n = S_ISREG(st.st_mode) ? ::read(fd, head.data(), static_cast<size_t>(head.size())) : 0;
        head.resize(n > 0 ? static_cast<int>(n) : 0);
        ::close(fd);
    } else {
        return kIconGenericFile; // there, but not readable: a file of unknown kind
    }
    static const QMimeDatabase db;
    return list.IndexOfMime(db.mimeTypeForData(head));
}

// The MIME type of a name by its extension. A name that is only an extension (".txt") stands for
// a file of that type, as the shell takes it; Qt would take it for a hidden file without one.
QMimeType MimeTypeOfName(const QString& name) {
    static const QMimeDatabase db;
    QMimeType mime = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const QString fileName = name.section(QLatin1Char('/'), -1);
    if (mime.isDefault() && fileName.startsWith(QLatin1Char('.')))
        mime = db.mimeTypeForFile(QLatin1String("file") + fileName, QMimeDatabase::MatchExtension);
    return mime;
}

} // namespace

std::uint32_t SHGetFileInfoA(const char* path, std::uint32_t fileAttributes, SHFILEINFOA* info,
                             std::uint32_t infoSize, std::uint32_t flags) {
    if (!Available() || !path || *path == '\0')
        return 0;
    if (info && infoSize < sizeof(SHFILEINFOA))
        return 0;
    SystemImageList& list = System();
    const QString name = QString::fromUtf8(path);

    int index = -1;
    if (const auto* folder = shellns::FindVirtualFolder(name)) {
        index = list.IndexOf({QString::fromLatin1(folder->iconName), QStringLiteral("folder")}, kIconFolder);
    } else if (flags & SHGFI_USEFILEATTRIBUTES) {
        index = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kIconFolder
                                                            : list.IndexOfMime(MimeTypeOfName(name));
    } else {
        index = IndexOnDisk(list, path);
    }
    if (index < 0)
        return 0;
    if (info)
        info->iIcon = index;
    if (flags & SHGFI_SYSICONINDEX)
        return (flags & SHGFI_SMALLICON) ? list.small : list.large;
    return 1;
}

} // namespace platform

namespace platform::gdi {

QString SystemIconThemeName() {
    EnsureIconTheme();
    return QIcon::themeName();
}

void SetSystemImageListAvailable(bool available) {
    Available() = available;
}

} // namespace platform::gdi
