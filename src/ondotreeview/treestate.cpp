// A tree's saved state: what it holds (CaptureState), its bytes (EncodeState, DecodeState), and
// its application to the nodes there and to those still to come (PendingState).

#include "ondotreeview/treestate.h"

#include "ondotreeview/childlist.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/rowsource.h>

#include <QDataStream>
#include <QIODevice>
#include <QScrollBar>
#include <algorithm>

namespace OndoTreeView {

namespace {

// The bytes open with the marker, the version, the body's length and its checksum.
constexpr quint32 kMarker = 0x4f545653; // "OTVS"
constexpr quint16 kVersion = 1;
// Marker, version, length and checksum come to 12 bytes. DecodeState finds the body by this
// number, so it must change with the header fields EncodeState writes.
constexpr int kHeaderBytes = 4 + 2 + 4 + 2;
// Pinned, so that strings and numbers keep the same byte layout whichever Qt the program is built
// with.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

// A key that is flagged as a duplicate does not name one node, so such a node is saved by its
// position and caption, like one without a key.
bool OwnKey(const NodeData* node) {
    return node->Has(kHasKey) && !node->Has(kKeyDup);
}

// --- Capture ----------------------------------------------------------------------------------

struct Capture {
    const TreeModel& model;
    const NodeData* top;

    // Fills `entry` with `parent`'s runs and the entries of its children that carry something.
    void Children(const NodeData* parent, StateEntry& entry, int depth) const {
        if (const SelectionSet::Runs* runs = model.Selection().RunsOf(parent))
            for (const auto& [first, last] : *runs)
                entry.runs.emplace_back(first, last);
        // Entries go down to depth kStateDepth and no deeper, the same limit Reader::Read accepts,
        // so a captured tree is not refused for its depth.
        if (!parent->children || depth >= kStateDepth)
            return;
        const ChildList& list = *parent->children;
        for (NodeData* r : list.RecordsInOrder()) {
            StateEntry child;
            child.step.position = list.PositionOf(r);
            child.step.caption = r->TextView().toString();
            if (OwnKey(r)) {
                child.flags = StateEntry::kByKey;
                child.key = r->KeyView().toString();
            }
            // A childless node shows no children, expanded or not: it opens afresh when it gets some.
            if (r->Has(kExpanded) && r->ChildCount() > 0)
                child.flags |= StateEntry::kExpanded;
            if (r == model.Current())
                child.flags |= StateEntry::kCurrent;
            if (r == top)
                child.flags |= StateEntry::kTop;
            // The descendants come before the test below: a child with nothing of its own is still
            // kept when something beneath it is, as the way to it.
            Children(r, child, depth + 1);
            // kByKey only says how the child is found, so on its own it is no reason to keep an
            // entry.
            if ((child.flags & ~StateEntry::kByKey) || !child.runs.empty() || !child.children.empty())
                entry.children.push_back(std::move(child));
        }
    }
};

// Reader::Read takes the fields in this same order. The root has no step, flags or key, and both
// sides skip them for it.
void Write(QDataStream& out, const StateEntry& entry, bool root) {
    if (!root) {
        out << entry.flags << qint32(entry.step.position) << entry.step.caption;
        if (entry.flags & StateEntry::kByKey)
            out << entry.key;
    }
    out << quint32(entry.runs.size());
    for (const auto& [first, last] : entry.runs)
        out << qint32(first) << qint32(last);
    out << quint32(entry.children.size());
    for (const StateEntry& child : entry.children)
        Write(out, child, false);
}

// --- Reading ----------------------------------------------------------------------------------

struct Reader {
    QDataStream& in;
    qint64 size;
    int currents = 0;
    int tops = 0;

    qint64 Left() const { return size - in.device()->pos(); }
    bool Ok() const { return in.status() == QDataStream::Ok; }

    // Stops at the first fault and leaves `entry` half filled, which is why DecodeState reads into
    // a state of its own. The two counters run over the whole tree, not over one branch.
    bool Read(StateEntry& entry, bool root, int depth) {
        if (depth > kStateDepth)
            return false;
        if (!root) {
            in >> entry.flags;
            // A flag bit outside kFlags refuses the whole state rather than being ignored.
            if (!Ok() || (entry.flags & ~StateEntry::kFlags))
                return false;
            qint32 position = 0;
            in >> position >> entry.step.caption;
            if (!Ok() || position < 0)
                return false;
            entry.step.position = position;
            if (entry.flags & StateEntry::kByKey) {
                in >> entry.key;
                if (!Ok() || entry.key.isEmpty())
                    return false;
            }
            currents += (entry.flags & StateEntry::kCurrent) ? 1 : 0;
            tops += (entry.flags & StateEntry::kTop) ? 1 : 0;
        }
        quint32 runs = 0;
        in >> runs;
        // Every count is checked against the bytes left, so that no count makes a large allocation.
        if (!Ok() || runs > Left() / 8)
            return false;
        // A run takes two 32-bit numbers, 8 bytes: with 40 bytes left, a count of 5 passes the
        // check above and 6 does not.
        entry.runs.reserve(runs);
        // Runs must ascend without overlapping. Starting from -1 lets the first run begin at row 0
        // and refuses negative rows; after a run 2-4, a run 4-6 is refused and 5-6 is accepted.
        qint32 after = -1;
        for (quint32 i = 0; i < runs; ++i) {
            qint32 first = 0;
            qint32 last = 0;
            in >> first >> last;
            if (!Ok() || first <= after || last < first)
                return false;
            entry.runs.emplace_back(first, last);
            after = last;
        }
        quint32 children = 0;
        in >> children;
        if (!Ok() || children > Left() / 17)
            return false;
        // The 17 above is the least an entry takes: a byte of flags, then 4 bytes each for the
        // position, the caption's length and the two counts.
        entry.children.resize(children);
        for (StateEntry& child : entry.children) {
            if (!Read(child, false, depth + 1))
                return false;
            // Not in the bytes but worked out on the way back up: it marks the ancestors of the
            // top row's entry, not that entry itself. Restore and Apply follow it down to the top
            // row.
            entry.holdsTop = entry.holdsTop || child.holdsTop || (child.flags & StateEntry::kTop);
        }
        return true;
    }
};

} // namespace

SavedState CaptureState(const TreeModel& model, const NodeData* top, int xOffset, int topPixels) {
    SavedState state;
    state.xOffset = xOffset;
    state.topPixels = topPixels;
    Capture{model, top}.Children(model.Root(), state.root, 0);
    return state;
}

QByteArray EncodeState(const SavedState& state) {
    // The body is written first because the header carries its length and checksum.
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << qint32(state.xOffset) << qint32(state.topPixels);
        Write(out, state.root, true);
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kMarker << kVersion << quint32(body.size()) << quint16(qChecksum(body));
    // Raw, because streaming the QByteArray itself would put a length of its own before the data
    // and the body would no longer start right after the header.
    out.writeRawData(body.constData(), static_cast<int>(body.size()));
    return bytes;
}

// `state` is assigned only after every check has passed; on false it is as the caller left it.
bool DecodeState(const QByteArray& bytes, SavedState& state) {
    if (bytes.size() < kHeaderBytes)
        return false;
    QDataStream head(bytes);
    head.setVersion(kStreamVersion);
    quint32 marker = 0;
    quint16 version = 0;
    quint32 length = 0;
    quint16 checksum = 0;
    head >> marker >> version >> length >> checksum;
    // The length must match exactly, not just fit: 52 bytes in all need a stored length of 40, so
    // cut or extended input fails here.
    if (head.status() != QDataStream::Ok || marker != kMarker || version != kVersion ||
        length != static_cast<quint64>(bytes.size() - kHeaderBytes))
        return false;
    const QByteArray body = bytes.mid(kHeaderBytes);
    if (qChecksum(body) != checksum)
        return false;
    QDataStream in(body);
    in.setVersion(kStreamVersion);
    SavedState read;
    qint32 x = 0;
    qint32 pixels = 0;
    in >> x >> pixels;
    // A negative offset is refused also because PendingState uses -1 in m_x for "no offset
    // waiting".
    if (in.status() != QDataStream::Ok || x < 0 || pixels < 0)
        return false;
    read.xOffset = x;
    read.topPixels = pixels;
    Reader reader{in, body.size()};
    // Bytes left over after the root entry refuse the state, as do two current nodes or two top
    // rows.
    if (!reader.Read(read.root, true, 0) || !in.atEnd() || reader.currents > 1 || reader.tops > 1)
        return false;
    state = std::move(read);
    return true;
}

// --- Application ------------------------------------------------------------------------------

PendingState::PendingState(TreeViewPrivate& view) : m_view(view), m_model(*view.model) {}

// Forgets all that still waits for nodes. Watch comes last, so that it decides on the emptied
// state.
void PendingState::Drop() {
    m_holds.clear();
    m_keyed.clear();
    m_topWaits = false;
    m_topMoved = false;
    m_topTarget = Node();
    m_x = -1;
    Watch();
}

// To be called after any change to what waits: it registers this object for arrivals while
// something does and takes it off the model otherwise.
void PendingState::Watch() {
    if (!Waiting())
        m_topWaits = false; // nothing left could find the top row's node
    m_model.SetArrivalWatcher(Waiting() ? this : nullptr);
}

// In the other modes saved runs are neither applied nor kept waiting; the current node is restored
// in every mode.
bool PendingState::SelectsMany() const {
    const TreeView::SelectionMode mode = m_view.s.selectionMode;
    return mode == TreeView::MultiSelection || mode == TreeView::ExtendedSelection ||
           mode == TreeView::ContiguousSelection;
}

// Finds or makes the hold of `node`. A new hold also gets a Node handle, which ChildrenArrived
// asks whether the node was removed; the root gets none and is tested for by its flag there.
PendingState::Hold& PendingState::HoldOf(NodeData* node) {
    Hold& hold = m_holds[node];
    if (hold.node.isNull() && !node->Has(kIsRoot))
        hold.node = Node(node);
    return hold;
}

void PendingState::Restore(SavedState&& state) {
    Drop();
    // What the state does not name is collapsed and unselected, as it was when it was saved.
    std::vector<NodeData*> stack{m_model.Root()};
    while (!stack.empty()) {
        NodeData* n = stack.back();
        stack.pop_back();
        if (!n->Has(kIsRoot))
            m_model.SetExpanded(n, false);
        if (n->children)
            n->children->ForEachRecord([&](NodeData* c) { stack.push_back(c); });
    }
    m_model.ClearSelection();
    m_model.SetCurrent(nullptr);
    m_topWaits = state.root.holdsTop;
    m_topTarget = Node();
    // Set before anything is found, so that ScrollToTop below runs even if the top row's node is
    // still to come. A state without a top row leaves the scroll position to the view.
    m_topMoved = m_topWaits;
    // The root's entry has no flags, so its runs and children are applied directly, without Apply.
    ApplyChildren(std::move(state.root), m_model.Root());
    ScrollToTop();
    m_x = state.xOffset;
    m_view.DoLayout(); // applies the horizontal offset as far as the rows drawn so far reach
    m_changed = false; // the caller reports
    Watch();
}

// Does nothing unless the target changed or the last try fell short. The flag is cleared first and
// set again below if the view could not bring the row to the top.
void PendingState::ScrollToTop() {
    if (!std::exchange(m_topMoved, false))
        return;
    // The top row's node, or the nearest of its ancestors found, or the nearest shown above it.
    NodeData* shown = m_topTarget.isRemoved() ? nullptr : m_topTarget.data_ptr();
    while (shown && m_model.RowOf(shown) < 0)
        shown = shown->parent;
    const std::int32_t row = shown ? m_model.RowOf(shown) : 0;
    m_view.SetTopRow(row);
    // Too few rows below it yet: tried again as more arrive.
    m_topMoved = m_view.layout.TopRow() != row;
}

// The saved offset waits until the bar reaches that far: with 300 saved and a maximum of 120 it
// stays in m_x, and once the maximum is 400 the bar is set to 300.
void PendingState::LaidOut() {
    if (m_x < 0)
        return;
    QScrollBar* bar = m_view.q.horizontalScrollBar();
    if (bar->maximum() < m_x)
        return; // the rows drawn so far are not that wide
    // m_x is already -1 when setValue runs, so a layout it sets off finds nothing left to apply.
    bar->setValue(std::exchange(m_x, -1));
}

void PendingState::Expand(NodeData* node) {
    // A node with children expands, marked as having more on demand or not: it was saved so.
    if (node->ChildCount() > 0)
        m_model.SetExpanded(node, true);
    else
        HoldOf(node).expand = true;
}

// Selects the part of `runs` within rows `from` to `to` - 1 and puts what lies outside into
// `rest`. A run 2-9 with `from` 4 and `to` 7 selects 4-6 and leaves 2-3 and 7-9.
void PendingState::SelectRuns(NodeData* node, const StateEntry::Runs& runs, std::int32_t from,
                              std::int32_t to, StateEntry::Runs& rest) {
    SelectionSet::Spans spans;
    for (const auto& [first, last] : runs) {
        const std::int32_t a = std::max(first, from);
        const std::int32_t b = std::min(last, to - 1);
        // The run lies wholly outside the window, or the window is empty: it goes on waiting
        // uncut.
        if (a > b) {
            rest.emplace_back(first, last);
            continue;
        }
        spans.push_back({node, a, b});
        if (first < a)
            rest.emplace_back(first, a - 1);
        if (last > b)
            rest.emplace_back(b + 1, last);
    }
    if (!spans.empty() && SelectsMany()) {
        m_model.SelectSpans(spans, TreeModel::SelectOp::Select);
        m_changed = true;
    }
}

void PendingState::Apply(StateEntry&& entry, NodeData* node) {
    const Node keep(node); // a virtual row's record becomes a node of the tree
    if (entry.flags & StateEntry::kExpanded)
        Expand(node);
    if (entry.flags & StateEntry::kCurrent) {
        m_model.SetCurrent(node);
        m_model.SetAnchor(node); // a range selected with Shift starts there, as after a click
        m_changed = true;
    }
    // Parents are applied before their children, so the target moves down the saved path step by
    // step: first the group, then the row in it. The search ends at the entry flagged kTop; until
    // then the deepest ancestor found stands in.
    if (m_topWaits && (entry.holdsTop || (entry.flags & StateEntry::kTop))) {
        m_topTarget = keep;
        m_topMoved = true;
        m_topWaits = !(entry.flags & StateEntry::kTop);
    }
    ApplyChildren(std::move(entry), node);
}

void PendingState::ApplyChildren(StateEntry&& entry, NodeData* node) {
    if (!entry.runs.empty() && SelectsMany()) {
        StateEntry::Runs rest;
        // With 6 children there and a saved run 0-9, rows 0-5 are selected now and 6-9 wait in the
        // node's hold.
        SelectRuns(node, entry.runs, 0, static_cast<std::int32_t>(node->ChildCount()), rest);
        if (!rest.empty())
            HoldOf(node).runs = std::move(rest);
    }
    for (StateEntry& child : entry.children)
        Resolve(std::move(child), node);
}

// An entry is applied now, left to wait, or dropped. One with a key may be found anywhere in the
// tree, so it waits in m_keyed without its parent; one without a key waits in the parent's hold,
// by position.
void PendingState::Resolve(StateEntry&& entry, NodeData* parent) {
    if (entry.flags & StateEntry::kByKey) {
        if (NodeData* found = m_model.FindKey(entry.key)) {
            Apply(std::move(entry), found);
            return;
        }
        if (parent->children && parent->children->Source()) {
            if (NodeData* row = KeyedRow(parent, entry, 0, parent->children->Count()))
                Apply(std::move(entry), row);
            return; // the branch is there and has no row with the key
        }
        m_keyed.push_back(std::move(entry));
        return;
    }
    const std::int32_t position = entry.step.position;
    // With 3 children, position 2 is decided now, by whether the step fits the child there, while
    // position 5 waits for more rows.
    if (position < static_cast<std::int32_t>(parent->ChildCount())) {
        NodeData* child = m_model.ChildAt(parent, static_cast<std::size_t>(position));
        if (child && StepLeadsTo(entry.step, position, child->TextView()))
            Apply(std::move(entry), child);
        return; // another node stands there: the saved one is not in the tree
    }
    HoldOf(parent).waiting.push_back(std::move(entry));
}

// Gives the row only if it lies from `from` up to but not including `to`, so that an arrival looks
// only among the rows it brought.
NodeData* PendingState::KeyedRow(NodeData* parent, const StateEntry& entry, std::int32_t from,
                                 std::int32_t to) {
    // The source finds the row by its key; one that does not search shows whether the row at the
    // entry's step has the key.
    RowSource* source = parent->children->Source();
    int at = -1;
    {
        // The scope covers just the call into the source.
        const TreeModel::AnswerScope answering(m_model);
        at = source->positionOfKey(parent->Has(kIsRoot) ? Node() : Node(parent), entry.key);
    }
    // The call ran the source's code, so the list and its source are looked up again before they
    // are used.
    if (!parent->children || parent->children->Source() != source)
        return nullptr;
    // -2 is the answer of a source that does not search. Any other negative answer means no row
    // and fails the range check below.
    const bool searches = at != -2;
    if (!searches)
        at = entry.step.position;
    if (at < from || at >= to || at >= parent->children->Count())
        return nullptr;
    NodeData* row = m_model.ChildAt(parent, static_cast<std::size_t>(at));
    // Only the guess from the saved position needs its key compared; a source that searches has
    // already matched it.
    if (!row || (!searches && row->KeyView() != QStringView(entry.key)))
        return nullptr;
    return row;
}

void PendingState::TakeKeyed(NodeData* parent, std::int32_t position, std::int32_t count) {
    const ChildList* list = parent->children.get();
    if (!list)
        return;
    // Matches are gathered first and applied after the loops: Apply can reach Resolve, which
    // appends to m_keyed and would upset the iteration over it.
    std::vector<std::pair<StateEntry, NodeData*>> found;
    // Moves each waiting entry that `matches` finds a node for out of m_keyed into `found`, and
    // leaves the rest in order.
    const auto take = [&](const auto& matches) {
        for (auto it = m_keyed.begin(); it != m_keyed.end();) {
            if (NodeData* n = matches(*it)) {
                found.emplace_back(std::move(*it), n);
                it = m_keyed.erase(it);
            } else {
                ++it;
            }
        }
    };
    if (list->Source()) {
        take([&](const StateEntry& e) -> NodeData* {
            return parent->children && parent->children->Source()
                       ? KeyedRow(parent, e, position, position + count)
                       : nullptr;
        });
    } else {
        for (std::int32_t p = position; p < position + count && !m_keyed.empty(); ++p) {
            NodeData* r = list->At(p);
            if (!r || !OwnKey(r))
                continue;
            const CharsView key = r->KeyView();
            // The parent saved for the entry plays no part: a keyed node is recognised wherever it
            // arrives.
            take([&](const StateEntry& e) { return key == QStringView(e.key) ? r : nullptr; });
        }
    }
    for (auto& [entry, node] : found)
        if (!node->Has(kRemoved))
            Apply(std::move(entry), node);
}

// Settles what the new rows `position` to `position` + `count` - 1 can settle, keyed entries
// first, then the parent's own hold, and puts the remainder back to wait.
void PendingState::ChildrenArrived(NodeData* parent, std::int32_t position, std::int32_t count) {
    if (!m_keyed.empty())
        TakeKeyed(parent, position, count);
    const auto it = m_holds.find(parent);
    if (it != m_holds.end()) {
        // Taken out of the map before use, because Expand and ApplyChildren, reached through Apply
        // below, can add holds to it.
        Hold hold = std::move(it->second);
        m_holds.erase(it);
        if (parent->Has(kIsRoot) || !hold.node.isRemoved()) {
            if (hold.expand && parent->ChildCount() > 0) {
                m_model.SetExpanded(parent, true);
                hold.expand = false;
            }
            StateEntry::Runs rest;
            // Saved rows are matched by their number: if 6-9 wait and two rows arrive at 6, then
            // 6-7 are selected and 8-9 go on waiting.
            SelectRuns(parent, hold.runs, position, position + count, rest);
            hold.runs = std::move(rest);
            std::vector<StateEntry> waiting;
            for (StateEntry& entry : hold.waiting) {
                // An entry whose position has now arrived is used up either way: if the child
                // there does not fit its step, it is dropped, as in Resolve.
                if (entry.step.position >= position && entry.step.position < position + count) {
                    NodeData* child = m_model.ChildAt(parent, static_cast<std::size_t>(entry.step.position));
                    if (child && StepLeadsTo(entry.step, entry.step.position, child->TextView()))
                        Apply(std::move(entry), child);
                } else {
                    waiting.push_back(std::move(entry));
                }
            }
            hold.waiting = std::move(waiting);
            if (!hold.Empty()) {
                // Added to whatever hold the parent may have been given in the meantime, rather
                // than replacing it.
                Hold& now = HoldOf(parent);
                now.expand = now.expand || hold.expand;
                now.runs.insert(now.runs.end(), hold.runs.begin(), hold.runs.end());
                std::move(hold.waiting.begin(), hold.waiting.end(), std::back_inserter(now.waiting));
            }
        }
    }
    ScrollToTop();
    if (std::exchange(m_changed, false)) {
        // Inside an insert nothing may be raised: the change is reported from the event loop, as
        // one change by code.
        TreeViewPrivate* view = &m_view;
        // The view's widget is the context object, so Qt discards the queued call if the widget is
        // destroyed first, and the captured pointer is not used after that.
        QMetaObject::invokeMethod(
            &m_view.q, [view] { static_cast<void>(view->ReportSelection()); }, Qt::QueuedConnection);
    }
    Watch();
}

// What the user does now wins over the saved state: a waiting expansion of this node is given up
// whichever way it was toggled.
void PendingState::UserToggles(const NodeData* node, bool collapsing) {
    if (!Waiting())
        return;
    if (const auto it = m_holds.find(node); it != m_holds.end())
        it->second.expand = false;
    // Collapsing also drops the holds of the node and of everything below it, with their waiting
    // runs and entries. Entries waiting by key are not tied to a branch and stay.
    if (collapsing)
        std::erase_if(m_holds, [node](const auto& entry) {
            for (const NodeData* n = entry.first; n; n = n->parent)
                if (n == node)
                    return true;
            return false;
        });
    // Clearing `expand` may have left a hold with nothing in it, which would otherwise stay in the
    // map.
    std::erase_if(m_holds, [](const auto& entry) { return entry.second.Empty(); });
    Watch();
}

} // namespace OndoTreeView
