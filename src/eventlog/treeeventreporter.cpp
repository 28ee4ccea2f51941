// Parameter texts of the reported tree events. Numbers go through the platform's number-to-text
// rules; literal pieces are exact (", NewString=" and ", Checked=" with a blank, ",Cancel=" and the
// others without). A node click is logged as "Click", like the control-level click, and told apart
// only by its parameter text.

#include "eventlog/treeeventreporter.h"

#include "eventlog/frmevents.h"
#include "platform/runtime/numtext.h"
#include "treecontrol/treeview.h"

#include <QMimeData>

using platform::BoolText;
using platform::IntText;
using platform::SingleText;

namespace {

// "caption (key)", the text of most node events.
QString NodeText(const ondo::Node& node) {
    // LogEvent puts its own parentheses round this, so expanding the sample node with caption
    // "Sub-item 3" and key "1SUB3" is logged as "Expand (Sub-item 3 (1SUB3))".
    return node.Text() + QStringLiteral(" (") + node.Key() + QStringLiteral(")");
}

// Shared by the three mouse handlers so that their entries keep one layout. The coordinates go
// through SingleText because they arrive as floats, the button and shift state through IntText.
QString MouseText(std::int16_t button, std::int16_t shift, float x, float y) {
    return QStringLiteral("Button=") + IntText(button) + QStringLiteral(",Shift=") + IntText(shift) +
           QStringLiteral(",X=") + SingleText(x) + QStringLiteral(",Y=") + SingleText(y);
}

// Looks up the default instance at each event instead of keeping a pointer. LogEvent then loads
// the window if it is not loaded, and uses the Name of ctl to find or create the group node.
void Log(const platform::Control& ctl, const QString& sEventName, const QString& sParams) {
    platform::Form::DefaultInstance<frmEvents>()->LogEvent(ctl, sEventName, sParams);
}

} // namespace

// With this object as the receiver, Qt drops the connections when either the tree or the reporter
// is destroyed.
TreeEventReporter::TreeEventReporter(ondo::TreeView& tvwDemo, ondo::TreeView& tvwColours, QObject* parent)
    : QObject(parent), m_tvwDemo(&tvwDemo), m_tvwColours(&tvwColours) {
    using T = ondo::TreeView;
    using R = TreeEventReporter;
    connect(&tvwDemo, &T::AfterLabelEdit, this, &R::tvwDemo_AfterLabelEdit);
    connect(&tvwDemo, &T::BeforeCollapse, this, &R::tvwDemo_BeforeCollapse);
    connect(&tvwDemo, &T::BeforeExpand, this, &R::tvwDemo_BeforeExpand);
    connect(&tvwDemo, &T::BeforeLabelEdit, this, &R::tvwDemo_BeforeLabelEdit);
    connect(&tvwDemo, &T::Click, this, &R::tvwDemo_Click);
    connect(&tvwDemo, &T::Collapse, this, &R::tvwDemo_Collapse);
    connect(&tvwDemo, &T::DblClick, this, &R::tvwDemo_DblClick);
    connect(&tvwDemo, &T::DragDropRequest, this, &R::tvwDemo_DragDropRequest);
    connect(&tvwDemo, &T::Expand, this, &R::tvwDemo_Expand);
    connect(&tvwDemo, &T::GotFocus, this, &R::tvwDemo_GotFocus);
    connect(&tvwDemo, &T::KeyDown, this, &R::tvwDemo_KeyDown);
    connect(&tvwDemo, &T::KeyPress, this, &R::tvwDemo_KeyPress);
    connect(&tvwDemo, &T::LostFocus, this, &R::tvwDemo_LostFocus);
    connect(&tvwDemo, &T::MouseDown, this, &R::tvwDemo_MouseDown);
    connect(&tvwDemo, &T::MouseMove, this, &R::tvwDemo_MouseMove);
    connect(&tvwDemo, &T::MouseUp, this, &R::tvwDemo_MouseUp);
    connect(&tvwDemo, &T::NodeCheck, this, &R::tvwDemo_NodeCheck);
    connect(&tvwDemo, &T::NodeClick, this, &R::tvwDemo_NodeClick);
    connect(&tvwDemo, &T::NodeDblClick, this, &R::tvwDemo_NodeDblClick);
    // This handler writes its answer through a reference argument, so it has to run as a direct
    // call, Qt's default within one thread; a queued call could not hand the value back to the
    // tree.
    connect(&tvwDemo, &T::OLEStartDrag, this, &R::tvwDemo_OLEStartDrag);
    connect(&tvwDemo, &T::SelectedNodeChanged, this, &R::tvwDemo_SelectedNodeChanged);
    connect(&tvwColours, &T::NodeCheck, this, &R::tvwColours_NodeCheck);
}

// Fixes the formatting tree as the source, so it must still exist here: the pointer is
// dereferenced to pass the control on.
void TreeEventReporter::LogDemo(const QString& sEventName, const QString& sParams) {
    Log(*m_tvwDemo, sEventName, sParams);
}

// Identifies the node by key, not caption. NewString and Cancel are logged with the values they
// hold when this handler runs, and neither is changed.
void TreeEventReporter::tvwDemo_AfterLabelEdit(ondo::Node node, QString& NewString, bool& Cancel) {
    LogDemo(QStringLiteral("AfterLabelEdit"), node.Key() + QStringLiteral(", NewString=") + NewString +
                                                  QStringLiteral(",Cancel=") + BoolText(Cancel));
}

// The cancel flag is left unnamed because it is neither logged nor set; the entry alone does not
// tell whether the collapse went ahead.
void TreeEventReporter::tvwDemo_BeforeCollapse(ondo::Node node, bool&) {
    LogDemo(QStringLiteral("BeforeCollapse"), NodeText(node));
}

void TreeEventReporter::tvwDemo_BeforeExpand(ondo::Node node, bool&) {
    LogDemo(QStringLiteral("BeforeExpand"), NodeText(node));
}

void TreeEventReporter::tvwDemo_BeforeLabelEdit(ondo::Node node, bool& Cancel) {
    LogDemo(QStringLiteral("BeforeLabelEdit"), node.Key() + QStringLiteral(",Cancel=") + BoolText(Cancel));
}

// Empty parameters make LogEvent leave out the parentheses, so this entry reads just "Click",
// while a node click carries the caption and key after it.
void TreeEventReporter::tvwDemo_Click() {
    LogDemo(QStringLiteral("Click"), QString());
}

void TreeEventReporter::tvwDemo_Collapse(ondo::Node node) {
    LogDemo(QStringLiteral("Collapse"), NodeText(node));
}

void TreeEventReporter::tvwDemo_DblClick() {
    LogDemo(QStringLiteral("DblClick"), QString());
}

void TreeEventReporter::tvwDemo_DragDropRequest(QMimeData*, ondo::Node node, bool Above,
                                                std::int32_t HitTest) {
    // The node's caption is read only when there is a node.
    const QString target = node.IsNothing() ? QStringLiteral("No Node") : node.Text();
    // A request with no node under it starts with "No Node,Above="; a node that has exactly that
    // caption would give the same text.
    LogDemo(QStringLiteral("DragDropRequest"), target + QStringLiteral(",Above=") + BoolText(Above) +
                                                   QStringLiteral(",HitTest=") + IntText(HitTest));
}

void TreeEventReporter::tvwDemo_Expand(ondo::Node node) {
    LogDemo(QStringLiteral("Expand"), NodeText(node));
}

// Can arrive while the events window is going away, as the focus moves. Logging then loads that
// window again, a case frmEvents::ForgetControls allows for.
void TreeEventReporter::tvwDemo_GotFocus() {
    LogDemo(QStringLiteral("GotFocus"), QString());
}

// The arguments are references but are only read, so the key goes on unaltered. Code 65 with no
// shift state gives "Key=65,Shift=0".
void TreeEventReporter::tvwDemo_KeyDown(std::int16_t& KeyCode, std::int16_t& Shift) {
    LogDemo(QStringLiteral("KeyDown"),
            QStringLiteral("Key=") + IntText(KeyCode) + QStringLiteral(",Shift=") + IntText(Shift));
}

void TreeEventReporter::tvwDemo_KeyPress(std::int16_t& KeyAscii) {
    LogDemo(QStringLiteral("KeyPress"), QStringLiteral("KeyAscii=") + IntText(KeyAscii));
}

void TreeEventReporter::tvwDemo_LostFocus() {
    LogDemo(QStringLiteral("LostFocus"), QString());
}

void TreeEventReporter::tvwDemo_MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
    LogDemo(QStringLiteral("MouseDown"), MouseText(Button, Shift, X, Y));
}

// Moves are not merged or filtered: each one reported takes a new key and becomes the selected
// entry in the log.
void TreeEventReporter::tvwDemo_MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
    LogDemo(QStringLiteral("MouseMove"), MouseText(Button, Shift, X, Y));
}

void TreeEventReporter::tvwDemo_MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y) {
    LogDemo(QStringLiteral("MouseUp"), MouseText(Button, Shift, X, Y));
}

void TreeEventReporter::tvwDemo_NodeCheck(ondo::Node node) {
    LogDemo(QStringLiteral("NodeCheck"), NodeText(node));
}

void TreeEventReporter::tvwDemo_NodeClick(ondo::Node node) {
    LogDemo(QStringLiteral("Click"), NodeText(node));
}

void TreeEventReporter::tvwDemo_NodeDblClick(ondo::Node node) {
    LogDemo(QStringLiteral("NodeDblClick"), NodeText(node));
}

void TreeEventReporter::tvwDemo_NodeRightClick(ondo::Node node) {
    LogDemo(QStringLiteral("NodeRightClick"), NodeText(node));
}

void TreeEventReporter::tvwDemo_OLEStartDrag(QMimeData*, std::int32_t& AllowedEffects) {
    LogDemo(QStringLiteral("OLEStartDrag"), QString());
    // Replaces whatever value came in instead of masking it, and stands unless a handler that runs
    // later writes the argument again.
    AllowedEffects = 2; // move only
}

// The signal carries no node, so the selection is read back from the tree. Only the caption is
// logged; if it is empty, the entry has no parentheses.
void TreeEventReporter::tvwDemo_SelectedNodeChanged() {
    LogDemo(QStringLiteral("SelectedNodeChanged"), m_tvwDemo->SelectedItem().Text());
}

// Calls Log directly because LogDemo would file the entry under the formatting tree. Unlike that
// tree's NodeCheck entry, this one gives the key and the new check state, not the caption.
void TreeEventReporter::tvwColours_NodeCheck(ondo::Node node) {
    Log(*m_tvwColours, QStringLiteral("NodeCheck"),
        node.Key() + QStringLiteral(", Checked=") + BoolText(node.Checked()));
}
