#include "ondotreeview/keyindex.h"

#include "ondotreeview/nodedata.h"

#include <QHashFunctions>

namespace OndoTreeView {
namespace {

constexpr std::uintptr_t kTombstone = 1; // node records are aligned: never a packed pointer
constexpr std::size_t kMinSlots = 16;
constexpr int kTagShift = 48;
constexpr std::uintptr_t kAddressMask = (std::uintptr_t(1) << kTagShift) - 1;

// The low bits of the hash: the table position comes from its high bits, so neighbours differ here.
std::uintptr_t TagOf(std::uint32_t hash) {
    return std::uintptr_t((hash & 0x7fffu) | 0x8000u) << kTagShift;
}

} // namespace

KeyIndex::~KeyIndex() {
    ReleaseDups();
}

std::uint32_t KeyIndex::Hash(QStringView key) {
    const std::size_t h = qHash(key, QHashSeed::globalSeed());
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uintptr_t KeyIndex::Pack(NodeData* node) {
    const auto p = reinterpret_cast<std::uintptr_t>(node);
    // Where a pointer needs its top bits, it goes in without a tag and probing compares in full.
    return sizeof(std::uintptr_t) == 8 && (p & ~kAddressMask) == 0 ? p | TagOf(node->keyHash) : p;
}

NodeData* KeyIndex::Unpack(std::uintptr_t slot) {
    if (sizeof(std::uintptr_t) == 8 && (slot >> 63) != 0)
        slot &= kAddressMask;
    return reinterpret_cast<NodeData*>(slot);
}

std::size_t KeyIndex::Home(std::uint32_t hash) const {
    // Multiply-shift maps the hash onto any table size, so the table can grow by less than double.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * m_slots.size()) >> 32);
}

std::size_t KeyIndex::SlotOf(QStringView key, std::uint32_t hash) const {
    const std::size_t n = m_slots.size();
    if (n == 0)
        return SIZE_MAX;
    const std::uintptr_t tag = sizeof(std::uintptr_t) == 8 ? TagOf(hash) : 0;
    for (std::size_t i = Home(hash);; i = i + 1 == n ? 0 : i + 1) {
        const std::uintptr_t slot = m_slots[i];
        if (slot == 0)
            return SIZE_MAX;
        if (slot == kTombstone)
            continue;
        if (sizeof(std::uintptr_t) == 8 && (slot >> 63) != 0 && (slot & ~kAddressMask) != tag)
            continue;
        const NodeData* d = Unpack(slot);
        if (d->keyHash == hash && d->KeyView() == key)
            return i;
    }
}

NodeData* KeyIndex::Find(QStringView key) const {
    if (key.isEmpty())
        return nullptr;
    const std::size_t i = SlotOf(key, Hash(key));
    return i == SIZE_MAX ? nullptr : Unpack(m_slots[i]);
}

void KeyIndex::Grow() {
    std::vector<std::uintptr_t> old;
    old.swap(m_slots);
    // Room for the live nodes at a load of 5/8, dropping the tombstones.
    m_slots.assign(std::max(kMinSlots, (m_live + 1) * 8 / 5), 0);
    const std::size_t n = m_slots.size();
    constexpr std::size_t kAhead = 16; // the hashes live in the nodes: fetch them ahead of use
    for (std::size_t j = 0; j < old.size(); ++j) {
        if (j + kAhead < old.size() && old[j + kAhead] > kTombstone)
            __builtin_prefetch(Unpack(old[j + kAhead]));
        const std::uintptr_t slot = old[j];
        if (slot == 0 || slot == kTombstone)
            continue;
        std::size_t i = Home(Unpack(slot)->keyHash);
        while (m_slots[i])
            i = i + 1 == n ? 0 : i + 1;
        m_slots[i] = slot;
    }
    m_used = m_live;
}

void KeyIndex::Insert(NodeData* node) {
    const QStringView key = node->KeyView();
    if (const std::size_t at = SlotOf(key, node->keyHash); at != SIZE_MAX) {
        // A second node with this key: the earlier one keeps answering; both join the key's list.
        NodeData* first = Unpack(m_slots[at]);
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
    // At most 85% of the slots in use, tombstones counted: probing stays short.
    if ((m_used + 1) * 20 > m_slots.size() * 17)
        Grow();
    const std::size_t n = m_slots.size();
    std::size_t i = Home(node->keyHash);
    while (m_slots[i] && m_slots[i] != kTombstone)
        i = i + 1 == n ? 0 : i + 1;
    if (!m_slots[i])
        ++m_used;
    m_slots[i] = Pack(node);
    ++m_live;
}

void KeyIndex::Erase(NodeData* node) {
    const QStringView key = node->KeyView();
    const std::size_t at = SlotOf(key, node->keyHash);
    if (!node->Has(kKeyDup)) {
        if (at != SIZE_MAX && Unpack(m_slots[at]) == node) {
            m_slots[at] = kTombstone;
            --m_live;
        }
        return;
    }
    auto it = m_dups.find(key.toString());
    if (it == m_dups.end()) {
        // The list was dropped when a single holder remained; the flag is stale.
        node->SetFlag(kKeyDup, false);
        if (at != SIZE_MAX && Unpack(m_slots[at]) == node) {
            m_slots[at] = kTombstone;
            --m_live;
        }
        return;
    }
    DupList& list = *it;
    --list.live;
    while (list.head < list.nodes.size() && list.nodes[list.head]->Has(kRemoved))
        ++list.head;
    if (at != SIZE_MAX && Unpack(m_slots[at]) == node) {
        if (list.head < list.nodes.size()) {
            m_slots[at] = Pack(list.nodes[list.head]);
        } else {
            m_slots[at] = kTombstone;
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
    std::vector<std::uintptr_t>().swap(m_slots);
    m_live = 0;
    m_used = 0;
}

} // namespace OndoTreeView
