// The version of this build of the library, for programs that ask at run time.
#include <OndoTreeView/version.h>

namespace OndoTreeView {

QString version() {
    return QStringLiteral(ONDOTREEVIEW_VERSION_STRING);
}

} // namespace OndoTreeView
