// The model adapter: branches read on first opening, the model's signals turned into node changes,
// the roles turned into node looks, the rebuild after a layout change or reset, the selection kept
// in step with a selection model, and every call out of the adapter checked for what it left.

#include <OndoTreeView/modeladapter.h>

#include "ondotreeview/callout.h"
#include "ondotreeview/lifeline.h"
#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeview.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QHash>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <climits>
#include <vector>

namespace OndoTreeView {

namespace {

// The roles a row is drawn from, read in one multiData() call.
enum RoleSlot { Display, Decoration, CheckState, Font, Foreground, Background, RoleCount };
constexpr std::array<int, RoleCount> kRoles{Qt::DisplayRole, Qt::DecorationRole, Qt::CheckStateRole,
                                            Qt::FontRole,    Qt::ForegroundRole, Qt::BackgroundRole};

// The decorations' images, one per distinct icon. They belong to the view, which may draw them
// until it is destroyed, whether the adapter goes first or with it.
class ModelIcons : public QObject, public ImageSource {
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

QColor BrushColor(const QVariant& v) {
    if (v.canConvert<QBrush>())
        return v.value<QBrush>().color();
    return v.value<QColor>();
}

// Persistent indexes kept past the adapter's destruction, until the event loop runs again.
class PersistentIndexes : public QObject {
public:
    explicit PersistentIndexes(QObject* model) : QObject(model) {}
    std::vector<QPersistentModelIndex> indexes;
};

} // namespace

struct ModelAdapter::Private {
    // A loaded branch: its node (null for the top level) and the model index of its parent row.
    struct Branch {
        Node node;
        QPersistentModelIndex index;
    };
    // What became of the adapter across one call out of it.
    enum class Outcome { Steady, Reshaped, Gone };
    // Signals of the model are followed while fewer calls out of the adapter than this are in
    // progress; deeper, a model changing itself from inside its own methods would recurse without
    // end, and what it changed is read afresh once the outermost call has returned.
    static constexpr int kFollowDepth = 4;
    // Reading afresh is tried this often before the adapter gives up on a model that changes its
    // rows whenever they are read.
    static constexpr int kResyncs = 3;
    // The longest chain of parents followed from an index up to the root index.
    static constexpr int kDeepest = 1 << 16;

    explicit Private(ModelAdapter& q, TreeView* view) : q(q), view(view), icons(*new ModelIcons(view)) {}
    ~Private() {
        Retire(std::move(ownSelection));
        KeepIndexes();
    }

    ModelAdapter& q;
    // The view owns the adapter. It is of no use once its destruction has begun (the adapter is
    // then destroyed with the view's other children, the model perhaps before it).
    QPointer<TreeView> view;
    bool viewDying = false;
    QPointer<QAbstractItemModel> model;
    QPersistentModelIndex root;
    bool rooted = false; // a root index was set: when its row goes, nothing is shown
    QPointer<QItemSelectionModel> selection;
    std::unique_ptr<QItemSelectionModel> ownSelection;
    std::vector<QMetaObject::Connection> modelLinks;
    std::vector<QMetaObject::Connection> selectionLinks;
    bool topLoaded = false;
    QHash<const void*, Branch> branches; // by node record
    // The parent index whose rows fetchMore() is adding: they are read once it returns.
    const QModelIndex* fetching = nullptr;
    Node opening;         // the node the tree is opening, whose children are being read
    bool syncing = false; // the selection is being copied one way: ignore the echo
    ModelIcons& icons;    // the decorations' images
    // Saved across a layout change: the selection and each loaded branch's expansion.
    QPersistentModelIndex savedSelection;
    std::vector<std::pair<QPersistentModelIndex, bool>> savedBranches;

    // The calls out of the adapter in progress, and whether the adapter still lives.
    int calls = 0;
    Lifeline life;
    // Counts the changes to the shape of the shown rows: a read whose call out saw it change
    // abandons what it was doing.
    quint64 reshapes = 0;
    // A change of the model was not followed, or a read was abandoned: the loaded branches are read
    // afresh once no call out of the adapter is in progress any more.
    bool outOfStep = false;

    bool ViewUsable() const { return !viewDying && !view.isNull(); }

    // Every call out of the adapter - into the model, into the selection model, or into the tree
    // where it may raise signals - runs through Call() or Read(). Call() answers Alive, as every
    // call out of the core does (callout.h): Alive::No when the adapter, its view or its model was
    // destroyed meanwhile, or another model is shown. A read of the model answers more: whether the
    // caller may go on with what it read, which it may not either once the shown rows changed shape
    // beneath it, its rows and indexes then being stale (the adapter reads afresh later). The
    // members below that read answer the same.
    template <class F> Outcome Out(F&& call);
    template <class F> Alive Call(F&& call) {
        return Out(std::forward<F>(call)) == Outcome::Gone ? Alive::No : Alive::Yes;
    }
    template <class F> [[nodiscard]] bool Read(F&& call) {
        const Outcome outcome = Out(std::forward<F>(call));
        if (outcome == Outcome::Reshaped)
            outOfStep = true;
        return outcome == Outcome::Steady;
    }
    // Runs one entry into the adapter (a signal it follows or a public member), then, once no call
    // out of it is in progress, reads afresh what a change from inside the model left unfollowed.
    template <class F> void Enter(F&& entry);
    // Whether a signal of the model is followed now; when not, it is read afresh later.
    bool Follow() {
        if (calls < kFollowDepth)
            return true;
        outOfStep = true;
        return false;
    }
    void Resync();

    // Once the root row set by setRootIndex() is gone, no index is the root any more.
    bool IsRoot(const QModelIndex& parent) const { return parent == root && (!rooted || root.isValid()); }
    bool IsLoaded(const Node& node) const {
        return node.isNull() ? topLoaded : branches.contains(node.data_ptr());
    }
    bool IsShown(const QModelIndex& index) const { return !index.isValid() || index.model() == model; }
    Node ChildOf(const Node& parent, int row) const {
        return parent.isNull() ? view->topLevelNode(row) : parent.child(row);
    }
    int ChildCount(const Node& parent) const {
        return parent.isNull() ? view->topLevelNodeCount() : parent.childCount();
    }

    // The members that read the model answer whether the caller may go on (see Read()).
    [[nodiscard]] bool ChainOf(const QModelIndex& index, std::vector<QModelIndex>& chain, bool& below);
    [[nodiscard]] bool NodeOf(const QModelIndex& index, Node& node);
    [[nodiscard]] bool NodeOfParent(const QModelIndex& parent, Node& node, bool& shown);
    [[nodiscard]] bool IndexOf(const Node& node, QModelIndex& index);
    [[nodiscard]] bool LoadNode(const QModelIndex& index, Node& node);
    [[nodiscard]] bool Load(const Node& node, const QModelIndex& index);
    [[nodiscard]] bool LoadRows(const Node& parent, const QModelIndex& index, int first, int last);
    [[nodiscard]] bool Apply(const Node& node, const QModelIndex& index, bool fresh);
    [[nodiscard]] bool SaveLayout();
    [[nodiscard]] bool Rebuild();
    [[nodiscard]] bool RestoreBranch(const Node& node, const QModelIndex& index,
                                     const QHash<QModelIndex, bool>& loaded);
    void Prune();
    void Forget(); // the loaded branches and what was saved for them

    void Retire(std::unique_ptr<QItemSelectionModel> selectionModel);
    void KeepIndexes();
    void Connect();
    void Disconnect();
    void ConnectSelection();
    void SetModel(QAbstractItemModel* model);
    void SetRootIndex(const QModelIndex& index);
    void FollowCurrent();

    // The model's signals.
    void RowsInserted(const QModelIndex& parent, int first, int last);
    void Gained(const Node& node);
    void RowsRemoved(const QModelIndex& parent, int first, int last);
    void RowsMoving(const QModelIndex& from, int first, int last);
    void RemoveNodes(const QModelIndex& parent, int first, int last);
    void RowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to, int row);
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void LayoutChanging();
    void LayoutChanged();
    void ModelGone();

    // The tree's and the selection model's signals.
    void Fetch(const Node& node);
    void CheckToggled(const Node& node);
    void TreeSelected(const Node& node);
    void CurrentChanged(const QModelIndex& current);
};

template <class F> ModelAdapter::Private::Outcome ModelAdapter::Private::Out(F&& call) {
    const QAbstractItemModel* shown = model.data();
    const quint64 shape = reshapes;
    {
        const Lifeline::Hold hold(life);
        ++calls;
        std::forward<F>(call)();
        if (hold.ended())
            return Outcome::Gone;
        --calls;
    }
    if (!ViewUsable() || model.data() != shown)
        return Outcome::Gone;
    return reshapes == shape ? Outcome::Steady : Outcome::Reshaped;
}

template <class F> void ModelAdapter::Private::Enter(F&& entry) {
    if (!ViewUsable())
        return;
    {
        const Lifeline::Hold hold(life);
        std::forward<F>(entry)();
        if (hold.ended())
            return;
    }
    if (calls == 0 && outOfStep && ViewUsable())
        Resync();
}

void ModelAdapter::Private::Resync() {
    const Lifeline::Hold hold(life);
    for (int attempt = 0; outOfStep; ++attempt) {
        outOfStep = false;
        if (attempt == kResyncs) {
            qWarning("ModelAdapter: the model keeps changing its rows while they are read; the tree "
                     "shows them as last read");
            return;
        }
        // A rebuild the model interrupted is tried again; one after which the adapter or its view
        // is gone, or the model no longer shown, ends here.
        if (!SaveLayout() || !Rebuild()) {
            if (hold.ended() || !ViewUsable())
                return;
        }
    }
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

bool ModelAdapter::Private::NodeOf(const QModelIndex& index, Node& node) {
    node = Node();
    if (!model || !index.isValid() || index.model() != model)
        return true;
    std::vector<QModelIndex> chain;
    bool below = false;
    if (!ChainOf(index, chain, below))
        return false;
    if (!below)
        return true;
    Node n;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!IsLoaded(n))
            return true;
        n = ChildOf(n, it->row());
        if (n.isNull())
            return true;
    }
    node = n;
    return true;
}

bool ModelAdapter::Private::NodeOfParent(const QModelIndex& parent, Node& node, bool& shown) {
    // The node of a parent index, and whether it stands for a node at all (false: not shown).
    node = Node();
    shown = IsRoot(parent);
    if (shown || !IsShown(parent))
        return true;
    if (!NodeOf(parent, node))
        return false;
    shown = !node.isNull();
    return true;
}

bool ModelAdapter::Private::IndexOf(const Node& node, QModelIndex& index) {
    index = QModelIndex();
    if (!model || node.isNull() || node.isRemoved() || node.tree() != view)
        return true;
    const Node parent = node.parent();
    const auto it = parent.isNull() ? branches.end() : branches.find(parent.data_ptr());
    if (!parent.isNull() && it == branches.end())
        return true;
    const QModelIndex parentIndex = parent.isNull() ? QModelIndex(root) : QModelIndex(it->index);
    if (!parent.isNull() && !parentIndex.isValid())
        return true;
    const int row = node.position();
    return Read([&] { index = model->index(row, 0, parentIndex); });
}

bool ModelAdapter::Private::LoadNode(const QModelIndex& index, Node& node) {
    node = Node();
    if (!model || !index.isValid() || index.model() != model)
        return true;
    std::vector<QModelIndex> chain;
    bool below = false;
    if (!ChainOf(index, chain, below))
        return false;
    if (!below)
        return true;
    Node n;
    QModelIndex parent = root;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!IsLoaded(n)) {
            n.setChildrenOnDemand(false);
            if (!Load(n, parent))
                return false;
        }
        n = ChildOf(n, it->row());
        if (n.isNull())
            return true;
        parent = *it;
    }
    node = n;
    return true;
}

// --- Reading rows ---------------------------------------------------------------------------

bool ModelAdapter::Private::Load(const Node& node, const QModelIndex& index) {
    {
        // Rows fetchMore() adds to this branch are read below, with the others.
        const ScopedSet fetchingHere(life, fetching, &index);
        bool more = false;
        if (!Read([&] { more = model->canFetchMore(index); }))
            return false;
        if (more && !Read([&] { model->fetchMore(index); }))
            return false;
    }
    if (node.isRemoved())
        return false;
    if (node.isNull())
        topLoaded = true;
    else
        branches.insert(node.data_ptr(), Branch{node, QPersistentModelIndex(index)});
    int rows = 0;
    if (!Read([&] { rows = model->rowCount(index); }))
        return false;
    if (rows > 0)
        return LoadRows(node, index, 0, rows - 1);
    bool children = false;
    if (!node.isNull() && !Read([&] { children = model->hasChildren(index); }))
        return false;
    if (children)
        node.setChildrenOnDemand(true); // its rows are on their way: it opens empty and fills
    return true;
}

bool ModelAdapter::Private::LoadRows(const Node& parent, const QModelIndex& index, int first, int last) {
    if (first < 0)
        return true;
    for (qint64 at = first; at <= last; ++at) {
        const int row = int(at);
        QModelIndex child;
        if (!Read([&] { child = model->index(row, 0, index); }))
            return false;
        if (!child.isValid() || child.model() != model)
            return true; // the model has fewer rows than it told
        const Node node = view->insertNode(parent, row, QString(), QString());
        if (node.isNull())
            return true;
        if (!Apply(node, child, true))
            return false;
        bool children = false;
        if (!Read([&] { children = model->hasChildren(child); }))
            return false;
        if (children)
            node.setChildrenOnDemand(true);
    }
    return true;
}

bool ModelAdapter::Private::Apply(const Node& node, const QModelIndex& index, bool fresh) {
    std::array<QModelRoleData, RoleCount> data{QModelRoleData(kRoles[0]), QModelRoleData(kRoles[1]),
                                               QModelRoleData(kRoles[2]), QModelRoleData(kRoles[3]),
                                               QModelRoleData(kRoles[4]), QModelRoleData(kRoles[5])};
    if (!Read([&] { model->multiData(index, QModelRoleDataSpan(data.data(), data.size())); }))
        return false;
    const QString text = data[Display].data().toString();
    if (!fresh || !text.isEmpty())
        node.setText(text);
    const int image = icons.ImageOf(data[Decoration].data());
    if (!fresh || image != -1)
        node.setImage(image);
    const QVariant check = data[CheckState].data();
    const bool hasCheck = check.isValid();
    if (!fresh || !hasCheck)
        node.setCheckBoxHidden(!hasCheck);
    if (hasCheck)
        node.setChecked(check.value<Qt::CheckState>() == Qt::Checked);
    // Looks are set only where the model gives them, so plain rows carry no formatting record.
    const QVariant font = data[Font].data();
    if (font.isValid()) {
        const QFont f = font.value<QFont>();
        node.setFont(&f);
    } else if (node.hasFont()) {
        node.setFont(nullptr);
    }
    const QVariant fore = data[Foreground].data();
    if (fore.isValid())
        node.setForegroundColor(Color::fixed(BrushColor(fore)));
    else if (node.hasForegroundColor())
        node.setForegroundColor(Color());
    const QVariant back = data[Background].data();
    if (back.isValid())
        node.setBackgroundColor(Color::fixed(BrushColor(back)));
    else if (node.hasBackgroundColor())
        node.setBackgroundColor(Color());
    return true;
}

// --- The model's signals --------------------------------------------------------------------
//
// A model may send any of them with indexes of another model, rows it does not have, or out of
// their pairs; each is checked against what the tree holds before it changes a node.

void ModelAdapter::Private::RowsInserted(const QModelIndex& parent, int first, int last) {
    if (fetching && parent == *fetching)
        return; // read once fetchMore() returns
    if (!Follow()) {
        ++reshapes;
        return;
    }
    Node node;
    bool shown = false;
    if (!NodeOfParent(parent, node, shown) || !shown)
        return;
    if (IsLoaded(node)) {
        ++reshapes;
        static_cast<void>(LoadRows(node, parent, first, last));
    } else {
        Gained(node);
    }
}

void ModelAdapter::Private::Gained(const Node& node) {
    // An unread branch gained rows: it now has children to fetch.
    if (!node.isNull() && node.childCount() == 0)
        node.setChildrenOnDemand(true);
}

void ModelAdapter::Private::RowsRemoved(const QModelIndex& parent, int first, int last) {
    // The nodes go once the rows have: until then the tree still matches the model, for whatever
    // reads it meanwhile (the selection model moves its current index off the rows going).
    if (!Follow()) {
        ++reshapes;
        return;
    }
    if (rooted && !root.isValid()) {
        // The root row itself, or one of its ancestors, went: nothing is left to show.
        if (topLoaded || view->topLevelNodeCount() > 0) {
            ++reshapes;
            branches.clear();
            topLoaded = false;
            view->clear();
        }
        return;
    }
    RemoveNodes(parent, first, last);
}

void ModelAdapter::Private::RowsMoving(const QModelIndex& from, int first, int last) {
    // The rows leave their branch now, while their old place still names them; rowsMoved() reads
    // them at their new one.
    if (!Follow()) {
        ++reshapes;
        return;
    }
    RemoveNodes(from, first, last);
}

void ModelAdapter::Private::RemoveNodes(const QModelIndex& parent, int first, int last) {
    if (!IsShown(parent))
        return;
    Node node;
    bool shown = false;
    if (!NodeOfParent(parent, node, shown) || !shown || !IsLoaded(node))
        return;
    ++reshapes;
    for (int row = std::min(last, ChildCount(node) - 1); row >= std::max(first, 0); --row)
        ChildOf(node, row).remove();
    Prune();
}

void ModelAdapter::Private::RowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to,
                                      int row) {
    // The rows left their old branch in rowsAboutToBeMoved(); here they are read at their new place.
    if (!Follow()) {
        ++reshapes;
        return;
    }
    Node node;
    bool shown = false;
    if (start < 0 || start > end || !NodeOfParent(to, node, shown))
        return;
    if (shown && !IsLoaded(node)) {
        Gained(node);
    } else if (shown) {
        ++reshapes;
        const qint64 count = qint64(end) - start + 1;
        const qint64 first = from == to && row > end ? row - count : row;
        if (first >= 0 && first <= INT_MAX &&
            !LoadRows(node, to, int(first), int(std::min<qint64>(first + count - 1, INT_MAX))))
            return;
    }
    // A selection that went with the rows, or a current index they brought below the root index,
    // is shown where the rows are now.
    if (view->selectedNode().isNull())
        FollowCurrent();
}

void ModelAdapter::Private::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!topLeft.isValid() || topLeft.column() > 0 || topLeft.model() != model || !Follow())
        return;
    QModelIndex parent;
    if (!Read([&] { parent = model->parent(topLeft); }))
        return;
    Node node;
    bool shown = false;
    if (!NodeOfParent(parent, node, shown) || !shown || !IsLoaded(node))
        return;
    const int last = bottomRight.model() == model ? std::min(bottomRight.row(), ChildCount(node) - 1) : -1;
    for (int row = std::max(topLeft.row(), 0); row <= last; ++row) {
        const Node child = ChildOf(node, row);
        QModelIndex index;
        if (!Read([&] { index = model->index(row, 0, parent); }))
            return;
        if (!child.isNull() && index.isValid() && !Apply(child, index, false))
            return;
    }
}

void ModelAdapter::Private::Prune() {
    for (auto it = branches.begin(); it != branches.end();)
        it = it->node.isRemoved() ? branches.erase(it) : std::next(it);
}

void ModelAdapter::Private::Forget() {
    branches.clear();
    topLoaded = false;
    savedBranches.clear();
    savedSelection = QPersistentModelIndex();
}

bool ModelAdapter::Private::SaveLayout() {
    // What is loaded, open and selected is kept by persistent indexes, one per loaded branch, which
    // the model keeps up to date as it changes. A branch the tree is opening counts as open.
    savedBranches.clear();
    for (const Branch& b : std::as_const(branches))
        savedBranches.emplace_back(b.index, b.node.isExpanded() || b.node == opening);
    QModelIndex selected;
    if (!IndexOf(view->selectedNode(), selected))
        return false;
    savedSelection = QPersistentModelIndex(selected);
    return true;
}

void ModelAdapter::Private::LayoutChanging() {
    // The rows are about to be reordered or reset.
    if (Follow())
        static_cast<void>(SaveLayout());
}

void ModelAdapter::Private::LayoutChanged() {
    ++reshapes;
    // Rows may have changed parents: a current index now below the root index is shown.
    if (Follow() && Rebuild() && view->selectedNode().isNull())
        FollowCurrent();
}

bool ModelAdapter::Private::Rebuild() {
    QHash<QModelIndex, bool> loaded;
    for (const auto& [index, expanded] : savedBranches)
        if (index.isValid() && index.model() == model)
            loaded.insert(index, expanded);
    savedBranches.clear();
    const QPersistentModelIndex selected = std::exchange(savedSelection, QPersistentModelIndex());
    const ScopedSet sync(life, syncing, true);
    ++reshapes;
    branches.clear();
    topLoaded = false;
    view->clear();
    if (!model || (rooted && !root.isValid()))
        return true;
    if (!RestoreBranch(Node(), root, loaded))
        return false;
    if (selected.isValid()) {
        Node node;
        if (!NodeOf(selected, node))
            return false;
        node.setSelected(true);
        if (!Call([&] { node.ensureVisible(); }))
            return false;
    }
    return true;
}

bool ModelAdapter::Private::RestoreBranch(const Node& node, const QModelIndex& index,
                                          const QHash<QModelIndex, bool>& loaded) {
    if (!Load(node, index))
        return false;
    const int rows = ChildCount(node);
    for (int row = 0; row < rows && !loaded.isEmpty(); ++row) {
        QModelIndex child;
        if (!Read([&] { child = model->index(row, 0, index); }))
            return false;
        const auto it = loaded.constFind(child);
        const Node childNode = ChildOf(node, row);
        if (it == loaded.cend() || childNode.isNull())
            continue;
        childNode.setChildrenOnDemand(false);
        if (!RestoreBranch(childNode, child, loaded))
            return false;
        if (*it && !Read([&] { childNode.setExpanded(true); }))
            return false;
    }
    return true;
}

void ModelAdapter::Private::ModelGone() {
    // The model may go while the view itself is being destroyed (both children of one window, or
    // the model a child of the view): the nodes then go with the view. Otherwise they go now, so
    // that nothing of this model is left for the next one.
    Disconnect();
    Forget();
    root = QPersistentModelIndex();
    rooted = false;
    outOfStep = false;
    ++reshapes;
    ownSelection.reset();
    if (ViewUsable())
        view->clear();
}

// --- The tree's signals and the selection ----------------------------------------------------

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
    if (!IndexOf(node, index))
        return;
    const bool checked = node.isChecked();
    bool taken = false;
    if (index.isValid() && !Call([&] {
            taken = model->setData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }))
        return;
    if (!taken)
        node.setChecked(!checked);
}

void ModelAdapter::Private::TreeSelected(const Node& node) {
    if (syncing || !selection)
        return;
    const ScopedSet sync(life, syncing, true);
    QModelIndex index;
    if (!IndexOf(node, index) || !selection)
        return;
    static_cast<void>(Call([&] {
        if (index.isValid())
            selection->setCurrentIndex(index,
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selection->clear();
    }));
}

void ModelAdapter::Private::CurrentChanged(const QModelIndex& current) {
    if (syncing)
        return;
    const ScopedSet sync(life, syncing, true);
    Node node;
    if (!LoadNode(current, node))
        return;
    if (node.isNull()) {
        view->selectedNode().setSelected(false);
        return;
    }
    node.setSelected(true);
    static_cast<void>(Call([&] { node.ensureVisible(); }));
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
         [this](const QModelIndex& p, int first, int last) { Enter([&] { RowsMoving(p, first, last); }); });
    link(&QAbstractItemModel::rowsMoved,
         [this](const QModelIndex& from, int start, int end, const QModelIndex& to, int row) {
             Enter([&] { RowsMoved(from, start, end, to, row); });
         });
    link(&QAbstractItemModel::dataChanged,
         [this](const QModelIndex& tl, const QModelIndex& br) { Enter([&] { DataChanged(tl, br); }); });
    link(&QAbstractItemModel::layoutAboutToBeChanged, [this] { Enter([&] { LayoutChanging(); }); });
    link(&QAbstractItemModel::layoutChanged, [this] { Enter([&] { LayoutChanged(); }); });
    link(&QAbstractItemModel::modelAboutToBeReset, [this] { Enter([&] { LayoutChanging(); }); });
    link(&QAbstractItemModel::modelReset, [this] { Enter([&] { LayoutChanged(); }); });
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
    kept->indexes.reserve(static_cast<std::size_t>(branches.size() + savedBranches.size()) + 2);
    kept->indexes.push_back(std::exchange(root, QPersistentModelIndex()));
    kept->indexes.push_back(std::exchange(savedSelection, QPersistentModelIndex()));
    for (Branch& b : branches)
        kept->indexes.push_back(std::exchange(b.index, QPersistentModelIndex()));
    for (auto& saved : savedBranches)
        kept->indexes.push_back(std::exchange(saved.first, QPersistentModelIndex()));
    kept->deleteLater();
}

void ModelAdapter::Private::Disconnect() {
    for (const QMetaObject::Connection& c : modelLinks)
        QObject::disconnect(c);
    modelLinks.clear();
}

void ModelAdapter::Private::ConnectSelection() {
    for (const QMetaObject::Connection& c : selectionLinks)
        QObject::disconnect(c);
    selectionLinks.clear();
    if (selection)
        selectionLinks.push_back(
            QObject::connect(selection, &QItemSelectionModel::currentChanged, &q,
                             [this](const QModelIndex& c) { Enter([&] { CurrentChanged(c); }); }));
}

void ModelAdapter::Private::SetModel(QAbstractItemModel* m) {
    Disconnect();
    const bool own = !selection || selection == ownSelection.get();
    Retire(std::move(ownSelection));
    model = m;
    root = QPersistentModelIndex();
    rooted = false;
    outOfStep = false;
    Forget();
    ++reshapes;
    ownSelection = m ? std::make_unique<QItemSelectionModel>(m) : nullptr;
    if (own)
        selection = ownSelection.get();
    ConnectSelection();
    if (m)
        Connect();
    if (Rebuild())
        FollowCurrent();
}

void ModelAdapter::Private::SetRootIndex(const QModelIndex& index) {
    if (index.isValid() && index.model() != model)
        return;
    QModelIndex row;
    if (!Read([&] { row = index.siblingAtColumn(0); }))
        return;
    root = QPersistentModelIndex(row);
    rooted = index.isValid();
    savedBranches.clear();
    savedSelection = QPersistentModelIndex();
    if (Rebuild())
        FollowCurrent();
}

void ModelAdapter::Private::FollowCurrent() {
    // A new model or root index shows the selection model's current index, where it is shown.
    if (selection)
        CurrentChanged(selection->currentIndex());
}

// --- The public members ------------------------------------------------------------------------

ModelAdapter::ModelAdapter(TreeView* view) : QObject(view), d(std::make_unique<Private>(*this, view)) {
    view->setImageSource(&d->icons);
    // The view tells its children of its destruction before it destroys them.
    connect(view, &QObject::destroyed, this, [this] { d->viewDying = true; });
    connect(view, &TreeView::fetchChildren, this, [this](const Node& n) {
        // The node is opening, also while what the model changed meanwhile is read afresh.
        const ScopedSet open(d->life, d->opening, n);
        d->Enter([&] { d->Fetch(n); });
    });
    connect(view, &TreeView::nodeCheckToggled, this,
            [this](const Node& n) { d->Enter([&] { d->CheckToggled(n); }); });
    connect(view, &TreeView::selectedNodeChanged, this,
            [this](const Node& n) { d->Enter([&] { d->TreeSelected(n); }); });
}

ModelAdapter::~ModelAdapter() {
    d->Disconnect();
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
        if (d->selection)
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
    if (!d->ViewUsable())
        return false;
    if (d->IsRoot(index))
        return d->topLoaded;
    Node node;
    if (!d->NodeOf(index, node) || node.isNull())
        return false;
    return d->IsLoaded(node);
}

} // namespace OndoTreeView
