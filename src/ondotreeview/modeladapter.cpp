// The model adapter: branches read on first opening, the model's signals turned into node changes,
// the roles turned into node looks, the rebuild after a layout change or reset, and the selection
// kept in step with a selection model.

#include <OndoTreeView/modeladapter.h>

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
#include <QScopedValueRollback>
#include <array>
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

QColor BrushColour(const QVariant& v) {
    if (v.canConvert<QBrush>())
        return v.value<QBrush>().color();
    return v.value<QColor>();
}

} // namespace

struct ModelAdapter::Private {
    // A loaded branch: its node (null for the top level) and the model index of its parent row.
    struct Branch {
        Node node;
        QPersistentModelIndex index;
    };

    explicit Private(ModelAdapter& q, TreeView* view) : q(q), view(view), icons(*new ModelIcons(view)) {}

    ModelAdapter& q;
    // The view owns the adapter; this turns null while the view's destruction is under way.
    QPointer<TreeView> view;
    QPointer<QAbstractItemModel> model;
    QPersistentModelIndex root;
    bool rooted = false; // a root index was set: when its row goes, nothing is shown
    QPointer<QItemSelectionModel> selection;
    std::unique_ptr<QItemSelectionModel> ownSelection;
    std::vector<QMetaObject::Connection> modelLinks;
    std::vector<QMetaObject::Connection> selectionLinks;
    bool topLoaded = false;
    QHash<const void*, Branch> branches; // by node record
    NodeData* fetching = nullptr;        // the node whose branch is being read
    bool syncing = false;                // the selection is being copied one way: ignore the echo
    ModelIcons& icons;                   // the decorations' images
    // Saved across a layout change: the selection and each loaded branch's expansion.
    QPersistentModelIndex savedSelection;
    std::vector<std::pair<QPersistentModelIndex, bool>> savedBranches;

    // Once the root row set by setRootIndex() is gone, no index is the root any more.
    bool IsRoot(const QModelIndex& parent) const { return parent == root && (!rooted || root.isValid()); }
    bool IsLoaded(const Node& node) const {
        return node.isNull() ? topLoaded : branches.contains(node.data_ptr());
    }
    Node ChildOf(const Node& parent, int row) const {
        return parent.isNull() ? view->topLevelNode(row) : parent.child(row);
    }
    // The node of a parent index and whether it stands for a node at all (false: not shown).
    bool NodeOfParent(const QModelIndex& parent, Node& node) const;
    QModelIndex IndexOf(const Node& node) const;

    void Connect();
    void Disconnect();
    void ConnectSelection();
    void Load(const Node& node, const QModelIndex& index);
    void LoadRows(const Node& parent, const QModelIndex& index, int first, int last);
    void Apply(const Node& node, const QModelIndex& index, bool fresh);
    void Prune();
    void Rebuild();
    void RestoreBranch(const Node& node, const QModelIndex& index, const QHash<QModelIndex, bool>& loaded);

    // The model's signals.
    void RowsInserted(const QModelIndex& parent, int first, int last);
    void RowsRemoving(const QModelIndex& parent, int first, int last);
    void RowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to, int row);
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void LayoutChanging();
    void ModelGone();

    // The tree's and the selection model's signals.
    void Fetch(const Node& node);
    void CheckToggled(const Node& node);
    void TreeSelected(const Node& node);
    void CurrentChanged(const QModelIndex& current);
};

bool ModelAdapter::Private::NodeOfParent(const QModelIndex& parent, Node& node) const {
    node = Node();
    if (IsRoot(parent))
        return true;
    node = q.nodeOf(parent);
    return !node.isNull();
}

QModelIndex ModelAdapter::Private::IndexOf(const Node& node) const {
    if (!model || node.isNull() || node.isRemoved() || node.tree() != view)
        return {};
    const Node parent = node.parent();
    const auto it = parent.isNull() ? branches.end() : branches.find(parent.data_ptr());
    if (!parent.isNull() && it == branches.end())
        return {};
    const QModelIndex parentIndex = parent.isNull() ? QModelIndex(root) : QModelIndex(it->index);
    if (!parent.isNull() && !parentIndex.isValid())
        return {};
    return model->index(node.position(), 0, parentIndex);
}

// --- Reading rows ---------------------------------------------------------------------------

void ModelAdapter::Private::Load(const Node& node, const QModelIndex& index) {
    NodeData* previous = std::exchange(fetching, node.data_ptr());
    if (model->canFetchMore(index))
        model->fetchMore(index);
    fetching = previous;
    if (node.isRemoved() || !model)
        return;
    if (node.isNull())
        topLoaded = true;
    else
        branches.insert(node.data_ptr(), Branch{node, QPersistentModelIndex(index)});
    const int rows = model->rowCount(index);
    if (rows > 0)
        LoadRows(node, index, 0, rows - 1);
    else if (!node.isNull() && model->hasChildren(index))
        node.setChildrenOnDemand(true); // its rows are on their way: it opens empty and fills
}

void ModelAdapter::Private::LoadRows(const Node& parent, const QModelIndex& index, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const QModelIndex child = model->index(row, 0, index);
        const Node node = view->insertNode(parent, row, QString(), QString());
        if (node.isNull())
            return;
        Apply(node, child, true);
        if (model->hasChildren(child))
            node.setChildrenOnDemand(true);
    }
}

void ModelAdapter::Private::Apply(const Node& node, const QModelIndex& index, bool fresh) {
    std::array<QModelRoleData, RoleCount> data{QModelRoleData(kRoles[0]), QModelRoleData(kRoles[1]),
                                               QModelRoleData(kRoles[2]), QModelRoleData(kRoles[3]),
                                               QModelRoleData(kRoles[4]), QModelRoleData(kRoles[5])};
    model->multiData(index, QModelRoleDataSpan(data.data(), data.size()));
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
        node.setForeColour(Colour::fixed(BrushColour(fore)));
    else if (node.hasForeColour())
        node.setForeColour(Colour());
    const QVariant back = data[Background].data();
    if (back.isValid())
        node.setBackColour(Colour::fixed(BrushColour(back)));
    else if (node.hasBackColour())
        node.setBackColour(Colour());
}

// --- The model's signals --------------------------------------------------------------------

void ModelAdapter::Private::RowsInserted(const QModelIndex& parent, int first, int last) {
    Node node;
    if (!NodeOfParent(parent, node))
        return;
    if (IsLoaded(node)) {
        LoadRows(node, parent, first, last);
    } else if (!node.isNull() && node.data_ptr() != fetching && node.childCount() == 0) {
        // An unread branch gained rows: it now has children to fetch.
        node.setChildrenOnDemand(true);
    }
}

void ModelAdapter::Private::RowsRemoving(const QModelIndex& parent, int first, int last) {
    // The root row itself, or one of its ancestors, is going: nothing is left to show.
    for (QModelIndex r = rooted ? QModelIndex(root) : QModelIndex(); r.isValid(); r = r.parent())
        if (r.parent() == parent && r.row() >= first && r.row() <= last) {
            branches.clear();
            topLoaded = false;
            view->clear();
            return;
        }
    Node node;
    if (!NodeOfParent(parent, node) || !IsLoaded(node))
        return;
    for (int row = last; row >= first; --row)
        ChildOf(node, row).remove();
    Prune();
}

void ModelAdapter::Private::RowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to,
                                      int row) {
    // The rows left their old branch in rowsAboutToBeMoved(); here they are read at their new place.
    Node node;
    if (!NodeOfParent(to, node) || !IsLoaded(node))
        return;
    const int count = end - start + 1;
    const int first = from == to && row > end ? row - count : row;
    LoadRows(node, to, first, first + count - 1);
}

void ModelAdapter::Private::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (topLeft.column() > 0 || !topLeft.isValid())
        return;
    const QModelIndex parent = topLeft.parent();
    Node node;
    if (!NodeOfParent(parent, node) || !IsLoaded(node))
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const Node child = ChildOf(node, row);
        if (!child.isNull())
            Apply(child, model->index(row, 0, parent), false);
    }
}

void ModelAdapter::Private::Prune() {
    for (auto it = branches.begin(); it != branches.end();)
        it = it->node.isRemoved() ? branches.erase(it) : std::next(it);
}

void ModelAdapter::Private::LayoutChanging() {
    // The rows are about to be reordered: what is loaded, open and selected is kept by persistent
    // indexes, one per loaded branch.
    savedBranches.clear();
    for (const Branch& b : std::as_const(branches))
        savedBranches.emplace_back(b.index, b.node.isExpanded());
    savedSelection = QPersistentModelIndex(IndexOf(view->selectedNode()));
}

void ModelAdapter::Private::Rebuild() {
    QHash<QModelIndex, bool> loaded;
    for (const auto& [index, expanded] : savedBranches)
        if (index.isValid())
            loaded.insert(index, expanded);
    savedBranches.clear();
    const QModelIndex selected = savedSelection;
    savedSelection = QPersistentModelIndex();
    const QScopedValueRollback guard(syncing, true);
    branches.clear();
    topLoaded = false;
    view->clear();
    if (!model || (rooted && !root.isValid()))
        return;
    RestoreBranch(Node(), root, loaded);
    if (selected.isValid()) {
        const Node node = q.nodeOf(selected);
        node.setSelected(true);
        node.ensureVisible();
    }
}

void ModelAdapter::Private::RestoreBranch(const Node& node, const QModelIndex& index,
                                          const QHash<QModelIndex, bool>& loaded) {
    Load(node, index);
    const int rows = node.isNull() ? view->topLevelNodeCount() : node.childCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model->index(row, 0, index);
        const auto it = loaded.constFind(child);
        if (it == loaded.cend())
            continue;
        const Node childNode = ChildOf(node, row);
        childNode.setChildrenOnDemand(false);
        RestoreBranch(childNode, child, loaded);
        if (*it)
            childNode.setExpanded(true);
    }
}

// --- The tree's signals and the selection ----------------------------------------------------

void ModelAdapter::Private::Fetch(const Node& node) {
    const QModelIndex index = IndexOf(node);
    if (!index.isValid())
        return;
    if (!IsLoaded(node))
        Load(node, index);
    else if (node.childCount() == 0 && model->hasChildren(index))
        node.setChildrenOnDemand(true);
}

void ModelAdapter::Private::CheckToggled(const Node& node) {
    const QModelIndex index = IndexOf(node);
    const bool checked = node.isChecked();
    if (index.isValid() && model->setData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole))
        return;
    node.setChecked(!checked);
}

void ModelAdapter::Private::TreeSelected(const Node& node) {
    if (syncing || !selection)
        return;
    const QScopedValueRollback guard(syncing, true);
    const QModelIndex index = IndexOf(node);
    if (index.isValid())
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clear();
}

void ModelAdapter::Private::CurrentChanged(const QModelIndex& current) {
    if (syncing)
        return;
    const QScopedValueRollback guard(syncing, true);
    const Node node = q.loadNode(current);
    if (node.isNull()) {
        view->selectedNode().setSelected(false);
        return;
    }
    node.setSelected(true);
    node.ensureVisible();
}

void ModelAdapter::Private::Connect() {
    QAbstractItemModel* m = model;
    auto link = [&](auto signal, auto slot) {
        modelLinks.push_back(QObject::connect(m, signal, &q, slot));
    };
    link(&QAbstractItemModel::rowsInserted,
         [this](const QModelIndex& p, int first, int last) { RowsInserted(p, first, last); });
    link(&QAbstractItemModel::rowsAboutToBeRemoved,
         [this](const QModelIndex& p, int first, int last) { RowsRemoving(p, first, last); });
    link(&QAbstractItemModel::rowsAboutToBeMoved,
         [this](const QModelIndex& p, int first, int last) { RowsRemoving(p, first, last); });
    link(&QAbstractItemModel::rowsMoved,
         [this](const QModelIndex& from, int start, int end, const QModelIndex& to, int row) {
             RowsMoved(from, start, end, to, row);
         });
    link(&QAbstractItemModel::dataChanged,
         [this](const QModelIndex& tl, const QModelIndex& br) { DataChanged(tl, br); });
    link(&QAbstractItemModel::layoutAboutToBeChanged, [this] { LayoutChanging(); });
    link(&QAbstractItemModel::layoutChanged, [this] { Rebuild(); });
    link(&QAbstractItemModel::modelAboutToBeReset, [this] { LayoutChanging(); });
    link(&QAbstractItemModel::modelReset, [this] { Rebuild(); });
    link(&QObject::destroyed, [this] { ModelGone(); });
}

void ModelAdapter::Private::ModelGone() {
    // The model may go while the view itself is being destroyed (both children of one window):
    // the nodes are cleared later, by a call that dies with the view.
    Disconnect();
    branches.clear();
    topLoaded = false;
    savedBranches.clear();
    ownSelection.reset();
    QMetaObject::invokeMethod(view, &TreeView::clear, Qt::QueuedConnection);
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
        selectionLinks.push_back(QObject::connect(selection, &QItemSelectionModel::currentChanged, &q,
                                                  [this](const QModelIndex& c) { CurrentChanged(c); }));
}

// --- The public members ------------------------------------------------------------------------

ModelAdapter::ModelAdapter(TreeView* view) : QObject(view), d(std::make_unique<Private>(*this, view)) {
    view->setImageSource(&d->icons);
    connect(view, &TreeView::fetchChildren, this, [this](const Node& n) { d->Fetch(n); });
    connect(view, &TreeView::nodeCheckToggled, this, [this](const Node& n) { d->CheckToggled(n); });
    connect(view, &TreeView::selectedNodeChanged, this, [this](const Node& n) { d->TreeSelected(n); });
}

ModelAdapter::~ModelAdapter() {
    d->Disconnect();
}

TreeView* ModelAdapter::view() const {
    return d->view;
}

QAbstractItemModel* ModelAdapter::model() const {
    return d->model;
}

void ModelAdapter::setModel(QAbstractItemModel* model) {
    d->Disconnect();
    d->model = model;
    d->root = QPersistentModelIndex();
    d->rooted = false;
    const bool own = !d->selection || d->selection == d->ownSelection.get();
    d->ownSelection = model ? std::make_unique<QItemSelectionModel>(model) : nullptr;
    if (own)
        d->selection = d->ownSelection.get();
    d->ConnectSelection();
    if (model)
        d->Connect();
    d->savedBranches.clear();
    d->Rebuild();
}

QModelIndex ModelAdapter::rootIndex() const {
    return d->root;
}

void ModelAdapter::setRootIndex(const QModelIndex& index) {
    if (index.isValid() && index.model() != d->model)
        return;
    d->root = QPersistentModelIndex(index.siblingAtColumn(0));
    d->rooted = index.isValid();
    d->savedBranches.clear();
    d->Rebuild();
}

QItemSelectionModel* ModelAdapter::selectionModel() const {
    return d->selection;
}

void ModelAdapter::setSelectionModel(QItemSelectionModel* selectionModel) {
    d->selection = selectionModel ? selectionModel : d->ownSelection.get();
    d->ConnectSelection();
    if (d->selection)
        d->CurrentChanged(d->selection->currentIndex());
}

ImageSource* ModelAdapter::imageSource() const {
    return &d->icons;
}

QModelIndex ModelAdapter::indexOf(const Node& node) const {
    return d->IndexOf(node);
}

Node ModelAdapter::nodeOf(const QModelIndex& index) const {
    if (!d->model || !index.isValid() || index.model() != d->model)
        return {};
    // The rows from the root index down to `index`, then the nodes down those rows.
    std::vector<int> rows;
    QModelIndex i = index.siblingAtColumn(0);
    for (; i.isValid() && !d->IsRoot(i); i = i.parent())
        rows.push_back(i.row());
    if (!d->IsRoot(i))
        return {};
    Node node;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (!d->IsLoaded(node))
            return {};
        node = d->ChildOf(node, *it);
        if (node.isNull())
            return {};
    }
    return node;
}

Node ModelAdapter::loadNode(const QModelIndex& index) {
    if (!d->model || !index.isValid() || index.model() != d->model)
        return {};
    std::vector<QModelIndex> chain;
    QModelIndex i = index.siblingAtColumn(0);
    for (; i.isValid() && !d->IsRoot(i); i = i.parent())
        chain.push_back(i);
    if (!d->IsRoot(i))
        return {};
    Node node;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!d->IsLoaded(node)) {
            node.setChildrenOnDemand(false);
            d->Load(node, it->parent());
        }
        node = d->ChildOf(node, it->row());
        if (node.isNull())
            return {};
    }
    return node;
}

bool ModelAdapter::isLoaded(const QModelIndex& index) const {
    if (d->IsRoot(index))
        return d->topLoaded;
    const Node node = nodeOf(index);
    return !node.isNull() && d->IsLoaded(node);
}

} // namespace OndoTreeView
