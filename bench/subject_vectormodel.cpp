// QTreeView over a minimal hand-written QAbstractItemModel as a benchmark peer: the nodes live in
// one vector, each index carries its node's position in it, a bulk build is one model reset, and
// a QHash maps keys to nodes. Two log variants: select and scroll after every append, or once per
// event-loop tick (the user sees the same frames).

#include "bench/subject_itemview.h"

#include <QAbstractItemModel>
#include <QHash>

namespace bench {
namespace {

class VectorModel final : public QAbstractItemModel {
public:
    using Id = std::int32_t; // a node's position in m_nodes; -1 for the invisible root

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        const std::vector<Id>& list = ChildrenOf(parent.isValid() ? IdOf(parent) : -1);
        if (column != 0 || row < 0 || row >= static_cast<int>(list.size()))
            return {};
        return createIndex(row, 0, static_cast<quintptr>(list[static_cast<std::size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        return child.isValid() ? IndexOf(Node(IdOf(child)).parent) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.column() > 0)
            return 0;
        return static_cast<int>(ChildrenOf(parent.isValid() ? IdOf(parent) : -1).size());
    }
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return Node(IdOf(index)).text;
    }

    // Adds a node under `parent` (-1 for a root). `notify` is false inside a reset.
    Id Add(Id parent, const QString& text, bool notify) {
        const int row = static_cast<int>(ChildrenOf(parent).size());
        if (notify)
            beginInsertRows(IndexOf(parent), row, row);
        const Id id = static_cast<Id>(m_nodes.size());
        m_nodes.push_back({text, parent, row, {}});
        MutableChildrenOf(parent).push_back(id);
        if (notify)
            endInsertRows();
        return id;
    }
    // Inserts a root at `row`, the roots after it moving down one row. Its record goes at the end
    // of the vector, as every record does.
    Id InsertRoot(int row, const QString& text) {
        beginInsertRows({}, row, row);
        const Id id = static_cast<Id>(m_nodes.size());
        m_nodes.push_back({text, -1, row, {}});
        m_roots.insert(m_roots.begin() + row, id);
        Renumber(row + 1);
        endInsertRows();
        return id;
    }
    // Takes the root at `row` out of the roots; its record stays in the vector, unreferenced, so
    // that no other record's position changes.
    void RemoveRoot(int row) {
        beginRemoveRows({}, row, row);
        m_roots.erase(m_roots.begin() + row);
        Renumber(row);
        endRemoveRows();
    }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void Clear() {
        beginResetModel();
        std::vector<Rec>().swap(m_nodes);
        std::vector<Id>().swap(m_roots);
        endResetModel();
    }

    QModelIndex IndexOf(Id id) const {
        return id < 0 ? QModelIndex() : createIndex(Node(id).row, 0, quintptr(id));
    }
    static Id IdOf(const QModelIndex& index) { return static_cast<Id>(index.internalId()); }

private:
    struct Rec {
        QString text;
        Id parent;
        int row;
        std::vector<Id> children;
    };

    // The rows the roots from `from` on keep in their records.
    void Renumber(int from) {
        for (std::size_t r = static_cast<std::size_t>(from); r < m_roots.size(); ++r)
            m_nodes[static_cast<std::size_t>(m_roots[r])].row = static_cast<int>(r);
    }

    const Rec& Node(Id id) const { return m_nodes[static_cast<std::size_t>(id)]; }
    const std::vector<Id>& ChildrenOf(Id id) const { return id < 0 ? m_roots : Node(id).children; }
    std::vector<Id>& MutableChildrenOf(Id id) {
        return id < 0 ? m_roots : m_nodes[static_cast<std::size_t>(id)].children;
    }

    std::vector<Rec> m_nodes;
    std::vector<Id> m_roots;
};

class VectorModelSubject final : public ItemViewSubject {
public:
    VectorModelSubject(const SubjectSetup& setup, bool selectPerTick) {
        m_view.setModel(&m_model);
        SetUpView(&m_view, setup, selectPerTick);
    }

    void BulkBegin() override { m_model.BeginReset(); }
    void BulkAdd(const BulkNode& node) override {
        const VectorModel::Id id = m_model.Add(m_parents.ParentOf(node.depth), node.text, false);
        m_ids.insert(node.key, id);
        m_parents.Added(node.depth, id);
    }
    void BulkEnd() override {
        m_model.EndReset();
        m_parents.Clear();
    }

    void Clear() override {
        m_model.Clear();
        m_ids.clear();
    }
    bool InsertRoot(int position, const QString& key, const QString& text) override {
        m_ids.insert(key, m_model.InsertRoot(position, text));
        return true;
    }
    void RemoveRoot(int position, const QString& key) override {
        m_ids.remove(key);
        m_model.RemoveRoot(position);
    }

protected:
    QModelIndex AppendLogEntry(const QString& groupKey, const QString& key, const QString& text) override {
        auto group = m_ids.find(groupKey);
        if (group == m_ids.end())
            group = m_ids.insert(groupKey, m_model.Add(-1, groupKey, true));
        const VectorModel::Id entry = m_model.Add(*group, text, true);
        m_ids.insert(key, entry);
        return m_model.IndexOf(entry);
    }
    QModelIndex IndexOfKey(const QString& key) const override {
        const auto found = m_ids.constFind(key);
        return found == m_ids.cend() ? QModelIndex() : m_model.IndexOf(*found);
    }
    ItemId IdOf(const QModelIndex& index) const override {
        return index.isValid() ? static_cast<ItemId>(VectorModel::IdOf(index)) + 1 : 0;
    }

private:
    VectorModel m_model; // declared before the view, which goes first
    QTreeView m_view;
    QHash<QString, VectorModel::Id> m_ids;
    PreorderParents<IndexHandle> m_parents; // during a bulk build
};

} // namespace

std::unique_ptr<TreeSubject> MakeVectorModelSubject(const SubjectSetup& setup, bool selectPerTick) {
    return std::make_unique<VectorModelSubject>(setup, selectPerTick);
}

} // namespace bench
