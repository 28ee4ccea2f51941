/*
 * Starts the program; FirstPlace() needs no window, so the events window can be placed before
 * frmSylvar exists.
 */
#include "shell/mmain.h"

#include "eventlog/frmevents.h"
#include "shell/frmsylvar.h"

#include <memory>

void Main() {
    auto events = platform::Form::DefaultInstance<frmEvents>();
    events->SetPlaceBelow(frmSylvar::FirstPlace());
    events->Load();
    events->Show();
    events->Refresh();

    auto main = std::make_shared<frmSylvar>();
    main->Show();
}
