// The tree view's accessible interfaces and its notifications to assistive technology.
//
// Decisions:
// - The rows are the tree's children in display order (only the shown rows: a node in a collapsed
//   branch has no row); a row's name is its caption, followed by " (n)" when item numbering shows
//   the node's item number; its description gives its tree level ("level 1" for a root node), as
//   screen readers announce it; its table cell is column 0 of its row. Every text the interfaces
//   report is translatable (TreeView::tr()).
// - A tree without an accessible name of its own is named by TreeView::accessibleNameFallback()
//   (a label naming it, else its object name), and related to TreeView::accessibleLabel().
// - Actions of a row: "expand" or "collapse" when it has children, Qt's toggle action when it shows
//   a check box. They act as the user's keys would: the control raises its events.
// - The tree's state says whether it selects many nodes (multiSelectable, and extSelectable for
//   ExtendedSelection and ContiguousSelection); a row's state says whether it is selected, whether
//   it can be (in every mode but NoSelection, when it is enabled and selectable), and whether it is
//   focused (the current node, while the tree has the focus).
// - Selecting a row through the table interface: in SingleSelection it is a user's selection
//   (SelectedNodeChanged), and its row cannot be unselected, since the current node is the
//   selection. In MultiSelection and ExtendedSelection a row is added to the selection or taken
//   from it; in ContiguousSelection a row next to the selected range extends it and any other row
//   starts a new range, and unselecting a row inside the range also unselects the rows after it,
//   so that one range stays (as Qt's views do). These are changes made by code: selectionChanged()
//   alone. NoSelection selects nothing.
// - Reading the selection: selectedRows() and selectedCells() list the selected shown rows top to
//   bottom, the first kMaxListedSelection of them (4096) and no more, so a selection of 10^8
//   virtual rows answers at the cost of 4096 rows. The counts, selectedRowCount() and
//   selectedCellCount(), are the tree's selectionCount(): every selected node, also those in
//   collapsed branches, which have no row to list (Qt's views count them alike).
// - Row interfaces are cached by node, at most kMaxCachedRows of them: past that the oldest go
//   (never the current node's), so a client that reads a log of a million rows holds a bounded set.
//   A client asking again for an evicted row gets a new interface for it.
// - Notifications: a node added sends a rows-inserted change and the new row's creation (the
//   latter is what a Qt 6.4 bridge passes on to clients as a new child); a removal sends a
//   rows-removed change; clearing the tree a reset; expanding or collapsing the row's state change
//   and the rows shown or hidden below it; a change of the selection the rows selected and
//   unselected (treeaccessible_events.cpp), and a new current node the focus when the tree has
//   it; the tree gaining the focus its current row, after Qt has announced the tree; a caption or
//   check mark changed, the row's name or state. Nothing is sent while accessibility is inactive.

#include "ondotreeview/treeaccessible.h"

#include "ondotreeview/treeaccessible_p.h"
#include "ondotreeview/treecontroller.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <deque>
#include <vector>

namespace OndoTreeView {

namespace {

constexpr int kMaxCachedRows = 65536;
// At most this many selected rows are listed; see "Reading the selection" above.
constexpr std::size_t kMaxListedSelection = 4096;

class TreeAccessible;

// Which tree views have an interface now, so the control can tell it about changes and about its
// end without creating one.
QHash<const TreeView*, TreeAccessible*>& Interfaces() {
    static QHash<const TreeView*, TreeAccessible*> interfaces;
    return interfaces;
}

bool SelectsMany(TreeView::SelectionMode mode) {
    return mode == TreeView::MultiSelection || mode == TreeView::ExtendedSelection ||
           mode == TreeView::ContiguousSelection;
}

// A range of the public API for positions of `parent`'s children (the root: the root nodes).
NodeRange RangeOf(NodeData* parent, std::int32_t first, std::int32_t last) {
    return {parent->Has(kIsRoot) ? Node() : Node(parent), first, last};
}

// The first `max` selected shown rows, top to bottom. Each shown parent's selected children come
// in order, so a merge of the parents' sequences finds them at O(parents + max * log parents),
// whatever the size of the selection.
std::vector<std::int32_t> SelectedShownRows(TreeModel& model, std::size_t max) {
    struct Cursor {
        std::int32_t row;  // the row of the child at `position`
        std::int32_t base; // the row of the parent's first child
        std::int32_t position;
        const ChildList* list;
        SelectionSet::Runs::const_iterator run;
        SelectionSet::Runs::const_iterator end;
    };
    std::vector<Cursor> heap;
    model.Selection().ForEachParent([&](NodeData* parent, const SelectionSet::Runs& runs) {
        if (runs.empty() || !parent->children || parent->Has(kRemoved))
            return;
        const bool root = parent->Has(kIsRoot);
        if (!root && !(parent->Has(kExpanded) && model.IsShown(parent)))
            return;
        const std::int32_t base = root ? 0 : model.RowOf(parent) + 1;
        const ChildList* list = parent->children.get();
        const auto run = runs.begin();
        if (run->first >= list->Count())
            return;
        heap.push_back({base + list->RowsBefore(run->first), base, run->first, list, run, runs.end()});
    });
    const auto later = [](const Cursor& a, const Cursor& b) {
        return a.row > b.row;
    };
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<std::int32_t> rows;
    while (!heap.empty() && rows.size() < max) {
        std::pop_heap(heap.begin(), heap.end(), later);
        Cursor& c = heap.back();
        rows.push_back(c.row);
        if (c.position < c.run->second)
            ++c.position;
        else if (++c.run != c.end)
            c.position = c.run->first;
        else
            c.position = c.list->Count();
        if (c.position >= c.list->Count()) {
            heap.pop_back();
            continue;
        }
        c.row = c.base + c.list->RowsBefore(c.position);
        std::push_heap(heap.begin(), heap.end(), later);
    }
    return rows;
}

QString ExpandAction() {
    return QStringLiteral("expand");
}
QString CollapseAction() {
    return QStringLiteral("collapse");
}

// One shown row: its node, on its tree's interface.
class TreeItemAccessible : public QAccessibleInterface,
                           public QAccessibleTableCellInterface,
                           public QAccessibleActionInterface {
public:
    TreeItemAccessible(TreeAccessible* table, Node node) : m_table(table), m_node(std::move(node)) {}

    NodeData* Data() const { return m_node.data_ptr(); }
    TreeAccessible* Table() const { return m_table; }

    bool isValid() const override;
    // Rows have no QObject of their own: events about them name the tree and the row.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {} // captions change by label editing
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableCellInterface
    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    TreeView* Tree() const;
    TreeModel* Model() const;
    bool HasCheckBox() const;

    TreeAccessible* m_table; // owns this interface
    Node m_node;
};

// The tree: its rows as children, and as a table of one column; with Qt 6.5 on, also the
// selection of its rows (QAccessibleSelectionInterface), which the bridge offers as such.
class TreeAccessible : public QAccessibleWidget,
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
                       public QAccessibleSelectionInterface,
#endif
                       public QAccessibleTableInterface {
public:
    TreeAccessible(TreeView* tree, TreeModel& model)
        : QAccessibleWidget(tree, QAccessible::Tree), m_tree(tree), m_model(&model) {
        Interfaces().insert(tree, this);
    }

    // The tree is going: forget it and drop every row.
    void Detach() {
        DropRows([](NodeData*) { return true; });
        Interfaces().remove(m_tree);
        m_tree = nullptr;
        m_model = nullptr;
    }

    // The live tree, or null once it is being destroyed (it detaches first thing).
    TreeView* Tree() const {
        return m_tree;
    }
    // The tree's node store, which the interfaces read; null with the tree.
    TreeModel* Model() const {
        return m_model;
    }

    // The interface of a node's row, made on the first request.
    TreeItemAccessible* ItemFor(NodeData* node) const;
    // Rows of nodes that left the tree are dropped at the next lookup.
    void NoteRemoval() {
        m_removals = true;
    }
    void DropAllRows() {
        DropRows([](NodeData*) { return true; });
    }

    bool isValid() const override {
        return Tree() && QAccessibleWidget::isValid();
    }
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override {
        return nullptr;
    }
    QAccessibleInterface* summary() const override {
        return nullptr;
    }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override {
        return SelectedCount();
    }
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override {
        return {};
    }
    QString rowDescription(int) const override {
        return {};
    }
    int selectedColumnCount() const override {
        return 0;
    }
    int selectedRowCount() const override {
        return SelectedCount();
    }
    int columnCount() const override {
        return 1;
    }
    int rowCount() const override {
        return childCount();
    }
    QList<int> selectedColumns() const override {
        return {};
    }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override {
        return false;
    }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override {
        return false;
    }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override {
        return false;
    }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // QAccessibleSelectionInterface: the table's selection calls, for a row's interface.
    int selectedItemCount() const override {
        return SelectedCount();
    }
    QList<QAccessibleInterface*> selectedItems() const override {
        return selectedCells();
    }
    bool isSelected(QAccessibleInterface* childItem) const override {
        const int row = indexOfChild(childItem);
        return row >= 0 && isRowSelected(row);
    }
    bool select(QAccessibleInterface* childItem) override {
        return selectRow(indexOfChild(childItem));
    }
    bool unselect(QAccessibleInterface* childItem) override {
        return unselectRow(indexOfChild(childItem));
    }
    bool selectAll() override;
    bool clear() override;
#endif

protected:
    ~TreeAccessible() override {
        if (m_tree)
            Detach();
    }

private:
    // The number of selected nodes, as the counts of the interfaces report it.
    int SelectedCount() const;
    template <class Pred> void DropRows(Pred drop) const;
    void DropRemoved() const;
    void EvictOldest() const;

    TreeView* m_tree;
    TreeModel* m_model;
    // The cache of row interfaces; mutable because rows are made and dropped as clients read.
    mutable QHash<NodeData*, QAccessible::Id> m_items;
    mutable std::deque<NodeData*> m_order; // oldest first; may name rows dropped since
    mutable bool m_removals = false;
    // While a list of rows is made, no row is evicted, so that the list holds live interfaces; the
    // next lookup evicts what is over.
    mutable bool m_holdEviction = false;
};

// --- TreeItemAccessible ---------------------------------------------------------------------

TreeModel* TreeItemAccessible::Model() const {
    return Tree() ? m_table->Model() : nullptr;
}

TreeView* TreeItemAccessible::Tree() const {
    TreeView* tree = m_table->Tree();
    return tree && !m_node.isRemoved() ? tree : nullptr;
}

bool TreeItemAccessible::isValid() const {
    return Tree() != nullptr;
}

QWindow* TreeItemAccessible::window() const {
    TreeView* tree = Tree();
    QWidget* top = tree ? tree->window() : nullptr;
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface* TreeItemAccessible::parent() const {
    return m_table;
}

bool TreeItemAccessible::HasCheckBox() const {
    TreeView* tree = Tree();
    return tree && tree->checkBoxes() && !m_node.data_ptr()->Has(kNoCheckBox);
}

QString TreeItemAccessible::text(QAccessible::Text t) const {
    TreeView* tree = Tree();
    if (!tree)
        return {};
    NodeData* d = m_node.data_ptr();
    switch (t) {
    case QAccessible::Name: {
        QString name = OneLineCaption(d->TextView());
        const QString number = LayoutOf(tree).ItemNumberText(d);
        if (!number.isEmpty())
            name += QLatin1Char(' ') + number;
        return name;
    }
    case QAccessible::Description:
        return TreeView::tr("level %1", "a tree row's level, 1 for a root node").arg(Model()->Depth(d) + 1);
    default:
        return {};
    }
}

QRect TreeItemAccessible::rect() const {
    TreeView* tree = Tree();
    if (!tree)
        return {};
    const TreeLayout& layout = LayoutOf(tree);
    NodeData* node = m_node.data_ptr();
    // A pinned ancestor (stickyAncestors) is where it shows: its pinned row, at its place's depth.
    const int slot = layout.PinnedSlot(node);
    const RowBoxes boxes = slot >= 0 ? layout.Row(node, slot, layout.TopRow() + slot) : layout.BoxesOf(node);
    const QRect box = layout.Visual(boxes.Content());
    if (box.isEmpty())
        return {};
    return QRect(tree->viewport()->mapToGlobal(box.topLeft()), box.size());
}

QAccessible::State TreeItemAccessible::state() const {
    QAccessible::State s;
    TreeView* tree = Tree();
    if (!tree) {
        s.invalid = true;
        return s;
    }
    NodeData* d = m_node.data_ptr();
    TreeModel& model = *Model();
    s.selectable = tree->selectionMode() != TreeView::NoSelection && TreeController::Selectable(d);
    s.focusable = true;
    s.selected = model.IsSelected(d);
    s.focused = model.Current() == d && tree->hasFocus();
    if (d->ShowsButton()) {
        s.expandable = true;
        s.expanded = d->Has(kExpanded);
        s.collapsed = !s.expanded;
    }
    if (HasCheckBox()) {
        s.checkable = true;
        const Qt::CheckState check = model.CheckStateOf(d);
        s.checked = check == Qt::Checked;
        s.checkStateMixed = check == Qt::PartiallyChecked;
    }
    s.disabled = !tree->isEnabled();
    const std::int32_t row = model.RowOf(d);
    if (row < 0) {
        s.invisible = true;
    } else {
        const TreeLayout& layout = LayoutOf(tree);
        const std::int32_t top = layout.TopRow();
        // With sticky ancestors the rows under the band are hidden and a pinned ancestor shows.
        const bool sticky = layout.MaxPinned() > 0;
        const auto band = sticky ? static_cast<std::int32_t>(layout.PinnedRows().size()) : 0;
        const bool pinned = sticky && layout.PinnedSlot(d) >= 0;
        s.offscreen =
            !tree->isVisible() || (!pinned && (row < top + band || row >= top + layout.VisibleRows()));
    }
    return s;
}

void* TreeItemAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (t == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool TreeItemAccessible::isSelected() const {
    TreeView* tree = Tree();
    return tree && Model()->IsSelected(m_node.data_ptr());
}

int TreeItemAccessible::rowIndex() const {
    TreeView* tree = Tree();
    return tree ? Model()->RowOf(m_node.data_ptr()) : -1;
}

QAccessibleInterface* TreeItemAccessible::table() const {
    return m_table;
}

QStringList TreeItemAccessible::actionNames() const {
    QStringList names;
    if (!Tree())
        return names;
    NodeData* d = m_node.data_ptr();
    if (d->ShowsButton())
        names << (d->Has(kExpanded) ? CollapseAction() : ExpandAction());
    if (HasCheckBox())
        names << toggleAction();
    return names;
}

QString TreeItemAccessible::localizedActionName(const QString& name) const {
    if (name == ExpandAction())
        return TreeView::tr("Expand");
    if (name == CollapseAction())
        return TreeView::tr("Collapse");
    return QAccessibleActionInterface::localizedActionName(name);
}

QString TreeItemAccessible::localizedActionDescription(const QString& name) const {
    if (name == ExpandAction())
        return TreeView::tr("Shows the node's children");
    if (name == CollapseAction())
        return TreeView::tr("Hides the node's children");
    return QAccessibleActionInterface::localizedActionDescription(name);
}

// Assistive technology acts as the user's keys do; the action is the last step of the call, so
// nothing here is touched when a handler destroys the view.
void TreeItemAccessible::doAction(const QString& name) {
    TreeView* tree = Tree();
    if (!tree || !actionNames().contains(name))
        return;
    if (name == ExpandAction())
        static_cast<void>(ControllerOf(tree).ExpandByUser(m_node.data_ptr()));
    else if (name == CollapseAction())
        static_cast<void>(ControllerOf(tree).CollapseByUser(m_node.data_ptr()));
    else if (name == toggleAction())
        static_cast<void>(ControllerOf(tree).ToggleCheckByUser(m_node.data_ptr()));
}

QStringList TreeItemAccessible::keyBindingsForAction(const QString& name) const {
    if (name == ExpandAction())
        return {QKeySequence(Qt::Key_Right).toString(), QKeySequence(Qt::Key_Plus).toString()};
    if (name == CollapseAction())
        return {QKeySequence(Qt::Key_Left).toString(), QKeySequence(Qt::Key_Minus).toString()};
    if (name == toggleAction())
        return {QKeySequence(Qt::Key_Space).toString()};
    return {};
}

// --- TreeAccessible -------------------------------------------------------------------------

template <class Pred> void TreeAccessible::DropRows(Pred drop) const {
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (drop(it.key())) {
            QAccessible::deleteAccessibleInterface(it.value());
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
    if (m_items.isEmpty())
        m_order.clear();
}

void TreeAccessible::DropRemoved() const {
    if (!m_removals)
        return;
    m_removals = false;
    DropRows([](NodeData* n) { return n->Has(kRemoved); });
    // Forget the order entries of dropped rows, so the deque stays as small as the cache.
    std::erase_if(m_order, [this](NodeData* n) { return !m_items.contains(n); });
}

void TreeAccessible::EvictOldest() const {
    TreeView* tree = Tree();
    NodeData* current = tree ? Model()->Current() : nullptr;
    // Every cached row is in the order; the current row, put back at the end, is met at most once.
    for (std::size_t turns = m_order.size(); m_items.size() > kMaxCachedRows && turns > 0; --turns) {
        NodeData* oldest = m_order.front();
        m_order.pop_front();
        if (oldest == current) {
            m_order.push_back(oldest);
            continue;
        }
        if (auto it = m_items.find(oldest); it != m_items.end()) {
            QAccessible::deleteAccessibleInterface(it.value());
            m_items.erase(it);
        }
    }
}

TreeItemAccessible* TreeAccessible::ItemFor(NodeData* node) const {
    if (!node || !Tree())
        return nullptr;
    DropRemoved();
    if (auto it = m_items.constFind(node); it != m_items.constEnd())
        return static_cast<TreeItemAccessible*>(QAccessible::accessibleInterface(*it));
    // Owned by Qt's interface cache from here; deleted by this tree interface (DropRows).
    auto* item = new TreeItemAccessible(const_cast<TreeAccessible*>(this), Node(node));
    m_items.insert(node, QAccessible::registerAccessibleInterface(item));
    m_order.push_back(node);
    if (m_items.size() > kMaxCachedRows && !m_holdEviction)
        EvictOldest();
    return item;
}

int TreeAccessible::childCount() const {
    TreeView* tree = Tree();
    return tree ? Model()->RowCount() : 0;
}

QAccessibleInterface* TreeAccessible::child(int index) const {
    TreeView* tree = Tree();
    return tree ? ItemFor(Model()->NodeAtRow(index)) : nullptr;
}

int TreeAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* item = dynamic_cast<const TreeItemAccessible*>(child);
    TreeView* tree = Tree();
    if (!item || item->Table() != this || !tree || item->Data()->Has(kRemoved))
        return -1;
    return Model()->RowOf(item->Data());
}

QAccessibleInterface* TreeAccessible::childAt(int x, int y) const {
    TreeView* tree = Tree();
    if (!tree)
        return nullptr;
    const QPoint pos = tree->viewport()->mapFromGlobal(QPoint(x, y));
    if (!tree->viewport()->rect().contains(pos))
        return nullptr;
    return ItemFor(tree->nodeAt(pos).data_ptr());
}

QAccessibleInterface* TreeAccessible::focusChild() const {
    TreeView* tree = Tree();
    if (!tree || !tree->hasFocus())
        return nullptr;
    NodeData* current = Model()->Current();
    return current && Model()->IsShown(current) ? ItemFor(current) : nullptr;
}

QString TreeAccessible::text(QAccessible::Text t) const {
    TreeView* tree = Tree();
    if (t != QAccessible::Name || !tree)
        return QAccessibleWidget::text(t);
    if (!tree->accessibleName().isEmpty())
        return tree->accessibleName();
    return tree->accessibleNameFallback();
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
TreeAccessible::relations(QAccessible::Relation match) const {
    auto list = QAccessibleWidget::relations(match);
    TreeView* tree = Tree();
    if (tree && (match & QAccessible::Labelled)) {
        if (QWidget* label = tree->accessibleLabel())
            if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label))
                list.append({iface, QAccessible::Labelled});
    }
    return list;
}

QAccessible::State TreeAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    if (TreeView* tree = Tree()) {
        const TreeView::SelectionMode mode = tree->selectionMode();
        s.multiSelectable = SelectsMany(mode);
        s.extSelectable = mode == TreeView::ExtendedSelection || mode == TreeView::ContiguousSelection;
    }
    return s;
}

void* TreeAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (t == QAccessible::SelectionInterface)
        return static_cast<QAccessibleSelectionInterface*>(this);
#endif
    return QAccessibleWidget::interface_cast(t);
}

QAccessibleInterface* TreeAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int TreeAccessible::SelectedCount() const {
    TreeView* tree = Tree();
    return tree ? static_cast<int>(std::min<qint64>(tree->selectionCount(), INT_MAX)) : 0;
}

QList<QAccessibleInterface*> TreeAccessible::selectedCells() const {
    TreeView* tree = Tree();
    if (!tree)
        return {};
    const std::vector<std::int32_t> rows = SelectedShownRows(*Model(), kMaxListedSelection);
    QList<QAccessibleInterface*> cells;
    cells.reserve(static_cast<qsizetype>(rows.size()));
    m_holdEviction = true;
    for (const std::int32_t row : rows)
        cells.append(child(row));
    m_holdEviction = false;
    return cells;
}

QList<int> TreeAccessible::selectedRows() const {
    TreeView* tree = Tree();
    if (!tree)
        return {};
    const std::vector<std::int32_t> rows = SelectedShownRows(*Model(), kMaxListedSelection);
    return QList<int>(rows.begin(), rows.end());
}

bool TreeAccessible::isRowSelected(int row) const {
    TreeView* tree = Tree();
    NodeData* parent = nullptr;
    std::int32_t position = 0;
    return tree && Model()->PlaceOfRow(row, parent, position) &&
           Model()->Selection().Contains(parent, position);
}

// Each change is the last step of the call: a handler of the signals it raises may destroy the
// tree, and this interface with it.
bool TreeAccessible::selectRow(int row) {
    TreeView* tree = Tree();
    NodeData* parent = nullptr;
    std::int32_t position = 0;
    if (!tree || !Model()->PlaceOfRow(row, parent, position))
        return false;
    // A virtual row's record, if it has none yet, is a transient: what the source answers.
    if (!TreeController::Selectable(Model()->NodeAtRow(row)))
        return false;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::Select;
    switch (tree->selectionMode()) {
    case TreeView::NoSelection:
        return false;
    case TreeView::SingleSelection:
        static_cast<void>(ControllerOf(tree).SelectByUser(Model()->NodeAtRow(row)));
        return true;
    case TreeView::ContiguousSelection:
        if (!isRowSelected(row - 1) && !isRowSelected(row + 1))
            command = QItemSelectionModel::ClearAndSelect;
        break;
    case TreeView::MultiSelection:
    case TreeView::ExtendedSelection:
        break;
    }
    // A range, not a node: selecting a virtual row makes no record for it.
    return tree->select(NodeSelection{RangeOf(parent, position, position)}, command);
}

bool TreeAccessible::unselectRow(int row) {
    TreeView* tree = Tree();
    NodeData* parent = nullptr;
    std::int32_t position = 0;
    if (!tree || !SelectsMany(tree->selectionMode()) || !Model()->PlaceOfRow(row, parent, position))
        return false;
    TreeModel& model = *Model();
    if (tree->selectionMode() == TreeView::ContiguousSelection && isRowSelected(row - 1) &&
        isRowSelected(row + 1)) {
        // The rows after it go too, so that one range stays: every shown row below, as ranges of
        // siblings (a deselect of rows that are not selected changes nothing).
        NodeSelection below;
        for (const SelectionSet::Span& s : model.SpansOfRows(row, model.RowCount() - 1))
            below.append(RangeOf(s.parent, s.first, s.last));
        return tree->select(below, QItemSelectionModel::Deselect);
    }
    return tree->select(NodeSelection{RangeOf(parent, position, position)}, QItemSelectionModel::Deselect);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
bool TreeAccessible::selectAll() {
    TreeView* tree = Tree();
    if (!tree || !SelectsMany(tree->selectionMode()))
        return false;
    tree->selectAll();
    return true;
}

bool TreeAccessible::clear() {
    // In SingleSelection the current node is the selection: only another node takes it.
    TreeView* tree = Tree();
    if (!tree || !SelectsMany(tree->selectionMode()))
        return false;
    tree->clearSelection();
    return true;
}
#endif

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (auto* tree = qobject_cast<TreeView*>(object))
        return new TreeAccessible(tree, *TreeViewPrivate::get(tree)->model); // owned by Qt's interface cache
    return nullptr;
}

} // namespace

void InstallTreeAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

void NoteRowsRemoved(const TreeView* tree) {
    if (TreeAccessible* iface = Interfaces().value(tree))
        iface->NoteRemoval();
}

void DropAllRows(const TreeView* tree) {
    if (TreeAccessible* iface = Interfaces().value(tree))
        iface->DropAllRows();
}

void DetachTreeAccessibility(TreeView* tree) {
    if (TreeAccessible* iface = Interfaces().value(tree))
        iface->Detach();
}

} // namespace OndoTreeView
