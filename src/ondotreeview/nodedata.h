#pragma once
// The node store's records: one NodeData per node, in its tree's NodeSlab and kept alive by an
// intrusive reference count (the tree holds one reference per node it contains, every Node handle
// one more), its children in a ChildList with a Fenwick tree of the rows each child's subtree shows,
// and the rarely set formatting in an optional side record.

#include "ondotreeview/nodeslab.h"
#include <OndoTreeView/color.h>

#include <QFont>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace OndoTreeView {

class TreeModel;
struct NodeData;

// Formatting that few nodes carry; allocated on the first setting.
struct NodeExtra {
    enum Slot : int { Back = 0, Fore = 1, StateBack1 = 2, StateFore1 = 6, ColorCount = 10 };
    std::array<Color, ColorCount> colors{};
    std::uint16_t colorSet = 0; // bit i: colors[i] was set
    bool hasFont = false;
    QFont font;
    // The caller's own object for the font, handed back as given (a font object of its own, say).
    std::shared_ptr<void> fontTag;
    std::int32_t itemNumber = 0;
    std::int32_t selectedImage = -1;
    QString toolTip;
    QString statusTip;
    // The key and the caption once the caption was changed (kOwnStrings); laid out as the record's
    // own strings are.
    std::unique_ptr<char16_t[]> ownStrings;

    bool Has(int i) const { return (colorSet >> i) & 1u; }
    void Set(int i, Color c) {
        colors[static_cast<std::size_t>(i)] = c;
        colorSet = static_cast<std::uint16_t>(colorSet | (1u << i));
    }
};

// The records of a child list, kept as their 32-bit ids in the tree's slab (half the room of their
// addresses) and read back as records.
class ChildRecords {
public:
    class Iterator {
    public:
        using iterator_concept = std::bidirectional_iterator_tag;
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = NodeData*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = NodeData*;

        Iterator() = default;
        Iterator(const ChildRecords* list, std::size_t i) : m_list(list), m_i(i) {}
        NodeData* operator*() const { return (*m_list)[m_i]; }
        Iterator& operator++() {
            ++m_i;
            return *this;
        }
        Iterator operator++(int) { return {m_list, m_i++}; }
        Iterator& operator--() {
            --m_i;
            return *this;
        }
        Iterator operator--(int) { return {m_list, m_i--}; }
        bool operator==(const Iterator& other) const { return m_i == other.m_i; }

    private:
        const ChildRecords* m_list = nullptr;
        std::size_t m_i = 0;
    };

    explicit ChildRecords(const NodeSlab& slab) : m_slab(&slab) {}

    std::size_t size() const { return m_ids.size(); }
    bool empty() const { return m_ids.empty(); }
    NodeData* operator[](std::size_t i) const { return static_cast<NodeData*>(m_slab->At(m_ids[i])); }
    NodeData* front() const { return (*this)[0]; }
    NodeData* back() const { return (*this)[m_ids.size() - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, m_ids.size()}; }
    std::reverse_iterator<Iterator> rbegin() const { return std::reverse_iterator<Iterator>(end()); }
    std::reverse_iterator<Iterator> rend() const { return std::reverse_iterator<Iterator>(begin()); }

    void push_back(const NodeData* d) { m_ids.push_back(NodeSlab::IdOf(d)); }
    void pop_back() { m_ids.pop_back(); }
    void InsertAt(std::size_t i, const NodeData* d) {
        m_ids.insert(m_ids.begin() + static_cast<std::ptrdiff_t>(i), NodeSlab::IdOf(d));
    }
    void EraseAt(std::size_t i) { m_ids.erase(m_ids.begin() + static_cast<std::ptrdiff_t>(i)); }
    // The ids' memory, for giving its pages back before the list goes.
    void* Storage() { return m_ids.data(); }
    std::size_t StorageBytes() const { return m_ids.capacity() * sizeof(std::uint32_t); }

private:
    const NodeSlab* m_slab;
    std::vector<std::uint32_t> m_ids;
};

// The children of one node in insertion order, with a Fenwick tree over the number of rows each
// child's subtree occupies when the parent is expanded. Appending is O(log k); an insertion or
// removal in the middle marks the positions and the sums stale from that point, and the next query
// renumbers and rebuilds them in O(k). While every child shows one row (the usual list of leaves or
// of collapsed nodes) the list is flat: it keeps no sums, a child's row being its position.
struct ChildList {
    explicit ChildList(const NodeSlab& slab) : nodes(slab) {}

    ChildRecords nodes;
    std::vector<std::int32_t> fenwick; // fenwick[i] covers the 1-based range (i+1 - lowbit(i+1), i+1]
    std::size_t staleFrom = SIZE_MAX;  // positions and sums are stale from this index on
    bool flat = true;                  // while fresh: every child shows one row, and no sums are kept

    std::size_t Size() const { return nodes.size(); }
};

enum NodeFlag : std::uint16_t {
    kExpanded = 1u << 0,
    kChecked = 1u << 1,
    kBold = 1u << 2,
    kNoCheckBox = 1u << 3,
    kRemoved = 1u << 4,
    kIsRoot = 1u << 5,     // the invisible root record of a tree
    kKeyDup = 1u << 6,     // another node of the tree had or has the same key
    kHasKey = 1u << 7,     // the node is in the key index (its key is not empty)
    kOwnStrings = 1u << 8, // the strings live in a block of their own (long, or the text was changed)
    kOnDemand = 1u << 9,   // children not yet loaded: the node shows a button and fetches them on expanding
};

// 48 bytes. A record and its key and text are one piece of memory (Create) from the tree's slab:
// the strings follow the record, after their lengths. Strings too long for a slab record, and any later
// change of the text, go to a block of their own in the side record, which keeps the record small for
// the many nodes whose text never changes.
struct NodeData {
    NodeData* parent = nullptr;          // null for the root record and for removed nodes
    std::unique_ptr<ChildList> children; // null while the node has none
    std::unique_ptr<NodeExtra> extra;    // null until formatting is set
    std::int32_t refCount = 0;
    std::int32_t indexInParent = 0; // valid unless the parent's list is stale from before it
    std::int32_t inner = 0;         // rows of the children's subtrees (shown when expanded)
    std::uint32_t keyHash = 0;
    std::int32_t image = -1;
    std::uint16_t flags = 0;
    // The record's size in 8-byte units in its tree's NodeSlab (0 for the root record, a member of
    // its tree).
    std::uint16_t slabUnits = 0;

    NodeData() = default;
    ~NodeData() = default;
    NodeData(const NodeData&) = delete;
    NodeData& operator=(const NodeData&) = delete;

    // A new record holding the strings, with no references yet, in the tree's slab when it fits.
    static NodeData* Create(NodeSlab& slab, QStringView key, QStringView text);
    // Drops one reference and frees the record when it was the last one.
    static void Release(NodeData* d);

    bool Has(NodeFlag f) const { return (flags & f) != 0; }
    void SetFlag(NodeFlag f, bool on) { flags = static_cast<std::uint16_t>(on ? (flags | f) : (flags & ~f)); }
    // Rows this node's subtree occupies when the node itself is shown.
    std::int32_t Rows() const { return 1 + (Has(kExpanded) ? inner : 0); }
    std::size_t ChildCount() const { return children ? children->Size() : 0; }
    // Whether the node has or may have children: it shows an expand button.
    bool Expandable() const { return children || Has(kOnDemand); }
    std::int32_t SelectedImage() const { return extra ? extra->selectedImage : -1; }

    QStringView KeyView() const;
    QStringView TextView() const;
    void SetStrings(QStringView key, QStringView text);
    // The key and the text after their lengths; null for the root record.
    const char16_t* Strings() const;

    void AddRef() { ++refCount; }
};

static_assert(sizeof(void*) != 8 || sizeof(NodeData) == 48,
              "the record grew: its comment and Create's layout");

// The root record of a tree knows its model; other records reach it through their parents.
struct RootData : NodeData {
    TreeModel* model = nullptr;
};

} // namespace OndoTreeView
