#pragma once
// Drawing objects: device contexts, bitmaps, brushes and icons by handle, the functions that make,
// draw with and release them, and the system and OLE colour functions. Each kind of object lives
// in a handle table of its own, whose live count tests read to prove that nothing leaked.

#include "platform/handles/handles.h"
#include "platform/handles/syscolors.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Image-list drawing styles and colours.
constexpr std::uint32_t ILD_NORMAL = 0x0;
constexpr std::uint32_t ILD_TRANSPARENT = 0x1;
constexpr std::uint32_t ILD_BLEND25 = 0x2;
constexpr std::uint32_t ILD_FOCUS = ILD_BLEND25;
constexpr std::uint32_t ILD_BLEND50 = 0x4;
constexpr std::uint32_t ILD_SELECTED = ILD_BLEND50;
constexpr std::uint32_t CLR_NONE = 0xFFFFFFFFu;
constexpr std::uint32_t CLR_DEFAULT = 0xFF000000u;

// DrawStateA: what is drawn and how.
constexpr std::uint32_t DST_ICON = 0x3;
constexpr std::uint32_t DSS_NORMAL = 0x0;
constexpr std::uint32_t DSS_DISABLED = 0x20;

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Device contexts. CreateDCA knows the driver "DISPLAY" only (the screen; drawing onto it shows
// nothing). A memory context starts with a 1 x 1 monochrome bitmap, so a bitmap made compatible
// with it is monochrome; one made compatible with the display has the screen's colour format.
Handle CreateDCA(const char* driver, const char* device, const char* output, const void* initData);
Handle CreateCompatibleDC(Handle hdc);
bool DeleteDC(Handle hdc);
int GetDeviceCaps(Handle hdc, int index);

// Bitmaps and brushes. SelectObject returns the object of the same kind that the selected one
// replaces (a stock object at first), 0 on failure; a bitmap can be selected into one memory
// context at a time. DeleteObject refuses an object that is still selected into a context.
Handle CreateCompatibleBitmap(Handle hdc, int width, int height);
// A brush of a colour reference: only its low 24 bits, the RGB value, count.
Handle CreateSolidBrush(std::uint32_t colour);
Handle SelectObject(Handle hdc, Handle object);
bool DeleteObject(Handle object);
// Fills with a brush handle, or with a system colour given as its index + 1.
int FillRect(Handle hdc, const RECT& rect, Handle brush);

// The colour of a pixel of the context's bitmap as 0x00BBGGRR; CLR_INVALID outside it or for the
// display.
constexpr std::uint32_t CLR_INVALID = 0xFFFFFFFFu;
std::uint32_t GetPixel(Handle hdc, int x, int y);

// Icons.
bool DestroyIcon(Handle hIcon);
// The drawing callback of DrawStateA; only DST_ICON is drawn, which needs none.
using DRAWSTATEPROC = int (*)(Handle hdc, std::intptr_t lData, std::uintptr_t wData, int cx, int cy);
// Draws the icon given as lData at (x, y), cx x cy pixels (0: the icon's own size); DSS_DISABLED
// draws it greyed.
bool DrawStateA(Handle hdc, Handle brush, DRAWSTATEPROC callback, std::intptr_t lData, std::uintptr_t wData,
                int x, int y, int cx, int cy, std::uint32_t flags);

// Image lists drawn into device contexts. ILD_BLEND50 (ILD_BLEND25) draws the image half (a
// quarter) blended with the foreground colour: CLR_DEFAULT is the highlight colour, CLR_NONE the
// destination. The background colour fills the cell first unless it is CLR_NONE or CLR_DEFAULT or
// the style has ILD_TRANSPARENT. Width and height 0 draw at the list's image size.
bool ImageList_Draw(Handle hIml, int index, Handle hdc, int x, int y, std::uint32_t style);
bool ImageList_DrawEx(Handle hIml, int index, Handle hdc, int x, int y, int dx, int dy, std::uint32_t rgbBk,
                      std::uint32_t rgbFg, std::uint32_t style);
// A new icon of the image, at the list's image size; the caller destroys it with DestroyIcon.
Handle ImageList_GetIcon(Handle hIml, int index, std::uint32_t flags);

// Colours.
// The system colour as 0x00BBGGRR; 0 for an unknown index.
std::uint32_t GetSysColor(int index);

} // namespace platform

namespace platform::gdi {

enum class Kind { DeviceContext, Bitmap, Brush, Icon, ImageList };
// Objects of a kind that a caller made and has not yet released. Objects the platform owns (stock
// objects, the system image list) do not count.
std::size_t LiveObjects(Kind kind);

} // namespace platform::gdi
