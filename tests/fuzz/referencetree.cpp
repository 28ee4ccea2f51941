// The reference record's changes: each mirrors one change made to the tree.

#include "referencetree.h"

#include <algorithm>

using OndoTreeView::Node;

namespace fuzz {

ReferenceTree::Entry* ReferenceTree::Find(const Node& node) const {
    if (node.isNull())
        return nullptr;
    auto it = m_entries.find(node.data_ptr());
    return it == m_entries.end() ? nullptr : it->second.get();
}

const std::vector<ReferenceTree::Entry*>& ReferenceTree::ChildrenOf(const Entry* parent) const {
    return parent ? parent->children : m_roots;
}

std::vector<ReferenceTree::Entry*>& ReferenceTree::MutableChildrenOf(Entry* parent) {
    return parent ? parent->children : m_roots;
}

std::vector<ReferenceTree::Entry*> ReferenceTree::PreOrder() const {
    std::vector<Entry*> order;
    order.reserve(m_nodes.size());
    // The stack is filled in reverse so that the first root, and later the first child, is popped
    // next. Roots A and B, with a1 and a2 under A, come out as A, a1, a2, B.
    std::vector<Entry*> work(m_roots.rbegin(), m_roots.rend());
    while (!work.empty()) {
        Entry* e = work.back();
        work.pop_back();
        order.push_back(e);
        work.insert(work.end(), e->children.rbegin(), e->children.rend());
    }
    return order;
}

Node ReferenceTree::FirstWithKey(const QString& key) const {
    if (key.isEmpty())
        return Node();
    // m_nodes is in the order of adding: the first match is the earliest.
    for (const Entry* e : m_nodes)
        if (e->key == key)
            return e->handle;
    return Node();
}

// With three children, -1 and 0 to 3 are accepted. Insert() does not repeat this check, so a
// position beyond the child count must be refused before calling it.
bool ReferenceTree::AcceptsInsert(const Node& parent, int position) const {
    const Entry* p = Find(parent);
    if (!parent.isNull() && !p)
        return false;
    const int count = static_cast<int>(ChildrenOf(p).size());
    return position == -1 || (position >= 0 && position <= count);
}

int ReferenceTree::Depth(const Entry* entry) const {
    int depth = 0;
    for (const Entry* p = entry->parent; p; p = p->parent)
        ++depth;
    return depth;
}

void ReferenceTree::Insert(const Node& node, const Node& parent, int position, const QString& key,
                           const QString& text) {
    auto entry = std::make_unique<Entry>();
    entry->handle = node;
    entry->text = text;
    entry->key = key;
    entry->serial = m_nextSerial++;
    entry->parent = Find(parent);
    // Taken before the new entry joins its siblings; otherwise its own default Unchecked would
    // count towards the state the parent shows.
    if (m_linked && entry->parent && entry->parent == m_loading)
        entry->check = Shown(entry->parent);
    std::vector<Entry*>& siblings = MutableChildrenOf(entry->parent);
    const auto at = position < 0 ? siblings.size() : static_cast<std::size_t>(position);
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), entry.get());
    m_nodes.push_back(entry.get());
    // The map owns the entry, while the sibling list and m_nodes hold plain pointers to it. Those
    // were stored first, since entry is empty after the move; rehashing the map does not move the
    // entry itself.
    m_entries.emplace(node.data_ptr(), std::move(entry));
}

void ReferenceTree::Remove(const Node& node) {
    Entry* e = Find(node);
    if (!e)
        return;
    BeforeChildGoes(e->parent);
    std::vector<Entry*>& siblings = MutableChildrenOf(e->parent);
    // Relies on the entry being listed under its parent, as Insert() and Move() keep it; the
    // result of the search is not checked.
    siblings.erase(std::find(siblings.begin(), siblings.end(), e));
    Discard(e);
}

void ReferenceTree::RemoveChildren(const Node& parent) {
    Entry* p = Find(parent);
    if (!parent.isNull() && !p)
        return;
    // BeforeChildGoes() acts only on a last single child, but here all children leave at once, so
    // the state is stored whatever their number.
    if (Linked() && p && !p->children.empty())
        p->check = Shown(p); // it keeps the state it showed
    std::vector<Entry*> children = std::move(MutableChildrenOf(p));
    MutableChildrenOf(p).clear();
    for (Entry* c : children)
        Discard(c);
}

// Removed handles stay kept and serials continue from where they were, so a later node never
// reuses the serial of an earlier one.
void ReferenceTree::Clear() {
    RemoveChildren(Node());
}

// The caller must already have taken top out of its sibling list, since only m_nodes, the map and
// the two node pointers are updated here.
void ReferenceTree::Discard(Entry* top) {
    std::vector<Entry*> subtree{top};
    // The list grows while it is walked, so the loop goes by index: an insert may reallocate and
    // would invalidate iterators. Parents end up before their descendants.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        subtree.insert(subtree.end(), subtree[i]->children.begin(), subtree[i]->children.end());
    // One pass over the order of adding drops the whole subtree.
    std::vector<const Entry*> gone(subtree.begin(), subtree.end());
    std::sort(gone.begin(), gone.end());
    // remove_if keeps the remaining nodes in their order, which FirstWithKey() depends on.
    m_nodes.erase(
        std::remove_if(m_nodes.begin(), m_nodes.end(),
                       [&](const Entry* e) { return std::binary_search(gone.begin(), gone.end(), e); }),
        m_nodes.end());
    for (Entry* e : subtree) {
        if (e == m_current)
            m_current = nullptr;
        if (e == m_loading)
            m_loading = nullptr;
        // The handle, caption and key are copied out first, because erasing from the map destroys
        // the entry. The current and loading pointers are cleared above for the same reason.
        KeepRemoved({e->handle, e->text, e->key, e->serial});
        m_entries.erase(e->handle.data_ptr());
    }
}

void ReferenceTree::KeepRemoved(Removed removed) {
    m_removed.push_back(std::move(removed));
    // The oldest record goes first: adding a 401st drops the one at the front, and FindRemoved()
    // then answers null for it.
    while (m_removed.size() > kMaxRemoved)
        m_removed.pop_front();
}

void ReferenceTree::SetText(const Node& node, const QString& text) {
    if (Entry* e = Find(node)) {
        e->text = text;
        return;
    }
    for (Removed& r : m_removed)
        if (r.handle == node)
            r.text = text;
}

// Unlike SetText(), this ignores a removed node, as its kept record has no such mark.
void ReferenceTree::SetOnDemand(const Node& node, bool onDemand) {
    if (Entry* e = Find(node))
        e->onDemand = onDemand;
}

// The pointer refers into the deque and is good only until that record is dropped by
// KeepRemoved().
const ReferenceTree::Removed* ReferenceTree::FindRemoved(const Node& node) const {
    for (const Removed& r : m_removed)
        if (r.handle == node)
            return &r;
    return nullptr;
}

} // namespace fuzz
