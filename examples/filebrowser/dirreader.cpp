// The lazy directory reader: folders first, then files, each group by name as the user's locale
// sorts; hidden entries are left out. A node's key is its entry's absolute path.

#include "dirreader.h"

#include <OndoTreeView/treeview.h>

#include <QDir>

DirReader::DirReader(OndoTreeView::TreeView* tree, const QString& path) : QObject(tree), m_tree(tree) {
    tree->setImageSource(&m_icons);
    connect(tree, &OndoTreeView::TreeView::fetchChildren, this,
            [this](const OndoTreeView::Node& node) { Read(node, node.key()); });
    Read(OndoTreeView::Node(), path);
}

void DirReader::Read(const OndoTreeView::Node& parent, const QString& path) {
    const QDir dir(path);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                          QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& info : entries) {
        const OndoTreeView::Node node =
            m_tree->addNode(parent, info.absoluteFilePath(), info.fileName(), m_icons.imageOf(info));
        // A folder shows its button until it is read; an empty one then loses it.
        if (info.isDir())
            node.setChildrenOnDemand(true);
    }
    emit folderRead(dir.absolutePath());
}
