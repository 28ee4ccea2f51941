#pragma once
// A tree model for tests that aborts the test run when it is handed an index it never made, one of
// a removed row, or one whose row moved since it was made; its rows can be lazy (fetched through
// fetchMore()), and it inserts, removes, moves, renames, sorts and resets as a test tells it. A test
// may also hook every call a view makes into it, to act from inside the model (delete the view,
// change rows while they are read).

#include <QAbstractItemModel>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class HostileModel : public QAbstractItemModel {
public:
    struct Item {
        quintptr id = 0;
        QString text;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> rows;
        std::vector<QString> unfetched; // rows that appear on fetchMore()
        Qt::CheckState check = Qt::Unchecked;
    };

    HostileModel() { m_items[0] = &m_root; }

    // The model's methods a view calls, each of which runs onCall first when it is set (multiData()
    // last, once it read the row).
    enum class Call { Index, Parent, RowCount, HasChildren, CanFetchMore, FetchMore, Data, SetData, Flags };
    std::function<void(Call)> onCall;

    Item* Root() { return &m_root; }
    int fetches = 0;
    mutable int reads = 0; // rows read through multiData(), as a view reads them

    // Changes, each with the model's signals.
    // An inserted row may have rows of its own to fetch.
    Item* Insert(Item* parent, int row, const QString& text, std::vector<QString> unfetched = {}) {
        beginInsertRows(IndexOf(parent), row, row);
        Item* item = Make(parent, row, text);
        item->unfetched = std::move(unfetched);
        endInsertRows();
        return item;
    }
    void Remove(Item* parent, int row) {
        beginRemoveRows(IndexOf(parent), row, row);
        Forget(parent->rows[static_cast<std::size_t>(row)].get());
        parent->rows.erase(parent->rows.begin() + row);
        endRemoveRows();
    }
    void Move(Item* from, int row, Item* to, int destination) {
        Require(beginMoveRows(IndexOf(from), row, row, IndexOf(to), destination), "a move Qt refuses");
        std::unique_ptr<Item> item = std::move(from->rows[static_cast<std::size_t>(row)]);
        from->rows.erase(from->rows.begin() + row);
        if (from == to && destination > row)
            --destination;
        item->parent = to;
        to->rows.insert(to->rows.begin() + destination, std::move(item));
        endMoveRows();
    }
    void Rename(Item* item, const QString& text) {
        item->text = text;
        const QModelIndex index = IndexOf(item);
        emit dataChanged(index, index);
    }
    // Sorts a branch by text, descending, as a layout change.
    void SortDescending(Item* parent) {
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        std::vector<Item*> items;
        for (const QModelIndex& i : before)
            items.push_back(ItemOf(i));
        std::stable_sort(parent->rows.begin(), parent->rows.end(),
                         [](const auto& a, const auto& b) { return a->text > b->text; });
        QModelIndexList after;
        for (Item* item : items)
            after << IndexOf(item);
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }
    void Reset() {
        beginResetModel();
        for (auto& item : m_root.rows)
            Forget(item.get());
        m_root.rows.clear();
        endResetModel();
    }
    // Adds a row without telling anyone (for building before a view looks).
    Item* Make(Item* parent, int row, const QString& text) {
        auto item = std::make_unique<Item>();
        item->id = ++m_lastId;
        item->text = text;
        item->parent = parent;
        Item* raw = item.get();
        m_items[raw->id] = raw;
        parent->rows.insert(parent->rows.begin() + row, std::move(item));
        return raw;
    }
    QModelIndex IndexOf(Item* item) const {
        if (item == &m_root)
            return {};
        return createIndex(RowOf(item), 0, item->id);
    }

    // The model's interface, every index checked.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        Hook(Call::Index);
        const Item* p = ItemOf(parent);
        if (row < 0 || column != 0 || row >= static_cast<int>(p->rows.size()))
            return {};
        return createIndex(row, column, p->rows[static_cast<std::size_t>(row)]->id);
    }
    QModelIndex parent(const QModelIndex& child) const override {
        Hook(Call::Parent);
        if (!child.isValid())
            return {};
        return IndexOf(ItemOf(child)->parent);
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        Hook(Call::RowCount);
        return static_cast<int>(ItemOf(parent)->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        ItemOf(parent);
        return 1;
    }
    bool hasChildren(const QModelIndex& parent = {}) const override {
        Hook(Call::HasChildren);
        const Item* p = ItemOf(parent);
        return !p->rows.empty() || !p->unfetched.empty();
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        Hook(Call::CanFetchMore);
        return !ItemOf(parent)->unfetched.empty();
    }
    void fetchMore(const QModelIndex& parent) override {
        Hook(Call::FetchMore);
        Item* p = ItemOf(parent);
        if (p->unfetched.empty())
            return;
        ++fetches;
        const std::vector<QString> texts = std::exchange(p->unfetched, {});
        const int first = static_cast<int>(p->rows.size());
        beginInsertRows(parent, first, first + static_cast<int>(texts.size()) - 1);
        for (const QString& t : texts)
            Make(p, static_cast<int>(p->rows.size()), t);
        endInsertRows();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Qt's model tester asks for the data of the invalid index; a view never does (it reads
        // through multiData(), which fails on it).
        if (!index.isValid())
            return {};
        const Item* item = ItemOf(index);
        if (role == Qt::DisplayRole)
            return item->text;
        if (role == Qt::CheckStateRole)
            return item->check;
        return {};
    }
    void multiData(const QModelIndex& index, QModelRoleDataSpan span) const override {
        Require(index.isValid(), "multiData() with an invalid index");
        ++reads;
        for (QModelRoleData& d : span)
            d.setData(data(index, d.role()));
        Hook(Call::Data);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        Hook(Call::SetData);
        Require(index.isValid(), "setData() with an invalid index");
        if (role != Qt::CheckStateRole || refuseChecks)
            return false;
        ItemOf(index)->check = value.value<Qt::CheckState>();
        emit dataChanged(index, index, {role});
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Hook(Call::Flags);
        if (!index.isValid())
            return {};
        ItemOf(index);
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    }

    bool refuseChecks = false;

private:
    void Hook(Call call) const {
        if (onCall)
            onCall(call);
    }
    static void Require(bool ok, const char* what) {
        if (!ok)
            qFatal("HostileModel: %s", what);
    }
    Item* ItemOf(const QModelIndex& index) const {
        if (!index.isValid())
            return const_cast<Item*>(&m_root);
        Require(index.model() == this, "an index of another model");
        const auto it = m_items.find(index.internalId());
        Require(it != m_items.end(), "a stale index: its row was removed");
        Require(index.column() == 0, "an index of a column it does not have");
        Require(RowOf(it->second) == index.row(), "a stale index: its row moved");
        return it->second;
    }
    int RowOf(const Item* item) const {
        const auto& rows = item->parent->rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }
    void Forget(Item* item) {
        for (auto& c : item->rows)
            Forget(c.get());
        m_items.erase(item->id);
    }

    Item m_root;
    quintptr m_lastId = 0;
    std::map<quintptr, Item*> m_items;
};
