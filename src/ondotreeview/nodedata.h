#pragma once
// The node store's records: one NodeData per node, in its tree's NodeSlab and kept alive by an
// intrusive reference count (the tree holds one reference per node it contains, every Node handle
// one more). Its key and caption follow it in the same piece of memory, one byte a character where
// every character is Latin-1; its children are a ChildList (childlist.h); the rarely set formatting
// is a side record kept by the slab for the records that have one.

#include "ondotreeview/charsview.h"
#include "ondotreeview/nodeslab.h"
#include <OndoTreeView/color.h>

#include <QFont>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace OndoTreeView {

class ChildList;
class TreeModel;

// Formatting, tips and the caller's data that few nodes carry; made on the first setting.
struct NodeExtra {
    enum Slot : int { Back = 0, Fore = 1, StateBack1 = 2, StateFore1 = 6, ColorCount = 10 };
    std::array<Color, ColorCount> colors{};
    std::uint16_t colorSet = 0; // bit i: colors[i] was set
    bool hasFont = false;
    QFont font;
    // The caller's own object for the font, handed back as given.
    std::shared_ptr<void> fontTag;
    std::int32_t itemNumber = 0;
    std::int32_t selectedImage = -1;
    QString toolTip;
    QString statusTip;
    std::vector<std::pair<int, QVariant>> data; // the caller's data by role
    // The key and the caption once the caption was changed (kOwnStrings), or when too long for the
    // record: UTF-16, laid out as the record's own strings are.
    std::unique_ptr<char16_t[]> ownStrings;

    bool Has(int i) const { return (colorSet >> i) & 1u; }
    void Set(int i, Color c) {
        colors[static_cast<std::size_t>(i)] = c;
        colorSet = static_cast<std::uint16_t>(colorSet | (1u << i));
    }
};

enum NodeFlag : std::uint32_t {
    kExpanded = 1u << 0,
    kChecked = 1u << 1,
    kBold = 1u << 2,
    kNoCheckBox = 1u << 3,
    kRemoved = 1u << 4,
    kIsRoot = 1u << 5,     // the invisible root record of a tree
    kKeyDup = 1u << 6,     // another node of the tree had or has the same key
    kHasKey = 1u << 7,     // the node is in the key index (its key is not empty)
    kOwnStrings = 1u << 8, // the strings live in the side record (long, or the text was changed)
    kOnDemand = 1u << 9,   // children not yet loaded: the node shows a button and fetches them on expanding
    kLatin1 = 1u << 10,    // the record's own strings are one byte a character
    kHasExtra = 1u << 11,  // the slab keeps a side record for it
    kVirtual = 1u << 12,   // a row of a branch whose children come from a RowSource
    kTransient = 1u << 13, // a virtual row seen, not in its parent's list: no Node holds it
    kDisabled = 1u << 14,  // drawn disabled, skipped by the keyboard, takes no input
    kNotSelectable = 1u << 15, // takes no selection
    kNotEditable = 1u << 16,   // opens no label editor
    kPartial = 1u << 17,       // partly checked (with kChecked clear)
    kCheckMark = 1u << 18,     // the store keeps a toggle's stamp for it (linked checks)
    kCheckCounts = 1u << 19,   // the store keeps its children's check counts (linked checks)
    // Set only while a filter stands (treemodel.h, "Filters"):
    kFilteredOut = 1u << 24, // hidden by the filter: the node shows no rows, nor does its subtree
    kFilterMatch = 1u << 25, // the node matches the filter
};

// 40 bytes. A record and its key and text are one piece of memory (Create) from the tree's slab:
// the strings follow the record, after their lengths. Strings too long for a slab record, and any
// later change of the text, go to the side record, which keeps the record small for the many nodes
// whose text never changes.
struct NodeData {
    NodeData* parent = nullptr;          // null for the root record and for removed nodes
    std::unique_ptr<ChildList> children; // null while the node has none
    std::int32_t refCount = 0;
    std::uint32_t chunk = 0; // the chunk of the parent's list that holds it (ChildList numbers)
    std::int32_t image = -1;
    std::int32_t position = 0; // a transient's place among its parent's children
    std::uint32_t flags = 0;
    std::uint16_t slot = 0; // its place in that chunk
    // The record's size in 8-byte units in its tree's NodeSlab (0 for the root record, a member of
    // its tree).
    std::uint16_t slabUnits = 0;

    NodeData() = default;
    ~NodeData() = default;
    NodeData(const NodeData&) = delete;
    NodeData& operator=(const NodeData&) = delete;

    // A new record holding the strings, with no references yet, in the tree's slab.
    static NodeData* Create(NodeSlab& slab, QStringView key, QStringView text);
    // Drops one reference and frees the record when it was the last one.
    static void Release(NodeData* d);

    bool Has(NodeFlag f) const { return (flags & f) != 0; }
    void SetFlag(NodeFlag f, bool on) { flags = on ? (flags | f) : (flags & ~std::uint32_t{f}); }
    // Rows of the children's subtrees, shown when the node is expanded.
    std::int32_t Inner() const;
    // Rows this node's subtree occupies when the node itself is shown; none while a filter hides it.
    std::int32_t Rows() const { return Has(kFilteredOut) ? 0 : 1 + (Has(kExpanded) ? Inner() : 0); }
    std::size_t ChildCount() const;
    // Whether the node has or may have children.
    bool Expandable() const { return ChildCount() != 0 || Has(kOnDemand); }
    // Whether it has or may have children that show: it shows an expand button. Every child shows
    // at least a row but one a filter hides, so this is Expandable() while no filter stands.
    bool ShowsButton() const { return Inner() != 0 || Has(kOnDemand); }
    std::int32_t SelectedImage() const {
        const NodeExtra* e = Extra();
        return e ? e->selectedImage : -1;
    }

    // The side record; null when the node has none.
    const NodeExtra* Extra() const { return Has(kHasExtra) ? NodeSlab::ExtraOf(this) : nullptr; }
    NodeExtra& EnsureExtra();

    CharsView KeyView() const;
    CharsView TextView() const;
    // The caption as a Latin-1 view when the record keeps it itself, one byte a character, with
    // the short lengths (Create's layout: two 16-bit lengths, the key, then the text): what a
    // search reads of most records, without a call. False otherwise: TextView() answers.
    bool InlineLatin1Text(QLatin1StringView& text) const {
        if ((flags & (kLatin1 | kOwnStrings | kIsRoot)) != kLatin1)
            return false;
        const auto* header =
            reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const char*>(this) + sizeof(NodeData));
        if (header[0] == 0xffff) // the long form
            return false;
        text = QLatin1StringView(reinterpret_cast<const char*>(header + 2) + header[0], header[1]);
        return true;
    }
    // Replaces both strings; they then live in the side record.
    void SetStrings(QStringView key, QStringView text);

    void AddRef() { ++refCount; }
};

static_assert(sizeof(void*) != 8 || sizeof(NodeData) == 40,
              "the record grew: its comment and Create's layout");

// The root record of a tree knows its model; other records reach it through their slab.
struct RootData : NodeData {
    TreeModel* model = nullptr;
};

} // namespace OndoTreeView
