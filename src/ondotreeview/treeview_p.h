#pragma once
// The tree view's own state: settings, the row layout, the controller, the drop target, the label
// editor, and the listener and host through which the node store and the controller reach it.

#include "ondotreeview/inputwatch.h"
#include "ondotreeview/treecontroller.h"
#include "platform/dialogs/dispatch.h"
#include "platform/handles/syscolors.h"
#include "platform/runtime/font.h"
#include "treecontrol/corenames.h"
#include "treecontrol/node.h"
#include "treecontrol/treeview.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

class QLineEdit;

namespace ondo {

// Walks the shown rows in display order from a given row, keeping the chain of ancestors so tree
// lines and indentation can be drawn without looking anything up twice.
class RowCursor {
public:
    explicit RowCursor(TreeModel& model) : m_model(model) {}
    bool Seek(std::int32_t row);
    void Next();
    NodeData* Node() const { return m_chain.empty() ? nullptr : m_chain.back(); }
    int Depth() const { return static_cast<int>(m_chain.size()) - 1; }
    std::int32_t Row() const { return m_row; }
    // Whether the ancestor at `level` (0 = root level) has a sibling after it.
    bool HasNextSibling(int level) const { return m_hasNext[static_cast<std::size_t>(level)]; }

private:
    TreeModel& m_model;
    std::vector<NodeData*> m_chain;
    std::vector<bool> m_hasNext;
    std::int32_t m_row = -1;
};

struct ViewSettings {
    int style = 7;
    int lineStyle = 1;
    int borderStyle = 1;
    int oleDropMode = 0;
    int dragAutoExpand = 0;
    bool checkboxes = false;
    bool fullRowSelect = false;
    bool labelEdit = false;
    bool singleSel = false;
    bool noCustomDraw = false;
    bool historyStyle = false;
    bool itemNumbering = false;
    bool demoOption = false;
    platform::OleColor lineColor = platform::SystemColour(platform::COLOR_BTNSHADOW);
    std::int32_t colourSetting1 =
        static_cast<std::int32_t>(platform::SystemColour(platform::COLOR_BTNSHADOW));
    std::int32_t colourSetting2 =
        static_cast<std::int32_t>(platform::SystemColour(platform::COLOR_WINDOWTEXT));
    std::int32_t colourSetting3 = static_cast<std::int32_t>(platform::SystemColour(platform::COLOR_GRAYTEXT));
    platform::FontObject font;
    std::uint32_t imageList = 0;
};

// Tells the view what changed in its node store: it refreshes, and drops its holds on nodes that
// left the tree.
class ViewListener : public TreeListener {
public:
    explicit ViewListener(TreeView& view) : m_view(view) {}
    void NodeInserted(NodeData*, std::int32_t) override;
    void RowsRemoved(std::int32_t, std::int32_t) override;
    void Cleared() override;
    void ExpansionChanged(NodeData*, std::int32_t) override;
    void SelectionChanged(NodeData*, NodeData*) override;
    void NodeChanged(NodeData*, NodeChange) override;
    void ShowRequested(NodeData* node) override;

private:
    TreeView& m_view;
};

// What the controller asks of the view: raising its events, scrolling, repainting, the label
// editor and the drag.
class ViewHost : public ControllerHost {
public:
    explicit ViewHost(TreeView& view) : m_view(view) {}
    bool Raise(TreeEvent& event) override;
    bool HasFocus() const override;
    void ScrollToNode(NodeData* node) override;
    void SetTopRow(std::int32_t row) override;
    void Repaint() override;
    bool Editing() const override;
    void StartLabelEdit(NodeData* node) override;
    void CommitLabelEdit() override;
    void StartDrag(const OndoTreeView::Node& node, QPoint pressPos) override;

private:
    TreeView& m_view;
};

struct TreeViewState {
    TreeViewState(TreeView& view, TreeModel& model)
        : layout(model), listener(view), host(view), controller(&view, model, layout, host) {}

    ViewSettings s;
    TreeLayout layout; // metrics, the scroll position in rows, and each row's boxes

    // The widest row seen so far, which sets the horizontal extent.
    int contentWidth = 0;
    bool layoutQueued = false;
    bool repaintQueued = false; // a viewport update is pending for model changes
    QFont font;                 // the tree's font, from its font object

    bool eventsSuppressed = false;
    bool focused = false; // the control (tree or its label editor) holds the focus
    bool destroying = false;

    Node dropTarget;
    bool dragging = false;
    QTimer autoExpandTimer;
    QPointer<QLineEdit> editor;
    Node editNode;

    ViewListener listener;
    ViewHost host;
    TreeController controller; // the user's gestures; after the layout it reads and the host it calls
    std::unique_ptr<TreeListener> accessibility; // tells assistive technology what changed
};

// Raises one event: gated by EventsOn(), run through Dispatch; afterwards the controller drops the
// followed press if a modal loop took input. False when the control was destroyed by the handler.
template <class F> bool TreeView::Raise(F&& emitter) {
    if (!EventsOn())
        return true;
    QPointer<TreeView> self(this);
    bool sawInput = false;
    {
        OndoTreeView::InputWatch watch;
        platform::Dispatch(std::forward<F>(emitter));
        sawInput = watch.sawInput();
    }
    if (!self || !m_view)
        return false;
    if (sawInput)
        m_view->controller.NoteModalInput();
    return true;
}

} // namespace ondo
