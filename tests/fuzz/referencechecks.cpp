// The reference's check states: each node's own state, and under linked checks the states of
// parents computed by walking their subtrees, every time, so that nothing of the tree's lazy
// bookkeeping is repeated here.

#include "referencetree.h"

#include <algorithm>

using OndoTreeView::Node;

namespace fuzz {

// A leaf, or any node while checks are not linked, answers its own state; otherwise the stored
// state of a parent is ignored and the answer is built recursively from its children. Children
// showing Checked and Unchecked leave all false and any true, which gives PartiallyChecked.
Qt::CheckState ReferenceTree::Shown(const Entry* entry) const {
    if (!m_linked || entry->children.empty())
        return entry->check;
    bool all = true;
    bool any = false;
    for (const Entry* c : entry->children) {
        const Qt::CheckState s = Shown(c);
        all = all && s == Qt::Checked;
        any = any || s != Qt::Unchecked;
    }
    return all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked;
}

void ReferenceTree::SetCheck(Entry* entry, Qt::CheckState state) {
    if (!m_linked) {
        entry->check = state;
        return;
    }
    std::vector<Entry*> subtree{entry};
    while (!subtree.empty()) {
        Entry* e = subtree.back();
        subtree.pop_back();
        e->check = state;
        subtree.insert(subtree.end(), e->children.begin(), e->children.end());
    }
}

void ReferenceTree::SetLinked(bool linked) {
    if (linked == m_linked)
        return;
    // The states must be read while m_linked is still true, because afterwards Shown() would
    // return the stale state stored in a parent. Turning linking on needs no such step.
    if (!linked) {
        std::vector<std::pair<Entry*, Qt::CheckState>> shown;
        for (Entry* e : m_nodes)
            shown.emplace_back(e, Shown(e));
        for (const auto& [e, s] : shown)
            e->check = s;
    }
    m_linked = linked;
}

void ReferenceTree::BeforeChildGoes(Entry* parent) {
    // Must run before the child is detached: Shown() still needs it to work out the state the
    // parent keeps as a leaf.
    if (m_linked && parent && parent->children.size() == 1)
        parent->check = Shown(parent);
}

bool ReferenceTree::Move(const Node& node, const Node& parent, int position) {
    Entry* e = Find(node);
    Entry* p = Find(parent);
    if (!e || (!parent.isNull() && !p))
        return false;
    if (position < -1 || position > static_cast<int>(ChildrenOf(p).size()))
        return false;
    for (const Entry* a = p; a; a = a->parent)
        if (a == e)
            return false; // into its own subtree
    std::vector<Entry*>& from = MutableChildrenOf(e->parent);
    const int oldPos = static_cast<int>(std::find(from.begin(), from.end(), e) - from.begin());
    const int count = static_cast<int>(from.size());
    int at = position;
    if (p == e->parent) {
        // A position among the node's own siblings counts the node itself.
        at = position < 0 || position >= count ? count - 1 : position;
        // Erasing the node shifts later siblings down by one. With A B C D, moving A to position 2
        // gives at = 1 and the order B A C D; position 1 becomes 0, where A already is, so nothing
        // changes.
        if (at > oldPos && position >= 0 && position < count)
            --at;
        if (at == oldPos)
            return true;
    }
    if (p != e->parent)
        BeforeChildGoes(e->parent);
    from.erase(from.begin() + oldPos);
    std::vector<Entry*>& to = MutableChildrenOf(p);
    // Counted after the erase, so a position of -1 appends. Neither m_nodes nor the serial
    // changes, so a move does not affect which duplicate key is found first.
    const int n = static_cast<int>(to.size());
    if (at < 0 || at > n)
        at = n;
    to.insert(to.begin() + at, e);
    e->parent = p;
    return true;
}

} // namespace fuzz
