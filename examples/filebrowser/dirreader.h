#pragma once
// The file browser's own lazy directory reader: it shows a folder's entries in a tree view, each
// subfolder a node with children on demand, read when the tree fetches it (when it first opens).

#include <QObject>
#include <QString>

#include "mimeicons.h"
#include <OndoTreeView/node.h>

namespace OndoTreeView {
class TreeView;
}

class DirReader : public QObject {
    Q_OBJECT

public:
    // Shows `path`'s entries as the top-level nodes of `tree`, which becomes the reader's parent.
    DirReader(OndoTreeView::TreeView* tree, const QString& path);

signals:
    // A folder's entries were read.
    void folderRead(const QString& path);

private:
    void Read(const OndoTreeView::Node& parent, const QString& path);

    OndoTreeView::TreeView* m_tree;
    MimeIcons m_icons;
};
