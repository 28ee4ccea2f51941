/*
 * Edits the selection as sorted runs that neither overlap nor touch, so a lookup has to examine
 * just one run. Add reduces a request to its gaps and hands them to Insert, which merges
 * neighbours; Remove cuts runs and drops a parent's entry once nothing is left in it. Toggle and
 * RemoveAllBut build on these two, while Inserted and Removed use ShiftFrom to keep positions in
 * step with the child list. The shared total is adjusted along with the runs, and the spans
 * reported to callers hold just the positions whose state changed.
 */
#include "ondotreeview/selectionset.h"

#include <algorithm>
#include <climits>

namespace OndoTreeView {

namespace {

using Runs = SelectionSet::Runs;

// The first run that ends at or after `position`.
Runs::iterator FirstEndingFrom(Runs& runs, std::int32_t position) {
    auto it = runs.upper_bound(position);
    // Ends rise along with starts, so of the runs starting at or before `position` just the last
    // one can reach it.
    if (it != runs.begin()) {
        auto before = std::prev(it);
        if (before->second >= position)
            return before;
    }
    return it;
}

} // namespace

bool SelectionSet::Contains(const NodeData* parent, std::int32_t position) const {
    const Runs* runs = RunsOf(parent);
    if (!runs)
        return false;
    auto it = runs->upper_bound(position);
    // With runs 2-5 and 9-9, position 7 finds 9-9 as the upper bound and steps back to 2-5, whose
    // end 5 is too low: not selected.
    return it != runs->begin() && std::prev(it)->second >= position;
}

const SelectionSet::Runs* SelectionSet::RunsOf(const NodeData* parent) const {
    if (m_byParent.empty())
        return nullptr;
    auto it = m_byParent.find(parent);
    return it == m_byParent.end() ? nullptr : &it->second;
}

// The caller adjusts m_count. With runs 2-3 and 7-9, inserting 4..6 first absorbs 7-9, making the
// new run 4-9, then extends 2-3 to 2-9.
void SelectionSet::Insert(Runs& runs, std::int32_t first, std::int32_t last) {
    // Joins the runs that touch the new one on either side.
    auto next = runs.find(last + 1);
    if (next != runs.end()) {
        last = next->second;
        runs.erase(next);
    }
    auto it = runs.lower_bound(first);
    if (it != runs.begin()) {
        auto before = std::prev(it);
        if (before->second == first - 1) {
            before->second = last;
            return;
        }
    }
    runs.emplace_hint(it, first, last);
}

void SelectionSet::Add(NodeData* parent, std::int32_t first, std::int32_t last, Spans* added) {
    if (first > last)
        return;
    // The map is built on the set's pool. A new entry cannot stay empty: with no runs in it, the
    // whole of first..last is one gap and gets inserted below.
    Runs& runs = m_byParent.try_emplace(parent, &m_pool).first->second;
    // The gaps between the runs inside first..last are what becomes selected.
    std::int32_t from = first;
    auto it = FirstEndingFrom(runs, first);
    std::vector<std::pair<std::int32_t, std::int32_t>> gaps;
    for (; it != runs.end() && it->first <= last; ++it) {
        if (it->first > from)
            gaps.emplace_back(from, it->first - 1);
        from = std::max(from, it->second + 1);
    }
    if (from <= last)
        gaps.emplace_back(from, last);
    // Inserted only after the walk, since Insert may erase the run an iterator stands on. Adding
    // 1..8 to runs 3-4 and 8-9 gives the gaps 1-2 and 5-7, so the total grows by 5 and one run 1-9
    // remains.
    for (const auto& [a, b] : gaps) {
        Insert(runs, a, b);
        m_count += std::int64_t{b} - a + 1;
        if (added)
            added->push_back({parent, a, b});
    }
}

void SelectionSet::Remove(NodeData* parent, std::int32_t first, std::int32_t last, Spans* removed) {
    if (first > last)
        return;
    auto found = m_byParent.find(parent);
    if (found == m_byParent.end())
        return;
    Runs& runs = found->second;
    auto it = FirstEndingFrom(runs, first);
    while (it != runs.end() && it->first <= last) {
        const std::int32_t a = it->first;
        const std::int32_t b = it->second;
        // Only the overlap is counted and reported, so callers may pass bounds far wider than the
        // runs. Removing 4..6 from run 2-9 cuts 4-6 and puts back 2-3 and 7-9.
        const std::int32_t cutFirst = std::max(a, first);
        const std::int32_t cutLast = std::min(b, last);
        m_count -= std::int64_t{cutLast} - cutFirst + 1;
        if (removed)
            removed->push_back({parent, cutFirst, cutLast});
        it = runs.erase(it);
        if (a < cutFirst)
            runs.emplace(a, cutFirst - 1);
        if (b > cutLast) {
            runs.emplace(cutLast + 1, b);
            break;
        }
    }
    // Empty() and RunsOf() take an entry to mean that something is selected, so an empty one must
    // not stay.
    if (runs.empty())
        m_byParent.erase(found);
}

void SelectionSet::Toggle(NodeData* parent, std::int32_t first, std::int32_t last, Spans* added,
                          Spans* removed) {
    // Collected even when the caller passes no `removed`, because the gaps between these spans
    // decide what to add. Toggling 1..6 over run 3-4 removes 3-4 and adds 1-2 and 5-6.
    Spans was;
    Remove(parent, first, last, &was);
    // What was not selected before, between the runs just removed, becomes selected.
    std::int32_t from = first;
    for (const Span& s : was) {
        // When a removed span starts right at `from`, the range is empty and Add returns at once.
        Add(parent, from, s.first - 1, added);
        from = s.last + 1;
    }
    Add(parent, from, last, added);
    if (removed)
        removed->insert(removed->end(), was.begin(), was.end());
}

// Only deselects: a position in `keep` that was not selected stays unselected.
void SelectionSet::RemoveAllBut(const Spans& keep, Spans* removed) {
    if (keep.empty()) {
        if (removed)
            for (const auto& [parent, runs] : m_byParent)
                for (const auto& [a, b] : runs)
                    removed->push_back({const_cast<NodeData*>(parent), a, b});
        Clear();
        return;
    }
    if (keep.size() == 1) {
        // One span kept (a click, the current node taking the selection): every other parent's
        // runs go, and that parent's runs before and after the span.
        const Span& k = keep.front();
        // Gathered first, because Remove erases a parent's entry and that would invalidate the
        // loop over m_byParent.
        std::vector<NodeData*> others;
        for (const auto& [parent, runs] : m_byParent)
            if (parent != k.parent)
                others.push_back(const_cast<NodeData*>(parent));
        for (NodeData* parent : others)
            Remove(parent, INT32_MIN, INT32_MAX, removed);
        // The guards keep k.first - 1 and k.last + 1 from overflowing when the span reaches the
        // ends of the integer range.
        if (k.first > INT32_MIN)
            Remove(k.parent, INT32_MIN, k.first - 1, removed);
        if (k.last < INT32_MAX)
            Remove(k.parent, k.last + 1, INT32_MAX, removed);
        return;
    }
    // A temporary set sorts the spans by parent and merges those that overlap, repeat or touch, so
    // the walk below can rely on ordered, disjoint runs.
    SelectionSet kept;
    for (const Span& s : keep)
        kept.Add(s.parent, s.first, s.last, nullptr);
    std::vector<const NodeData*> emptied;
    for (auto& [parent, runs] : m_byParent) {
        const Runs* k = kept.RunsOf(parent);
        NodeData* p = const_cast<NodeData*>(parent);
        if (!k) {
            for (const auto& [a, b] : runs) {
                m_count -= std::int64_t{b} - a + 1;
                if (removed)
                    removed->push_back({p, a, b});
            }
            emptied.push_back(parent);
            continue;
        }
        // The parts of each run outside the kept runs go.
        Runs left(&m_pool);
        // For run 1-10 with 3-4 and 8-12 kept, 1-2 and 5-7 go, `left` receives 3-4 and 8-10, and
        // the total drops by 5.
        for (const auto& [a, b] : runs) {
            std::int32_t from = a;
            for (auto it = k->upper_bound(a) == k->begin() ? k->begin() : std::prev(k->upper_bound(a));
                 it != k->end() && it->first <= b; ++it) {
                // The walk starts one kept run early, and that run may end before this one begins.
                if (it->second < from)
                    continue;
                if (it->first > from) {
                    m_count -= std::int64_t{it->first - 1} - from + 1;
                    if (removed)
                        removed->push_back({p, from, it->first - 1});
                }
                const std::int32_t keepFirst = std::max(from, it->first);
                const std::int32_t keepLast = std::min(b, it->second);
                left.emplace(keepFirst, keepLast);
                from = keepLast + 1;
            }
            if (from <= b) {
                m_count -= std::int64_t{b} - from + 1;
                if (removed)
                    removed->push_back({p, from, b});
            }
        }
        // Both maps use the same pool, so the move takes over the nodes instead of copying them.
        runs = std::move(left);
        if (runs.empty())
            emptied.push_back(parent);
    }
    // Erased after the loop, since erasing the current entry inside it would invalidate its
    // iterator.
    for (const NodeData* parent : emptied)
        m_byParent.erase(parent);
}

void SelectionSet::Inserted(const NodeData* parent, std::int32_t position, std::int32_t count) {
    auto found = m_byParent.find(parent);
    if (found == m_byParent.end() || count <= 0)
        return;
    Runs& runs = found->second;
    auto it = FirstEndingFrom(runs, position);
    if (it == runs.end())
        return;
    // Inserting 3 children at 4 into run 2-6 leaves 2-3 and makes 4-6, which the shift turns into
    // 7-9. Until then the two runs touch. A run that starts exactly at the place is not split; it
    // moves whole.
    if (it->first < position) {
        // The run across the place splits around the new children: its tail moves with the rest.
        const std::int32_t last = it->second;
        it->second = position - 1;
        it = runs.emplace_hint(std::next(it), position, last);
    }
    ShiftFrom(runs, it, count);
}

bool SelectionSet::Removed(const NodeData* parent, std::int32_t position, std::int32_t count) {
    if (count <= 0 || !m_byParent.count(parent))
        return false;
    // The answer comes from comparing totals, so runs that merely shift do not count as a change.
    const std::int64_t before = m_count;
    Remove(const_cast<NodeData*>(parent), position, position + count - 1, nullptr);
    // Looked up again because Remove drops the entry when its last run goes.
    auto found = m_byParent.find(parent);
    if (found != m_byParent.end()) {
        Runs& runs = found->second;
        auto it = runs.lower_bound(position);
        if (it != runs.end()) {
            // Decided before the shift changes the keys. Removing 4..5 from run 2-8 leaves 2-3 and
            // 6-8; the latter shifts to 4-6 and is merged back, giving 2-6.
            const bool joins =
                it != runs.begin() && std::prev(it)->second == position - 1 && it->first == position + count;
            ShiftFrom(runs, it, -count);
            if (joins) {
                // The run before the removed children now touches the one after them.
                auto after = runs.find(position);
                std::prev(after)->second = after->second;
                runs.erase(after);
            }
        }
    }
    return before != m_count;
}

void SelectionSet::ShiftFrom(Runs& runs, Runs::iterator from, std::int32_t delta) {
    // Shifting keeps the order, so each run's node is taken out and put back in the same place with
    // its new key; going from the end when moving up and from `from` when moving down, no new key
    // meets an old one.
    if (delta > 0 && from != runs.end()) {
        // Copied because `from` becomes invalid once its node is extracted, while the loop still
        // needs the key to know where to stop.
        const std::int32_t fromKey = from->first;
        for (auto it = runs.end(); it != runs.begin();) {
            auto before = std::prev(it);
            if (before->first < fromKey)
                break;
            auto node = runs.extract(before);
            node.key() += delta;
            node.mapped() += delta;
            it = runs.insert(it, std::move(node));
        }
    } else if (delta < 0) {
        for (auto it = from; it != runs.end();) {
            // Taken before the extraction, which invalidates `it`; it also serves as the hint for
            // putting the node back.
            auto next = std::next(it);
            auto node = runs.extract(it);
            node.key() += delta;
            node.mapped() += delta;
            runs.insert(next, std::move(node));
            it = next;
        }
    }
}

std::vector<std::pair<std::int32_t, std::int32_t>>
SelectionSet::RunsIn(const NodeData* parent, std::int32_t position, std::int32_t count) const {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    const Runs* runs = RunsOf(parent);
    if (!runs || count <= 0)
        return out;
    const std::int32_t last = position + count - 1;
    // Starts one run back, as a run that begins before `position` may reach into the range. With
    // runs 2-5 and 8-12, position 4 and count 6 give 0-1 and 4-5.
    auto it = runs->upper_bound(position);
    if (it != runs->begin())
        --it;
    for (; it != runs->end() && it->first <= last; ++it) {
        if (it->second < position)
            continue;
        out.emplace_back(std::max(it->first, position) - position, std::min(it->second, last) - position);
    }
    return out;
}

bool SelectionSet::DropParent(const NodeData* parent) {
    auto found = m_byParent.find(parent);
    if (found == m_byParent.end())
        return false;
    // The total is corrected before the entry is erased; `parent` serves only as a key and is not
    // dereferenced.
    for (const auto& [a, b] : found->second)
        m_count -= std::int64_t{b} - a + 1;
    m_byParent.erase(found);
    return true;
}

} // namespace OndoTreeView
