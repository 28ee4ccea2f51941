#pragma once
// Icons by MIME type from the desktop's icon theme, one image per type, for a tree's image source.

#include <OndoTreeView/imagesource.h>

#include <QHash>
#include <QMimeDatabase>

class QFileInfo;

// The type is told by the file's name alone: reading every file's content would make opening a
// folder of thousands of files slow, and a pipe or device would block.
class MimeIcons : public OndoTreeView::IconImageSource {
public:
    MimeIcons();
    // The image of a file's type, added the first time the type is met.
    int imageOf(const QFileInfo& info);

private:
    QMimeDatabase m_mimes;
    QHash<QString, int> m_images; // by MIME type name
};
