#pragma once
// What the program's tree view keeps beside the core: the platform image list as the core's image
// source, and the values the program reads back as it set them (the font object, the drag
// auto-expand number, the image list handle) with the events gate.

#include "platform/handles/handles.h"
#include "platform/runtime/font.h"
#include "treecontrol/treeview.h"
#include <OndoTreeView/imagesource.h>

#include <cstdint>

namespace ondo {

// The images of a platform image list, drawn as the image list draws them.
class ImageListSource : public OndoTreeView::ImageSource {
public:
    platform::Handle list = 0;
    int count() const override;
    QSize size() const override;
    void paint(QPainter* painter, const QRect& rect, int index, Mode mode) const override;
};

struct TreeView::Binding {
    ImageListSource images;
    platform::FontObject font;
    std::int32_t dragAutoExpand = 0;
    bool eventsSuppressed = false;
};

} // namespace ondo
