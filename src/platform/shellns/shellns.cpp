// The desktop of the shell namespace. Hidden entries (names beginning with ".") are left out, as a
// file manager leaves them out; entries sort by name, ignoring case first. A name that is not valid
// UTF-8 comes through with each bad byte as a replacement character, and a newline stays in the
// name: the item is yielded like any other and the enumeration goes on.

#include "platform/shellns/shellns.h"

#include <QDir>
#include <QFile>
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
    return &m_items[static_cast<std::size_t>(index)];
}

FolderItems Folder::Items() const {
    std::vector<FolderItem> items;
    for (const auto& f : VirtualFolders())
        items.emplace_back(QString::fromLatin1(f.path), QString::fromLatin1(f.title), true, false);

    const QString desktop = DesktopDirectory();
    if (desktop.isEmpty())
        return FolderItems(std::move(items));
    // Read with the C library rather than QDir, which leaves out names that are not valid in the
    // locale's encoding. A missing or unreadable directory lists nothing.
    const QString absolute = QDir(desktop).absolutePath();
    const QByteArray dirBytes = QFile::encodeName(absolute);
    DIR* dir = ::opendir(dirBytes.constData());
    if (!dir)
        return FolderItems(std::move(items));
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
    return FolderItems(std::move(items));
}

std::shared_ptr<Folder> Shell::NameSpace(int folder) const {
    if (folder != ssfDESKTOP)
        return nullptr;
    return std::make_shared<Folder>();
}

} // namespace platform::shellns
