#pragma once
// cONDOSysImageList: the shell's system image list by handle, the index of a key's icon in it, its
// icons drawn in the normal, selected, cut and disabled looks, icon copies, pictures of icons and a
// picture of a row of icons. It owns no icons and never changes the list.

#include "platform/gdi/ole.h"
#include "platform/handles/handles.h"
#include "platform/runtime/variant.h"

#include <cstdint>
#include <optional>
#include <vector>

// A one-dimensional array of keys with any lower bound.
struct cONDOKeyArray {
    std::int32_t LowerBound = 0;
    std::vector<platform::Variant> Items;
};

class cONDOSysImageList {
public:
    cONDOSysImageList() = default;
    ~cONDOSysImageList();
    cONDOSysImageList(const cONDOSysImageList&) = delete;
    cONDOSysImageList& operator=(const cONDOSysImageList&) = delete;

    // Bits per pixel of the display.
    std::int32_t SystemColourDepth() const;
    // Obtains the small or large system list (by IconSizeX); true when a handle was obtained.
    bool Create();
    // Gives up the held handle; releases nothing.
    void Destroy();
    void DrawImage(const platform::Variant& vKey, platform::Handle hdc, std::int16_t xPixels,
                   std::int16_t yPixels, bool bSelected = false, bool bCut = false, bool bDisabled = false,
                   platform::OleColor oCutDitherColour = 0x80000005u,
                   platform::Handle hExternalIml = 0) const;
    std::int32_t IconSizeX() const { return m_lIconSizeX; }
    void SetIconSizeX(std::int32_t lSizeX) { m_lIconSizeX = lSizeX; }
    std::int32_t IconSizeY() const { return m_lIconSizeY; }
    void SetIconSizeY(std::int32_t lSizeY) { m_lIconSizeY = lSizeY; }
    // The key's index: a number (or a text that is one) as it is, else the looked-up icon of the
    // name; 0 when the lookup fails. Throws platform::OverflowError for a number outside 32 bits.
    std::int32_t ItemIndex(const platform::Variant& vKey, bool bForceLoadFromDisk = false) const;
    platform::PictureRef ItemPicture(const platform::Variant& vKey) const;
    // A new icon that the caller destroys with DestroyIcon; 0 when there is none.
    platform::Handle ItemCopyOfIcon(const platform::Variant& vKey) const;
    void Clear();
    platform::Handle hIml() const { return m_hIml; }
    // The icons of the keys side by side on a filled background; no picture without a held list or
    // keys. Throws platform::OverflowError when the strip's width overflows 32 bits.
    platform::PictureRef ImagePictureStrip(const std::optional<cONDOKeyArray>& vKeys,
                                           platform::OleColor oBackColor = 0x8000000Fu,
                                           bool bForceLoadFromDisk = false) const;
    // A picture that owns the icon (bitmap) from now on; no picture for handle 0 or when none can be
    // made, and the handle then stays the caller's.
    platform::PictureRef IconToPicture(platform::Handle hIcon) const;
    platform::PictureRef BitmapToPicture(platform::Handle hBmp) const;
    // The RGB value of an OLE colour, or -1 when it does not translate.
    std::int32_t TranslateColor(platform::OleColor clr, const platform::Handle& hPal = 0) const;

private:
    platform::Handle m_hIml = 0;
    std::int32_t m_lIconSizeX = 16;
    std::int32_t m_lIconSizeY = 16;
};
