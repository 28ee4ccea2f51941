#pragma once
// The main window's stored design: the window itself, the settings its four trees store, and the
// captions of its hidden menu.

#include "platform/forms/forms.h"
#include "treecontrol/propertybag.h"

#include <QString>
#include <vector>

namespace sylvar {

platform::FormDesign MainWindowDesign();
platform::FontObject DesignFont(); // "Tahoma" 8.25 pt, normal weight, character set 0

enum class DesignTree { Demo, Colours, Numbers, History };
// The design-time settings a tree stores, in stored order.
ondo::PropertyBag TreeDesign(DesignTree tree);

// The stored settings of the image-list control ondoImageList1.
ondo::PropertyBag ImageListDesign();

// The stored captions of mnuContext(0)..(4).
std::vector<QString> ContextMenuCaptions();

} // namespace sylvar
