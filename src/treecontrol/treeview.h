#pragma once
// The tree-view control ondoTreeView: a custom-drawn QAbstractScrollArea over a node store that
// keeps, per node, the count of its shown descendants, so that appending, selecting and scrolling a
// node into view cost O(depth * log n) and painting costs O(visible rows) at millions of nodes.
//
// Events are Qt signals named as the program knows them; each reaches program code through the
// platform's Dispatch. Events are raised for what the user does; setting a property from code
// raises none. No event is raised once the hosting form's closing has begun.
//
// The order of events of one gesture, and every decided meaning of the settings, is documented
// in treeview.cpp's header and kept by the tests.

#include "platform/controls/control.h"
#include "platform/handles/handles.h"
#include "platform/handles/syscolors.h"
#include "platform/runtime/font.h"
#include "treecontrol/node.h"
#include "treecontrol/propertybag.h"

#include <QAbstractScrollArea>
#include <cstdint>
#include <memory>

class QMimeData;
class QLineEdit;
class QPainter;
class QRawFont;

namespace ondo {

class TreeModel;
struct TreeViewState;
struct RowGeometry;
struct HitInfo;
struct NodeData;
class RowCursor;

class TreeView : public QAbstractScrollArea, public platform::Control {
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

    // Tree-wide settings (also from the property bag).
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

    // For tests and the accessibility layer: the shown rows.
    int RowCount() const;
    Node NodeAtRow(int row) const;
    int RowOfNode(const Node& node) const;    // -1 when not shown
    int RowHeight() const;                    // pixels
    QRect VisualRect(const Node& node) const; // viewport pixels; empty when not shown
    Node NodeAt(QPoint viewportPos) const;
    // Recounts the shown rows from scratch and compares with the kept index (a test aid).
    bool CheckIndex() const;

    TreeModel& Model() const { return *m_model; }

    // The colour a node shows for a role of NodeExtra (its own when set, else the tree's for that
    // role). `tree` may be null (a removed node): the defaults of a new tree apply.
    static platform::OleColor NodeColour(const TreeView* tree, const NodeData* node, int role);
    static platform::OleColor TreeColour(const TreeView* tree, int role);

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
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Node;
    friend class Nodes;

    // Model and layout.
    void OnModelChange(int change);
    void QueueLayout();
    void DoLayout();
    void UpdateMetrics();
    int VisibleRows() const;
    void SetTopRow(std::int32_t row);
    void ScrollToNode(NodeData* node);
    void NoteRowWidth(int right);

    // Geometry and hit-testing (treeview_paint.cpp).
    int indentWidth() const;
    int buttonSize() const;
    int checkBoxSize() const;
    int imageGap() const;
    int textPadding() const;
    QSize imageSize() const;
    bool ShowsImages() const;
    bool ShowsButtons() const;
    bool ShowsLines() const;
    int RootColumns() const;
    QFont NodeFont(const NodeData* node) const;
    const QRawFont& RawFontFor(const NodeData* node) const;
    QString DisplayText(const NodeData* node) const;
    // `textWidth` < 0: the caption is measured here.
    RowGeometry Geometry(const NodeData* node, int depth, std::int32_t row, int textWidth = -1) const;
    HitInfo HitTest(QPoint viewportPos) const;
    // Paints one row; returns its right edge (the caption's or the item number's).
    int PaintRow(QPainter& painter, NodeData* node, const RowCursor& cursor);

    // Events and gestures (treeview_input.cpp).
    bool EventsOn() const;
    template <class F> bool Raise(F&& emitter);
    void DropPress();
    void SelectByUser(NodeData* node, bool singleExpand = true);
    bool ExpandByUser(NodeData* node);
    bool CollapseByUser(NodeData* node);
    void ToggleByUser(NodeData* node);
    void ExpandAllByUser(NodeData* node);
    void ToggleCheckByUser(NodeData* node);
    void MoveSelection(int key);
    void SetHot(NodeData* node);
    void UpdateInfoTip(QPoint viewportPos, QPoint globalPos);

    // Label editing (treeview_edit.cpp).
    void StartLabelEdit(NodeData* node);
    void FinishLabelEdit(bool commit);

    // Drag and drop (treeview_drag.cpp).
    void StartDrag();
    void SetDropTarget(NodeData* node);

    std::unique_ptr<TreeModel> m_model;
    std::unique_ptr<TreeViewState> m_view;
};

} // namespace ondo
