// Pictures that own or borrow an icon or bitmap handle, and the translation of OLE colours.

#include "platform/gdi/ole.h"

#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

namespace platform {

using namespace gdi;

// A borrowed handle is left for its maker to release. An owned bitmap has to be out of any device
// context by now, because DeleteObject refuses one that is still selected.
Picture::~Picture() {
    if (!m_owns)
        return;
    if (m_type == PICTYPE_ICON)
        DestroyIcon(m_handle);
    else if (m_type == PICTYPE_BITMAP)
        DeleteObject(m_handle);
}

// The handle is looked up on every call and no object pointer is kept, so an icon or bitmap
// destroyed elsewhere gives 0 here. Any type other than icon is looked up as a bitmap.
int Picture::Width() const {
    if (m_type == PICTYPE_ICON) {
        const auto* icon = Icons().Get(m_handle);
        return icon ? icon->size.width() : 0;
    }
    const auto* bmp = Bitmaps().Get(m_handle);
    return bmp ? bmp->image.width() : 0;
}

int Picture::Height() const {
    if (m_type == PICTYPE_ICON) {
        const auto* icon = Icons().Get(m_handle);
        return icon ? icon->size.height() : 0;
    }
    const auto* bmp = Bitmaps().Get(m_handle);
    return bmp ? bmp->image.height() : 0;
}

QImage Picture::Image() const {
    if (m_type == PICTYPE_ICON) {
        const auto* icon = Icons().Get(m_handle);
        // Rendered at a device pixel ratio of 1, so the image has the same pixel size that Width
        // and Height report.
        return icon ? RenderIcon(icon->icon, icon->size) : QImage();
    }
    const auto* bmp = Bitmaps().Get(m_handle);
    return bmp ? bmp->image : QImage();
}

HRESULT OleCreatePictureIndirect(const PICTDESC* desc, bool fOwn, PictureRef& picture) {
    // Cleared before any check, so a failed call never leaves an earlier picture in place.
    picture.reset();
    if (!desc)
        return E_POINTER;
    if (desc->cbSizeofstruct != sizeof(PICTDESC))
        return E_INVALIDARG;
    Handle handle = 0;
    // picType decides which union member is read, and 0 can mark failure because no table hands it
    // out.
    if (desc->picType == PICTYPE_ICON && Icons().Get(desc->icon.hicon))
        handle = desc->icon.hicon;
    else if (desc->picType == PICTYPE_BITMAP && Bitmaps().Get(desc->bmp.hbitmap))
        handle = desc->bmp.hbitmap;
    if (handle == 0)
        return E_INVALIDARG;
    // fOwn takes effect only here; after a failure the handle still belongs to the caller.
    picture = std::make_shared<Picture>(desc->picType, handle, fOwn);
    return S_OK;
}

HRESULT OleTranslateColor(OleColor clr, Handle hpal, std::uint32_t* rgb) {
    (void)hpal;
    const auto colour = ResolveColour(clr);
    if (!colour)
        return E_INVALIDARG;
    // A null rgb is accepted, which leaves a plain test of whether the colour is valid.
    if (rgb)
        *rgb = RgbFromColor(*colour);
    return S_OK;
}

} // namespace platform
