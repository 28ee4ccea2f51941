// The events window. Its design is stored here; its tree is refitted at every Resize, skipping any
// step that fails, so a minimised or tiny window leaves the tree as it was and reports nothing.
//
// Where it first appears is ours to choose: below the first main window's place, its left edges
// aligned, so that neither window hides the other at start-up; where that would reach past the
// screen's bottom (a large scale factor, a small screen) it moves up just enough to fit, over the
// main window. Its stored size is kept.

#include "eventlog/frmevents.h"

#include "platform/forms/placement.h"
#include "platform/forms/screen.h"
#include "platform/runtime/font.h"
#include "platform/runtime/numtext.h"
#include "treecontrol/propertybag.h"
#include "treecontrol/treeview.h"

#include <exception>

namespace {

// Twips between the main window's stored client bottom (6375) and this window's stored client top:
// room for the frames and for one window opened by "&New...".
constexpr double kRoomBelowMain = 825;

platform::FormDesign EventsDesign() {
    platform::FormDesign design;
    design.caption = QStringLiteral("Events");
    design.clientLeft = 1845;                 // the main window's stored client left
    design.clientTop = 6375 + kRoomBelowMain; // the main window's stored client bottom plus room
    design.clientWidth = 3525;
    design.clientHeight = 3735;
    return design;
}

ondo::PropertyBag EventsTreeDesign() {
    ondo::PropertyBag bag;
    bag.Set(QStringLiteral("_extentx"), std::int32_t{4260})
        .Set(QStringLiteral("_extenty"), std::int32_t{6165})
        .Set(QStringLiteral("fullrowselect"), true)
        .Set(QStringLiteral("style"), std::int32_t{1})
        .Set(QStringLiteral("font"), *platform::MakeFont(QStringLiteral("Tahoma"), 8.25));
    return bag;
}

} // namespace

frmEvents::frmEvents() : Form("frmEvents", EventsDesign()) {}

frmEvents::~frmEvents() = default;

QRect frmEvents::PlaceOnLoad(const QRect& designed) {
    QRect place = designed;
    if (m_above)
        place.moveTopLeft(QPoint(m_above->left(), m_above->top() + m_above->height() +
                                                      platform::TwipsToPixelsY(kRoomBelowMain)));
    return platform::KeptWithin(place, platform::AvailableScreenArea());
}

void frmEvents::BuildControls(QWidget* client) {
    auto* tree = new ondo::TreeView(client);
    tree->SetName(QStringLiteral("tvwEvents"));
    // A screen reader names the log by what it holds, not by the control's name in the code.
    tree->setAccessibleName(QStringLiteral("Events"));
    tree->ReadProperties(EventsTreeDesign());
    tree->Move(60, 60, 2415, 3495);
    tree->SetTabIndex(0);
    m_tvwEvents = tree;
}

void frmEvents::ForgetControls() {
    // The unload may have let a log call load the window again before this runs (a focus change
    // while the old window was going away); the new window's tree stays.
    if (m_tvwEvents && m_tvwEvents->window() != Window())
        m_tvwEvents = nullptr;
}

void frmEvents::LogEvent(const platform::Control& ctl, QString sEventName, QString sParams) {
    // Touching the log tree of an unloaded window loads it, hidden.
    Load();
    ondo::Node group = ControlNode(ctl);
    const QString key = NextKey();
    QString text = sEventName;
    if (sParams.size() >= 1)
        text += QStringLiteral(" (") + sParams + QStringLiteral(")");
    ondo::Node entry = group.Children().Add(ondo::Node(), ondo::tvwChild, key, text, -1, -1);
    entry.SetSelected(true);
    entry.EnsureVisible();
}

ondo::Node frmEvents::ControlNode(const platform::Control& ctl) {
    ondo::Nodes nodes = m_tvwEvents->GetNodes();
    if (nodes.Exists(ctl.Name()))
        return nodes.Item(ctl.Name());
    return nodes.Add(ondo::Node(), ondo::tvwChild, ctl.Name(), ctl.Name(), -1, -1);
}

QString frmEvents::NextKey() {
    m_lKeyCount += 1;
    return QStringLiteral("C") + platform::IntText(m_lKeyCount);
}

void frmEvents::OnResize() {
    ondo::TreeView* tree = m_tvwEvents.data();
    if (!tree)
        return;
    float left = 0, top = 0, width = 0, height = 0;
    try {
        left = static_cast<float>(tree->Left());
        top = static_cast<float>(tree->Top());
        width = static_cast<float>(ScaleWidth());
        height = static_cast<float>(ScaleHeight());
    } catch (const std::exception&) {
        return; // without the margins there is nothing to place the tree by
    }
    try {
        tree->Move(left, top, width - 2.0f * left, height - 2.0f * top);
    } catch (const std::exception&) {
        // A size the tree refuses (a minimised or too small window): the tree stays as it was.
    }
}
