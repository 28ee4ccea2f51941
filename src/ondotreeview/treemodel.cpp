// The node store: insertion, removal and moves of subtrees, the shown-row index (the child lists'
// sums), row <-> node lookups, expansion and selection, and virtual rows with their transient
// records.

#include "ondotreeview/treemodel.h"

#include "ondotreeview/filterstate.h"

#include "ondotreeview/systempages.h"
#include <OndoTreeView/node.h>
#include <OndoTreeView/rowsource.h>

#include <QPointer>
#include <QtGlobal>
#include <algorithm>
#include <utility>

namespace OndoTreeView {

namespace {

// Transient records kept: a few viewports' worth, so that painting and hit-testing the same rows
// again asks the source nothing.
constexpr std::size_t kTransientsKept = 512;

// The node a source is asked about as a parent: null for the top level.
Node ParentHandle(NodeData* parent) {
    return parent->Has(kIsRoot) ? Node() : Node(parent);
}

} // namespace

TreeModel::TreeModel(QObject* owner) : m_keys(m_slab), m_owner(owner) {
    // The root is a member and not a slab record, so it carries the pointer to its store itself;
    // ModelOf() finds the store of other nodes through their slab.
    m_root.model = this;
    m_root.flags = kIsRoot | kExpanded;
    m_root.refCount = 1; // never released: the record is a member
    m_slab.SetOwner(this);
}

TreeModel::~TreeModel() {
    *m_alive = false;
    // A source may destroy the tree while it answers: the store still lets go of every node.
    m_answering = 0;
    // Listeners and filter go before the nodes, so that emptying the tree below calls no one from
    // a half-destroyed store. RemoveChildren() refuses while m_answering is set, which is why it
    // was zeroed first.
    m_listeners.clear();
    m_filter.reset();
    DropAllTransients();
    RemoveChildren(&m_root);
}

TreeModel* TreeModel::ModelOf(const NodeData* node) {
    // A removed record may live on through a handle, so the flag is tested before the slab is
    // asked for its owner.
    if (!node || node->Has(kRemoved))
        return nullptr;
    if (node->Has(kIsRoot))
        return static_cast<const RootData*>(node)->model;
    return static_cast<TreeModel*>(NodeSlab::OwnerOf(node));
}

// --- Rows of subtrees -------------------------------------------------------------------------

void TreeModel::Propagate(NodeData* node, std::int32_t delta) {
    // Carries a change in a node's shown rows up through the lists that sum it. Expanding a node
    // with three shown children passes 3: its parent's list takes it, and if that parent is
    // collapsed it still shows one row, so the lists above keep their sums.
    for (NodeData* n = node; delta && n && !n->Has(kIsRoot); n = n->parent) {
        NodeData* p = n->parent;
        p->children->RowsChanged(n, delta);
        // A collapsed parent, or one a filter hides, shows the same rows as before.
        if (!p->Has(kExpanded) || p->Has(kFilteredOut))
            break;
    }
}

void TreeModel::PropagateInner(NodeData* parent, std::int32_t delta) {
    // The parent's list already counts the change; its own row shows it when it is expanded (and
    // no filter hides it).
    if ((parent->flags & (kExpanded | kFilteredOut)) == kExpanded)
        Propagate(parent, delta);
}

// --- Nodes --------------------------------------------------------------------------------------

void TreeModel::Index(NodeData* node) {
    const CharsView key = node->KeyView();
    if (key.isEmpty())
        return;
    node->SetFlag(kHasKey, true);
    m_keys.Insert(node, KeyIndex::Hash(key));
}

// The record is linked first and the structures that depend on its place follow: selection, row
// sums, key index, filter, then listeners. Null means either a refusal or that the store is gone,
// so a caller has to tell the two apart before using the store again.
NodeData* TreeModel::Insert(NodeData* parent, std::size_t position, QStringView key, QStringView text,
                            int image, int selectedImage) {
    // A virtual branch's rows are its source's; and nothing changes while a source answers.
    if (m_answering || (parent->children && parent->children->Source()))
        return nullptr;
    // The key's slot in the index is far off in memory: ask for it before making the record.
    const std::uint32_t keyHash = key.isEmpty() ? 0 : KeyIndex::Hash(CharsView(key));
    if (!key.isEmpty())
        m_keys.Prefetch(keyHash);
    NodeData* d = NodeData::Create(m_slab, key, text);
    d->image = image;
    if (selectedImage != -1)
        d->EnsureExtra().selectedImage = selectedImage;
    d->refCount = 1; // the tree's reference
    d->parent = parent;
    if (!parent->children)
        parent->children = std::make_unique<ChildList>(m_slab);
    ChildList& list = *parent->children;
    if (list.Source())
        DropTransients(parent); // positions move
    // Taken before the list changes, because CheckInserted() below needs the state the branch had
    // without the new node.
    const CheckBefore checks = m_checksLinked ? CheckBeforeChange(parent) : CheckBefore{};
    const std::int32_t n = list.Count();
    // Compared as unsigned before narrowing, so a huge position such as the largest size_t means
    // append and does not turn negative.
    const std::int32_t at = position >= static_cast<std::size_t>(n) ? n : static_cast<std::int32_t>(position);
    list.InsertRecord(at, d);
    // The selection is kept by position, so it has to be told of the new place or it would mark
    // the wrong siblings.
    m_selection.Inserted(parent, at, 1);
    PropagateInner(parent, 1);
    if (!key.isEmpty()) {
        d->SetFlag(kHasKey, true);
        m_keys.Insert(d, keyHash);
    }
    ++m_nodeCount;
    bool filterRows = false;
    if (m_filter && !FilterInserted(d, filterRows))
        return nullptr; // the filter's test destroyed the tree
    if (filterRows) {
        // The node's ancestors show now: the rows changed beyond the node's own.
        Tell([](TreeListener& l) { l.RowsReset(); });
        return d;
    }
    // Looked up after the filter has ruled, since it may have hidden the new node, which gives -1.
    const std::int32_t row = WantsRows() ? RowOf(d) : -1;
    Tell([&](TreeListener& l) { l.NodeInserted(d, row); });
    if (m_checksLinked)
        CheckInserted(checks, d);
    if (m_arrivals)
        m_arrivals->ChildrenArrived(parent, at, 1);
    return d;
}

bool TreeModel::Remove(NodeData* node) {
    // Refuses the root, which is a member, transients, which are not in a list, and any removal
    // while a source answers.
    if (!node || node->Has(kRemoved) || node->Has(kIsRoot) || node->Has(kTransient) || m_answering)
        return false;
    NodeData* parent = node->parent;
    ChildList& list = *parent->children;
    if (list.Source())
        return false; // a virtual row goes when its source says so
    // What describes the node in its place is read before TakeAt(): afterwards its position, row
    // and linked check state could not be had from the tree.
    const std::int32_t rows = node->Rows();
    const std::int32_t firstRow = WantsRows() ? RowOf(node) : -1;
    const std::int32_t pos = list.PositionOf(node);
    const bool wasLast = pos + 1 == list.Count();
    const CheckBefore checks = m_checksLinked ? CheckBeforeChange(parent) : CheckBefore{};
    const Qt::CheckState gone = m_checksLinked ? CheckStateOf(node) : Qt::Unchecked;
    const std::int32_t matches = m_filter ? FilterMatchesIn(node) : 0;
    list.TakeAt(pos);
    m_selection.Removed(parent, pos, 1);
    const bool emptied = list.Empty();
    PropagateInner(parent, -rows);
    // An emptied list is dropped, so a stored branch that lost its last child looks like a plain
    // leaf.
    if (emptied)
        parent->children.reset();
    // Discard() may free the record, so the listeners get the parent and the counts measured above
    // and not the node.
    Discard(node, true);
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, wasLast, firstRow, rows); });
    if (emptied && !parent->Has(kIsRoot))
        NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
    if (m_checksLinked)
        CheckAfterChange(checks, gone, true, Qt::Unchecked, false, nullptr);
    if (m_filter && matches)
        FilterRemoved(parent, matches);
    return true;
}

bool TreeModel::RemoveChildren(NodeData* parent) {
    if (!parent || parent->Has(kRemoved) || m_answering)
        return false;
    if (!parent->children)
        return true;
    std::int32_t firstRow = -1;
    // For the root no row is worked out, as its listeners get Cleared(). A parent at row 4 has its
    // first child at 5; a hidden or collapsed one leaves -1.
    if (parent != &m_root && WantsRows() && parent->Has(kExpanded)) {
        const std::int32_t row = RowOf(parent);
        firstRow = row < 0 ? -1 : row + 1;
    }
    DropTransients(parent);
    m_selection.DropParent(parent);
    const CheckBefore checks = m_checksLinked ? CheckBeforeChange(parent) : CheckBefore{};
    // The parent stays, so its own match is taken out: a matching parent over three matching
    // descendants loses 3 of 4.
    const std::int32_t matches =
        m_filter && parent != &m_root ? FilterMatchesIn(parent) - (parent->Has(kFilterMatch) ? 1 : 0) : 0;
    if (m_filter)
        m_filter->branches.erase(parent); // its matches leave with the rows, counted in `matches`
    std::unique_ptr<ChildList> list = std::move(parent->children);
    const std::int32_t rows = list->Rows();
    PropagateInner(parent, -rows);
    if (parent == &m_root) {
        // Emptying the whole tree: forget the key index wholesale instead of node by node.
        m_keys.Clear();
        DropAllTransients();
        m_selection.Clear();
        m_delta.changes.clear(); // their parents are going
    }
    const std::vector<NodeData*> records = list->RecordsInOrder();
    // Added up for TreeEmptied(), which gets the sum when the whole tree is cleared; the exchange
    // there restarts it at zero.
    m_listBytesFreed += list->HeapBytes();
    list.reset();
    for (NodeData* n : records) {
        n->parent = nullptr;
        // For the root the index was cleared as a whole, so only other branches erase key by key.
        Discard(n, parent != &m_root);
    }
    if (parent == &m_root) {
        // The records no handle holds are gone: their chunks go back to the system at once, and
        // after a very large tree or many child lists, what malloc keeps of it too.
        const std::size_t chunkBytes = m_slab.Trim();
        systempages::TreeEmptied(chunkBytes, std::exchange(m_listBytesFreed, 0));
        Tell([](TreeListener& l) { l.Cleared(); });
        return true;
    }
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, false, firstRow, rows); });
    NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
    if (m_checksLinked)
        CheckAfterChange(checks, Qt::Unchecked, false, Qt::Unchecked, false, nullptr);
    if (m_filter && matches)
        FilterRemoved(parent, matches);
    return true;
}

void TreeModel::Discard(NodeData* top, bool unindex) {
    // An explicit stack replaces recursion, so a very deep branch cannot exhaust the call stack.
    std::vector<NodeData*> stack{top};
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        // Handles may keep the record alive after this. The flag and the cleared parent make
        // ModelOf() and IsShown() treat it as outside any tree.
        n->SetFlag(kRemoved, true);
        n->parent = nullptr;
        ++m_removals;
        if (n->flags & (kCheckMark | kCheckCounts) || n == m_loadingChildren)
            CheckForget(n);
        if (unindex && n->Has(kHasKey))
            m_keys.Erase(n);
        // Current node and anchor would dangle once the record is released. They are cleared here
        // without a CurrentChanged() call.
        if (n == m_current)
            m_current = nullptr;
        if (n == m_anchor)
            m_anchor = nullptr;
        if (m_filter)
            m_filter->below.erase(n);
        if (n->children) {
            DropTransients(n);
            // Selection changes waiting to be reported name their parent by pointer, so those of
            // this node go with it.
            if (m_selection.DropParent(n))
                std::erase_if(m_delta.changes,
                              [n](const SelectionDelta::Change& c) { return c.span.parent == n; });
            std::unique_ptr<ChildList> list = std::move(n->children);
            // Children are flagged in the next rounds; clearing the parent pointer there keeps a
            // removed node from reaching its old tree.
            list->ForEachRecord([&stack](NodeData* c) { stack.push_back(c); });
            m_listBytesFreed += list->HeapBytes();
        }
        --m_nodeCount;
        // Last, since this may free the record: its children are on the stack by now and nothing
        // below reads it.
        NodeData::Release(n);
    }
}

bool TreeModel::Move(NodeData* node, NodeData* parent, std::size_t position) {
    // Both branches must hold stored records: rows of a branch with a source are moved by
    // MoveVirtual().
    if (!node || ModelOf(node) != this || node->Has(kIsRoot) || node->Has(kTransient) || !parent ||
        ModelOf(parent) != this || parent->Has(kTransient) || m_answering ||
        (parent->children && parent->children->Source()) || node->parent->children->Source())
        return false;
    // The walk starts at the new parent itself, so moving a node under itself is refused as well
    // as under a descendant.
    for (const NodeData* a = parent; a && !a->Has(kIsRoot); a = a->parent)
        if (a == node)
            return false; // into its own subtree
    NodeData* oldParent = node->parent;
    ChildList& from = *oldParent->children;
    const std::int32_t rows = node->Rows();
    const std::int32_t matches = m_filter ? FilterMatchesIn(node) : 0;
    const std::int32_t oldRow = WantsRows() ? RowOf(node) : -1;
    const std::int32_t oldPos = from.PositionOf(node);
    const bool wasLast = oldPos + 1 == from.Count();
    // A position among the node's own siblings counts the node itself, as before the move.
    if (oldParent == parent) {
        // Taking the node out shifts later siblings down. In A B C D, moving A to 2 becomes 1 and
        // gives B A C D, with A before the C that stood at 2; moving it to 1 becomes 0, which is
        // where it is, and tells no one. A position past the end means last, 3 here.
        const std::int32_t last = from.Count() - 1;
        std::int32_t target =
            position >= static_cast<std::size_t>(from.Count()) ? last : static_cast<std::int32_t>(position);
        if (target > oldPos && position < static_cast<std::size_t>(from.Count()))
            --target;
        if (target == oldPos)
            return true; // where it is
        position = static_cast<std::size_t>(target);
    }
    // Linked checks: the node keeps the state it shows and its subtree the states they show, over
    // the stamps of its new ancestors made before the move.
    const bool checks = m_checksLinked && oldParent != parent;
    const CheckBefore checksFrom = checks ? CheckBeforeChange(oldParent) : CheckBefore{};
    const Qt::CheckState moved = checks ? CheckStateOf(node) : Qt::Unchecked;
    const CheckCover cover = checks ? CoverOf(node) : CheckCover{};
    from.TakeAt(oldPos);
    // Read while the selection still has the old positions; Removed() on the next line shifts
    // them.
    const bool selected = m_selection.Contains(oldParent, oldPos);
    m_selection.Removed(oldParent, oldPos, 1);
    // The node keeps its expansion while it is out, so the same number of rows leaves here and
    // enters the new branch below.
    PropagateInner(oldParent, -rows);
    const bool emptied = from.Empty();
    if (emptied)
        oldParent->children.reset();
    Tell([&](TreeListener& l) { l.RowsRemoved(oldParent, wasLast, oldRow, rows); });
    if (emptied && !oldParent->Has(kIsRoot))
        NoteNodeChanged(oldParent, TreeListener::NodeChange::Expandable);
    if (checks) {
        CheckAfterChange(checksFrom, moved, true, Qt::Unchecked, false, nullptr);
        PinCheckState(node, cover);
    }
    node->parent = parent;
    const CheckBefore checksTo = checks ? CheckBeforeChange(parent) : CheckBefore{};
    if (!parent->children)
        parent->children = std::make_unique<ChildList>(m_slab);
    ChildList& to = *parent->children;
    const std::int32_t n = to.Count();
    const std::int32_t at = position >= static_cast<std::size_t>(n) ? n : static_cast<std::int32_t>(position);
    to.InsertRecord(at, node);
    m_selection.Inserted(parent, at, 1);
    if (selected)
        m_selection.Add(parent, at, at, nullptr);
    PropagateInner(parent, rows);
    const std::int32_t row = WantsRows() ? RowOf(node) : -1;
    Tell([&](TreeListener& l) { l.NodeMoved(node, row, rows); });
    if (checks)
        CheckAfterChange(checksTo, Qt::Unchecked, false, moved, true, nullptr);
    if (m_filter)
        FilterMoved(node, oldParent, matches);
    return true;
}

NodeData* TreeModel::FindKey(QStringView key) {
    if (NodeData* found = m_keys.Find(key))
        return found;
    return nullptr;
}

// --- Rows ---------------------------------------------------------------------------------------

bool TreeModel::IsShown(const NodeData* node) const {
    if (!node || node->Has(kRemoved) || node->Has(kIsRoot))
        return false;
    if (node->Has(kFilteredOut))
        return false;
    const NodeData* p = node->parent;
    // Each ancestor has to be expanded and not filtered out; masking both flags tests that in one
    // comparison. A walk that ends on null instead of the root belongs to a removed branch.
    for (; p && !p->Has(kIsRoot); p = p->parent)
        if ((p->flags & (kExpanded | kFilteredOut)) != kExpanded)
            return false;
    return p != nullptr;
}

std::size_t TreeModel::PositionOf(const NodeData* node) const {
    // A transient is not in its parent's list and carries its position itself. That holds because
    // the virtual-row methods drop the branch's transients before positions move.
    if (node->Has(kTransient))
        return static_cast<std::size_t>(node->position);
    return static_cast<std::size_t>(node->parent->children->PositionOf(node));
}

std::int32_t TreeModel::RowOf(const NodeData* node) {
    if (!IsShown(node))
        return -1;
    std::int32_t row = 0;
    // Adds, per level, the rows before the node and its parent's own row. With siblings of 1 and 4
    // rows before it, and a top-level parent that has 2 rows before it, the result is 5 + 1 + 2 =
    // 8.
    for (const NodeData* n = node; !n->Has(kIsRoot); n = n->parent) {
        const NodeData* p = n->parent;
        row += p->children->RowsBefore(static_cast<std::int32_t>(PositionOf(n)));
        if (!p->Has(kIsRoot))
            row += 1;
    }
    return row;
}

NodeData* TreeModel::NodeAtRow(std::int32_t row) {
    NodeData* parent = nullptr;
    std::int32_t position = 0;
    if (!PlaceOfRow(row, parent, position))
        return nullptr;
    NodeData* c = parent->children->At(position);
    // A virtual row without a record gets a transient. The pointer holds only while the store
    // keeps it, so a holder has to compare TransientEpoch() before using it again.
    return c ? c : Transient(parent, position);
}

int TreeModel::Depth(const NodeData* node) const {
    int depth = 0;
    for (const NodeData* p = node->parent; p && !p->Has(kIsRoot); p = p->parent)
        ++depth;
    return depth;
}

NodeData* TreeModel::ChildAt(NodeData* parent, std::size_t i) {
    if (!parent->children || i >= static_cast<std::size_t>(parent->children->Count()))
        return nullptr;
    const auto pos = static_cast<std::int32_t>(i);
    NodeData* c = parent->children->At(pos);
    return c ? c : Transient(parent, pos);
}

bool TreeModel::HasNextSibling(const NodeData* node) const {
    const NodeData* p = node->parent;
    if (p && m_filter) {
        // A sibling the filter hides draws no line: only a shown one after counts.
        const ChildList& list = *p->children;
        return list.Rows() > list.RowsBefore(static_cast<std::int32_t>(PositionOf(node)) + 1);
    }
    return p && static_cast<std::int32_t>(PositionOf(node)) + 1 < p->children->Count();
}

NodeData* TreeModel::NextSibling(NodeData* node) {
    if (!node->parent)
        return nullptr;
    return ChildAt(node->parent, PositionOf(node) + 1);
}

NodeData* TreeModel::PrevSibling(NodeData* node) {
    if (!node->parent)
        return nullptr;
    const std::size_t pos = PositionOf(node);
    // Position 0 is tested first, as subtracting from it would wrap to a huge index.
    return pos ? ChildAt(node->parent, pos - 1) : nullptr;
}

NodeData* TreeModel::NextShown(NodeData* node) {
    if (m_filter) {
        // Under a filter, siblings and children may be hidden, so the row index picks the
        // neighbour; a row past the end gives null.
        const std::int32_t row = RowOf(node);
        return row < 0 ? nullptr : NodeAtRow(row + 1);
    }
    if (node->Has(kExpanded) && node->ChildCount())
        return ChildAt(node, 0);
    // Without open children the next row is the next sibling of the node or of its nearest
    // ancestor that has one.
    for (NodeData* n = node; n && !n->Has(kIsRoot); n = n->parent)
        if (NodeData* s = NextSibling(n))
            return s;
    return nullptr;
}

NodeData* TreeModel::PrevShown(NodeData* node) {
    if (m_filter) {
        const std::int32_t row = RowOf(node);
        return row <= 0 ? nullptr : NodeAtRow(row - 1);
    }
    NodeData* s = PrevSibling(node);
    if (!s) {
        NodeData* p = node->parent;
        return p && !p->Has(kIsRoot) ? p : nullptr;
    }
    // The row above a node is the end of its previous sibling's branch, so this goes down through
    // last children as long as they are open.
    while (s->Has(kExpanded) && s->ChildCount())
        s = ChildAt(s, s->ChildCount() - 1);
    return s;
}

NodeData* TreeModel::LastShown() {
    if (m_filter)
        return RowCount() > 0 ? NodeAtRow(RowCount() - 1) : nullptr;
    NodeData* n = &m_root;
    while (n->Has(kExpanded) && n->ChildCount())
        n = ChildAt(n, n->ChildCount() - 1);
    return n == &m_root ? nullptr : n;
}

void TreeModel::SetExpanded(NodeData* node, bool expanded) {
    if (!node || node->Has(kIsRoot) || node->Has(kExpanded) == expanded)
        return;
    // Transient records are thrown away when the cache fills up, and the expansion with them, so
    // the row first gets a stored record.
    if (node->Has(kTransient))
        Materialize(node);
    const std::int32_t before = node->Rows();
    node->SetFlag(kExpanded, expanded);
    // A node with three shown children goes from 1 row to 4, so 3 is passed on. A childless node
    // changes by 0, which Propagate() ignores, yet listeners are still told.
    Propagate(node, node->Rows() - before);
    if (m_filter)
        FilterExpansionChanged(node);
    const std::int32_t row = WantsRows() ? RowOf(node) : -1;
    Tell([&](TreeListener& l) { l.ExpansionChanged(node, row); });
}

Alive TreeModel::OpenOnDemand(NodeData* node) {
    // A copy: the loading runs the caller's code.
    const std::vector<TreeListener*> listeners = m_listeners;
    // On the first No the store is gone, so neither the remaining listeners nor any member may be
    // used.
    for (TreeListener* l : listeners)
        if (!l->OpenRequested(node))
            return Alive::No;
    return Alive::Yes;
}

Alive TreeModel::SetCaption(NodeData* node, QStringView text) {
    // The key is passed as a copy, because its view reads the strings that this call replaces.
    node->SetStrings(node->KeyView().toString(), text);
    // A removed node held by a handle still gets its text, but it has no store left to tell.
    TreeModel* m = ModelOf(node);
    if (!m)
        return Alive::Yes;
    m->NoteNodeChanged(node, TreeListener::NodeChange::Caption);
    return m->m_filter && !node->Has(kTransient) ? m->FilterCaptionChanged(node) : Alive::Yes;
}

void TreeModel::ShowNode(NodeData* node) {
    // Ancestors open from the innermost outwards, each with its own ExpansionChanged(). The
    // request comes last, when the node has a row unless a filter hides it.
    for (NodeData* p = node->parent; p && !p->Has(kIsRoot); p = p->parent)
        SetExpanded(p, true);
    Tell([&](TreeListener& l) { l.ShowRequested(node); });
}

// --- Virtual rows -------------------------------------------------------------------------------

void TreeModel::ApplyRow(NodeData* d, const RowSource::Row& row) {
    d->image = row.image;
    d->SetFlag(kChecked, row.checkState == Qt::Checked);
    d->SetFlag(kPartial, row.checkState == Qt::PartiallyChecked);
    d->SetFlag(kNoCheckBox, !row.checkable);
    d->SetFlag(kDisabled, !row.enabled);
    d->SetFlag(kNotSelectable, !row.selectable);
    d->SetFlag(kNotEditable, !row.editable);
    // A row that says it has children shows a button until it is opened and loaded.
    if (!d->children)
        d->SetFlag(kOnDemand, row.hasChildren);
    const bool extra = row.selectedImage != -1 || row.hasFont || !row.foreground.isNone() ||
                       !row.background.isNone() || !row.toolTip.isEmpty() || !row.statusTip.isEmpty();
    // Extra data is made only for a row that needs it, but a record that already has some is
    // overwritten, so that a font, color or tip the source no longer gives goes away.
    if (!extra && !d->Extra())
        return;
    NodeExtra& e = d->EnsureExtra();
    e.selectedImage = row.selectedImage;
    e.hasFont = row.hasFont;
    e.font = row.hasFont ? row.font : QFont();
    const auto setColor = [&e](int slot, const Color& c) {
        if (c.isNone()) {
            // Clears this slot's bit only: for slot 1, a set of 3 becomes 1.
            e.colorSet = static_cast<std::uint16_t>(e.colorSet & ~(1u << slot));
            e.colors[static_cast<std::size_t>(slot)] = Color();
        } else {
            e.Set(slot, c);
        }
    };
    setColor(NodeExtra::Fore, row.foreground);
    setColor(NodeExtra::Back, row.background);
    e.toolTip = row.toolTip;
    e.statusTip = row.statusTip;
}

NodeData* TreeModel::Transient(NodeData* parent, std::int32_t position) {
    // Asking twice for one row gives the same record while it is kept; otherwise two records would
    // stand for one row.
    for (auto it = m_transients.rbegin(); it != m_transients.rend(); ++it)
        if ((*it)->parent == parent && (*it)->position == position)
            return *it;
    RowSource* source = parent->children ? parent->children->Source() : nullptr;
    RowSource::Row row;
    if (source) {
        // While this scope lives the store counts as answering, so Insert(), Remove() and Move()
        // called from the source's code are refused.
        const AnswerScope answering(*this);
        source->row(ParentHandle(parent), position, row);
    }
    NodeData* d = NodeData::Create(m_slab, row.key, row.text);
    d->refCount = 1; // the store's, while it keeps the transient
    d->parent = parent;
    d->position = position;
    d->SetFlag(kVirtual, true);
    d->SetFlag(kTransient, true);
    ApplyRow(d, row);
    if (m_filter)
        FilterTransient(d);
    m_transients.push_back(d);
    // The 513th record pushes out the oldest. The raised epoch tells holders such as the painted
    // rows that a pointer they keep may be gone.
    if (m_transients.size() > kTransientsKept) {
        NodeData* oldest = m_transients.front();
        m_transients.pop_front();
        ++m_transientEpoch;
        NodeData::Release(oldest);
    }
    return d;
}

void TreeModel::DropTransients(const NodeData* parent) {
    if (m_transients.empty())
        return;
    // The epoch rises for the whole store, even if none of the kept records is this parent's; that
    // costs a new look-up but leaves no stale pointer in use.
    ++m_transientEpoch;
    std::erase_if(m_transients, [parent](NodeData* t) {
        if (t->parent != parent)
            return false;
        NodeData::Release(t);
        return true;
    });
}

void TreeModel::DropAllTransients() {
    ++m_transientEpoch;
    for (NodeData* t : m_transients)
        NodeData::Release(t);
    m_transients.clear();
}

void TreeModel::Materialize(NodeData* t) {
    if (!t->Has(kTransient))
        return;
    const auto it = std::find(m_transients.begin(), m_transients.end(), t);
    Q_ASSERT_X(it != m_transients.end(), "TreeModel::Materialize", "a transient the store does not keep");
    if (it != m_transients.end())
        m_transients.erase(it); // its reference becomes the tree's
    t->SetFlag(kTransient, false);
    // From here the list owns the place and the position field is no longer read: PositionOf()
    // asks the list, which keeps up with later insertions.
    t->parent->children->Materialize(t->position, t);
    // Transients are outside the node count that CheckIndex() compares with the lists.
    ++m_nodeCount;
    Index(t);
}

Alive TreeModel::SetVirtualChildren(NodeData* parent, RowSource* source, std::int32_t count) {
    RemoveChildren(parent);
    if (!source)
        return Alive::Yes;
    parent->children = std::make_unique<ChildList>(m_slab);
    parent->children->SetSource(source);
    parent->SetFlag(kOnDemand, false);
    InsertVirtualRows(parent, 0, count);
    // InsertVirtualRows() returns at once for 0 rows, so the change to an empty branch, which may
    // have lost its on-demand mark, is told here.
    if (count == 0 && !parent->Has(kIsRoot))
        NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
    // The rows show the source's answers, whatever toggles came before. The ancestors count the
    // state the rows show now: InsertVirtual() told them.
    if (m_checksLinked)
        CheckRecountBranch(parent, CheckStateOf(parent), true);
    return m_filter ? FilterBranchChanged(parent) : Alive::Yes;
}

std::int32_t TreeModel::ChildRow(NodeData* parent, std::int32_t position) {
    if (!WantsRows() || !(parent->Has(kIsRoot) || (IsShown(parent) && parent->Has(kExpanded))))
        return -1;
    const std::int32_t parentRow = parent->Has(kIsRoot) ? -1 : RowOf(parent);
    // A parent at row 4 with 3 rows before the position gives 4 + 1 + 3 = 8. The root stands at
    // -1, so its first child gets 0.
    return parentRow + 1 + parent->children->RowsBefore(position);
}

Alive TreeModel::InsertVirtual(NodeData* parent, std::int32_t position, std::int32_t count) {
    // Rows inserted while a text filter stands are asked of the source again with the branch's
    // others: they come in shown, and the answer hides those that do not match.
    InsertVirtualRows(parent, position, count);
    return m_filter && count > 0 ? FilterBranchChanged(parent) : Alive::Yes;
}

void TreeModel::InsertVirtualRows(NodeData* parent, std::int32_t position, std::int32_t count) {
    ChildList* list = parent->children.get();
    if (!list || !list->Source() || count <= 0)
        return;
    DropTransients(parent);
    const Qt::CheckState was = m_checksLinked ? CheckStateOf(parent) : Qt::Unchecked;
    const bool first = list->Empty();
    position = std::clamp(position, 0, list->Count());
    list->InsertVirtual(position, count);
    m_selection.Inserted(parent, position, count);
    // The new rows come in shown and closed, so each counts as one row.
    PropagateInner(parent, count);
    const std::int32_t row = ChildRow(parent, position);
    Tell([&](TreeListener& l) { l.RowsInserted(parent, position, count, row, count); });
    if (first && !parent->Has(kIsRoot))
        NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
    if (m_checksLinked)
        CheckRecountBranch(parent, was, false);
    if (m_arrivals)
        m_arrivals->ChildrenArrived(parent, position, count);
}

Alive TreeModel::RemoveVirtual(NodeData* parent, std::int32_t position, std::int32_t count) {
    ChildList* list = parent->children.get();
    if (!list || !list->Source() || count <= 0 || position < 0 || position >= list->Count())
        return Alive::Yes;
    // Cut to what is there: 5 rows from position 8 of 10 become 2.
    count = std::min(count, list->Count() - position);
    DropTransients(parent);
    const Qt::CheckState was = m_checksLinked ? CheckStateOf(parent) : Qt::Unchecked;
    const std::int32_t firstRow = ChildRow(parent, position);
    const bool wasLast = position + count == list->Count();
    const std::int32_t rowsBefore = list->Rows();
    std::vector<NodeData*> records;
    list->TakeRange(position, count, &records);
    m_selection.Removed(parent, position, count);
    // Measured and not taken from count: three removed rows of which one shows 4 children make 7.
    const std::int32_t rows = rowsBefore - list->Rows();
    PropagateInner(parent, -rows);
    for (NodeData* r : records) {
        r->parent = nullptr;
        Discard(r, true);
    }
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, wasLast, firstRow, rows); });
    if (list->Empty() && !parent->Has(kIsRoot))
        NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
    if (m_checksLinked)
        CheckRecountBranch(parent, was, false);
    // The positions after the removed rows moved: the source answers for them again.
    return m_filter ? FilterBranchChanged(parent) : Alive::Yes;
}

bool TreeModel::MoveVirtual(NodeData* parent, std::int32_t position, std::int32_t count, NodeData* to,
                            std::int32_t destination) {
    ChildList* from = parent->children.get();
    ChildList* into = to->children.get();
    if (!from || !from->Source() || !into || !into->Source() || count <= 0 || position < 0 ||
        position + count > from->Count() || destination < 0 || destination > into->Count())
        return false;
    // The destination counts positions before the move, so for rows 2 to 4 each of 2, 3, 4 and 5
    // leaves them in place.
    if (to == parent && destination >= position && destination <= position + count)
        return true; // in place
    for (const NodeData* a = to; a && !a->Has(kIsRoot); a = a->parent)
        if (a->parent == parent) {
            // Of the destination's ancestors, the one that is a child of the old parent decides:
            // if it is among the moved rows, the branch would end up inside itself.
            const std::int32_t at = parent->children->PositionOf(a);
            if (at >= position && at < position + count)
                return false; // into a moved row's own subtree
        }
    DropTransients(parent);
    DropTransients(to);
    // Out: the records with their offsets in the range.
    const std::int32_t firstRow = ChildRow(parent, position);
    const bool wasLast = position + count == from->Count();
    std::vector<std::pair<std::int32_t, NodeData*>> records;
    // Offsets within the run are kept, so each record can return to its place in it at the
    // destination.
    for (std::int32_t i = 0; i < count; ++i)
        if (NodeData* r = from->At(position + i))
            records.emplace_back(i, r);
    const std::int32_t rowsBefore = from->Rows();
    if (m_checksLinked)
        for (const auto& moved : records) {
            // A moved record keeps the state it shows (see Move()).
            PinCheckState(moved.second, CoverOf(moved.second));
        }
    from->TakeRange(position, count, nullptr);
    // The moved rows' selection goes with them.
    const auto selectedRuns = m_selection.RunsIn(parent, position, count);
    m_selection.Removed(parent, position, count);
    const std::int32_t rows = rowsBefore - from->Rows();
    PropagateInner(parent, -rows);
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, wasLast, firstRow, rows); });
    // In: a run, and the records put back in their places in it. The rows come in shown, and
    // the records with the rows they showed.
    const std::int32_t target = to == parent && destination > position ? destination - count : destination;
    const std::int32_t intoBefore = into->Rows();
    // Within one branch, taking the rows out has shifted later places: rows 2 to 4 moved to 8 go
    // in at 8 - 3 = 5.
    into->InsertVirtual(target, count);
    m_selection.Inserted(to, target, count);
    for (const auto& [a, b] : selectedRuns)
        m_selection.Add(to, target + a, target + b, nullptr);
    for (const auto& [offset, r] : records) {
        // The virtual row is taken out and the record put in its stead, so the positions and the
        // length of the run stay as inserted.
        into->TakeRange(target + offset, 1, nullptr);
        r->parent = to;
        into->InsertRecord(target + offset, r);
    }
    const std::int32_t rowsIn = into->Rows() - intoBefore;
    PropagateInner(to, rowsIn);
    const std::int32_t row = ChildRow(to, target);
    Tell([&](TreeListener& l) { l.RowsInserted(to, target, count, row, rowsIn); });
    if (to != parent) {
        if (from->Empty() && !parent->Has(kIsRoot))
            NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
        // A count equal to the rows just added means that the destination was empty before.
        if (into->Count() == count && !to->Has(kIsRoot))
            NoteNodeChanged(to, TreeListener::NodeChange::Expandable);
    }
    if (m_checksLinked)
        CheckRecountPaths({parent, to});
    // Both branches' positions moved: their sources answer again (the store may be gone after).
    if (m_filter && FilterBranchChanged(parent) == Alive::Yes && to != parent)
        static_cast<void>(FilterBranchChanged(to));
    return true;
}

Alive TreeModel::ChangeVirtual(NodeData* parent, std::int32_t position, std::int32_t count) {
    ChildList* list = parent->children.get();
    if (!list || !list->Source() || count <= 0)
        return Alive::Yes;
    DropTransients(parent);
    const Qt::CheckState was = m_checksLinked ? CheckStateOf(parent) : Qt::Unchecked;
    // Handles and not bare pointers: the source's code or a listener may remove nodes during the
    // loop, and the records must outlive that.
    std::vector<Node> records;
    // The end is taken from the position as given, so a range of 5 from -2 covers rows 0 to 2.
    const std::int32_t end = std::min(list->Count(), position + count);
    for (std::int32_t p = std::max(0, position); p < end; ++p)
        if (NodeData* r = list->At(p))
            records.emplace_back(r);
    const QPointer<QObject> owner(m_owner);
    for (const Node& n : records) {
        NodeData* r = n.data_ptr();
        // Checked again each round, since an earlier answer or caption change may have removed the
        // node, moved it or replaced the branch.
        if (r->Has(kRemoved) || r->parent != parent || !parent->children || !parent->children->Source())
            continue;
        RowSource::Row row;
        {
            const AnswerScope answering(*this);
            parent->children->Source()->row(ParentHandle(parent), parent->children->PositionOf(r), row);
            if (!answering.Lived())
                return Alive::No;
        }
        if (m_owner && !owner)
            return Alive::No;
        if (r->Has(kRemoved))
            continue;
        // Compared first, so an unchanged caption causes no notice and no new filter test.
        if (r->TextView() != QStringView(row.text) && !SetCaption(r, row.text))
            return Alive::No;
        ApplyRow(r, row);
        if (m_checksLinked && !r->children) {
            // Its new answer is later than any toggle.
            CheckStamp& st = StampOf(r);
            st.hasState = false;
            st.barrier = ++m_checkClock;
        }
    }
    // The rows that are not nodes show what the source answers at the next paint.
    Tell([&](TreeListener& l) { l.NodeChanged(nullptr, TreeListener::NodeChange::Looks); });
    if (m_checksLinked && !parent->Has(kRemoved))
        CheckRecountBranch(parent, was, false);
    return Alive::Yes;
}

Alive TreeModel::ResetVirtual(NodeData* parent, std::int32_t count,
                              const std::vector<std::pair<NodeData*, std::int32_t>>& keep) {
    ChildList* list = parent->children.get();
    if (!list || !list->Source())
        return Alive::Yes;
    DropTransients(parent);
    const Qt::CheckState was = m_checksLinked ? CheckStateOf(parent) : Qt::Unchecked;
    std::vector<std::pair<NodeData*, std::int32_t>> kept;
    // Entries that cannot be honoured are left out: a null or removed node, one of another branch,
    // or a place outside the new count.
    for (const auto& [r, at] : keep)
        if (r && !r->Has(kRemoved) && r->parent == parent && at >= 0 && at < count)
            kept.emplace_back(r, at);
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // One place can hold one record, so entries with the same position shrink to one.
    kept.erase(
        std::unique(kept.begin(), kept.end(),
                    [](const auto& a, const auto& b) { return a.second == b.second || a.first == b.first; }),
        kept.end());
    const std::int32_t firstRow = ChildRow(parent, 0);
    const std::int32_t rowsBefore = list->Rows();
    // Of the selected rows, the kept nodes stay selected at their new places; the others, without
    // a record to follow, are the caller's to select again.
    std::vector<std::int32_t> keptSelected;
    // Asked before the list is emptied, because both the selection and PositionOf() still use the
    // old places here.
    for (const auto& [r, position] : kept)
        if (m_selection.Contains(parent, list->PositionOf(r)))
            keptSelected.push_back(position);
    m_selection.DropParent(parent);
    std::vector<NodeData*> records;
    list->TakeRange(0, list->Count(), &records);
    PropagateInner(parent, -rowsBefore);
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, false, firstRow, rowsBefore); });
    // Records not kept leave the tree.
    for (NodeData* r : records)
        if (std::none_of(kept.begin(), kept.end(), [r](const auto& k) { return k.first == r; })) {
            r->parent = nullptr;
            Discard(r, true);
        }
    // Fills the gaps between kept records with virtual rows, in rising order. For 6 rows with
    // records kept at 2 and 4 it adds 2 rows, a record, 1 row, a record, and after the loop the
    // last 1.
    std::int32_t at = 0;
    for (const auto& [r, position] : kept) {
        list->InsertVirtual(at, position - at);
        list->InsertRecord(position, r);
        at = position + 1;
    }
    list->InsertVirtual(at, count - at);
    for (const std::int32_t position : keptSelected)
        m_selection.Add(parent, position, position, nullptr);
    // Kept nodes may be expanded, so the sum is read from the list and can exceed count.
    PropagateInner(parent, list->Rows());
    const std::int32_t row = ChildRow(parent, 0);
    const std::int32_t rows = list->Rows();
    Tell([&](TreeListener& l) { l.RowsInserted(parent, 0, count, row, rows); });
    if (!parent->Has(kIsRoot) && (count == 0) != (rowsBefore == 0))
        NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
    if (m_checksLinked)
        CheckRecountBranch(parent, was, true);
    if (m_arrivals && count > 0)
        m_arrivals->ChildrenArrived(parent, 0, count);
    return m_filter ? FilterBranchChanged(parent) : Alive::Yes;
}

// --- Checks -------------------------------------------------------------------------------------

bool TreeModel::CheckIndex() {
    // Every list against a recount, and every node's rows against its children's, bottom-up.
    bool ok = true;
    // Counts the records reached through the lists. The root is not among them, as in m_nodeCount,
    // which insertion raises and Discard() lowers.
    std::size_t count = 0;
    std::vector<NodeData*> stack{&m_root};
    std::vector<NodeData*> order;
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        order.push_back(n);
        if (!n->children)
            continue;
        if (!n->children->Check())
            ok = false;
        n->children->ForEachRecord([&](NodeData* c) {
            // A listed record points back to the branch it is in and is neither removed nor
            // transient; Materialize() clears that last flag before it links a record.
            if (c->parent != n || c->Has(kRemoved) || c->Has(kTransient))
                ok = false;
            ++count;
            stack.push_back(c);
        });
    }
    return ok && count == m_nodeCount;
}

} // namespace OndoTreeView
