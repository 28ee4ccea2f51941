#pragma once
// The shell namespace: Shell -> NameSpace(ssfDESKTOP) -> Folder -> Items -> FolderItem.Path. The
// desktop holds, in this order, the virtual folders (paths "::{GUID}") and then the entries of the
// desktop directory, sorted by name, with their absolute paths. The entries are read once and kept
// until the directory changes; every reader shares the kept items.

#include <QString>
#include <memory>
#include <vector>

namespace platform::shellns {

constexpr int ssfDESKTOP = 0;

// A folder of the namespace that is not a directory: its path, its title and its theme icon.
struct VirtualFolder {
    const char* path; // "::{GUID}"
    const char* title;
    const char* iconName;
};
// The desktop's virtual folders in the order the desktop shows them.
const std::vector<VirtualFolder>& VirtualFolders();
// The virtual folder whose path this is, or null.
const VirtualFolder* FindVirtualFolder(const QString& path);

// The directory whose entries the desktop shows. By default the user's desktop directory; tests set
// one of their own. An empty path goes back to the default.
void SetDesktopDirectory(const QString& path);
QString DesktopDirectory();
// How often the desktop directory has been read (listed and its entries examined) so far, so a
// test can tell a kept listing from a new one.
int DesktopReads();

class FolderItem {
public:
    FolderItem(QString path, QString name, bool isFolder, bool isFileSystem)
        : m_path(std::move(path)), m_name(std::move(name)), m_isFolder(isFolder),
          m_isFileSystem(isFileSystem) {}
    // "::{GUID}" for a virtual folder, the absolute path for a file-system item.
    const QString& Path() const { return m_path; }
    const QString& Name() const { return m_name; }
    bool IsFolder() const { return m_isFolder; }
    bool IsFileSystem() const { return m_isFileSystem; }

private:
    QString m_path;
    QString m_name;
    bool m_isFolder;
    bool m_isFileSystem;
};

// The items of a folder as they were when Items() was read; shared, never changed.
class FolderItems {
public:
    explicit FolderItems(std::shared_ptr<const std::vector<FolderItem>> items) : m_items(std::move(items)) {}
    int Count() const { return static_cast<int>(m_items->size()); }
    // The item at a 0-based position; null when there is none.
    const FolderItem* Item(int index) const;
    auto begin() const { return m_items->begin(); }
    auto end() const { return m_items->end(); }

private:
    std::shared_ptr<const std::vector<FolderItem>> m_items;
};

class Folder {
public:
    QString Title() const { return QStringLiteral("Desktop"); }
    FolderItems Items() const;
};

class Shell {
public:
    // The folder of a special-folder number; null for a number the shell does not know.
    std::shared_ptr<Folder> NameSpace(int folder) const;
};

} // namespace platform::shellns
