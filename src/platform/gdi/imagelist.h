#pragma once
// Image lists as controls draw from them: by handle (the gdi handle table of image lists) and
// index. The system image list's small and large lists share one index space; a control that draws
// a 16-pixel image on a high-density screen gets the sharper large image where one exists.

#include "platform/handles/handles.h"

#include <QRect>
#include <QSize>

class QPainter;

namespace platform {

// Draws image `index` of the list into `target` (logical pixels). Returns false, drawing nothing,
// when the handle names no image list or the index is outside it.
bool DrawImageListImage(QPainter& painter, Handle hIml, int index, const QRect& target);
// The list's image size in pixels; an empty size when the handle names no image list.
QSize ImageListImageSize(Handle hIml);
// The number of images; 0 when the handle names no image list.
int ImageListImageCount(Handle hIml);

} // namespace platform

#include <QIcon>
#include <vector>

namespace platform {

// Creates an image list of images of one size from icons (each drawn at that size, sharper where
// the icon has larger pixmaps and the screen is dense). The caller owns it.
Handle CreateImageList(QSize imageSize, const std::vector<QIcon>& images);
// Destroys an image list created by CreateImageList; false when the handle names none (or names a
// list the platform owns, such as the system image list).
bool DestroyImageList(Handle hIml);

} // namespace platform
