#pragma once
// The tree-wide index from key to node. An open-addressing table of node ids (NodeSlab), each
// slot's key hash kept beside it in the slot (so probing touches a node only on a full hash match,
// and growing reads no node at all), answers with the earliest-added node still in the tree
// with that key; keys given to more than one node keep, per key, the list of those nodes in
// insertion order. Empty keys are not indexed: a node added without a key cannot be found by key.

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace OndoTreeView {

struct NodeData;
class CharsView;
class NodeSlab;

class KeyIndex {
public:
    // The index holds the ids of the slab's records.
    explicit KeyIndex(const NodeSlab& slab) : m_slab(slab) {}
    KeyIndex(const KeyIndex&) = delete;
    KeyIndex& operator=(const KeyIndex&) = delete;
    ~KeyIndex();

    static std::uint32_t Hash(const CharsView& key);

    // Asks for the slot a key of this hash would start probing at, ahead of Insert: the table is
    // far larger than the cache, and the record can be made while the slot is on its way.
    void Prefetch(std::uint32_t hash) const {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[Home(hash)]);
    }
    // Indexes a node that has just been added (its key not empty), whose key hashes to `hash`.
    void Insert(NodeData* node, std::uint32_t hash);
    // Takes out a node that is leaving the tree (already flagged removed).
    void Erase(NodeData* node);
    NodeData* Find(QStringView key) const;
    // Forgets everything (the tree is being emptied).
    void Clear();
    std::size_t Size() const { return m_live; }

private:
    struct DupList {
        std::vector<NodeData*> nodes; // referenced; insertion order
        std::size_t head = 0;         // nodes before head are removed
        std::size_t live = 0;
    };

    std::size_t SlotOf(const CharsView& key, std::uint32_t hash) const; // slot holding the key, or SIZE_MAX
    // As SlotOf, also giving the first slot on the way that a new node could take (SIZE_MAX for
    // an empty table).
    std::size_t Probe(const CharsView& key, std::uint32_t hash, std::size_t& freeSlot) const;
    std::size_t Home(std::uint32_t hash) const {
        // Multiply-shift maps the hash onto any table size, so the table can grow by less than
        // double.
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * m_slots.size()) >> 32);
    }
    // The first empty slot from `hash`'s home on: where a key goes in a table without tombstones.
    std::size_t FirstEmpty(std::uint32_t hash) const;
    NodeData* NodeOf(std::uint32_t id) const;
    void Grow();
    void ReleaseDups();

    // A node's key hash beside its id: 8 bytes a slot.
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t id = 0; // 0 empty, kTombstone freed, else a node
    };

    const NodeSlab& m_slab;
    std::vector<Slot> m_slots;
    std::size_t m_live = 0; // slots holding a node
    std::size_t m_used = 0; // slots holding a node or a tombstone
    QHash<QString, DupList> m_dups;
};

} // namespace OndoTreeView
