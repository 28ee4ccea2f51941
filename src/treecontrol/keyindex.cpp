/*
 * Finds nodes by key through an open-addressed hash table with linear probing, in which erased
 * entries leave a marker so that later probes still pass over them. Insert, Erase and Find share
 * SlotOf for the search. A key held by several nodes has one slot, for the earliest live holder,
 * and a list of its holders in m_dups. The slots hold plain pointers, while the lists hold
 * references. A node's keyHash must be set before Insert, and a node with a shared key must carry
 * kRemoved before Erase.
 */
#include "treecontrol/keyindex.h"

#include "treecontrol/nodedata.h"

#include <QHashFunctions>

namespace ondo {
namespace {

// Compared by address only; its contents are never looked at as a key.
NodeData* Tombstone() {
    static NodeData marker;
    return &marker;
}

// Must be a power of two, since slots are picked with size - 1 as a bit mask.
constexpr std::size_t kMinSlots = 16;

} // namespace

KeyIndex::~KeyIndex() {
    ReleaseDups();
}

// Folds the upper 32 bits into the lower ones. Find() hashes with this, so a node's keyHash has to
// come from the same function or it is not found.
std::uint32_t KeyIndex::Hash(QStringView key) {
    const std::size_t h = qHash(key, QHashSeed::globalSeed());
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t KeyIndex::SlotOf(QStringView key, std::uint32_t hash) const {
    if (m_slots.empty())
        return SIZE_MAX;
    const std::size_t mask = m_slots.size() - 1;
    // The loop ends only at a match or an empty slot; Insert() keeps a quarter of the slots free
    // of nodes and markers, so there is one.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        NodeData* n = m_slots[i];
        if (!n)
            return SIZE_MAX;
        if (n != Tombstone() && n->keyHash == hash && n->KeyView() == key)
            return i;
    }
}

NodeData* KeyIndex::Find(QStringView key) const {
    if (key.isEmpty())
        return nullptr;
    const std::size_t i = SlotOf(key, Hash(key));
    return i == SIZE_MAX ? nullptr : m_slots[i];
}

void KeyIndex::Grow() {
    std::vector<NodeData*> old;
    old.swap(m_slots);
    // Size for the live nodes at half load at most, dropping the tombstones.
    std::size_t n = kMinSlots;
    // With 12 live nodes this gives 32 slots. With 3 live ones and many markers it stays at 16,
    // and the rebuild only clears the markers.
    while (n < (m_live + 1) * 2)
        n *= 2;
    m_slots.assign(n, nullptr);
    const std::size_t mask = n - 1;
    for (NodeData* d : old) {
        if (!d || d == Tombstone())
            continue;
        std::size_t i = d->keyHash & mask;
        while (m_slots[i])
            i = (i + 1) & mask;
        m_slots[i] = d;
    }
    m_used = m_live;
}

void KeyIndex::Insert(NodeData* node) {
    const QStringView key = node->KeyView();
    if (const std::size_t at = SlotOf(key, node->keyHash); at != SIZE_MAX) {
        // A second node with this key: the earlier one keeps answering; both join the key's list.
        NodeData* first = m_slots[at];
        auto it = m_dups.find(key.toString());
        if (it == m_dups.end()) {
            it = m_dups.insert(key.toString(), DupList{});
            first->AddRef();
            first->SetFlag(kKeyDup, true);
            it->nodes.push_back(first);
            it->live = 1;
        }
        node->AddRef();
        node->SetFlag(kKeyDup, true);
        it->nodes.push_back(node);
        ++it->live;
        return;
    }
    // Markers count towards the load as they lengthen probes too. Of 16 slots 12 may be used; the
    // next insert grows. An empty table grows at once, as 4 > 0.
    if ((m_used + 1) * 4 > m_slots.size() * 3)
        Grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = node->keyHash & mask;
    while (m_slots[i] && m_slots[i] != Tombstone())
        i = (i + 1) & mask;
    // A reused marker is already counted in m_used.
    if (!m_slots[i])
        ++m_used;
    m_slots[i] = node;
    ++m_live;
}

void KeyIndex::Erase(NodeData* node) {
    const QStringView key = node->KeyView();
    const std::size_t at = SlotOf(key, node->keyHash);
    if (!node->Has(kKeyDup)) {
        if (at != SIZE_MAX && m_slots[at] == node) {
            m_slots[at] = Tombstone();
            --m_live;
        }
        return;
    }
    auto it = m_dups.find(key.toString());
    if (it == m_dups.end()) {
        // The list was dropped when a single holder remained; the flag is stale.
        node->SetFlag(kKeyDup, false);
        if (at != SIZE_MAX && m_slots[at] == node) {
            m_slots[at] = Tombstone();
            --m_live;
        }
        return;
    }
    DupList& list = *it;
    --list.live;
    while (list.head < list.nodes.size() && list.nodes[list.head]->Has(kRemoved))
        ++list.head;
    // Hands the slot to the next live holder: with A, B and C under one key, erasing A makes B
    // answer.
    if (at != SIZE_MAX && m_slots[at] == node) {
        if (list.head < list.nodes.size()) {
            m_slots[at] = list.nodes[list.head];
        } else {
            m_slots[at] = Tombstone();
            --m_live;
        }
    }
    if (list.live <= 1) {
        // One holder or none left: the key is unique again.
        for (NodeData* d : list.nodes) {
            if (!d->Has(kRemoved))
                d->SetFlag(kKeyDup, false);
            NodeData::Release(d);
        }
        m_dups.erase(it);
        return;
    }
    // Compact once the removed entries outnumber the live ones, so the list stays O(live).
    if (list.nodes.size() > 2 * list.live + 8) {
        // With 5 live holders this happens at 19 entries.
        std::vector<NodeData*> kept;
        kept.reserve(list.live);
        for (NodeData* d : list.nodes) {
            if (d->Has(kRemoved))
                NodeData::Release(d);
            else
                kept.push_back(d);
        }
        list.nodes.swap(kept);
        list.head = 0;
    }
}

void KeyIndex::ReleaseDups() {
    for (auto it = m_dups.begin(); it != m_dups.end(); ++it)
        for (NodeData* d : it->nodes)
            NodeData::Release(d);
    m_dups.clear();
}

void KeyIndex::Clear() {
    ReleaseDups();
    // Swapping with a temporary frees the memory, which clear() would keep.
    std::vector<NodeData*>().swap(m_slots);
    m_live = 0;
    m_used = 0;
}

} // namespace ondo
