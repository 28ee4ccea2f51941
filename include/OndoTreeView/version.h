#pragma once
// The library's version, twice: as the macros of the headers a program was built with, and as the
// string of the library it runs with.

#include <OndoTreeView/ondotreeview_export.h>
#include <OndoTreeView/ondotreeview_version.h>

#include <QString>

/// \file
/// The version of the headers comes as macros from <OndoTreeView/ondotreeview_version.h>, which
/// this header includes: ONDOTREEVIEW_VERSION_MAJOR, ONDOTREEVIEW_VERSION_MINOR and
/// ONDOTREEVIEW_VERSION_PATCH as numbers, ONDOTREEVIEW_VERSION as one number,
/// (major << 16) | (minor << 8) | patch, to compare against, and ONDOTREEVIEW_VERSION_STRING as
/// "major.minor.patch". version() answers for the library that is loaded.

namespace OndoTreeView {

/// The version of the library the program runs with, as "major.minor.patch". It can be later than
/// ONDOTREEVIEW_VERSION_STRING of the headers the program was built with, within the same major
/// version.
ONDOTREEVIEW_EXPORT QString version();

} // namespace OndoTreeView
