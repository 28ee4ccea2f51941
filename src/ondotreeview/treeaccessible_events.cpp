// The tree view's notifications to assistive technology: the node store's changes, as a listener
// of the store, turned into Qt's accessibility events. Nothing is sent while accessibility is
// inactive; see treeaccessible.cpp for what each change sends.
//
// The selection: in SingleSelection the current node is the selection, and its move sends what it
// always has (the row unselected, the row selected, and the focus when the tree has it). In the
// modes that select many, a change of the selection sends a SelectionAdd or SelectionRemove for
// each shown row it selected or unselected (a Selection in place of the SelectionAdd when that row
// is the whole selection now), and a move of the current node the focus alone. A change of more
// than kMaxRowSelectionEvents shown rows sends one SelectionWithin for the tree instead, as a
// client reads a large selection again rather than hear of each row.

#include "ondotreeview/treeaccessible.h"

#include "ondotreeview/treeaccessible_p.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QAccessible>
#include <algorithm>
#include <vector>

namespace OndoTreeView {

namespace {

constexpr std::int64_t kMaxRowSelectionEvents = 16;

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

    void RowsReset() override {
        // A filter changed which nodes show: every row may be another node's.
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
        if (!model.SelectionFollowsCurrent()) {
            // The selection tells of its own changes; the current node is the focus.
            const std::int32_t row = current && m_tree->hasFocus() ? model.RowOf(current) : -1;
            if (row >= 0)
                SendRowEvent(m_tree, QAccessible::Focus, row);
            return;
        }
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

    void SelectionSpansChanged(const SelectionSet::Spans& selected,
                               const SelectionSet::Spans& deselected) override {
        if (!QAccessible::isActive())
            return;
        TreeModel& model = m_model;
        // While the selection follows the current node, CurrentChanged() announces the rows it
        // selects and the row it leaves; only the other rows a change unselects (leaving a mode
        // that selects many) are told of here.
        const bool follows = model.SelectionFollowsCurrent();
        NodeData* current = model.Current();
        std::int64_t rows = 0;
        const auto shown = [&](const SelectionSet::Span& s) {
            NodeData* p = s.parent;
            return p && p->children && !p->Has(kRemoved) &&
                   (p->Has(kIsRoot) || (p->Has(kExpanded) && model.IsShown(p)));
        };
        if (!follows)
            for (const SelectionSet::Span& s : selected)
                if (shown(s))
                    rows += std::int64_t{s.last} - s.first + 1;
        for (const SelectionSet::Span& s : deselected)
            if (shown(s))
                rows += std::int64_t{s.last} - s.first + 1;
        if (rows == 0)
            return;
        if (rows > kMaxRowSelectionEvents) {
            QAccessibleEvent event(m_tree, QAccessible::SelectionWithin);
            QAccessible::updateAccessibility(&event);
            return;
        }
        // The rows of the spans, top to bottom: the spans come in no particular order.
        const auto rowsOf = [&](const SelectionSet::Spans& spans) {
            std::vector<std::int32_t> out;
            for (const SelectionSet::Span& s : spans) {
                if (!shown(s))
                    continue;
                const ChildList& list = *s.parent->children;
                const std::int32_t base = s.parent->Has(kIsRoot) ? 0 : model.RowOf(s.parent) + 1;
                for (std::int32_t at = std::max(s.first, 0); at <= s.last && at < list.Count(); ++at)
                    if (!follows || !current || list.At(at) != current)
                        out.push_back(base + list.RowsBefore(at));
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        for (const std::int32_t row : rowsOf(deselected))
            SendRowEvent(m_tree, QAccessible::SelectionRemove, row);
        if (follows)
            return;
        // A change that leaves one node selected, the one it selected, moved the selection there.
        const bool alone = model.Selection().Count() == 1 && selected.size() == 1 &&
                           selected.front().first == selected.front().last;
        for (const std::int32_t row : rowsOf(selected))
            SendRowEvent(m_tree, alone ? QAccessible::Selection : QAccessible::SelectionAdd, row);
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
        if (change == NodeChange::Checked) {
            changed.checked = true;
            changed.checkStateMixed = true;
        } else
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
            NodeData* current = model.Current();
            const std::int32_t row = current ? model.RowOf(current) : -1;
            if (row >= 0)
                SendRowEvent(tree, QAccessible::Focus, row);
        },
        Qt::QueuedConnection);
}

} // namespace OndoTreeView
