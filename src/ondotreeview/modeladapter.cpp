// The model adapter on virtual branches: every opened branch of the model is a virtual branch of the
// tree whose rows the adapter answers from the model as the tree asks for them; the model's signals
// become the tree's changes of virtual rows; a layout change remaps the rows that have records; and
// a reset keeps the expansion it finds again (the selection: modeladapter_selection.cpp). Every
// call out of the adapter is checked for what it left.

#include <OndoTreeView/modeladapter.h>

#include "ondotreeview/modeladapter_p.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeevents.h>
#include <OndoTreeView/treeview.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QHash>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <array>
#include <climits>
#include <vector>

namespace OndoTreeView {

using adapter::Path;

namespace {

// The roles a row is drawn from, read in one multiData() call.
enum RoleSlot {
    Display,
    Decoration,
    CheckState,
    Font,
    Foreground,
    Background,
    ToolTip,
    StatusTip,
    RoleCount
};
constexpr std::array<int, RoleCount> kRoles{Qt::DisplayRole, Qt::DecorationRole, Qt::CheckStateRole,
                                            Qt::FontRole,    Qt::ForegroundRole, Qt::BackgroundRole,
                                            Qt::ToolTipRole, Qt::StatusTipRole};

// A branch whose model fetches in pages fetches the next one once a row this near its end is asked
// for, so that the page is there before the user scrolls to it.
constexpr int kFetchAhead = 64;

Color BrushColor(const QVariant& v) {
    if (!v.isValid())
        return {};
    if (v.userType() == QMetaType::QBrush) {
        const QBrush brush = v.value<QBrush>();
        return brush.style() == Qt::NoBrush ? Color() : Color::fixed(brush.color());
    }
    const QColor color = v.value<QColor>();
    return color.isValid() ? Color::fixed(color) : Color();
}

// Persistent indexes kept past the adapter's destruction, until the event loop runs again.
class PersistentIndexes : public QObject {
public:
    explicit PersistentIndexes(QObject* model) : QObject(model) {}
    std::vector<QPersistentModelIndex> indexes;
};

} // namespace

// The decorations' images (modeladapter_p.h).
class adapter::ModelIcons : public QObject, public ImageSource {
public:
    explicit ModelIcons(QObject* view) : QObject(view) {}

    // The image of a decoration; -1 for none.
    int ImageOf(const QVariant& decoration) {
        QIcon icon;
        if (decoration.userType() == QMetaType::QIcon)
            icon = decoration.value<QIcon>();
        else if (decoration.userType() == QMetaType::QPixmap)
            icon = QIcon(decoration.value<QPixmap>());
        else if (decoration.userType() == QMetaType::QColor) {
            QPixmap swatch(m_size);
            swatch.fill(decoration.value<QColor>());
            icon = QIcon(swatch);
        }
        if (icon.isNull())
            return -1;
        // A theme icon is known by its name: models such as the file system model make a new
        // QIcon object for every row, each with a key of its own.
        const QString key = icon.name().isEmpty() ? QString::number(icon.cacheKey()) : icon.name();
        const auto it = m_index.constFind(key);
        if (it != m_index.cend())
            return *it;
        m_icons.append(icon);
        const int image = static_cast<int>(m_icons.size()) - 1;
        m_index.insert(key, image);
        return image;
    }

    int count() const override { return static_cast<int>(m_icons.size()); }
    QSize size() const override { return m_size; }
    void paint(QPainter* painter, const QRect& rect, int index, Mode mode) const override {
        if (!painter || index < 0 || index >= count())
            return;
        const QIcon::Mode iconMode = mode == Mode::Selected ? QIcon::Selected
                                     : mode == Mode::Cut    ? QIcon::Disabled
                                                            : QIcon::Normal;
        m_icons.at(index).paint(painter, rect, Qt::AlignCenter, iconMode);
    }

private:
    QList<QIcon> m_icons;
    QHash<QString, int> m_index;
    QSize m_size{16, 16};
};

ModelAdapter::Private::Private(ModelAdapter& q, TreeView* view)
    : q(q), view(view), icons(*new adapter::ModelIcons(view)) {}

ModelAdapter::Private::~Private() {
    Retire(std::move(ownSelection));
    KeepIndexes();
}

void ModelAdapter::Private::QueueResync() {
    if (std::exchange(resyncDue, true))
        return;
    QTimer::singleShot(0, &q, [this] {
        if (!resyncDue || !ViewUsable())
            return;
        if (++resyncsInARow > kResyncs) {
            resyncDue = false;
            qWarning("ModelAdapter: the model keeps changing its rows while they are read; the tree "
                     "shows them as last read");
            return;
        }
        Resync();
    });
}

void ModelAdapter::Private::Resync() {
    resyncDue = false;
    if (!model)
        return;
    if (Rebuild(SavePaths()))
        ShowSelection();
}

Node ModelAdapter::Private::RecordAt(const Node& parent, int position) const {
    NodeData* owner = parent.isNull() ? Store().Root() : parent.data_ptr();
    if (!owner || !owner->children || position < 0 || position >= owner->children->Count())
        return {};
    NodeData* record = owner->children->At(position);
    return record ? Node(record) : Node();
}

bool ModelAdapter::Private::ChainOf(const QModelIndex& index, std::vector<QModelIndex>& chain, bool& below) {
    // The rows from `index` up to the root index, the nearest the root last.
    below = false;
    QModelIndex i;
    if (!Read([&] { i = index.siblingAtColumn(0); }))
        return false;
    while (i.isValid() && !IsRoot(i)) {
        if (i.model() != model || chain.size() == kDeepest)
            return true; // a parent of another model, or a chain of parents without end
        chain.push_back(i);
        if (!Read([&] { i = model->parent(chain.back()); }))
            return false;
    }
    below = IsRoot(i);
    return true;
}

bool ModelAdapter::Private::Locate(const QModelIndex& parent, Place& place, Node& node, Node& holder,
                                   int& row) {
    // Where the children of `parent` are in the tree: Loaded in `node`'s virtual branch; Unloaded
    // below the row `row` of `holder`'s loaded branch; or Hidden.
    place = Place::Hidden;
    node = holder = Node();
    row = -1;
    if (!model || (rooted && !root.isValid()))
        return true;
    if (IsRoot(parent)) {
        place = IsLoaded(Node()) ? Place::Loaded : Place::Hidden;
        return true;
    }
    if (!IsShown(parent))
        return true;
    std::vector<QModelIndex> chain;
    bool below = false;
    if (!ChainOf(parent, chain, below))
        return false;
    if (!below)
        return true;
    Node n;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!IsLoaded(n) || it->row() >= ChildCount(n))
            return true;
        if (std::next(it) == chain.rend()) {
            holder = n;
            row = it->row();
            node = RecordAt(n, row);
            place = IsLoaded(node) && !node.isNull() ? Place::Loaded : Place::Unloaded;
            return true;
        }
        n = RecordAt(n, it->row());
        if (n.isNull())
            return true; // a virtual row: nothing below it is read
    }
    return true;
}

bool ModelAdapter::Private::IndexOf(const Node& node, QModelIndex& index) {
    index = QModelIndex();
    if (!model || node.isNull() || node.isRemoved() || node.tree() != view || (rooted && !root.isValid()))
        return true;
    std::vector<int> positions;
    for (Node n = node; !n.isNull(); n = n.parent()) {
        if (!IsLoaded(n.parent()))
            return true;
        positions.push_back(n.position());
    }
    QModelIndex at = root;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const int row = *it;
        if (!Read([&] { at = model->index(row, 0, at); }))
            return false;
        if (!at.isValid())
            return true;
    }
    index = at;
    return true;
}

bool ModelAdapter::Private::NodeOf(const QModelIndex& index, Node& node) {
    node = Node();
    if (!index.isValid() || index.model() != model)
        return true;
    QModelIndex parent;
    if (!Read([&] { parent = model->parent(index); }))
        return false;
    Place place;
    Node branch, holder;
    int row = 0;
    if (!Locate(parent, place, branch, holder, row))
        return false;
    if (place == Place::Loaded && index.row() < ChildCount(branch))
        node = ChildOf(branch, index.row());
    return true;
}

bool ModelAdapter::Private::LoadNode(const QModelIndex& index, Node& node) {
    node = Node();
    if (!model || !index.isValid() || index.model() != model)
        return true;
    std::vector<QModelIndex> chain;
    bool below = false;
    if (!ChainOf(index, chain, below))
        return false;
    if (!below || !IsLoaded(Node()))
        return true;
    Node n;
    QModelIndex parent = root;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!IsLoaded(n)) {
            n.setChildrenOnDemand(false);
            if (!Load(n, parent))
                return false;
        }
        if (it->row() >= ChildCount(n))
            return true;
        n = ChildOf(n, it->row());
        parent = *it;
    }
    node = n;
    return true;
}

// --- Reading rows ---------------------------------------------------------------------------

bool ModelAdapter::Private::Load(const Node& node, const QModelIndex& index) {
    // The branch's rows: their number alone, after fetchMore() where the model fetches.
    {
        const ScopedSet fetchingHere(life, fetching, &index);
        bool more = false;
        if (!Read([&] { more = model->canFetchMore(index); }))
            return false;
        if (more && !Read([&] { model->fetchMore(index); }))
            return false;
    }
    if (node.isRemoved())
        return false;
    int rows = 0;
    if (!Read([&] { rows = model->rowCount(index); }))
        return false;
    ++reshapes;
    view->setVirtualChildren(node, &source, std::max(rows, 0));
    bool children = false;
    if (rows <= 0 && !node.isNull() && !Read([&] { children = model->hasChildren(index); }))
        return false;
    if (children)
        node.setChildrenOnDemand(true); // its rows are on their way: it opens empty and fills
    return true;
}

void ModelAdapter::Private::Answer(const Node& parent, int position, RowSource::Row& row) {
    // Only rows the tree shows, hit-tests or hands out are read, each with one multiData().
    if (!model || !ViewUsable() || (rooted && !root.isValid()))
        return;
    const Lifeline::Hold hold(life);
    ++answering;
    const auto done = qScopeGuard([&] {
        if (!hold.ended())
            --answering;
    });
    QModelIndex parentIndex = root;
    if (!parent.isNull() && (!IndexOf(parent, parentIndex) || !parentIndex.isValid()))
        return;
    QModelIndex index;
    if (!Read([&] { index = model->index(position, 0, parentIndex); }) || !index.isValid())
        return;
    std::array<QModelRoleData, RoleCount> data{QModelRoleData(kRoles[0]), QModelRoleData(kRoles[1]),
                                               QModelRoleData(kRoles[2]), QModelRoleData(kRoles[3]),
                                               QModelRoleData(kRoles[4]), QModelRoleData(kRoles[5]),
                                               QModelRoleData(kRoles[6]), QModelRoleData(kRoles[7])};
    Qt::ItemFlags flags;
    bool children = false;
    if (!Read([&] { model->multiData(index, QModelRoleDataSpan(data.data(), data.size())); }) ||
        !Read([&] { flags = model->flags(index); }) || !Read([&] { children = model->hasChildren(index); }))
        return;
    row.text = data[Display].data().toString();
    row.image = icons.ImageOf(data[Decoration].data());
    const QVariant check = data[CheckState].data();
    row.checkable = check.isValid();
    row.checkState = check.isValid() ? check.value<Qt::CheckState>() : Qt::Unchecked;
    row.hasChildren = children;
    const QVariant font = data[Font].data();
    row.hasFont = font.isValid();
    if (row.hasFont)
        row.font = font.value<QFont>();
    row.foreground = BrushColor(data[Foreground].data());
    row.background = BrushColor(data[Background].data());
    row.toolTip = data[ToolTip].data().toString();
    row.statusTip = data[StatusTip].data().toString();
    row.enabled = flags.testFlag(Qt::ItemIsEnabled);
    row.selectable = flags.testFlag(Qt::ItemIsSelectable);
    row.editable = flags.testFlag(Qt::ItemIsEditable);
    // Near the end of a branch whose model fetches in pages, the next page is asked for.
    if (position + kFetchAhead < ChildCount(parent))
        return;
    bool more = false;
    if (!Read([&] { more = model->canFetchMore(parentIndex); }) || !more)
        return;
    const QPersistentModelIndex due(parentIndex);
    if (std::find(pagesDue.begin(), pagesDue.end(), due) != pagesDue.end())
        return;
    pagesDue.push_back(due);
    const bool top = parent.isNull();
    QTimer::singleShot(0, &q, [this, due, top] { Enter([&] { FetchPage(due, top); }); });
}

void ModelAdapter::Private::FetchPage(const QPersistentModelIndex& parent, bool top) {
    std::erase(pagesDue, parent);
    // A branch whose row went meanwhile fetches nothing.
    if (!model || (rooted && !root.isValid()) || (!top && !parent.isValid()))
        return;
    const QModelIndex index = top ? QModelIndex(root) : QModelIndex(parent);
    bool more = false;
    if (!Read([&] { more = model->canFetchMore(index); }) || !more)
        return;
    // The rows arrive through rowsInserted(), followed as any insertion.
    static_cast<void>(Call([&] { model->fetchMore(index); }));
}

// --- The model's signals --------------------------------------------------------------------
//
// A model may send any of them with indexes of another model, rows it does not have, or out of
// their pairs; the tree's calls check the rows against what the branch holds, and one refused
// makes the adapter read afresh.

void ModelAdapter::Private::Refresh(const QModelIndex& parent) {
    // A row whose branch is not read may have gained or lost its children: its button is asked for
    // again.
    Place place;
    Node node, holder;
    int row = 0;
    if (Locate(parent, place, node, holder, row) && place == Place::Unloaded)
        view->changeVirtualRows(holder, row, 1);
}

bool ModelAdapter::Private::Counts(const QModelIndex& parent, qint64 rows) {
    int count = -1;
    return Read([&] { count = model->rowCount(parent); }) && count == rows;
}

void ModelAdapter::Private::RowsInserted(const QModelIndex& parent, int first, int last) {
    if (fetching && parent == *fetching)
        return; // read once fetchMore() returns
    if (Follow() && CountRows(parent, first, last, true))
        InsertedUnselected(parent, first, last);
}

void ModelAdapter::Private::RowsRemoved(const QModelIndex& parent, int first, int last) {
    if (!Follow())
        return;
    if (rooted && !root.isValid()) {
        // The root row itself, or one of its ancestors, went: nothing is left to show.
        Clear();
        return;
    }
    if (CountRows(parent, first, last, false) && view && view->selectedNode().isNull())
        FollowCurrent();
}

// Rows `first` to `last` of `parent` inserted or removed: a branch not read yet is read again, a
// read one is told of the rows. True when a read branch took them and the view is still there.
bool ModelAdapter::Private::CountRows(const QModelIndex& parent, int first, int last, bool inserted) {
    Place place;
    Node node, holder;
    int row = 0;
    if (!Locate(parent, place, node, holder, row))
        return false;
    if (place == Place::Unloaded) {
        Refresh(parent);
        return false;
    }
    if (place != Place::Loaded)
        return false;
    const Lifeline::Hold hold(life);
    const qint64 count = qint64(last) - first + 1;
    const bool ok = first >= 0 && count > 0 &&
                    Counts(parent, ChildCount(node) + (inserted ? count : -count)) &&
                    (inserted ? view->insertVirtualRows(node, first, int(count))
                              : view->removeVirtualRows(node, first, int(count)));
    if (hold.ended() || !ViewUsable())
        return false;
    if (!ok)
        QueueResync();
    ++reshapes;
    return true;
}

void ModelAdapter::Private::RowsMoving(const QModelIndex& from, const QModelIndex& to) {
    // Both ends are found while the tree and the model still agree on them.
    moving = MovePlaces();
    if (!Follow())
        return;
    const Lifeline::Hold hold(life);
    MovePlaces found;
    Node holder;
    int row = 0;
    const bool located = Locate(from, found.from, found.fromNode, holder, row) &&
                         Locate(to, found.to, found.toNode, holder, row);
    if (!hold.ended() && located)
        moving = found;
}

void ModelAdapter::Private::RowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to,
                                      int row) {
    const MovePlaces m = std::exchange(moving, MovePlaces());
    if (!Follow())
        return;
    ++reshapes;
    const bool fromLoaded = m.from == Place::Loaded && IsLoaded(m.fromNode);
    const bool toLoaded = m.to == Place::Loaded && IsLoaded(m.toNode);
    const qint64 count = qint64(end) - start + 1;
    if (start < 0 || count <= 0 || count > INT_MAX || row < 0) {
        QueueResync();
        return;
    }
    const int n = int(count);
    // The branches must hold what the model says they hold after the move.
    const Lifeline::Hold hold(life);
    const bool same = fromLoaded && toLoaded && m.fromNode == m.toNode;
    bool ok = (!fromLoaded || same || Counts(from, ChildCount(m.fromNode) - count)) &&
              (!toLoaded || same || Counts(to, ChildCount(m.toNode) + count)) &&
              (!same || Counts(to, ChildCount(m.toNode)));
    if (hold.ended() || !ViewUsable())
        return;
    if (!ok) {
        QueueResync();
        return;
    }
    if (fromLoaded && toLoaded)
        ok = view->moveVirtualRows(m.fromNode, start, n, m.toNode, row); // a move is a move
    else if (fromLoaded)
        ok = view->removeVirtualRows(m.fromNode, start, n);
    else if (toLoaded)
        ok = view->insertVirtualRows(m.toNode, row, n);
    if (!ok) {
        QueueResync();
        return;
    }
    // An end whose branch is not read may have gained or lost its children.
    if (m.from == Place::Unloaded)
        Refresh(from);
    if (!hold.ended() && ViewUsable() && m.to == Place::Unloaded)
        Refresh(to);
    if (hold.ended() || !ViewUsable())
        return;
    // A selection that went with the rows, or a current index they brought below the root index,
    // is shown where the rows are now.
    if (view && view->selectedNode().isNull())
        FollowCurrent();
}

void ModelAdapter::Private::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!topLeft.isValid() || topLeft.column() > 0 || topLeft.model() != model || !Follow())
        return;
    QModelIndex parent;
    if (!Read([&] { parent = model->parent(topLeft); }))
        return;
    Place place;
    Node node, holder;
    int row = 0;
    if (!Locate(parent, place, node, holder, row) || place != Place::Loaded)
        return;
    const int first = std::max(topLeft.row(), 0);
    const int last = bottomRight.model() == model ? std::min(bottomRight.row(), ChildCount(node) - 1) : -1;
    // The records among the rows read them again; the others are read when next painted.
    if (last >= first)
        view->changeVirtualRows(node, first, last - first + 1);
}

bool ModelAdapter::Private::SaveRecords(const Node& branch, const QModelIndex& index) {
    // One persistent index for each record of the branch, and the same below each loaded record;
    // the virtual rows need none.
    NodeData* owner = branch.isNull() ? Store().Root() : branch.data_ptr();
    if (!owner || !owner->children)
        return true;
    // Handles first: a model that changes its rows while asked removes records under the loop.
    std::vector<Node> records;
    for (NodeData* r : owner->children->RecordsInOrder())
        records.emplace_back(r);
    for (const Node& record : records) {
        if (record.isRemoved())
            continue;
        const int position = record.position();
        QModelIndex child;
        if (!Read([&] { child = model->index(position, 0, index); }))
            return false;
        if (!child.isValid())
            continue;
        savedRecords.emplace_back(record, QPersistentModelIndex(child));
        if (IsLoaded(record) && !SaveRecords(record, child))
            return false;
    }
    return true;
}

void ModelAdapter::Private::LayoutChanging() {
    savedRecords.clear();
    layoutSaved = false;
    if (!Follow() || !model || !IsLoaded(Node()))
        return;
    const Lifeline::Hold hold(life);
    const bool saved = SaveRecords(Node(), root);
    if (!hold.ended())
        layoutSaved = saved;
}

bool ModelAdapter::Private::Remap(const Node& branch, const QModelIndex& index, const Records& saved) {
    // The branch's rows now number what the model says, and its records go where their persistent
    // indexes went; a record whose row went to another branch leaves the tree.
    int rows = 0;
    if (!Read([&] { rows = model->rowCount(index); }))
        return false;
    std::vector<std::pair<NodeData*, std::int32_t>> keep;
    std::vector<std::pair<Node, QModelIndex>> loaded;
    for (const auto& entry : saved) {
        const Node& record = entry.first;
        const QPersistentModelIndex& persistent = entry.second;
        if (record.isRemoved() || record.parent() != branch || !persistent.isValid())
            continue;
        QModelIndex parent;
        if (!Read([&] { parent = persistent.parent(); }))
            return false;
        if (parent != index || persistent.row() >= rows)
            continue;
        keep.emplace_back(record.data_ptr(), persistent.row());
        if (IsLoaded(record))
            loaded.emplace_back(record, persistent);
    }
    NodeData* owner = branch.isNull() ? Store().Root() : branch.data_ptr();
    if (!Store().ResetVirtual(owner, std::max(rows, 0), keep))
        return false;
    TreeViewPrivate::get(view)->PruneVirtualBranches();
    for (const auto& [record, child] : loaded)
        if (!record.isRemoved() && !Remap(record, child, saved))
            return false;
    return true;
}

void ModelAdapter::Private::LayoutChanged() {
    ++reshapes;
    if (!Follow())
        return;
    if (!std::exchange(layoutSaved, false)) {
        QueueResync();
        return;
    }
    const ScopedSet sync(life, syncing, true);
    // Taken out of the adapter: a change the model makes while they are remapped saves anew.
    const Records saved = std::exchange(savedRecords, {});
    if (!Remap(Node(), root, saved))
        return;
    // The rows repaint from the records they keep and the source for the rest: nothing is read.
    view->viewport()->update();
    if (Single())
        ShowSelection(); // the other modes read the selection once the selection model followed
}

std::vector<Path> ModelAdapter::Private::SavePaths() const {
    // The ways to the expanded records of the loaded branches, each after its parent's.
    std::vector<Path> paths;
    Path path;
    const auto walk = [&](const auto& self, NodeData* owner) -> void {
        if (!owner || !owner->children || owner->children->Source() != &source)
            return;
        const std::vector<NodeData*> records = owner->children->RecordsInOrder();
        for (NodeData* r : records) {
            path.push_back({owner->children->PositionOf(r), r->TextView().toString()});
            if (r->Has(kExpanded))
                paths.push_back(path);
            self(self, r);
            path.pop_back();
        }
    };
    if (ViewUsable())
        walk(walk, Store().Root());
    return paths;
}

bool ModelAdapter::Private::Restore(const Path& path) {
    // Follows the way down while each step shows the caption it had, loading what it passes and
    // expanding where it ends; only the rows on the way are read.
    Node n;
    QModelIndex at = root;
    for (std::size_t step = 0; step < path.size(); ++step) {
        const int row = path[step].position;
        if (!IsLoaded(n) || row >= ChildCount(n))
            return true;
        QModelIndex child;
        QString caption;
        if (!Read([&] {
                child = model->index(row, 0, at);
                caption = child.data(Qt::DisplayRole).toString();
            }))
            return false;
        if (!child.isValid() || !StepLeadsTo(path[step], row, caption))
            return true;
        n = ChildOf(n, row);
        at = child;
        // Opening reads the branch, which reshapes the rows on purpose: only the adapter's end
        // counts here.
        if (step + 1 == path.size())
            return Call([&] { n.setExpanded(true); }) == Alive::Yes;
        if (!IsLoaded(n)) {
            n.setChildrenOnDemand(false);
            if (!Load(n, at))
                return false;
        }
    }
    return true;
}

void ModelAdapter::Private::Resetting() {
    if (Follow())
        savedPaths = SavePaths();
}

void ModelAdapter::Private::ResetDone() {
    ++reshapes;
    const std::vector<Path> paths = std::exchange(savedPaths, {});
    if (Follow() && Rebuild(paths) && Single())
        ShowSelection(); // the other modes read the selection once the selection model followed
}

void ModelAdapter::Private::Clear() {
    ++reshapes;
    savedRecords.clear();
    layoutSaved = false;
    if (ViewUsable())
        view->clear();
}

bool ModelAdapter::Private::Rebuild(const std::vector<Path>& paths) {
    const ScopedSet sync(life, syncing, true);
    Clear();
    if (!model || (rooted && !root.isValid()))
        return true;
    const QModelIndex top = root;
    if (!Load(Node(), top))
        return false;
    for (const Path& path : paths)
        if (!Restore(path))
            return false;
    return true;
}

void ModelAdapter::Private::ModelGone() {
    // The model may go while the view itself is being destroyed (both children of one window, or
    // the model a child of the view): the nodes then go with the view. Otherwise they go now, so
    // that nothing of this model is left for the next one.
    Disconnect();
    savedPaths.clear();
    pagesDue.clear();
    root = QPersistentModelIndex();
    rooted = false;
    resyncDue = false;
    ownSelection.reset();
    Clear();
}

// --- The tree's signals ----------------------------------------------------------------------

void ModelAdapter::Private::Fetch(const Node& node) {
    QModelIndex index;
    if (!IndexOf(node, index) || !index.isValid())
        return;
    if (!IsLoaded(node)) {
        static_cast<void>(Load(node, index));
        return;
    }
    bool children = false;
    if (node.childCount() == 0 && !Read([&] { children = model->hasChildren(index); }))
        return;
    if (children)
        node.setChildrenOnDemand(true);
}

void ModelAdapter::Private::CheckToggled(const Node& node) {
    QModelIndex index;
    if (!IndexOf(node, index) || !index.isValid())
        return;
    Qt::ItemFlags flags;
    QVariant held;
    if (!Read([&] { flags = model->flags(index); }) ||
        !Read([&] { held = model->data(index, Qt::CheckStateRole); }))
        return;
    // As QTreeView's delegate does: the model's state steps on, through all three with
    // Qt::ItemIsUserTristate, else between Checked and Unchecked. Parents of Qt::ItemIsAutoTristate
    // items are the model's to follow (QTreeWidget's does), and the tree reads them as it tells.
    const Qt::CheckState was = held.isValid() ? held.value<Qt::CheckState>() : Qt::Unchecked;
    const Qt::CheckState next = flags.testFlag(Qt::ItemIsUserTristate)
                                    ? static_cast<Qt::CheckState>((static_cast<int>(was) + 1) % 3)
                                : was == Qt::Checked ? Qt::Unchecked
                                                     : Qt::Checked;
    if (flags.testFlag(Qt::ItemIsUserCheckable) &&
        !Call([&] { model->setData(index, next, Qt::CheckStateRole); }))
        return;
    // The row shows what the model holds now: the new state, or the old one where it refused.
    if (!node.isRemoved() && IsLoaded(node.parent()))
        view->changeVirtualRows(node.parent(), node.position(), 1);
}

void ModelAdapter::Private::LabelEdited(LabelEditEvent* event) {
    const Node node = event->node();
    QModelIndex index;
    if (!event->isAccepted() || !IndexOf(node, index) || !index.isValid())
        return;
    // The caption is the model's to change: the tree keeps the old one and reads the row again.
    event->ignore();
    const QString text = event->text();
    if (!Call([&] { model->setData(index, text, Qt::EditRole); }))
        return;
    if (!node.isRemoved() && IsLoaded(node.parent()))
        view->changeVirtualRows(node.parent(), node.position(), 1);
}

void ModelAdapter::Private::Connect() {
    QAbstractItemModel* m = model;
    auto link = [&](auto signal, auto slot) {
        modelLinks.push_back(QObject::connect(m, signal, &q, slot));
    };
    link(&QAbstractItemModel::rowsInserted,
         [this](const QModelIndex& p, int first, int last) { Enter([&] { RowsInserted(p, first, last); }); });
    link(&QAbstractItemModel::rowsRemoved,
         [this](const QModelIndex& p, int first, int last) { Enter([&] { RowsRemoved(p, first, last); }); });
    link(&QAbstractItemModel::rowsAboutToBeMoved,
         [this](const QModelIndex& from, int, int, const QModelIndex& to, int) {
             Enter([&] { RowsMoving(from, to); });
         });
    link(&QAbstractItemModel::rowsMoved,
         [this](const QModelIndex& from, int start, int end, const QModelIndex& to, int row) {
             Enter([&] { RowsMoved(from, start, end, to, row); });
         });
    link(&QAbstractItemModel::dataChanged,
         [this](const QModelIndex& tl, const QModelIndex& br) { Enter([&] { DataChanged(tl, br); }); });
    link(&QAbstractItemModel::layoutAboutToBeChanged, [this] { Enter([&] { LayoutChanging(); }); });
    link(&QAbstractItemModel::layoutChanged, [this] { Enter([&] { LayoutChanged(); }); });
    link(&QAbstractItemModel::modelAboutToBeReset, [this] { Enter([&] { Resetting(); }); });
    link(&QAbstractItemModel::modelReset, [this] { Enter([&] { ResetDone(); }); });
    link(&QObject::destroyed, [this] { ModelGone(); });
}

void ModelAdapter::Private::Retire(std::unique_ptr<QItemSelectionModel> selectionModel) {
    // The adapter's own selection model may be the very object whose signal led here (a handler of
    // its currentChanged() destroyed the view, or showed another model): it is deleted once the
    // event loop runs again, and with its model at the latest. Without a model nothing emits it.
    if (!selectionModel || !model)
        return;
    QItemSelectionModel* retired = selectionModel.release();
    retired->setParent(model);
    retired->deleteLater();
}

void ModelAdapter::Private::KeepIndexes() {
    // The model may be walking its list of persistent indexes (it calls its own parent() as it
    // updates them) when a call from there destroyed the view and the adapter with it: the
    // adapter's own persistent indexes, which would leave that list under the model's feet, go
    // once the event loop runs again, and with the model at the latest.
    if (!model)
        return;
    auto* kept = new PersistentIndexes(model);
    kept->indexes.push_back(std::exchange(root, QPersistentModelIndex()));
    for (auto& saved : savedRecords)
        kept->indexes.push_back(std::exchange(saved.second, QPersistentModelIndex()));
    for (QPersistentModelIndex& due : pagesDue)
        kept->indexes.push_back(std::exchange(due, QPersistentModelIndex()));
    kept->deleteLater();
}

void ModelAdapter::Private::Disconnect() {
    for (const QMetaObject::Connection& c : modelLinks)
        QObject::disconnect(c);
    modelLinks.clear();
}

void ModelAdapter::Private::SetModel(QAbstractItemModel* m) {
    Disconnect();
    const bool own = !selection || selection == ownSelection.get();
    Retire(std::move(ownSelection));
    model = m;
    root = QPersistentModelIndex();
    rooted = false;
    resyncDue = false;
    savedPaths.clear();
    pagesDue.clear();
    ownSelection = m ? std::make_unique<QItemSelectionModel>(m) : nullptr;
    if (own)
        selection = ownSelection.get();
    if (m)
        Connect();
    ConnectSelection();
    if (Rebuild({}))
        ShowSelection();
}

void ModelAdapter::Private::SetRootIndex(const QModelIndex& index) {
    if (index.isValid() && index.model() != model)
        return;
    QModelIndex row;
    if (!Read([&] { row = index.siblingAtColumn(0); }))
        return;
    root = QPersistentModelIndex(row);
    rooted = index.isValid();
    if (Rebuild({}))
        ShowSelection();
}

// --- The public members ------------------------------------------------------------------------

ModelAdapter::ModelAdapter(TreeView* view) : QObject(view), d(std::make_unique<Private>(*this, view)) {
    view->setImageSource(&d->icons);
    // The view tells its children of its destruction before it destroys them.
    connect(view, &QObject::destroyed, this, [this] { d->viewDying = true; });
    connect(view, &TreeView::fetchChildren, this, [this](const Node& n) { d->Enter([&] { d->Fetch(n); }); });
    connect(view, &TreeView::nodeCheckToggled, this,
            [this](const Node& n) { d->Enter([&] { d->CheckToggled(n); }); });
    connect(view, &TreeView::labelEdited, this,
            [this](LabelEditEvent* e) { d->Enter([&] { d->LabelEdited(e); }); });
    // Every change of the tree's selection and current node, by the user or by code.
    connect(view, &TreeView::selectionChanged, this,
            [this](const NodeSelection& on, const NodeSelection& off) {
                d->Enter([&] { d->TreeSelectionChanged(on, off); });
            });
    connect(view, &TreeView::currentNodeChanged, this,
            [this](const Node& current) { d->Enter([&] { d->TreeCurrentChanged(current); }); });
}

ModelAdapter::~ModelAdapter() {
    d->Disconnect();
    // The tree stops asking the adapter for rows it no longer answers.
    if (d->ViewUsable() && d->IsLoaded(Node()))
        d->view->clear();
}

TreeView* ModelAdapter::view() const {
    return d->viewDying ? nullptr : d->view.data();
}

QAbstractItemModel* ModelAdapter::model() const {
    return d->model;
}

void ModelAdapter::setModel(QAbstractItemModel* model) {
    d->Enter([&] { d->SetModel(model); });
}

QModelIndex ModelAdapter::rootIndex() const {
    return d->root;
}

void ModelAdapter::setRootIndex(const QModelIndex& index) {
    d->Enter([&] { d->SetRootIndex(index); });
}

QItemSelectionModel* ModelAdapter::selectionModel() const {
    return d->selection;
}

void ModelAdapter::setSelectionModel(QItemSelectionModel* selectionModel) {
    d->Enter([&] {
        d->selection = selectionModel ? selectionModel : d->ownSelection.get();
        d->ConnectSelection();
        // What it holds already is shown: its selection too, in the modes that select many.
        if (!d->Single())
            d->ShowSelection();
        else if (d->selection)
            d->CurrentChanged(d->selection->currentIndex());
    });
}

ImageSource* ModelAdapter::imageSource() const {
    return &d->icons;
}

// The lookups below call the model too; once a call shows the adapter or its rows changed, they
// answer nothing rather than a guess.

QModelIndex ModelAdapter::indexOf(const Node& node) const {
    QModelIndex index;
    if (!d->ViewUsable() || !d->IndexOf(node, index))
        return {};
    return index;
}

Node ModelAdapter::nodeOf(const QModelIndex& index) const {
    Node node;
    if (!d->ViewUsable() || !d->NodeOf(index, node))
        return {};
    return node;
}

Node ModelAdapter::loadNode(const QModelIndex& index) {
    Node node;
    Node loaded;
    d->Enter([&] {
        if (d->LoadNode(index, node))
            loaded = node;
    });
    return loaded;
}

bool ModelAdapter::isLoaded(const QModelIndex& index) const {
    if (!d->ViewUsable() || !d->model)
        return false;
    Private::Place place;
    Node node, holder;
    int row = 0;
    return d->Locate(index, place, node, holder, row) && place == Private::Place::Loaded;
}

} // namespace OndoTreeView
