// The desktop of the shell namespace. Hidden entries (names beginning with ".") are left out, as a
// file manager leaves them out; entries sort by name, ignoring case first. A name that is not valid
// UTF-8 comes through with each bad byte as a replacement character, and a newline stays in the
// name: the item is yielded like any other and the enumeration goes on.
//
// Decisions: the directory is read (listed, and each entry examined) once and kept. It is read
// again when a QFileSystemWatcher on it reports a change, or when the directory's own change and
// status times (in nanoseconds) or identity differ from those of the kept listing, which catches a
// change made a moment ago whose report the event loop has not delivered yet. Where no watch can be
// set (no application object, a missing directory, no watches left) it is read at every use.

#include "platform/shellns/shellns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace platform::shellns {

namespace {

QString& DesktopSetting() {
    static QString path;
    return path;
}

// What identifies one state of the directory: a change to its entries changes its times.
struct DirectoryStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};

    static DirectoryStamp Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim}; }
    bool operator==(const DirectoryStamp& o) const {
        return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The kept listing of the desktop: its items (virtual folders first) and what it was read from.
struct DesktopListing {
    QString directory; // absolute; empty: none kept
    DirectoryStamp stamp;
    std::shared_ptr<const std::vector<FolderItem>> items;
    bool changed = true;                  // reported by the watcher since the last read
    QPointer<QFileSystemWatcher> watcher; // owned by the application object
    int reads = 0;
};

DesktopListing& Listing() {
    static DesktopListing listing;
    return listing;
}

// True when the directory is watched (the watch set now if it was not).
bool Watch(const QString& directory) {
    DesktopListing& listing = Listing();
    if (!listing.watcher) {
        auto* app = QCoreApplication::instance();
        if (!app)
            return false;
        listing.watcher = new QFileSystemWatcher(app);
        QObject::connect(listing.watcher, &QFileSystemWatcher::directoryChanged, listing.watcher,
                         [](const QString& path) {
                             if (path == Listing().directory)
                                 Listing().changed = true;
                         });
    }
    if (listing.watcher->directories().contains(directory))
        return true;
    const QStringList watched = listing.watcher->directories();
    if (!watched.isEmpty())
        listing.watcher->removePaths(watched);
    return listing.watcher->addPath(directory);
}

std::vector<FolderItem> VirtualItems() {
    std::vector<FolderItem> items;
    for (const auto& f : VirtualFolders())
        items.emplace_back(QString::fromLatin1(f.path), QString::fromLatin1(f.title), true, false);
    return items;
}

// Lists the directory: the virtual folders, then its entries sorted by name.
std::vector<FolderItem> ReadDesktop(const QString& absolute, const QByteArray& dirBytes) {
    std::vector<FolderItem> items = VirtualItems();
    ++Listing().reads;
    // Read with the C library rather than QDir, which leaves out names that are not valid in the
    // locale's encoding. A missing or unreadable directory lists nothing.
    DIR* dir = ::opendir(dirBytes.constData());
    if (!dir)
        return items;
    struct Entry {
        QString name;
        bool isFolder;
    };
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue; // ".", ".." and hidden entries
        struct stat st {};
        const QByteArray path = dirBytes + '/' + name;
        const bool isFolder = ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
        entries.push_back({QString::fromUtf8(name), isFolder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    const QString prefix = absolute.endsWith(QLatin1Char('/')) ? absolute : absolute + QLatin1Char('/');
    for (const Entry& entry : entries)
        items.emplace_back(prefix + entry.name, entry.name, entry.isFolder, true);
    return items;
}

} // namespace

const std::vector<VirtualFolder>& VirtualFolders() {
    static const std::vector<VirtualFolder> folders = {
        {"::{DDC97B12-75F9-4AEE-B054-62225391689F}", "Home", "user-home"},
        {"::{3110CD92-4A19-4AEC-8F95-3FE73A1A2471}", "Documents", "folder-documents"},
        {"::{B285071A-DEED-4A4D-B701-065BB9C8D332}", "Downloads", "folder-download"},
        {"::{EF7276C6-3533-4ED2-A318-5758D813DDAD}", "Music", "folder-music"},
        {"::{1FF6792C-5683-4737-9461-B30E1A1B4BA8}", "Pictures", "folder-pictures"},
        {"::{D039DFF7-8C38-4071-B3FF-30D04CCEF8AE}", "Videos", "folder-videos"},
        {"::{49C20647-85A2-405B-B576-25D6E7CABF97}", "Computer", "computer"},
        {"::{1DC775F3-8C13-4DF7-B247-B26FE9A4539E}", "Network", "network-workgroup"},
        {"::{E234FB46-00C6-4327-84FD-F8B042F8FBD2}", "Trash", "user-trash"},
    };
    return folders;
}

const VirtualFolder* FindVirtualFolder(const QString& path) {
    const auto& folders = VirtualFolders();
    auto it = std::find_if(folders.begin(), folders.end(), [&](const VirtualFolder& f) {
        return path.compare(QLatin1String(f.path), Qt::CaseInsensitive) == 0;
    });
    return it == folders.end() ? nullptr : &*it;
}

void SetDesktopDirectory(const QString& path) {
    DesktopSetting() = path;
}

QString DesktopDirectory() {
    if (!DesktopSetting().isEmpty())
        return DesktopSetting();
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

const FolderItem* FolderItems::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return &(*m_items)[static_cast<std::size_t>(index)];
}

int DesktopReads() {
    return Listing().reads;
}

FolderItems Folder::Items() const {
    const QString desktop = DesktopDirectory();
    if (desktop.isEmpty()) {
        static const auto virtualOnly = std::make_shared<const std::vector<FolderItem>>(VirtualItems());
        return FolderItems(virtualOnly);
    }
    const QString absolute = QDir(desktop).absolutePath();
    const QByteArray dirBytes = QFile::encodeName(absolute);
    DesktopListing& listing = Listing();
    struct stat st {};
    const bool exists = ::stat(dirBytes.constData(), &st) == 0;
    const DirectoryStamp stamp = exists ? DirectoryStamp::Of(st) : DirectoryStamp{};
    // The watch is set before the read, so a change made during the read is reported.
    const bool watched = exists && Watch(absolute);
    if (!watched || listing.changed || listing.directory != absolute || !(listing.stamp == stamp) ||
        !listing.items) {
        listing.changed = false;
        listing.directory = absolute;
        listing.stamp = stamp;
        listing.items = std::make_shared<const std::vector<FolderItem>>(ReadDesktop(absolute, dirBytes));
    }
    return FolderItems(listing.items);
}

std::shared_ptr<Folder> Shell::NameSpace(int folder) const {
    if (folder != ssfDESKTOP)
        return nullptr;
    return std::make_shared<Folder>();
}

} // namespace platform::shellns
