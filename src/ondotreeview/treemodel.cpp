// The node store: insertion and removal of subtrees, the shown-row index (per-node `inner` counts
// and per-list Fenwick sums), row <-> node lookups, expansion and selection.

#include "ondotreeview/treemodel.h"

#include "ondotreeview/systempages.h"

#include <bit>
#include <cstring>
#include <utility>

namespace OndoTreeView {

// --- NodeData ---------------------------------------------------------------------------------

namespace {

// The strings' lengths lead the block: two units when both fit (key below 0xffff units, text up to
// 0xffff), else a 0xffff marker and two 32-bit lengths.
constexpr char16_t kLongForm = 0xffff;

std::size_t HeaderUnits(std::size_t key, std::size_t text) {
    return key < kLongForm && text <= 0xffff ? 2 : 5;
}

void WriteStrings(char16_t* at, QStringView key, QStringView text) {
    const auto k = static_cast<std::size_t>(key.size());
    const auto t = static_cast<std::size_t>(text.size());
    std::size_t h = HeaderUnits(k, t);
    if (h == 2) {
        at[0] = static_cast<char16_t>(k);
        at[1] = static_cast<char16_t>(t);
    } else {
        at[0] = kLongForm;
        at[1] = static_cast<char16_t>(k & 0xffffu);
        at[2] = static_cast<char16_t>(k >> 16);
        at[3] = static_cast<char16_t>(t & 0xffffu);
        at[4] = static_cast<char16_t>(t >> 16);
    }
    if (k)
        std::memcpy(at + h, key.utf16(), k * sizeof(char16_t));
    if (t)
        std::memcpy(at + h + k, text.utf16(), t * sizeof(char16_t));
}

struct Lengths {
    std::size_t header, key, text;
};

Lengths ReadLengths(const char16_t* at) {
    if (at[0] != kLongForm)
        return {2, at[0], at[1]};
    return {5, static_cast<std::size_t>(at[1]) | (static_cast<std::size_t>(at[2]) << 16),
            static_cast<std::size_t>(at[3]) | (static_cast<std::size_t>(at[4]) << 16)};
}

// Gives the pages of a list's long arrays back to the system before the list goes (malloc may keep
// them for the process), and answers the bytes of the rest of it, which malloc keeps.
std::size_t ReleaseArrays(ChildList& list) {
    std::size_t kept = sizeof(ChildList);
    const auto release = [&kept](void* at, std::size_t bytes) {
        if (bytes >= systempages::kReleaseFrom)
            systempages::Release(at, bytes);
        else
            kept += bytes;
    };
    release(list.nodes.Storage(), list.nodes.StorageBytes());
    release(list.fenwick.data(), list.fenwick.capacity() * sizeof(std::int32_t));
    return kept;
}

} // namespace

NodeData* NodeData::Create(NodeSlab& slab, QStringView key, QStringView text) {
    const auto k = static_cast<std::size_t>(key.size());
    const auto t = static_cast<std::size_t>(text.size());
    const std::size_t bytes = sizeof(NodeData) + (HeaderUnits(k, t) + k + t) * sizeof(char16_t);
    // One piece of memory from the slab: the record, then its strings. Strings too long for that
    // get a block of their own, so that every record has an id in the slab. Freed by Release.
    const bool inline_ = bytes <= NodeSlab::kMaxRecord;
    const std::size_t units = inline_ ? (bytes + 7) / 8 : sizeof(NodeData) / 8;
    auto* d = new (slab.Allocate(units)) NodeData;
    d->slabUnits = static_cast<std::uint16_t>(units);
    if (inline_)
        WriteStrings(reinterpret_cast<char16_t*>(reinterpret_cast<char*>(d) + sizeof(NodeData)), key, text);
    else
        d->SetStrings(key, text);
    return d;
}

void NodeData::Release(NodeData* d) {
    if (d && --d->refCount == 0) {
        const std::size_t units = d->slabUnits;
        d->~NodeData();
        NodeSlab::Free(d, units);
    }
}

const char16_t* NodeData::Strings() const {
    if (Has(kOwnStrings))
        return extra->ownStrings.get();
    if (Has(kIsRoot))
        return nullptr;
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + sizeof(NodeData));
}

QStringView NodeData::KeyView() const {
    const char16_t* strings = Strings();
    if (!strings)
        return {};
    const Lengths l = ReadLengths(strings);
    return QStringView(strings + l.header, static_cast<qsizetype>(l.key));
}

QStringView NodeData::TextView() const {
    const char16_t* strings = Strings();
    if (!strings)
        return {};
    const Lengths l = ReadLengths(strings);
    return QStringView(strings + l.header + l.key, static_cast<qsizetype>(l.text));
}

void NodeData::SetStrings(QStringView key, QStringView text) {
    const auto k = static_cast<std::size_t>(key.size());
    const auto t = static_cast<std::size_t>(text.size());
    auto block = std::make_unique<char16_t[]>(HeaderUnits(k, t) + k + t);
    WriteStrings(block.get(), key, text); // before the old block goes: key may point into it
    if (!extra)
        extra = std::make_unique<NodeExtra>();
    extra->ownStrings = std::move(block);
    SetFlag(kOwnStrings, true);
}

// --- TreeModel --------------------------------------------------------------------------------

TreeModel::TreeModel(QObject* owner) : m_keys(m_slab), m_owner(owner) {
    m_root.model = this;
    m_root.flags = kIsRoot | kExpanded;
    m_root.refCount = 1; // never released: the record is a member
}

TreeModel::~TreeModel() {
    m_listeners.clear();
    RemoveChildren(&m_root);
}

TreeModel* TreeModel::ModelOf(const NodeData* node) {
    if (!node || node->Has(kRemoved))
        return nullptr;
    const NodeData* n = node;
    while (n->parent)
        n = n->parent;
    return n->Has(kIsRoot) ? static_cast<const RootData*>(n)->model : nullptr;
}

std::int32_t TreeModel::Prefix(const ChildList& list, std::size_t count) {
    if (list.flat)
        return static_cast<std::int32_t>(count);
    std::int32_t sum = 0;
    for (std::size_t i = count; i > 0; i &= i - 1)
        sum += list.fenwick[i - 1];
    return sum;
}

void TreeModel::FenwickAdd(ChildList& list, std::size_t i, std::int32_t delta) {
    if (list.flat) {
        // A child now shows more or fewer rows than one: the next query builds the sums.
        list.staleFrom = list.nodes.size();
        return;
    }
    const std::size_t n = list.fenwick.size();
    for (std::size_t j = i + 1; j <= n; j += j & (~j + 1))
        list.fenwick[j - 1] += delta;
}

void TreeModel::Fresh(ChildList& list) {
    if (list.staleFrom == SIZE_MAX)
        return;
    const std::size_t n = list.nodes.size();
    for (std::size_t i = list.staleFrom; i < n; ++i)
        list.nodes[i]->indexInParent = static_cast<std::int32_t>(i);
    list.staleFrom = SIZE_MAX;
    list.flat = true;
    for (std::size_t i = 0; i < n && list.flat; ++i)
        list.flat = list.nodes[i]->Rows() == 1;
    if (list.flat) {
        std::vector<std::int32_t>().swap(list.fenwick);
        return;
    }
    list.fenwick.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        list.fenwick[i] = list.nodes[i]->Rows();
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t j = i + (i & (~i + 1));
        if (j <= n)
            list.fenwick[j - 1] += list.fenwick[i - 1];
    }
}

void TreeModel::Propagate(NodeData* node, std::int32_t delta) {
    for (NodeData* n = node; n && !n->Has(kIsRoot);) {
        NodeData* p = n->parent;
        ChildList& list = *p->children;
        if (list.staleFrom == SIZE_MAX)
            FenwickAdd(list, static_cast<std::size_t>(n->indexInParent), delta);
        p->inner += delta;
        Q_ASSERT_X(p->inner >= 0, "TreeModel::Propagate", "a subtree shows fewer than no rows");
        if (!p->Has(kIsRoot) && !p->Has(kExpanded))
            break;
        n = p;
    }
}

NodeData* TreeModel::Insert(NodeData* parent, std::size_t position, QStringView key, QStringView text,
                            int image, int selectedImage) {
    // The key's slot in the index is far off in memory: ask for it before making the record.
    const std::uint32_t keyHash = key.isEmpty() ? 0 : KeyIndex::Hash(key);
    if (!key.isEmpty())
        m_keys.Prefetch(keyHash);
    NodeData* d = NodeData::Create(m_slab, key, text);
    d->image = image;
    if (selectedImage != -1) {
        // A caption too long for the slab lives in the side record already.
        if (!d->extra)
            d->extra = std::make_unique<NodeExtra>();
        d->extra->selectedImage = selectedImage;
    }
    d->refCount = 1; // the tree's reference
    d->parent = parent;
    if (!parent->children)
        parent->children = std::make_unique<ChildList>(m_slab);
    ChildList& list = *parent->children;
    const std::size_t n = list.nodes.size();
    if (position >= n) {
        d->indexInParent = static_cast<std::int32_t>(n);
        list.nodes.push_back(d);
        // A new node shows one row: a flat list stays flat, and a stale one is rebuilt anyway.
        if (list.staleFrom == SIZE_MAX && !list.flat) {
            // The new Fenwick entry covers (m - lowbit(m), m]: its own row plus the sums before it.
            const std::size_t m = n + 1;
            const std::size_t low = m & (~m + 1);
            list.fenwick.push_back(1 + Prefix(list, m - 1) - Prefix(list, m - low));
        }
    } else {
        list.nodes.InsertAt(position, d);
        list.staleFrom = std::min(list.staleFrom, position);
    }
    parent->inner += 1;
    if (parent->Has(kExpanded))
        Propagate(parent, 1);
    if (!key.isEmpty()) {
        d->keyHash = keyHash;
        d->SetFlag(kHasKey, true);
        m_keys.Insert(d);
    }
    ++m_nodeCount;
    const std::int32_t row = WantsRows() ? RowOf(d) : -1;
    Tell([&](TreeListener& l) { l.NodeInserted(d, row); });
    return d;
}

std::size_t TreeModel::PositionOf(NodeData* node) {
    Fresh(*node->parent->children);
    return static_cast<std::size_t>(node->indexInParent);
}

void TreeModel::Remove(NodeData* node) {
    if (!node || node->Has(kRemoved) || node->Has(kIsRoot))
        return;
    NodeData* parent = node->parent;
    ChildList& list = *parent->children;
    const std::int32_t rows = node->Rows();
    const std::int32_t firstRow = WantsRows() ? RowOf(node) : -1;
    const std::size_t pos = PositionOf(node);
    const bool wasLast = pos + 1 == list.nodes.size();
    if (wasLast) {
        // The last entry of a Fenwick tree covers only ranges ending at itself: popping it keeps
        // the rest valid.
        list.nodes.pop_back();
        if (!list.flat)
            list.fenwick.pop_back();
    } else {
        list.nodes.EraseAt(pos);
        list.staleFrom = std::min(list.staleFrom, pos);
    }
    const bool emptied = list.nodes.empty();
    parent->inner -= rows;
    Q_ASSERT_X(parent->inner >= 0, "TreeModel::Remove", "a subtree shows fewer than no rows");
    if (parent->Has(kExpanded))
        Propagate(parent, -rows);
    if (emptied)
        parent->children.reset();
    Discard(node, true);
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, wasLast, firstRow, rows); });
    if (emptied && !parent->Has(kIsRoot))
        NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
}

void TreeModel::RemoveChildren(NodeData* parent) {
    if (!parent || parent->Has(kRemoved) || !parent->children)
        return;
    std::int32_t firstRow = -1;
    if (parent != &m_root && WantsRows() && parent->Has(kExpanded)) {
        const std::int32_t row = RowOf(parent);
        firstRow = row < 0 ? -1 : row + 1;
    }
    std::unique_ptr<ChildList> list = std::move(parent->children);
    const std::int32_t rows = parent->inner;
    parent->inner = 0;
    if (parent->Has(kExpanded))
        Propagate(parent, -rows);
    if (parent == &m_root) {
        // Emptying the whole tree: forget the key index wholesale instead of node by node.
        m_keys.Clear();
        m_shortListBytes = 0;
    }
    for (NodeData* n : list->nodes) {
        n->parent = nullptr;
        Discard(n, parent != &m_root);
    }
    m_shortListBytes += ReleaseArrays(*list);
    list.reset();
    if (parent == &m_root) {
        // The records no handle holds are gone: their chunks go back to the system at once, and
        // after a very large tree or many short child lists, what malloc keeps of it too.
        const std::size_t chunkBytes = m_slab.Trim();
        systempages::TreeEmptied(chunkBytes, std::exchange(m_shortListBytes, 0));
        Tell([](TreeListener& l) { l.Cleared(); });
        return;
    }
    Tell([&](TreeListener& l) { l.RowsRemoved(parent, false, firstRow, rows); });
    NoteNodeChanged(parent, TreeListener::NodeChange::Expandable);
}

void TreeModel::Discard(NodeData* top, bool unindex) {
    std::vector<NodeData*> stack{top};
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        n->SetFlag(kRemoved, true);
        n->parent = nullptr;
        if (unindex && n->Has(kHasKey))
            m_keys.Erase(n);
        if (n == m_selected)
            m_selected = nullptr;
        if (n->children) {
            std::unique_ptr<ChildList> list = std::move(n->children);
            // Children are flagged in the next rounds; clearing the parent pointer there keeps a
            // removed node from reaching its old tree.
            for (NodeData* c : list->nodes)
                stack.push_back(c);
            m_shortListBytes += ReleaseArrays(*list);
        }
        n->inner = 0;
        --m_nodeCount;
        NodeData::Release(n);
    }
}

bool TreeModel::IsShown(const NodeData* node) const {
    if (!node || node->Has(kRemoved) || node->Has(kIsRoot))
        return false;
    const NodeData* p = node->parent;
    for (; p && !p->Has(kIsRoot); p = p->parent)
        if (!p->Has(kExpanded))
            return false;
    return p != nullptr;
}

std::int32_t TreeModel::RowOf(const NodeData* node) {
    if (!IsShown(node))
        return -1;
    std::int32_t row = 0;
    for (const NodeData* n = node; !n->Has(kIsRoot); n = n->parent) {
        NodeData* p = n->parent;
        ChildList& list = *p->children;
        Fresh(list);
        row += Prefix(list, static_cast<std::size_t>(n->indexInParent));
        if (!p->Has(kIsRoot))
            row += 1;
    }
    return row;
}

NodeData* TreeModel::NodeAtRow(std::int32_t row) {
    if (row < 0 || row >= m_root.inner)
        return nullptr;
    NodeData* n = &m_root;
    std::int32_t r = row;
    for (;;) {
        ChildList& list = *n->children;
        Fresh(list);
        if (list.flat)
            return list.nodes[static_cast<std::size_t>(r)];
        const std::size_t size = list.nodes.size();
        std::size_t pos = 0;
        std::int32_t rem = r;
        for (std::size_t step = std::bit_floor(size); step; step >>= 1) {
            if (pos + step <= size && list.fenwick[pos + step - 1] <= rem) {
                pos += step;
                rem -= list.fenwick[pos - 1];
            }
        }
        NodeData* c = list.nodes[pos];
        if (rem == 0)
            return c;
        r = rem - 1;
        n = c;
    }
}

int TreeModel::Depth(const NodeData* node) const {
    int depth = 0;
    for (const NodeData* p = node->parent; p && !p->Has(kIsRoot); p = p->parent)
        ++depth;
    return depth;
}

NodeData* TreeModel::ChildAt(const NodeData* parent, std::size_t i) const {
    if (!parent->children || i >= parent->children->nodes.size())
        return nullptr;
    return parent->children->nodes[i];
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
    return pos ? node->parent->children->nodes[pos - 1] : nullptr;
}

NodeData* TreeModel::NextShown(NodeData* node) {
    if (node->Has(kExpanded) && node->children)
        return node->children->nodes.front();
    for (NodeData* n = node; n && !n->Has(kIsRoot); n = n->parent)
        if (NodeData* s = NextSibling(n))
            return s;
    return nullptr;
}

NodeData* TreeModel::PrevShown(NodeData* node) {
    NodeData* s = PrevSibling(node);
    if (!s) {
        NodeData* p = node->parent;
        return p && !p->Has(kIsRoot) ? p : nullptr;
    }
    while (s->Has(kExpanded) && s->children)
        s = s->children->nodes.back();
    return s;
}

NodeData* TreeModel::LastShown() {
    NodeData* n = &m_root;
    while (n->Has(kExpanded) && n->children)
        n = n->children->nodes.back();
    return n == &m_root ? nullptr : n;
}

void TreeModel::SetExpanded(NodeData* node, bool expanded) {
    if (!node || node->Has(kIsRoot) || node->Has(kExpanded) == expanded)
        return;
    const std::int32_t before = node->Rows();
    node->SetFlag(kExpanded, expanded);
    const std::int32_t delta = node->Rows() - before;
    if (delta) {
        NodeData* p = node->parent;
        ChildList& list = *p->children;
        if (list.staleFrom == SIZE_MAX)
            FenwickAdd(list, static_cast<std::size_t>(node->indexInParent), delta);
        p->inner += delta;
        Q_ASSERT_X(p->inner >= 0, "TreeModel::SetExpanded", "a subtree shows fewer than no rows");
        if (p->Has(kExpanded))
            Propagate(p, delta);
    }
    const std::int32_t row = WantsRows() ? RowOf(node) : -1;
    Tell([&](TreeListener& l) { l.ExpansionChanged(node, row); });
}

Alive TreeModel::OpenOnDemand(NodeData* node) {
    // A copy: the loading runs the caller's code.
    const std::vector<TreeListener*> listeners = m_listeners;
    for (TreeListener* l : listeners)
        if (!l->OpenRequested(node))
            return Alive::No;
    return Alive::Yes;
}

void TreeModel::SetSelected(NodeData* node) {
    if (node == m_selected)
        return;
    NodeData* previous = m_selected;
    m_selected = node;
    Tell([&](TreeListener& l) { l.SelectionChanged(previous, node); });
}

void TreeModel::SetCaption(NodeData* node, QStringView text) {
    node->SetStrings(node->KeyView(), text);
    if (TreeModel* m = ModelOf(node))
        m->NoteNodeChanged(node, TreeListener::NodeChange::Caption);
}

void TreeModel::SetChecked(NodeData* node, bool checked) {
    const bool changed = node->Has(kChecked) != checked;
    node->SetFlag(kChecked, checked);
    NoteNodeChanged(changed ? node : nullptr,
                    changed ? TreeListener::NodeChange::Checked : TreeListener::NodeChange::Looks);
}

void TreeModel::ShowNode(NodeData* node) {
    for (NodeData* p = node->parent; p && !p->Has(kIsRoot); p = p->parent)
        SetExpanded(p, true);
    Tell([&](TreeListener& l) { l.ShowRequested(node); });
}

bool TreeModel::CheckIndex() {
    // Post-order over the whole tree with an explicit stack, recounting rows bottom-up.
    bool ok = true;
    std::size_t count = 0;
    struct Frame {
        NodeData* node;
        std::size_t next;
        std::int32_t sum;
    };
    std::vector<Frame> stack{{&m_root, 0, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const std::size_t size = f.node->ChildCount();
        if (f.next < size) {
            NodeData* c = f.node->children->nodes[f.next++];
            if (c->parent != f.node || c->Has(kRemoved))
                ok = false;
            stack.push_back({c, 0, 0});
            continue;
        }
        NodeData* n = f.node;
        const std::int32_t inner = f.sum;
        stack.pop_back();
        if (n->inner != inner)
            ok = false;
        if (n->children) {
            ChildList& list = *n->children;
            Fresh(list);
            std::int32_t running = 0;
            for (std::size_t i = 0; i < list.nodes.size(); ++i) {
                if (list.nodes[i]->indexInParent != static_cast<std::int32_t>(i) ||
                    Prefix(list, i) != running)
                    ok = false;
                running += list.nodes[i]->Rows();
            }
        }
        if (!stack.empty()) {
            stack.back().sum += n->Rows();
            ++count;
        }
    }
    return ok && count == m_nodeCount;
}

} // namespace OndoTreeView
