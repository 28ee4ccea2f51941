// The lying model's rows, its honest and dishonest changes, and its answers.

#include "lyingmodel.h"

#include <QColor>
#include <algorithm>

namespace modelfuzz {

// Counts the calls of the model now on the stack: m_busy goes up for the lifetime of the object,
// and every return path takes it down again. It is a count and not a flag because calls nest, as
// when fetchMore() runs Insert().
class LyingModel::InCall {
public:
    // Takes the model as const so that the const answers, such as rowCount(), can be counted too.
    explicit InCall(const LyingModel& model) : m_model(model) { ++m_model.m_busy; }
    ~InCall() { --m_model.m_busy; }
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

private:
    const LyingModel& m_model;
};

// The same kind of scope count for the methods that send signals. An InCall is held beside it
// wherever it is used, so m_sending marks the part of the busy time in which receivers may be
// running.
class LyingModel::Sending {
public:
    explicit Sending(LyingModel& model) : m_model(model) { ++m_model.m_sending; }
    ~Sending() { --m_model.m_sending; }
    Sending(const Sending&) = delete;
    Sending& operator=(const Sending&) = delete;

private:
    LyingModel& m_model;
};

// Passes the two indexes on unchecked and changes no row, so they may name anything the caller
// likes.
void LyingModel::SendDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const InCall call(*this);
    const Sending sending(*this);
    emit dataChanged(topLeft, bottomRight);
}

LyingModel::LyingModel() {
    // The root is entered under id 0, while ItemOf() answers null for an index that carries 0: the
    // root is reached by the invalid index instead.
    m_items[0] = &m_root;
}

LyingModel::~LyingModel() = default;

// Ends the lies in the answers and the callback. The rows stay as they are, including those
// changed silently, and refuseChecks keeps its value.
void LyingModel::MakeHonest() {
    rowCountLie = 0;
    hasChildrenLies = false;
    parentLies = false;
    onCall = nullptr;
}

// Lists the rows below the root in depth-first order, each parent before its children. The
// pointers are good until a row is removed.
std::vector<LyingModel::Item*> LyingModel::Rows() {
    std::vector<Item*> rows;
    std::vector<Item*> todo{&m_root};
    while (!todo.empty()) {
        Item* item = todo.back();
        todo.pop_back();
        if (item != &m_root)
            rows.push_back(item);
        // Pushed last to first, so that the first child is popped first: a with child a1, followed
        // by b, comes out as a, a1, b.
        for (auto it = item->rows.rbegin(); it != item->rows.rend(); ++it)
            todo.push_back(it->get());
    }
    return rows;
}

LyingModel::Item* LyingModel::Make(Item* parent, int row, const QString& text) {
    auto item = std::make_unique<Item>();
    // Ids count upwards and a removed row's id is not given out again, so an old index finds no
    // item rather than a different one.
    item->id = ++m_lastId;
    item->text = text;
    item->parent = parent;
    Item* raw = item.get();
    m_items[raw->id] = raw;
    row = std::clamp(row, 0, static_cast<int>(parent->rows.size()));
    parent->rows.insert(parent->rows.begin() + row, std::move(item));
    return raw;
}

// The index carries the item's id, not its address, so ItemOf() can look up a stale index without
// touching freed memory. Null and the root both give the invalid index.
QModelIndex LyingModel::IndexOf(const Item* item) const {
    if (!item || item == &m_root)
        return {};
    return createIndex(RowOf(item), 0, item->id);
}

void LyingModel::Insert(Item* parent, int row, int count) {
    const InCall call(*this);
    const Sending sending(*this);
    if (count <= 0)
        return;
    row = std::clamp(row, 0, static_cast<int>(parent->rows.size()));
    // Qt wants the last row included: 3 rows at row 2 are announced as 2 to 4. The row is clamped
    // before this so that the announcement and Make() agree on the place.
    InQt([&] { beginInsertRows(IndexOf(parent), row, row + count - 1); });
    for (int i = 0; i < count; ++i)
        Make(parent, row + i, QStringLiteral("i%1").arg(m_lastId + 1));
    InQt([&] { endInsertRows(); });
}

void LyingModel::Remove(Item* parent, int row, int count) {
    const InCall call(*this);
    const Sending sending(*this);
    const int rows = static_cast<int>(parent->rows.size());
    row = std::clamp(row, 0, rows);
    // Cut to the rows there are: with 5 rows, a request for 4 from row 3 removes 2. Nothing is
    // announced when none remain.
    count = std::min(count, rows - row);
    if (count <= 0)
        return;
    // Taken while the row still exists. Once the removal is done, it names an id that m_items no
    // longer holds.
    m_stale = IndexOf(parent->rows[static_cast<std::size_t>(row)].get());
    InQt([&] { beginRemoveRows(IndexOf(parent), row, row + count - 1); });
    // The ids must leave m_items before the erase below destroys the items, or the map would keep
    // pointers to freed memory.
    for (int i = 0; i < count; ++i)
        Forget(parent->rows[static_cast<std::size_t>(row + i)].get());
    parent->rows.erase(parent->rows.begin() + row, parent->rows.begin() + row + count);
    InQt([&] { endRemoveRows(); });
}

// `row` must exist in `from`. `destination` follows Qt's rule: the row to insert before, counted
// while the moving row is still in its old place.
bool LyingModel::Move(Item* from, int row, Item* to, int destination) {
    const InCall call(*this);
    const Sending sending(*this);
    // Not into the row itself or below it.
    Item* moving = from->rows[static_cast<std::size_t>(row)].get();
    for (const Item* up = to; up; up = up->parent)
        if (up == moving)
            return false;
    bool begun = false;
    InQt([&] { begun = beginMoveRows(IndexOf(from), row, row, IndexOf(to), destination); });
    // Qt turns down a move that would change nothing, such as row 2 to destination 2 or 3 of the
    // same parent. No row has been touched yet, and endMoveRows() must not follow.
    if (!begun)
        return false;
    std::unique_ptr<Item> item = std::move(from->rows[static_cast<std::size_t>(row)]);
    from->rows.erase(from->rows.begin() + row);
    // Taking the row out shifts those after it up by one: moving row 1 to destination 4 inserts at
    // 3.
    if (from == to && destination > row)
        --destination;
    item->parent = to;
    to->rows.insert(to->rows.begin() + destination, std::move(item));
    InQt([&] { endMoveRows(); });
    return true;
}

void LyingModel::Rename(Item* item, const QString& text) {
    const InCall call(*this);
    const Sending sending(*this);
    item->text = text;
    const QModelIndex index = IndexOf(item);
    emit dataChanged(index, index);
}

// Reverses the branch's rows as a layout change. Without `movePersistent`, the persistent indexes
// keep their old row numbers although the rows have moved.
void LyingModel::Shuffle(Item* parent, bool movePersistent) {
    const InCall call(*this);
    const Sending sending(*this);
    ++m_layoutChange;
    // The id is kept because `parent` may dangle after the signal, while an id can be looked up
    // again.
    const quintptr id = parent->id;
    emit layoutAboutToBeChanged();
    // Whoever heard it may have changed the rows: the branch may be gone.
    const auto it = m_items.find(id);
    parent = it == m_items.end() ? nullptr : it->second;
    // Read after the signal, so that persistent indexes which receivers made on hearing it are
    // included.
    const QModelIndexList before = persistentIndexList();
    std::vector<Item*> items;
    // Items are resolved before the rows turn round, in the order of `before`. One that is gone
    // gives null, which IndexOf() makes an invalid index below, so its persistent index ends up
    // invalid.
    for (const QModelIndex& i : before)
        items.push_back(ItemOf(i));
    if (parent)
        std::reverse(parent->rows.begin(), parent->rows.end());
    if (movePersistent) {
        QModelIndexList after;
        for (Item* item : items)
            after << IndexOf(item);
        changePersistentIndexList(before, after);
    }
    // Sent even when the branch has gone, so that the layoutAboutToBeChanged() above gets its
    // partner.
    emit layoutChanged();
    --m_layoutChange;
}

void LyingModel::Reset(int rows) {
    const InCall call(*this);
    const Sending sending(*this);
    InQt([&] { beginResetModel(); });
    // Forget() covers everything below each top-level row, so clearing the root's rows afterwards
    // leaves no id of a destroyed item behind.
    for (auto& item : m_root.rows)
        Forget(item.get());
    m_root.rows.clear();
    for (int i = 0; i < rows; ++i)
        Make(&m_root, i, QStringLiteral("r%1").arg(i));
    InQt([&] { endResetModel(); });
}

// Adds a row with no signal and no begin or end call: receivers and Qt's persistent indexes are
// not told, and rowCount() simply answers differently from then on.
void LyingModel::SilentInsert(Item* parent, int row) {
    Make(parent, row, QStringLiteral("s%1").arg(m_lastId + 1));
}

// The silent counterpart of Remove(): a row out of range is ignored rather than clamped, and
// m_stale is not set.
void LyingModel::SilentRemove(Item* parent, int row) {
    if (row < 0 || row >= static_cast<int>(parent->rows.size()))
        return;
    Forget(parent->rows[static_cast<std::size_t>(row)].get());
    parent->rows.erase(parent->rows.begin() + row);
}

// The row signals are the model's private ones: sent through the meta-object, they reach every
// receiver as the model's own would, while the model's bookkeeping of persistent indexes (kept by
// the begin and end calls) sees nothing.
void LyingModel::Send(const char* signal, const QModelIndex& parent, int first, int last) {
    const InCall call(*this);
    const Sending sending(*this);
    // The signal is found by its name and argument types, so it must take an index and two ints.
    // The direct connection runs it before this call returns, while both counts are still raised.
    QMetaObject::invokeMethod(this, signal, Qt::DirectConnection, Q_ARG(QModelIndex, parent),
                              Q_ARG(int, first), Q_ARG(int, last));
}

void LyingModel::SendInserted(const QModelIndex& parent, int first, int last) {
    Send("rowsInserted", parent, first, last);
}

void LyingModel::SendRemoved(const QModelIndex& parent, int first, int last) {
    Send("rowsRemoved", parent, first, last);
}

// Announces a move from start to end while no row moves; the ranges are not checked.
// m_layoutChange is raised for both halves, as it is in Shuffle().
void LyingModel::SendMove(const QModelIndex& from, int first, int last, const QModelIndex& to, int row) {
    const InCall call(*this);
    const Sending sending(*this);
    ++m_layoutChange;
    QMetaObject::invokeMethod(this, "rowsAboutToBeMoved", Qt::DirectConnection, Q_ARG(QModelIndex, from),
                              Q_ARG(int, first), Q_ARG(int, last), Q_ARG(QModelIndex, to), Q_ARG(int, row));
    QMetaObject::invokeMethod(this, "rowsMoved", Qt::DirectConnection, Q_ARG(QModelIndex, from),
                              Q_ARG(int, first), Q_ARG(int, last), Q_ARG(QModelIndex, to), Q_ARG(int, row));
    --m_layoutChange;
}

// A layout change in which nothing changes: no row moves and no persistent index is updated
// between the two signals.
void LyingModel::SendLayoutChange() {
    const InCall call(*this);
    const Sending sending(*this);
    ++m_layoutChange;
    emit layoutAboutToBeChanged();
    emit layoutChanged();
    --m_layoutChange;
}

// Sends the first half of a reset alone. SendReset() sends the second, so a caller can leave one
// out or act between them.
void LyingModel::SendResetting() {
    const InCall call(*this);
    const Sending sending(*this);
    QMetaObject::invokeMethod(this, "modelAboutToBeReset", Qt::DirectConnection);
}

void LyingModel::SendReset() {
    const InCall call(*this);
    const Sending sending(*this);
    QMetaObject::invokeMethod(this, "modelReset", Qt::DirectConnection);
}

// --- The answers -------------------------------------------------------------------------------

QModelIndex LyingModel::index(int row, int column, const QModelIndex& parent) const {
    const InCall call(*this);
    // The callback runs before the parent is looked up, because it may change the rows; an item
    // found earlier could be gone by now. The other answers that look an item up after their
    // callback keep the same order.
    if (onCall)
        onCall(Call::Index);
    const Item* p = ItemOf(parent);
    // Checked against the real rows, not the count rowCount() claims: with 3 rows and a lie of 2,
    // rowCount() says 5 but row 4 gets an invalid index.
    if (!p || row < 0 || column != 0 || row >= static_cast<int>(p->rows.size()))
        return {};
    return createIndex(row, column, p->rows[static_cast<std::size_t>(row)]->id);
}

QModelIndex LyingModel::parent(const QModelIndex& child) const {
    const InCall call(*this);
    if (onCall)
        onCall(Call::Parent);
    const Item* item = ItemOf(child);
    if (!item || item == &m_root)
        return {};
    // Only rows at the third level or deeper are lied about: they claim to be top-level. A child
    // of a top-level row has the root as its grandparent and still gets the true answer.
    if (parentLies && item->parent->parent && item->parent->parent != &m_root)
        return {};
    return IndexOf(item->parent);
}

int LyingModel::rowCount(const QModelIndex& parent) const {
    const InCall call(*this);
    if (onCall)
        onCall(Call::RowCount);
    const Item* p = ItemOf(parent);
    if (!p)
        return 0;
    // The lie is added for every known parent, leaves included, and the result is held at 0: 3
    // rows with a lie of -5 give 0.
    return std::max(0, static_cast<int>(p->rows.size()) + rowCountLie);
}

int LyingModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool LyingModel::hasChildren(const QModelIndex& parent) const {
    const InCall call(*this);
    if (onCall)
        onCall(Call::HasChildren);
    const Item* p = ItemOf(parent);
    // Rows not yet fetched count as children, so a branch can be opened before its first fetch.
    // The lie flips the answer for an unknown parent as well.
    const bool has = p && (!p->rows.empty() || p->unfetched > 0);
    return hasChildrenLies ? !has : has;
}

bool LyingModel::canFetchMore(const QModelIndex& parent) const {
    const InCall call(*this);
    if (onCall)
        onCall(Call::CanFetchMore);
    const Item* p = ItemOf(parent);
    return p && p->unfetched > 0;
}

void LyingModel::fetchMore(const QModelIndex& parent) {
    const InCall call(*this);
    if (onCall)
        onCall(Call::FetchMore);
    Item* p = ItemOf(parent);
    if (!p || p->unfetched <= 0)
        return;
    // Set to 0 before Insert() sends its signals, so a receiver that calls fetchMore() again for
    // this item finds nothing left to fetch.
    const int count = std::exchange(p->unfetched, 0);
    // The parent index may be stale by now: the rows go under the item it names.
    Insert(p, static_cast<int>(p->rows.size()), count);
}

// Runs no callback of its own: multiData() calls it once for each role and then reports a single
// Call::Data.
QVariant LyingModel::data(const QModelIndex& index, int role) const {
    const Item* item = ItemOf(index);
    if (!item || item == &m_root)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return item->text;
    case Qt::CheckStateRole:
        return item->check;
    case Qt::DecorationRole:
        // Decoration and colour depend on the id, so a row keeps them wherever it moves: id 10 has
        // a decoration, id 7 a colour and id 35 both.
        return item->id % 5 == 0 ? QVariant(QColor(Qt::darkGreen)) : QVariant();
    case Qt::ForegroundRole:
        return item->id % 7 == 0 ? QVariant(QColor(Qt::red)) : QVariant();
    default:
        return {};
    }
}

void LyingModel::multiData(const QModelIndex& index, QModelRoleDataSpan span) const {
    const InCall call(*this);
    // The span is filled before the callback runs, so the values describe the row as it was even
    // if the callback removes it.
    for (QModelRoleData& d : span)
        d.setData(data(index, d.role()));
    if (onCall)
        onCall(Call::Data);
}

bool LyingModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const InCall call(*this);
    if (onCall)
        onCall(Call::SetData);
    Item* item = ItemOf(index);
    if (!item || item == &m_root || role != Qt::CheckStateRole || refuseChecks)
        return false;
    item->check = value.value<Qt::CheckState>();
    // Built afresh from the item, since the row number in the caller's index may be out of date.
    const QModelIndex at = IndexOf(item);
    const Sending sending(*this);
    emit dataChanged(at, at, {role});
    return true;
}

Qt::ItemFlags LyingModel::flags(const QModelIndex& index) const {
    const InCall call(*this);
    if (onCall)
        onCall(Call::Flags);
    // The invalid index stands for the root here and so gets the full flags; an index whose row is
    // gone gets none.
    if (!ItemOf(index))
        return {};
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

LyingModel::Item* LyingModel::ItemOf(const QModelIndex& index) const {
    if (!index.isValid())
        return const_cast<Item*>(&m_root);
    // Another model's index is refused before its id is read, as the same number could match a row
    // here.
    if (index.model() != this)
        return nullptr;
    const auto it = m_items.find(index.internalId());
    return it == m_items.end() || it->first == 0 ? nullptr : it->second;
}

// Searches the parent's rows, so the cost grows with the branch. The item must have a parent:
// IndexOf() keeps the root out.
int LyingModel::RowOf(const Item* item) const {
    const auto& rows = item->parent->rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

// Takes the item and all below it out of the id map but frees nothing; the parent's list owns the
// item. Call it before erasing from that list.
void LyingModel::Forget(Item* item) {
    for (auto& c : item->rows)
        Forget(c.get());
    m_items.erase(item->id);
}

} // namespace modelfuzz
