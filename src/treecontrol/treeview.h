#pragma once
// The tree-view control ondoTreeView as the program knows it: the core's tree view
// (ondotreeview/treeview.h) under the names, units and types of the program's platform. Events are
// Qt signals named as the program knows them, with the parameter types and by-reference arguments
// its handlers use; each reaches program code through the platform's Dispatch, and none once the
// hosting form's closing has begun. Positions are in twips, colours in the program's form
// (0x00BBGGRR, or 0x80000000 + a system colour index), fonts are font objects, images come from a
// platform image list, and a bad value is a run-time error. The behaviour is all the core's.
//
// Events: each signal of the core (OndoTreeView/treeview.h, which gives the order of the signals of
// every gesture and what a handler may do) raises one program event at once, in the same order,
// through platform::Dispatch and only while events are on (not suppressed, and the hosting form's
// closing not begun). ConnectEvents() is this table:
//
// | core signal                      | program event                          | arguments                   |
// |----------------------------------|----------------------------------------|-----------------------------|
// | mousePressed(button, mods, pos)  | MouseDown(Button, Shift, X, Y)         | Button: 1 left, 2 right,    |
// | mouseReleased(button, mods, pos) | MouseUp(Button, Shift, X, Y)           |   4 middle (held buttons for|
// | mouseMoved(buttons, mods, pos)   | MouseMove(Button, Shift, X, Y)         |   MouseMove, summed);       |
// |                                  |                                        |   Shift: 1 Shift, 2 Ctrl,   |
// |                                  |                                        |   4 Alt, summed; X, Y: twips|
// |                                  |                                        |   from the viewport's top   |
// |                                  |                                        |   left                      |
// | clicked()                        | Click()                                |                             |
// | doubleClicked()                  | DblClick()                             |                             |
// | nodeClicked(node)                | NodeClick(node)                        |                             |
// | nodeDoubleClicked(node)          | NodeDblClick(node)                     |                             |
// | nodeRightClicked(node, reason)   | NodeRightClick(node)                   | the platform learns whether |
// |                                  |                                        |   the pointer (Mouse) or the|
// |                                  |                                        |   row's left end (Keyboard) |
// |                                  |                                        |   places the menu           |
// | nodeCheckToggled(node)           | NodeCheck(node)                        |                             |
// | expandRequested(event)           | BeforeExpand(node, Cancel)             | Cancel true: event ignored  |
// | expanded(node)                   | Expand(node)                           |                             |
// | collapseRequested(event)         | BeforeCollapse(node, Cancel)           | Cancel true: event ignored  |
// | collapsed(node)                  | Collapse(node)                         |                             |
// | selectedNodeChanged(node)        | SelectedNodeChanged()                  | the node is SelectedItem    |
// | keyPressed(event)                | KeyDown(KeyCode, Shift)                | KeyCode: the Windows virtual|
// |                                  |                                        |   key (none: no event); set |
// |                                  |                                        |   to 0: event ignored       |
// | characterTyped(event)            | KeyPress(KeyAscii)                     | the character code (none: no|
// |                                  |                                        |   event); set to 0: ignored |
// | focusGained()                    | GotFocus()                             |                             |
// | focusLost()                      | LostFocus()                            |                             |
// | labelEditRequested(event)        | BeforeLabelEdit(node, Cancel)          | Cancel true: event ignored  |
// | labelEdited(event)               | AfterLabelEdit(node, NewString,        | NewString becomes the       |
// |                                  |   Cancel)                              |   event's text; Cancel true:|
// |                                  |                                        |   ignored (old caption kept)|
// | dragStarting(event)              | OLEStartDrag(data, AllowedEffects)     | AllowedEffects: 1 copy, 2   |
// |                                  |                                        |   move, 4 link, summed, back|
// |                                  |                                        |   as the drag's actions     |
// | dropRequested(data, node, above, | DragDropRequest(data, node, Above,     | HitTest: the part's value, 1|
// |   part)                          |   HitTest)                             |   nowhere, 2 image, 4 label,|
// |                                  |                                        |   8 indent, 16 button, 32   |
// |                                  |                                        |   right of the label, 64    |
// |                                  |                                        |   check box                 |
// | fetchChildren(node)              | none: the program loads no children    |                             |
// |                                  |   on demand                            |                             |
// A handler that changes a by-reference argument other than those named changes nothing. The test
// tst_treebinding checks every row of this table.
//
// Decided meanings of the settings that the program leaves open:
// - `style` 0..7: text; image and text; buttons and text; buttons, image and text; lines and text;
//   lines, image and text; lines, buttons and text; lines, buttons, image and text (default 7).
//   Images show only with an image list. `linestyle` 1 (default) gives root nodes lines and a
//   button, 0 not. `borderstyle` 1 (default) a sunken frame, 0 none.
// - Rows have one height per tree: the tree font's line height, the image height when images show,
//   the check box when boxes show, plus two pixels.
// - Captions are drawn as plain text on one line (line breaks and other control characters show
//   as blanks); at most 4,096 UTF-16 units of a caption are drawn and measured, the property
//   keeps the whole text. The horizontal extent is that of the widest row drawn so far (measuring
//   every row on each change would cost O(n)).
// - A key may be empty: the node then has no key and cannot be found by one. Keys are tree-wide;
//   a key given twice is accepted and `Item`/`Exists` see the earliest-added node still in the tree.
// - `Add` with no Relative appends to the collection for every Relationship (0 to 4); with a
//   Relative: 0 first sibling, 1 last sibling, 2 next sibling, 3 previous sibling, 4 last child.
// - Removing the selected node (or its branch) leaves no selection and raises nothing.
// - EnsureVisible expands the node's ancestors (as code does: no events) and scrolls the fewest
//   rows that bring it into view.
// - A right click and a click on a check box do not move the selection. Hot tracking (history
//   style, DemoOption) follows the whole row under the pointer. A pop-up menu's focus change is
//   no focus change of the control: it raises neither LostFocus nor GotFocus.
// - A drag carries the node's caption as text and its key under the type
//   "application/x-ondo-treeview-node"; OLEStartDrag gets that data, DragDropRequest the data of
//   the drop. The label editor accepts text of any length; info tips show the caption as typed.
// - ColourSetting1 (default button shadow): check-box frames and expand buttons; ColourSetting2
//   (default window text): check marks; ColourSetting3 (default grey text): item numbers. A value
//   that names no colour draws in the default.
// - State colours: 1 hot (default: the node's own back colour, hot-light text), 2 selected with
//   focus (default: the tree's selected colours), 3 selected without focus (default: button face
//   and text, or the tree's selected colours when those were set), 4 drop target (default: the
//   tree's selected colours). `nocustomdraw` ignores per-node colours, fonts and state colours.

#include "platform/controls/control.h"
#include "platform/handles/handles.h"
#include "platform/handles/syscolors.h"
#include "platform/runtime/font.h"
#include "treecontrol/node.h"
#include "treecontrol/propertybag.h"
#include <OndoTreeView/treeview.h>

#include <cstdint>
#include <memory>

class QMimeData;

namespace ondo {

class TreeView : public OndoTreeView::TreeView, public platform::Control {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // Design-time settings: "_extentx", "_extenty", "backcolor", "borderstyle", "checkboxes",
    // "nocustomdraw", "historystyle", "fullrowselect", "singlesel", "forecolor", "linecolor",
    // "selectedbackcolor", "selectedforecolor", "linestyle", "style", "labeledit", "oledropmode",
    // "dragautoexpand", "font".
    void ReadProperties(const PropertyBag& bag);

    Nodes GetNodes();          // the root collection ("Nodes")
    Node SelectedItem() const; // none when nothing is selected
    platform::Handle ImageList() const;
    void SetImageList(platform::Handle hIml);

    bool HistoryStyle() const;
    void SetHistoryStyle(bool on);
    bool ItemNumbering() const;
    void SetItemNumbering(bool on);
    bool DemoOption() const;
    void SetDemoOption(bool on);
    std::int32_t ColourSetting1() const;
    void SetColourSetting1(std::int32_t value);
    std::int32_t ColourSetting2() const;
    void SetColourSetting2(std::int32_t value);
    std::int32_t ColourSetting3() const;
    void SetColourSetting3(std::int32_t value);

    // Tree-wide settings (also from the property bag). A value out of range fails with run-time
    // error 380.
    int Style() const;
    void SetStyle(int style);
    int LineStyle() const;
    void SetLineStyle(int lineStyle);
    int BorderStyle() const;
    void SetBorderStyle(int borderStyle);
    bool Checkboxes() const;
    void SetCheckboxes(bool on);
    bool FullRowSelect() const;
    void SetFullRowSelect(bool on);
    bool LabelEdit() const;
    void SetLabelEdit(bool on);
    bool SingleSel() const;
    void SetSingleSel(bool on);
    bool NoCustomDraw() const;
    void SetNoCustomDraw(bool on);
    int OleDropMode() const;
    void SetOleDropMode(int mode);
    int DragAutoExpand() const;
    void SetDragAutoExpand(int value);
    platform::OleColor BackColor() const;
    void SetBackColor(platform::OleColor colour);
    platform::OleColor ForeColor() const;
    void SetForeColor(platform::OleColor colour);
    platform::OleColor LineColor() const;
    void SetLineColor(platform::OleColor colour);
    platform::OleColor SelectedBackColor() const;
    void SetSelectedBackColor(platform::OleColor colour);
    platform::OleColor SelectedForeColor() const;
    void SetSelectedForeColor(platform::OleColor colour);
    platform::FontObject Font() const;
    void SetFont(const platform::FontObject& font);

    // Whether events may reach program code now (false once the hosting form's closing began).
    void SetEventsSuppressed(bool suppressed);
    bool EventsSuppressed() const;

    // The shown rows: their height, a node's caption box, and the node at a point.
    int RowHeight() const;                    // pixels
    QRect VisualRect(const Node& node) const; // viewport pixels; empty when not shown
    Node NodeAt(QPoint viewportPos) const;

signals:
    void AfterLabelEdit(ondo::Node node, QString& NewString, bool& Cancel);
    void BeforeCollapse(ondo::Node node, bool& Cancel);
    void BeforeExpand(ondo::Node node, bool& Cancel);
    void BeforeLabelEdit(ondo::Node node, bool& Cancel);
    void Click();
    void Collapse(ondo::Node node);
    void DblClick();
    void DragDropRequest(QMimeData* data, ondo::Node node, bool Above, std::int32_t HitTest);
    void Expand(ondo::Node node);
    void GotFocus();
    void KeyDown(std::int16_t& KeyCode, std::int16_t& Shift);
    void KeyPress(std::int16_t& KeyAscii);
    void LostFocus();
    void MouseDown(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void MouseMove(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void MouseUp(std::int16_t& Button, std::int16_t& Shift, float& X, float& Y);
    void NodeCheck(ondo::Node node);
    void NodeClick(ondo::Node node);
    void NodeDblClick(ondo::Node node);
    void NodeRightClick(ondo::Node node);
    void OLEStartDrag(QMimeData* data, std::int32_t& AllowedEffects);
    void SelectedNodeChanged();

protected:
    // The label whose access key leads to the tree names it, else its control name.
    QString accessibleNameFallback() const override;
    QWidget* accessibleLabel() const override;
    // Through the drag seam (dragseam.h), which tests script.
    Qt::DropAction execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred) override;

private:
    // Raises one program event through Dispatch, unless events are off.
    template <class F> void Deliver(F&& emitter);
    void ConnectEvents();

    struct Binding;
    std::unique_ptr<Binding> m_binding;
};

} // namespace ondo
