#include "ondotreeview/keyindex.h"

#include "ondotreeview/nodedata.h"
#include "ondotreeview/nodeslab.h"
#include "ondotreeview/systempages.h"

#include <QHashFunctions>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace OndoTreeView {
namespace {

constexpr std::uint32_t kTombstone = 1; // never a record's id (NodeSlab::IdOf)
constexpr std::size_t kMinSlots = 16;

// Asks for large pages under a table of many megabytes, before its pages are first touched: each
// new key lands on a random slot, and with small pages nearly every probe would also miss the
// address translation cache. Only the whole large pages inside the block are asked for.
void AdviseLargePages(void* at, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(at) + kLarge - 1) & ~(kLarge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(at) + bytes) & ~(kLarge - 1);
    if (end > begin)
        // NOLINTNEXTLINE(performance-no-int-to-ptr): the kernel alone reads this address
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // a hint: failure is harmless
#else
    (void)at;
    (void)bytes;
#endif
}

} // namespace

KeyIndex::~KeyIndex() {
    ReleaseDups();
}

std::uint32_t KeyIndex::Hash(const CharsView& key) {
    // The same for a key kept one byte a character and for its UTF-16 form: the characters'
    // values, mixed four at a time.
    std::uint64_t h = 0x9e3779b97f4a7c15ull ^ static_cast<std::uint64_t>(key.size());
    const qsizetype n = key.size();
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const std::uint64_t w = std::uint64_t(key.at(i)) | std::uint64_t(key.at(i + 1)) << 16 |
                                std::uint64_t(key.at(i + 2)) << 32 | std::uint64_t(key.at(i + 3)) << 48;
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    for (; i < n; ++i)
        h = (h ^ key.at(i)) * 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 29;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t KeyIndex::FirstEmpty(std::uint32_t hash) const {
    const std::size_t n = m_slots.size();
    std::size_t i = Home(hash);
    while (m_slots[i].id)
        i = i + 1 == n ? 0 : i + 1;
    return i;
}

NodeData* KeyIndex::NodeOf(std::uint32_t id) const {
    return static_cast<NodeData*>(m_slab.At(id));
}

std::size_t KeyIndex::Probe(const CharsView& key, std::uint32_t hash, std::size_t& freeSlot) const {
    freeSlot = SIZE_MAX;
    const std::size_t n = m_slots.size();
    if (n == 0)
        return SIZE_MAX;
    for (std::size_t i = Home(hash);; i = i + 1 == n ? 0 : i + 1) {
        const Slot slot = m_slots[i];
        if (slot.id == 0) {
            if (freeSlot == SIZE_MAX)
                freeSlot = i;
            return SIZE_MAX;
        }
        if (slot.id == kTombstone) {
            if (freeSlot == SIZE_MAX)
                freeSlot = i;
        } else if (slot.hash == hash && NodeOf(slot.id)->KeyView() == key) {
            return i;
        }
    }
}

std::size_t KeyIndex::SlotOf(const CharsView& key, std::uint32_t hash) const {
    std::size_t freeSlot = SIZE_MAX;
    return Probe(key, hash, freeSlot);
}

NodeData* KeyIndex::Find(QStringView key) const {
    if (key.isEmpty())
        return nullptr;
    const CharsView chars(key);
    const std::size_t i = SlotOf(chars, Hash(chars));
    return i == SIZE_MAX ? nullptr : NodeOf(m_slots[i].id);
}

void KeyIndex::Grow() {
    std::vector<Slot> oldSlots;
    oldSlots.swap(m_slots);
    // Room for the live nodes at a load of 1/2, dropping the tombstones: a step of 7/4 from the
    // load limit, few enough steps for a million nodes that their copying stays a small share.
    const std::size_t n = std::max(kMinSlots, (m_live + 1) * 2);
    m_slots.reserve(n);
    AdviseLargePages(m_slots.data(), n * sizeof(Slot));
    m_slots.resize(n);
    for (const Slot& old : oldSlots) {
        if (old.id == 0 || old.id == kTombstone)
            continue;
        m_slots[FirstEmpty(old.hash)] = old;
    }
    m_used = m_live;
}

void KeyIndex::Insert(NodeData* node, std::uint32_t hash) {
    const CharsView key = node->KeyView();
    // One probe answers both whether the key is taken and where the node would go.
    std::size_t i = SIZE_MAX;
    if (const std::size_t at = Probe(key, hash, i); at != SIZE_MAX) {
        // A second node with this key: the earlier one keeps answering; both join the key's list.
        NodeData* first = NodeOf(m_slots[at].id);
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
    // At most 7/8 of the slots in use, tombstones counted: a new key's probe runs to the next empty
    // slot (its length grows with 1 / (1 - load)^2), but it compares the hashes in the slots it
    // passes and reads no node, so even near the limit it stays within a few cache lines.
    if ((m_used + 1) * 8 > m_slots.size() * 7) {
        Grow();
        i = FirstEmpty(hash);
    }
    if (!m_slots[i].id)
        ++m_used;
    m_slots[i] = {hash, NodeSlab::IdOf(node)};
    ++m_live;
}

void KeyIndex::Erase(NodeData* node) {
    const CharsView key = node->KeyView();
    const std::size_t at = SlotOf(key, Hash(key));
    if (!node->Has(kKeyDup)) {
        if (at != SIZE_MAX && m_slots[at].id == NodeSlab::IdOf(node)) {
            m_slots[at].id = kTombstone;
            --m_live;
        }
        return;
    }
    auto it = m_dups.find(key.toString());
    if (it == m_dups.end()) {
        // The list was dropped when a single holder remained; the flag is stale.
        node->SetFlag(kKeyDup, false);
        if (at != SIZE_MAX && m_slots[at].id == NodeSlab::IdOf(node)) {
            m_slots[at].id = kTombstone;
            --m_live;
        }
        return;
    }
    DupList& list = *it;
    --list.live;
    while (list.head < list.nodes.size() && list.nodes[list.head]->Has(kRemoved))
        ++list.head;
    if (at != SIZE_MAX && m_slots[at].id == NodeSlab::IdOf(node)) {
        if (list.head < list.nodes.size()) {
            m_slots[at].id = NodeSlab::IdOf(list.nodes[list.head]);
        } else {
            m_slots[at].id = kTombstone;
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
    // Malloc may keep a large table for the process: its pages go back to the system first.
    if (const std::size_t bytes = m_slots.size() * sizeof(Slot); bytes >= systempages::kReleaseFrom)
        systempages::Release(m_slots.data(), bytes);
    std::vector<Slot>().swap(m_slots);
    m_live = 0;
    m_used = 0;
}

} // namespace OndoTreeView
