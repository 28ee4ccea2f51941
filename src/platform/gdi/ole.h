#pragma once
// OLE pictures and colours. A picture stands for the IPicture interface: shared by reference and
// released with its last reference, when it destroys the icon or bitmap it was given to own.

#include "platform/handles/handles.h"
#include "platform/handles/syscolors.h"

#include <QImage>
#include <cstdint>
#include <memory>

namespace platform {

using HRESULT = std::int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);

constexpr std::uint32_t PICTYPE_UNINITIALIZED = 0xFFFFFFFFu;
constexpr std::uint32_t PICTYPE_NONE = 0;
constexpr std::uint32_t PICTYPE_BITMAP = 1;
constexpr std::uint32_t PICTYPE_METAFILE = 2;
constexpr std::uint32_t PICTYPE_ICON = 3;

struct PICTDESC_BMP {
    Handle hbitmap;
    Handle hpal;
};
struct PICTDESC_ICON {
    Handle hicon;
};
struct PICTDESC_WMF {
    Handle hmeta;
    std::int32_t xExt;
    std::int32_t yExt;
};
// What a picture is made from: the member of the union that picType names is the one in use.
struct PICTDESC {
    std::uint32_t cbSizeofstruct = 0;
    std::uint32_t picType = PICTYPE_NONE;
    union {
        PICTDESC_BMP bmp;
        PICTDESC_ICON icon;
        PICTDESC_WMF wmf;
    };
};
static_assert(sizeof(PICTDESC) == 20);

class Picture {
public:
    Picture(std::uint32_t type, platform::Handle handle, bool owns)
        : m_type(type), m_handle(handle), m_owns(owns) {}
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    std::uint32_t Type() const { return m_type; }
    platform::Handle Handle() const { return m_handle; }
    // Size in pixels; 0 when the icon or bitmap is gone.
    int Width() const;
    int Height() const;
    // What the picture shows; a null image when the icon or bitmap is gone.
    QImage Image() const;

private:
    std::uint32_t m_type;
    platform::Handle m_handle;
    bool m_owns;
};

using PictureRef = std::shared_ptr<Picture>;

// Makes a picture of an icon or a bitmap. With fOwn the picture owns the handle and destroys it
// with its last reference. Fails (E_INVALIDARG, no picture) for a wrong cbSizeofstruct, a type
// other than icon or bitmap, or a handle that names no object of that type.
HRESULT OleCreatePictureIndirect(const PICTDESC* desc, bool fOwn, PictureRef& picture);

// RGB values pass; system colours resolve through the palette; anything else fails (E_INVALIDARG).
// The palette is not used.
HRESULT OleTranslateColor(OleColor clr, Handle hpal, std::uint32_t* rgb);

} // namespace platform
