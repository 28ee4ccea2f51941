#pragma once
// The file-information lookup and the system image list behind it: one process-wide list of small
// (16 px) and one of large (32 px) icons sharing one index space, starting with a fixed head; any
// other icon takes the next index the first time a lookup needs it.

#include "platform/handles/handles.h"

#include <QString>
#include <cstdint>

namespace platform {

constexpr std::uint32_t SHGFI_LARGEICON = 0x0;
constexpr std::uint32_t SHGFI_SMALLICON = 0x1;
constexpr std::uint32_t SHGFI_USEFILEATTRIBUTES = 0x10;
constexpr std::uint32_t SHGFI_SYSICONINDEX = 0x4000;

constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

constexpr int MAX_PATH = 260;

struct SHFILEINFOA {
    Handle hIcon = 0;
    std::int32_t iIcon = 0;
    std::uint32_t dwAttributes = 0;
    char szDisplayName[MAX_PATH] = {};
    char szTypeName[80] = {};
};
static_assert(sizeof(SHFILEINFOA) == 352);

// The fixed head of the system image list, the same on every machine.
enum SystemIconIndex : int {
    kIconGenericFile = 0,
    kIconTextDocument = 1,
    kIconApplication = 2,
    kIconFolder = 3,
    kIconOpenFolder = 4,
    kIconRemovableDrive = 5,
    kIconHardDisk = 6,
    kIconOpticalDrive = 7,
    kIconNetworkServer = 8,
    kIconComputer = 9,
    kSystemIconHeadCount = 10,
};

// Looks up the icon of a path (UTF-8) and puts its system image list index in iIcon. With
// SHGFI_USEFILEATTRIBUTES the icon comes from the name alone (FILE_ATTRIBUTE_DIRECTORY in the
// attributes makes it a folder); without it the item on disk is examined and a name that does not
// exist fails. A "::{GUID}" path of a virtual folder of the shell namespace gives that folder's icon.
// An empty name fails. Returns, with SHGFI_SYSICONINDEX, the small (SHGFI_SMALLICON) or large
// system image list's handle, otherwise 1; 0 on failure. The record is left alone on failure.
// Needs a QGuiApplication.
std::uint32_t SHGetFileInfoA(const char* path, std::uint32_t fileAttributes, SHFILEINFOA* info,
                             std::uint32_t infoSize, std::uint32_t flags);

} // namespace platform

namespace platform::gdi {

// The icon theme the system image list draws from (set to Adwaita, when installed, if the desktop
// names none).
QString SystemIconThemeName();

// For tests: a shell that has no system image list to give, so lookups fail.
void SetSystemImageListAvailable(bool available);

} // namespace platform::gdi
