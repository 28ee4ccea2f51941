#pragma once
// FindWalk: a search of the captions of every loaded node in display order (a node, then its
// subtree, then its next sibling), whether its branch is open or not, forward or backward, with or
// without wrapping past the end. The range of findNodes(), findNext(), findPrevious() and
// type-ahead over all nodes walk with it.
//
// A walk stands on a node between its steps (a handle, so the node may change or go meanwhile):
// each step goes on from that node in the tree as it is then, and ends the walk once that node has
// left the tree. Within a step the walk keeps a place as a parent and a child position, so a
// record's children are read by position and a virtual branch's rows cost nothing unless its source
// answers a match among them (RowSource::findRow(), or findPrefix() for type-ahead).

#include "ondotreeview/callout.h"
#include "ondotreeview/childlist.h"
#include "ondotreeview/textmatch.h"
#include <OndoTreeView/node.h>

#include <QString>
#include <cstdint>
#include <functional>

namespace OndoTreeView {

class TreeModel;
struct NodeData;

class FindWalk {
public:
    struct Options {
        bool forward = true;
        // Past the last node (first, backward) the walk goes on from the other end up to `from`.
        bool wrap = false;
        // The walk starts with `from` itself; else with the node after it (before it, backward),
        // and a wrapping walk then ends with `from`.
        bool fromIncluded = true;
        // Nodes a filter hides from the user are passed over (TreeModel::IsFilteredOut()).
        bool skipFiltered = false;
        // A virtual branch's source is asked as type-ahead asks: findRow() with
        // Qt::MatchStartsWith, else findPrefix().
        bool prefix = false;
    };
    // Loads the children of a node marked as having children on demand, raising fetchChildren();
    // Alive::No when that destroyed the tree. Without one, such nodes are not loaded.
    using Fetch = std::function<Alive(const Node&)>;

    // A walk from `from` (null: from the first node, or the last one backward).
    FindWalk(const QString& text, Qt::MatchFlags flags, const Node& from, const Options& options);

    // The next match; null at the end. `dead` is set when a fetch destroyed the tree: the store
    // is gone then, and the walk is over.
    Node Next(TreeModel& model, const Fetch& fetch, bool& dead);
    bool Ended() const { return m_ended; }

private:
    struct Place {
        NodeData* parent = nullptr;
        std::int32_t position = 0;
    };
    enum class Found { Match, End };
    enum class Stepped { Moved, AtEnd, Over };
    enum class Scanned { Stopped, Climbed, AtEnd };

    // The place of a node of the tree.
    Place PlaceOf(const TreeModel& model, NodeData* node) const;
    // The first (last, backward) place of the whole tree; false for an empty tree.
    bool Start(TreeModel& model, Place& at) const;
    // One place on in display order, into a record's loaded children; false past the end.
    // `r` is the record at the place, null for a virtual row.
    bool Forward(TreeModel& model, Place& at, NodeData* r) const;
    // To the next sibling of the place or of its nearest ancestor that has one.
    bool Climb(TreeModel& model, Place& at) const;
    bool Backward(TreeModel& model, Place& at) const;
    // One step on from the place, loading a node's children on demand first when `fetch` is
    // given (forward only). Over: the walk is over (the node loaded left the tree, or the tree went).
    Stepped Step(TreeModel& model, const Fetch& fetch, Place& at, NodeData* r, bool& dead);
    // Goes on from `at` to the end (the beginning, backward), or up to `m_from` in the wrap:
    // `match` is the match found, `at` its place.
    Found Search(TreeModel& model, const Fetch& fetch, Place& at, Node& match, bool& dead);
    // The source's match in `parent`'s virtual rows from `first` to `last` (the first one forward,
    // the last one backward); -1 for none.
    std::int32_t AskSource(TreeModel& model, NodeData* parent, std::int32_t first, std::int32_t last);
    // The source's first match from `from` on, to the end of the branch; -1 for none, -2 when the
    // source does not search.
    int SourceFind(TreeModel& model, NodeData* parent, int from) const;
    // Forward over the leaves of `list` from the place that neither match nor need a step of their
    // own: Stopped at the first that does, or at a virtual row; Climbed past the list's end to
    // the next place; AtEnd past the tree's end.
    Scanned ScanLeaves(TreeModel& model, const Fetch& fetch, const ChildList& list, Place& at);
    Q_ALWAYS_INLINE bool Hits(TreeModel& model, NodeData* record) const;

    TextMatch m_match;
    Options m_options;
    Node m_from;
    Node m_last; // where the walk stands between steps
    bool m_started = false;
    bool m_wrapped = false;
    bool m_ended = false;
    // The source's last answer, kept while the tree did not change: its first match from
    // m_askedFrom on was m_answer (-1: none).
    const NodeData* m_askedParent = nullptr;
    std::int32_t m_askedFrom = 0;
    std::int32_t m_answer = -1;
    std::uint64_t m_askedGeneration = 0;
};

} // namespace OndoTreeView
