// FindWalk: the search of every loaded node in display order, its wrap, and its virtual rows.
//
// Decisions: a record is compared on its own characters (TextMatch). A run of a virtual branch's
// rows is one question to its source, whose answer is kept while the tree does not change, so a
// branch with nodes among its rows is not asked again for each of them. Backward, the source is
// asked from the run's first row on, match after match, up to the last one before the place: a
// source searches forward only. A node marked as having children on demand is loaded when the
// walk steps from it into its subtree, after it was compared itself.

#include "ondotreeview/findwalk.h"

#include "ondotreeview/childlist.h"
#include "ondotreeview/treemodel.h"
#include <OndoTreeView/rowsource.h>

namespace OndoTreeView {

FindWalk::FindWalk(const QString& text, Qt::MatchFlags flags, const Node& from, const Options& options)
    : m_match(text, options.prefix ? Qt::MatchFlags(Qt::MatchStartsWith) : flags), m_options(options),
      m_from(from) {}

FindWalk::Place FindWalk::PlaceOf(const TreeModel& model, NodeData* node) const {
    return {node->parent, static_cast<std::int32_t>(model.PositionOf(node))};
}

bool FindWalk::Start(TreeModel& model, Place& at) const {
    NodeData* root = model.Root();
    if (!root->children || root->children->Empty())
        return false;
    if (m_options.forward) {
        at = {root, 0};
        return true;
    }
    at = {root, root->children->Count() - 1};
    for (NodeData* r = root->children->At(at.position); r && r->children && !r->children->Empty();
         r = r->children->At(at.position))
        at = {r, r->children->Count() - 1};
    return true;
}

bool FindWalk::Forward(TreeModel& model, Place& at, NodeData* r) const {
    if (r && r->children && !r->children->Empty()) {
        at = {r, 0};
        return true;
    }
    return Climb(model, at);
}

bool FindWalk::Climb(TreeModel& model, Place& at) const {
    for (;;) {
        if (at.position + 1 < at.parent->children->Count()) {
            ++at.position;
            return true;
        }
        if (at.parent->Has(kIsRoot))
            return false;
        at = PlaceOf(model, at.parent);
    }
}

bool FindWalk::Backward(TreeModel& model, Place& at) const {
    if (at.position == 0) {
        if (at.parent->Has(kIsRoot))
            return false;
        at = PlaceOf(model, at.parent);
        return true;
    }
    --at.position;
    for (NodeData* r = at.parent->children->At(at.position); r && r->children && !r->children->Empty();
         r = r->children->At(at.position))
        at = {r, r->children->Count() - 1};
    return true;
}

FindWalk::Scanned FindWalk::ScanLeaves(TreeModel& model, const Fetch& fetch, const ChildList& list,
                                       Place& at) {
    // The leaves that do not match are passed over in one pass over the list's chunks; anything
    // else (a match, a node with children or to load, the wrap's end, a virtual row) is left to
    // the steps of Search().
    const NodeData* stop = m_wrapped ? m_from.data_ptr() : nullptr;
    const bool loads = static_cast<bool>(fetch);
    const std::int32_t end = list.ScanRecords(at.position, [&](NodeData* r) {
        return r != stop && !(r->children && !r->children->Empty()) && !(loads && r->Has(kOnDemand)) &&
               !Hits(model, r);
    });
    if (end < list.Count()) {
        at.position = end;
        return Scanned::Stopped;
    }
    at.position = list.Count() - 1; // a leaf
    return Climb(model, at) ? Scanned::Climbed : Scanned::AtEnd;
}

Q_ALWAYS_INLINE bool FindWalk::Hits(TreeModel& model, NodeData* record) const {
    QLatin1StringView latin1;
    const bool matches =
        record->InlineLatin1Text(latin1) ? m_match.Matches(latin1) : m_match.Matches(record->TextView());
    return matches && !(m_options.skipFiltered && model.IsFilteredOut(record));
}

int FindWalk::SourceFind(TreeModel& model, NodeData* parent, int from) const {
    RowSource* source = parent->children->Source();
    if (!source)
        return -2;
    const Node handle = parent->Has(kIsRoot) ? Node() : Node(parent);
    const TreeModel::AnswerScope answering(model);
    if (!m_options.prefix)
        return source->findRow(handle, m_match.Text(), m_match.SourceFlags(), from);
    const int found = source->findRow(handle, m_match.Text(), Qt::MatchStartsWith, from);
    if (found != -2)
        return found;
    // findPrefix() wraps around: an answer before `from` says none follows it.
    const int prefixed = source->findPrefix(handle, m_match.Text(), from);
    return prefixed == -2 || prefixed >= from ? prefixed : -1;
}

std::int32_t FindWalk::AskSource(TreeModel& model, NodeData* parent, std::int32_t first, std::int32_t last) {
    if (!m_options.forward) {
        std::int32_t found = -1;
        for (int f = SourceFind(model, parent, first); f >= first && f <= last;
             f = SourceFind(model, parent, f + 1))
            found = f;
        return found;
    }
    const bool kept = m_askedParent == parent && m_askedGeneration == model.Generation() &&
                      m_askedFrom <= first && (m_answer < 0 || m_answer >= first);
    if (!kept) {
        const int answer = SourceFind(model, parent, first);
        m_askedParent = parent;
        m_askedFrom = first;
        m_askedGeneration = model.Generation();
        m_answer = answer >= first ? answer : -1;
    }
    return m_answer >= first && m_answer <= last ? m_answer : -1;
}

FindWalk::Found FindWalk::Search(TreeModel& model, const Fetch& fetch, Place& at, Node& match, bool& dead) {
    for (;;) {
        ChildList& list = *at.parent->children;
        if (m_options.forward) {
            const Scanned scanned = ScanLeaves(model, fetch, list, at);
            if (scanned == Scanned::AtEnd)
                return Found::End;
            if (scanned == Scanned::Climbed)
                continue;
        }
        NodeData* r = list.At(at.position);
        if (r) {
            if (m_wrapped && r == m_from.data_ptr()) {
                // Around to where the walk started: it ends here, with `from` when it was left out
                // at the start.
                m_ended = true;
                if (!m_options.fromIncluded && Hits(model, r)) {
                    match = Node(r);
                    return Found::Match;
                }
                return Found::End;
            }
            if (Hits(model, r)) {
                match = Node(r);
                return Found::Match;
            }
        } else {
            // A virtual row: the rows up to the branch's next node (back to its previous one) are
            // virtual rows too, and the source answers for them all.
            const std::int32_t first =
                m_options.forward ? at.position : list.PrevRecordBefore(at.position) + 1;
            const std::int32_t last = m_options.forward ? list.NextRecordFrom(at.position) - 1 : at.position;
            const std::int32_t found = AskSource(model, at.parent, first, last);
            if (found >= 0) {
                at.position = found;
                NodeData* t = model.ChildAt(at.parent, static_cast<std::size_t>(found));
                if (t && !(m_options.skipFiltered && model.IsFilteredOut(t))) {
                    match = Node(t);
                    return Found::Match;
                }
            } else {
                at.position = m_options.forward ? last : first;
            }
            r = nullptr; // a virtual row, whose subtree is not loaded
        }
        switch (Step(model, fetch, at, r, dead)) {
        case Stepped::Moved:
            break;
        case Stepped::AtEnd:
            return Found::End;
        case Stepped::Over:
            m_ended = true;
            return Found::End;
        }
    }
}

FindWalk::Stepped FindWalk::Step(TreeModel& model, const Fetch& fetch, Place& at, NodeData* r, bool& dead) {
    if (!m_options.forward)
        return Backward(model, at) ? Stepped::Moved : Stepped::AtEnd;
    if (fetch) {
        if (r && r->Has(kOnDemand)) {
            const Node hold(r);
            if (!fetch(hold)) {
                dead = true;
                return Stepped::Over;
            }
            if (hold.isRemoved())
                return Stepped::Over;
            at = PlaceOf(model, r);
        }
    }
    return Forward(model, at, r) ? Stepped::Moved : Stepped::AtEnd;
}

Node FindWalk::Next(TreeModel& model, const Fetch& fetch, bool& dead) {
    dead = false;
    if (m_ended)
        return Node();
    Place at;
    bool placed = false;
    if (!m_started) {
        m_started = true;
        if (m_from.isNull()) {
            placed = Start(model, at);
        } else if (!m_from.isRemoved() && TreeModel::ModelOf(m_from.data_ptr()) == &model) {
            at = PlaceOf(model, m_from.data_ptr());
            placed = true;
            if (!m_options.fromIncluded) {
                const Stepped s = Step(model, fetch, at, m_from.data_ptr(), dead);
                if (s == Stepped::Over) {
                    m_ended = true;
                    return Node();
                }
                placed = s == Stepped::Moved;
            }
        } else {
            m_ended = true;
            return Node();
        }
    } else {
        if (m_last.isRemoved() || TreeModel::ModelOf(m_last.data_ptr()) != &model) {
            m_ended = true;
            return Node();
        }
        at = PlaceOf(model, m_last.data_ptr());
        const Stepped s = Step(model, fetch, at, m_last.data_ptr(), dead);
        if (s == Stepped::Over) {
            m_ended = true;
            return Node();
        }
        placed = s == Stepped::Moved;
    }
    for (;;) {
        if (placed) {
            Node match;
            if (Search(model, fetch, at, match, dead) == Found::Match) {
                m_last = match;
                return match;
            }
            if (m_ended || dead) {
                m_ended = true;
                return Node();
            }
        }
        // The end of the tree (its beginning, backward): around to the other end once.
        if (!m_options.wrap || m_from.isNull() || m_wrapped) {
            m_ended = true;
            return Node();
        }
        m_wrapped = true;
        placed = Start(model, at);
        if (!placed) {
            m_ended = true;
            return Node();
        }
    }
}

} // namespace OndoTreeView
