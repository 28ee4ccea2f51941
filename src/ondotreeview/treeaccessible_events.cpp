// The tree view's notifications to assistive technology: the node store's changes, as a listener
// of the store, turned into Qt's accessibility events. Nothing is sent while accessibility is
// inactive; see treeaccessible.cpp for what each change sends.

#include "ondotreeview/treeaccessible.h"

#include "ondotreeview/treeaccessible_p.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QAccessible>

namespace OndoTreeView {

namespace {

void SendRowEvent(TreeView* tree, QAccessible::Event type, std::int32_t row) {
    QAccessibleEvent event(tree, type);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void SendTableChange(TreeView* tree, QAccessibleTableModelChangeEvent::ModelChangeType type,
                     std::int32_t first, std::int32_t last) {
    QAccessibleTableModelChangeEvent event(tree, type);
    event.setFirstRow(first);
    event.setLastRow(last);
    event.setFirstColumn(0);
    event.setLastColumn(0);
    QAccessible::updateAccessibility(&event);
}

void SendRowState(TreeView* tree, std::int32_t row, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(tree, changed);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

// Every change is dropped while accessibility is inactive: no client reads the tree then.
class AccessibilityListener : public TreeListener {
public:
    AccessibilityListener(TreeView* tree, TreeModel& model) : m_tree(tree), m_model(model) {}

    bool WantsRows() const override { return QAccessible::isActive(); }

    void NodeInserted(NodeData* node, std::int32_t row) override {
        if (!QAccessible::isActive())
            return;
        if (row >= 0) {
            SendTableChange(m_tree, QAccessibleTableModelChangeEvent::RowsInserted, row, row);
            SendRowEvent(m_tree, QAccessible::ObjectCreated, row);
        }
        // A first child makes its parent expandable.
        NodeData* parent = node->parent;
        if (parent && !parent->Has(kIsRoot) && parent->ChildCount() == 1)
            NodeChanged(parent, NodeChange::Expandable);
    }

    void RowsInserted(NodeData* parent, std::int32_t, std::int32_t count, std::int32_t row,
                      std::int32_t rows) override {
        if (!QAccessible::isActive())
            return;
        if (row >= 0 && rows > 0)
            SendTableChange(m_tree, QAccessibleTableModelChangeEvent::RowsInserted, row, row + rows - 1);
        if (parent && !parent->Has(kIsRoot) && parent->ChildCount() == static_cast<std::size_t>(count))
            NodeChanged(parent, NodeChange::Expandable);
    }

    void NodeMoved(NodeData*, std::int32_t row, std::int32_t rows) override {
        if (QAccessible::isActive() && row >= 0)
            SendTableChange(m_tree, QAccessibleTableModelChangeEvent::RowsInserted, row, row + rows - 1);
    }

    void RowsRemoved(NodeData*, bool, std::int32_t row, std::int32_t count) override {
        if (!QAccessible::isActive())
            return;
        NoteRowsRemoved(m_tree);
        if (row >= 0 && count > 0)
            SendTableChange(m_tree, QAccessibleTableModelChangeEvent::RowsRemoved, row, row + count - 1);
    }

    void Cleared() override {
        if (!QAccessible::isActive())
            return;
        DropAllRows(m_tree);
        SendTableChange(m_tree, QAccessibleTableModelChangeEvent::ModelReset, -1, -1);
    }

    void ExpansionChanged(NodeData* node, std::int32_t row) override {
        if (row < 0 || !QAccessible::isActive())
            return;
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        SendRowState(m_tree, row, changed);
        if (node->Inner() > 0)
            SendTableChange(m_tree,
                            node->Has(kExpanded) ? QAccessibleTableModelChangeEvent::RowsInserted
                                                 : QAccessibleTableModelChangeEvent::RowsRemoved,
                            row + 1, row + node->Inner());
    }

    void CurrentChanged(NodeData* previous, NodeData* current) override {
        if (!QAccessible::isActive())
            return;
        TreeModel& model = m_model;
        if (previous && !previous->Has(kRemoved)) {
            const std::int32_t row = model.RowOf(previous);
            if (row >= 0)
                SendRowEvent(m_tree, QAccessible::SelectionRemove, row);
        }
        const std::int32_t row = current ? model.RowOf(current) : -1;
        if (row < 0)
            return;
        SendRowEvent(m_tree, QAccessible::Selection, row);
        if (m_tree->hasFocus())
            SendRowEvent(m_tree, QAccessible::Focus, row);
    }

    void NodeChanged(NodeData* node, NodeChange change) override {
        if (!node || change == NodeChange::Looks || !QAccessible::isActive())
            return;
        const std::int32_t row = m_model.RowOf(node);
        if (row < 0)
            return;
        if (change == NodeChange::Caption) {
            SendRowEvent(m_tree, QAccessible::NameChanged, row);
            return;
        }
        QAccessible::State changed;
        if (change == NodeChange::Checked)
            changed.checked = true;
        else
            changed.expandable = true;
        SendRowState(m_tree, row, changed);
    }

    bool focusPending = false; // the focused row is to be announced (NotifyTreeFocus)
    TreeModel& Model() const { return m_model; }

private:
    TreeView* m_tree;
    TreeModel& m_model;
};

} // namespace

std::unique_ptr<TreeListener> MakeTreeAccessibilityListener(TreeView* tree, TreeModel& model) {
    return std::make_unique<AccessibilityListener>(tree, model);
}

void NotifyTreeFocus(TreeView* tree, TreeListener* listener) {
    if (!QAccessible::isActive())
        return;
    auto* observer = static_cast<AccessibilityListener*>(listener);
    if (!observer || observer->focusPending)
        return;
    // Qt announces the tree itself as focused once the focus change is complete; the row follows
    // it, so the focused row is what a client hears last. Focus changes before then make one.
    observer->focusPending = true;
    QMetaObject::invokeMethod(
        tree,
        [tree, observer] {
            observer->focusPending = false;
            if (!tree->hasFocus())
                return;
            TreeModel& model = observer->Model();
            NodeData* selected = model.Current();
            const std::int32_t row = selected ? model.RowOf(selected) : -1;
            if (row >= 0)
                SendRowEvent(tree, QAccessible::Focus, row);
        },
        Qt::QueuedConnection);
}

} // namespace OndoTreeView
