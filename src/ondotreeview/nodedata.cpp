// The node records: their strings, one byte a character where they can be, their side records, and
// their lives (nodedata.h).

#include "ondotreeview/nodedata.h"

#include "ondotreeview/childlist.h"

#include <cstring>

namespace OndoTreeView {

namespace {

// The strings' lengths lead them: two units when both fit (key below 0xffff, text up to 0xffff),
// else a 0xffff marker and two 32-bit lengths.
constexpr std::uint16_t kLongForm = 0xffff;

std::size_t HeaderUnits(std::size_t key, std::size_t text) {
    return key < kLongForm && text <= 0xffff ? 2 : 5;
}

void WriteLengths(std::uint16_t* at, std::size_t k, std::size_t t) {
    if (HeaderUnits(k, t) == 2) {
        at[0] = static_cast<std::uint16_t>(k);
        at[1] = static_cast<std::uint16_t>(t);
    } else {
        at[0] = kLongForm;
        at[1] = static_cast<std::uint16_t>(k & 0xffffu);
        at[2] = static_cast<std::uint16_t>(k >> 16);
        at[3] = static_cast<std::uint16_t>(t & 0xffffu);
        at[4] = static_cast<std::uint16_t>(t >> 16);
    }
}

struct Lengths {
    std::size_t header, key, text;
};

Lengths ReadLengths(const std::uint16_t* at) {
    if (at[0] != kLongForm)
        return {2, at[0], at[1]};
    return {5, static_cast<std::size_t>(at[1]) | (static_cast<std::size_t>(at[2]) << 16),
            static_cast<std::size_t>(at[3]) | (static_cast<std::size_t>(at[4]) << 16)};
}

bool IsLatin1(QStringView s) {
    for (QChar c : s)
        if (c.unicode() > 0xff)
            return false;
    return true;
}

void NarrowTo(char* at, QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i)
        at[i] = static_cast<char>(s[i].unicode());
}

const std::uint16_t* InlineHeader(const NodeData* d) {
    return reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const char*>(d) + sizeof(NodeData));
}

// A block of both strings in UTF-16, for the side record.
std::unique_ptr<char16_t[]> Utf16Block(QStringView key, QStringView text) {
    const auto k = static_cast<std::size_t>(key.size());
    const auto t = static_cast<std::size_t>(text.size());
    const std::size_t h = HeaderUnits(k, t);
    auto block = std::make_unique<char16_t[]>(h + k + t);
    WriteLengths(reinterpret_cast<std::uint16_t*>(block.get()), k, t);
    if (k)
        std::memcpy(block.get() + h, key.utf16(), k * sizeof(char16_t));
    if (t)
        std::memcpy(block.get() + h + k, text.utf16(), t * sizeof(char16_t));
    return block;
}

} // namespace

NodeData* NodeData::Create(NodeSlab& slab, QStringView key, QStringView text) {
    const auto k = static_cast<std::size_t>(key.size());
    const auto t = static_cast<std::size_t>(text.size());
    const bool latin1 = IsLatin1(key) && IsLatin1(text);
    const std::size_t headerBytes = HeaderUnits(k, t) * sizeof(std::uint16_t);
    const std::size_t bytes = sizeof(NodeData) + headerBytes + (k + t) * (latin1 ? 1 : 2);
    // One piece of memory from the slab: the record, then its strings. Strings too long for that
    // go to the side record, so that every record has an id in the slab. Freed by Release.
    const bool inlineStrings = bytes <= NodeSlab::kMaxRecord;
    const std::size_t units = inlineStrings ? (bytes + 7) / 8 : sizeof(NodeData) / 8;
    auto* d = new (slab.Allocate(units)) NodeData;
    d->slabUnits = static_cast<std::uint16_t>(units);
    if (!inlineStrings) {
        d->SetStrings(key, text);
        return d;
    }
    auto* header = reinterpret_cast<std::uint16_t*>(reinterpret_cast<char*>(d) + sizeof(NodeData));
    WriteLengths(header, k, t);
    char* chars = reinterpret_cast<char*>(header) + headerBytes;
    if (latin1) {
        d->SetFlag(kLatin1, true);
        NarrowTo(chars, key);
        NarrowTo(chars + k, text);
    } else {
        if (k)
            std::memcpy(chars, key.utf16(), k * sizeof(char16_t));
        if (t)
            std::memcpy(chars + k * sizeof(char16_t), text.utf16(), t * sizeof(char16_t));
    }
    return d;
}

void NodeData::Release(NodeData* d) {
    if (d && --d->refCount == 0) {
        const std::size_t units = d->slabUnits;
        if (d->Has(kHasExtra))
            NodeSlab::DropExtra(d);
        d->~NodeData();
        NodeSlab::Free(d, units);
    }
}

std::int32_t NodeData::Inner() const {
    return children ? children->Rows() : 0;
}

std::size_t NodeData::ChildCount() const {
    return children ? static_cast<std::size_t>(children->Count()) : 0;
}

NodeExtra& NodeData::EnsureExtra() {
    SetFlag(kHasExtra, true);
    return NodeSlab::EnsureExtra(this);
}

namespace {

// A view of the strings at `header`: the key when `key`, else the text.
CharsView StringOf(const std::uint16_t* header, bool latin1, bool key) {
    const Lengths l = ReadLengths(header);
    if (latin1) {
        const char* chars = reinterpret_cast<const char*>(header + l.header);
        return key ? CharsView(QLatin1StringView(chars, static_cast<qsizetype>(l.key)))
                   : CharsView(QLatin1StringView(chars + l.key, static_cast<qsizetype>(l.text)));
    }
    const auto* chars = reinterpret_cast<const char16_t*>(header + l.header);
    return key ? CharsView(QStringView(chars, static_cast<qsizetype>(l.key)))
               : CharsView(QStringView(chars + l.key, static_cast<qsizetype>(l.text)));
}

} // namespace

CharsView NodeData::KeyView() const {
    if (Has(kOwnStrings))
        return StringOf(reinterpret_cast<const std::uint16_t*>(Extra()->ownStrings.get()), false, true);
    if (Has(kIsRoot))
        return {};
    return StringOf(InlineHeader(this), Has(kLatin1), true);
}

CharsView NodeData::TextView() const {
    if (Has(kOwnStrings))
        return StringOf(reinterpret_cast<const std::uint16_t*>(Extra()->ownStrings.get()), false, false);
    if (Has(kIsRoot))
        return {};
    return StringOf(InlineHeader(this), Has(kLatin1), false);
}

void NodeData::SetStrings(QStringView key, QStringView text) {
    // Made before the old block goes: `key` may point into it.
    std::unique_ptr<char16_t[]> block = Utf16Block(key, text);
    EnsureExtra().ownStrings = std::move(block);
    SetFlag(kOwnStrings, true);
}

} // namespace OndoTreeView
