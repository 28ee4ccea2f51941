#pragma once
// The core's internal names the binding works with, declared once into the binding's namespace so
// its files name them as their own, and the conversions of the program's colours to the core's.

#include "ondotreeview/captiontext.h"
#include "ondotreeview/nodecolours.h"
#include "ondotreeview/nodedata.h"
#include "ondotreeview/treecontroller.h"
#include "ondotreeview/treelayout.h"
#include "ondotreeview/treelistener.h"
#include "ondotreeview/treemodel.h"
#include "ondotreeview/typeahead.h"
#include "platform/handles/syscolors.h"
#include <OndoTreeView/colour.h>

namespace ondo {

using OndoTreeView::CaptionText;
using OndoTreeView::ChildList;
using OndoTreeView::Colour;
using OndoTreeView::ColourRoles;
using OndoTreeView::ControllerHost;
using OndoTreeView::ControllerOptions;
using OndoTreeView::FindShownByPrefix;
using OndoTreeView::HitInfo;
using OndoTreeView::HitPart;
using OndoTreeView::kChecked;
using OndoTreeView::kExpanded;
using OndoTreeView::KeyIndex;
using OndoTreeView::kHasKey;
using OndoTreeView::kHitButton;
using OndoTreeView::kHitCheckBox;
using OndoTreeView::kHitIcon;
using OndoTreeView::kHitIndent;
using OndoTreeView::kHitLabel;
using OndoTreeView::kHitNowhere;
using OndoTreeView::kHitRight;
using OndoTreeView::kIsRoot;
using OndoTreeView::kKeyDup;
using OndoTreeView::kMaxDrawnChars;
using OndoTreeView::kOptionA;
using OndoTreeView::kOptionB;
using OndoTreeView::kOwnStrings;
using OndoTreeView::kRemoved;
using OndoTreeView::LayoutOptions;
using OndoTreeView::NodeColour;
using OndoTreeView::NodeData;
using OndoTreeView::NodeExtra;
using OndoTreeView::NodeFlag;
using OndoTreeView::OneLineCaption;
using OndoTreeView::PressState;
using OndoTreeView::RawFontCache;
using OndoTreeView::RolesOf;
using OndoTreeView::RootData;
using OndoTreeView::RowBoxes;
using OndoTreeView::RowState;
using OndoTreeView::StateNumbered;
using OndoTreeView::TreeColour;
using OndoTreeView::TreeColours;
using OndoTreeView::TreeController;
using OndoTreeView::TreeEvent;
using OndoTreeView::TreeLayout;
using OndoTreeView::TreeListener;
using OndoTreeView::TreeModel;
using OndoTreeView::TypeAhead;

// A colour in the program's form (0x00BBGGRR, or 0x80000000 + a system colour index) as the core
// keeps it: a system colour becomes the palette slot it follows, so a palette change recolours it;
// the value itself rides along as the tag, so it reads back exactly. A value that names no colour is
// kept as a tag only and drawn as the fall-back.
Colour CoreColour(platform::OleColor colour);
// The program's value of a colour the binding gave the core.
inline platform::OleColor ProgramColour(const Colour& colour) {
    return colour.tag();
}
// The tree-wide colours of a new tree, in the program's system colours.
TreeColours ProgramTreeColours();

} // namespace ondo
