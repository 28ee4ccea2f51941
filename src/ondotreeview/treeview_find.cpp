// The tree view's find: the lazy range of matches, findNext() and findPrevious(), and the scope
// of type-ahead.

#include "ondotreeview/findwalk.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/find.h>
#include <OndoTreeView/treeview.h>

namespace OndoTreeView {

// --- The range of matches ---------------------------------------------------------------------

class NodeMatches::Walk {
public:
    // The cast gives null for a null tree or an object that is no TreeView; Next() then yields
    // null nodes instead of failing.
    Walk(const NodeMatches& range, const QObject* tree)
        : m_walk(range.text(), range.flags(), range.from(), Options(range.flags())),
          m_tree(qobject_cast<const TreeView*>(tree)), m_load(range.scope() == LoadOnDemand) {}

    // The next match; null at the end, and from then on.
    Node Next() {
        // Checked before the private part is fetched: iterators can outlive the tree, and the
        // QPointer turns null when it is destroyed.
        if (!m_tree || m_walk.Ended())
            return Node();
        TreeViewPrivate* d = TreeViewPrivate::get(m_tree.data());
        FindWalk::Fetch fetch;
        // Without LoadOnDemand the function stays empty, so the walk is given no way to ask for
        // children.
        if (m_load)
            fetch = [d](const Node& node) {
                return d->controller.FetchForSearch(node);
            };
        // The flag is dropped here because m_tree tells the next call whether the tree still
        // exists.
        bool dead = false;
        return m_walk.Next(*d->model, fetch, dead);
    }

private:
    static FindWalk::Options Options(Qt::MatchFlags flags) {
        FindWalk::Options options;
        options.wrap = flags.testFlag(Qt::MatchWrap);
        return options;
    }

    FindWalk m_walk;
    QPointer<const TreeView> m_tree;
    bool m_load;
};

NodeMatches::NodeMatches(const QString& text, Qt::MatchFlags flags, const Node& from, FindScope scope,
                         const QObject* tree)
    : m_text(text), m_flags(flags), m_from(from), m_scope(scope), m_tree(tree) {}

// Each call starts a new walk and steps to the first match at once, so with LoadOnDemand a fetch
// can already happen here, before the loop body runs.
NodeMatches::const_iterator NodeMatches::begin() const {
    const_iterator it;
    if (!m_tree)
        return it;
    it.m_walk = std::make_shared<Walk>(*this, m_tree.data());
    it.m_node = it.m_walk->Next();
    // With no match the iterator goes back to its default state, a null node and no walk, just as
    // operator++ leaves it at the end.
    if (it.m_node.isNull())
        it.m_walk.reset();
    return it;
}

NodeMatches::const_iterator& NodeMatches::const_iterator::operator++() {
    // The walk may end the tree (a fetch handler): hold it while it steps.
    const std::shared_ptr<Walk> walk = m_walk;
    m_node = walk ? walk->Next() : Node();
    if (m_node.isNull())
        m_walk.reset();
    return *this;
}

// Runs a fresh walk to its end before returning, so the laziness of the range is lost; a range
// without a tree gives an empty list.
QList<Node> NodeMatches::toList() const {
    QList<Node> out;
    for (const Node& n : *this)
        out.push_back(n);
    return out;
}

// --- The tree's calls -------------------------------------------------------------------------

NodeMatches TreeView::findNodes(const QString& text, Qt::MatchFlags flags, const Node& from,
                                FindScope scope) const {
    // A node of another tree, or a removed one, starts nothing: the range is empty.
    if (!from.isNull() && !d->Own(from))
        return NodeMatches(text, flags, from, scope, nullptr);
    return NodeMatches(text, flags, from, scope, this);
}

namespace {

// The search starts at the current node, which counts as a candidate only when there is none. With
// matches A and B and A current, a forward search passes over A and can reach B; otherwise
// repeated calls would stay on A.
Node FindFromCurrent(TreeModel& model, const QString& text, Qt::MatchFlags flags, bool forward) {
    FindWalk::Options options;
    options.forward = forward;
    options.wrap = flags.testFlag(Qt::MatchWrap);
    options.fromIncluded = model.Current() == nullptr;
    options.skipFiltered = true;
    FindWalk walk(text, flags, Node(model.Current()), options);
    bool dead = false;
    return walk.Next(model, {}, dead);
}

} // namespace

Node TreeView::findNext(const QString& text, Qt::MatchFlags flags) {
    Node found = FindFromCurrent(*d->model, text, flags, true);
    // Making the match current is what lets the next call go on from it. Without a match, current
    // node and selection stay as they were.
    if (!found.isNull())
        setCurrentNode(found, QItemSelectionModel::ClearAndSelect);
    return found;
}

Node TreeView::findPrevious(const QString& text, Qt::MatchFlags flags) {
    Node found = FindFromCurrent(*d->model, text, flags, false);
    if (!found.isNull())
        setCurrentNode(found, QItemSelectionModel::ClearAndSelect);
    return found;
}

TreeView::TypeAheadScope TreeView::typeAheadScope() const {
    return d->controller.TypeAheadSearch().AllNodes() ? TypeAheadAllNodes : TypeAheadShownRows;
}

void TreeView::setTypeAheadScope(TypeAheadScope scope) {
    if (scope == typeAheadScope())
        return;
    // Stored before the signal, so a handler that reads typeAheadScope() gets the new scope.
    d->controller.TypeAheadSearch().SetAllNodes(scope == TypeAheadAllNodes);
    emit typeAheadScopeChanged(scope);
}

} // namespace OndoTreeView
