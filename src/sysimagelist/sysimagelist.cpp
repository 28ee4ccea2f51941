// cONDOSysImageList over the stand-in platform's file-information lookup, image lists, device
// contexts and OLE pictures. Decisions the class leaves open: an icon or bitmap that no picture
// could be made of is destroyed here rather than leaked, and a strip's background of a colour that
// does not translate is what a brush of -1 gives (white).

#include "sysimagelist/sysimagelist.h"

#include "platform/gdi/fileinfo.h"
#include "platform/gdi/gdi.h"
#include "platform/runtime/errors.h"
#include "sysimagelist/keys.h"

using namespace platform;

namespace {

// Create and ItemIndex both compare the icon width with this, so the list and the indices looked
// up for it are of the same size: width 16 asks for small icons, 32 and 48 for large ones.
constexpr std::int32_t kLargeIconWidth = 32;

// Device contexts and the selected bitmap of a strip, released on every way out of it.
struct StripObjects {
    // In each field 0 means not obtained, and the destructor skips it.
    Handle displayDc = 0;
    Handle memoryDc = 0;
    Handle bitmap = 0;
    Handle replaced = 0; // what the bitmap replaced in the memory context, while it is selected

    StripObjects() = default;
    StripObjects(const StripObjects&) = delete;
    StripObjects& operator=(const StripObjects&) = delete;
    // The order matters: GDI does not delete a bitmap that is still selected, so the old one goes
    // back first, while the memory context still exists.
    ~StripObjects() {
        if (replaced != 0)
            SelectObject(memoryDc, replaced);
        if (bitmap != 0)
            DeleteObject(bitmap);
        if (memoryDc != 0)
            DeleteDC(memoryDc);
        if (displayDc != 0)
            DeleteDC(displayDc);
    }
};

} // namespace

cONDOSysImageList::~cONDOSysImageList() {
    Destroy();
}

std::int32_t cONDOSysImageList::SystemColourDepth() const {
    const Handle hdc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const std::int32_t bits = GetDeviceCaps(hdc, BITSPIXEL);
    DeleteDC(hdc);
    return bits;
}

// Any lookup with SHGFI_SYSICONINDEX returns the system list's handle, so the index found for
// ".txt" is ignored. SHGFI_USEFILEATTRIBUTES means that no such file has to exist. After a failure
// the handle stays 0, because Destroy ran first.
bool cONDOSysImageList::Create() {
    Destroy();
    std::uint32_t flags = SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES;
    if (m_lIconSizeX < kLargeIconWidth)
        flags |= SHGFI_SMALLICON;
    SHFILEINFOA info;
    const std::uint32_t handle = SHGetFileInfoA(".txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), flags);
    if (handle == 0 || handle == 0xFFFFFFFFu)
        return false;
    m_hIml = handle;
    return true;
}

// The system owns this list and shares it, so the handle is only forgotten; ImageList_Destroy must
// not be called on it.
void cONDOSysImageList::Destroy() {
    m_hIml = 0;
}

void cONDOSysImageList::DrawImage(const Variant& vKey, Handle hdc, std::int16_t xPixels, std::int16_t yPixels,
                                  bool bSelected, bool bCut, bool bDisabled, OleColor oCutDitherColour,
                                  Handle hExternalIml) const {
    // The key is resolved without the disk even when hExternalIml is given; the index found is
    // then used in that external list.
    const std::int32_t index = ItemIndex(vKey, false);
    if (index < 0)
        return;
    const Handle list = hExternalIml != 0 ? hExternalIml : m_hIml;
    const std::uint32_t style = (bSelected || bCut) ? (ILD_TRANSPARENT | ILD_BLEND50) : ILD_TRANSPARENT;
    const int x = xPixels;
    const int y = yPixels;
    // Cut is tested before disabled, so an item that is both is drawn as cut. Selection changes
    // only the plain drawing, through the blend in style.
    if (bCut) {
        std::int32_t colour = TranslateColor(oCutDitherColour);
        if (colour == -1)
            colour = static_cast<std::int32_t>(GetSysColor(COLOR_WINDOW));
        ImageList_DrawEx(list, index, hdc, x, y, 0, 0, CLR_NONE, static_cast<std::uint32_t>(colour), style);
    } else if (bDisabled) {
        // Image lists have no disabled style, so a temporary icon goes through DrawStateA.
        // ImageList_GetIcon makes a new icon, which has to be destroyed here.
        const Handle icon = ImageList_GetIcon(list, index, ILD_NORMAL);
        DrawStateA(hdc, 0, nullptr, static_cast<std::intptr_t>(icon), 0, x, y, m_lIconSizeX, m_lIconSizeY,
                   DST_ICON | DSS_DISABLED);
        DestroyIcon(icon);
    } else {
        ImageList_Draw(list, index, hdc, x, y, style);
    }
}

// Number keys are returned without a lookup or a check against the list's size: "3" gives 3, "2.5"
// gives 2 and an empty key gives 0. A number beyond 32 bits throws OverflowError. A name whose
// lookup fails gives 0, which passes the callers' test for negative indices.
std::int32_t cONDOSysImageList::ItemIndex(const Variant& vKey, bool bForceLoadFromDisk) const {
    if (const auto number = sysimagelist::NumberOfKey(vKey))
        return sysimagelist::IndexOfNumber(*number);
    std::uint32_t flags = SHGFI_SYSICONINDEX;
    if (m_lIconSizeX < kLargeIconWidth)
        flags |= SHGFI_SMALLICON;
    // With this flag the shell goes by the name and the attributes passed, so the file need not
    // exist; without it the real file is read.
    if (!bForceLoadFromDisk)
        flags |= SHGFI_USEFILEATTRIBUTES;
    // Kept in a local because constData() points into it during the call.
    const QByteArray name = std::get<QString>(vKey).toUtf8();
    SHFILEINFOA info;
    if (SHGetFileInfoA(name.constData(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), flags) != 0)
        return info.iIcon;
    return 0;
}

PictureRef cONDOSysImageList::ItemPicture(const Variant& vKey) const {
    const std::int32_t index = ItemIndex(vKey, false);
    if (index < 0)
        return nullptr;
    const Handle icon = ImageList_GetIcon(m_hIml, index, ILD_TRANSPARENT);
    if (icon == 0)
        return nullptr;
    // A picture that was made owns the icon; otherwise it is still ours to destroy.
    PictureRef picture = IconToPicture(icon);
    if (!picture)
        DestroyIcon(icon);
    return picture;
}

// The caller owns the returned icon and must destroy it; 0 means there is none.
Handle cONDOSysImageList::ItemCopyOfIcon(const Variant& vKey) const {
    const std::int32_t index = ItemIndex(vKey, false);
    if (index < 0)
        return 0;
    return ImageList_GetIcon(m_hIml, index, ILD_TRANSPARENT);
}

// Empties nothing: it fetches the system list again, and if that fails the handle is left at 0.
void cONDOSysImageList::Clear() {
    Create();
}

// Draws one image per key, left to right in key order, on a filled background: three keys at 16 x
// 16 give a 48 x 16 bitmap with images at x = 0, 16 and 32.
PictureRef cONDOSysImageList::ImagePictureStrip(const std::optional<cONDOKeyArray>& vKeys,
                                                OleColor oBackColor, bool bForceLoadFromDisk) const {
    if (m_hIml == 0 || !vKeys || vKeys->Items.empty())
        return nullptr;
    // Counted in 64 bits: the array's size is what bounds it, and the product is checked below.
    const std::int64_t count = static_cast<std::int64_t>(vKeys->Items.size());

    StripObjects objects;
    objects.displayDc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    objects.memoryDc = CreateCompatibleDC(objects.displayDc);
    if (objects.memoryDc == 0)
        return nullptr;

    // At width 32, 67,108,864 keys make 2,147,483,648 pixels, one more than INT32_MAX, and throw.
    // StripObjects then releases the contexts already made.
    const std::int64_t width64 = count * m_lIconSizeX;
    if (count > INT32_MAX || width64 < INT32_MIN || width64 > INT32_MAX)
        throw OverflowError();
    const auto width = static_cast<std::int32_t>(width64);
    const std::int32_t height = m_lIconSizeY;

    // Compatible with the display, not the memory context, so that it has the screen's colours.
    objects.bitmap = CreateCompatibleBitmap(objects.displayDc, width, height);
    if (objects.bitmap == 0)
        return nullptr;
    objects.replaced = SelectObject(objects.memoryDc, objects.bitmap);
    if (objects.replaced == 0)
        return nullptr;

    const std::int32_t colour = TranslateColor(oBackColor);
    const Handle brush = CreateSolidBrush(static_cast<std::uint32_t>(colour));
    FillRect(objects.memoryDc, RECT{0, 0, width, height}, brush);
    DeleteObject(brush);

    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t index = ItemIndex(vKeys->Items[static_cast<std::size_t>(i)], bForceLoadFromDisk);
        ImageList_Draw(m_hIml, index, objects.memoryDc, static_cast<int>(i * m_lIconSizeX), 0,
                       ILD_TRANSPARENT);
    }

    // The bitmap must leave the memory context before a picture takes it over; clearing replaced
    // keeps the destructor from selecting it back a second time.
    SelectObject(objects.memoryDc, objects.replaced);
    objects.replaced = 0;
    PictureRef picture = BitmapToPicture(objects.bitmap);
    if (picture)
        objects.bitmap = 0; // the picture owns it now
    return picture;
}

// Passing true makes the picture the icon's owner. On a null result the handle remains the
// caller's, as ItemPicture expects.
PictureRef cONDOSysImageList::IconToPicture(Handle hIcon) const {
    if (hIcon == 0)
        return nullptr;
    PICTDESC desc;
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = PICTYPE_ICON;
    desc.icon = PICTDESC_ICON{hIcon};
    PictureRef picture;
    OleCreatePictureIndirect(&desc, true, picture);
    return picture;
}

PictureRef cONDOSysImageList::BitmapToPicture(Handle hBmp) const {
    if (hBmp == 0)
        return nullptr;
    PICTDESC desc;
    desc.cbSizeofstruct = sizeof(PICTDESC);
    desc.picType = PICTYPE_BITMAP;
    // The 0 is the palette handle: the bitmap comes with none.
    desc.bmp = PICTDESC_BMP{hBmp, 0};
    PictureRef picture;
    OleCreatePictureIndirect(&desc, true, picture);
    return picture;
}

// A translated colour has a zero top byte, so -1 cannot be mistaken for one: white is 0x00FFFFFF,
// or 16777215.
std::int32_t cONDOSysImageList::TranslateColor(OleColor clr, const Handle& hPal) const {
    std::uint32_t value = 0;
    if (OleTranslateColor(clr, hPal, &value) != S_OK)
        return -1;
    return static_cast<std::int32_t>(value);
}
