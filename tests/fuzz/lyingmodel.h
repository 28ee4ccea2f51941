#pragma once
// A tree model for the model fuzzer's hostile phases. It never fails whatever it is asked (an index
// it never made, of a removed row or of another model reads as no row), and misbehaves as told:
// rowCount() and hasChildren() lie, signals go out of their pairs with any parent and any rows,
// rows change without a word or with layoutChanged() but no persistent index moved, and a hook
// runs inside every method a view calls. Made honest again, it behaves as a model should.

#include <QAbstractItemModel>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace modelfuzz {

class LyingModel : public QAbstractItemModel {
public:
    struct Item {
        quintptr id = 0;
        QString text;
        Item* parent = nullptr;
        std::vector<std::unique_ptr<Item>> rows;
        int unfetched = 0; // rows that appear on fetchMore()
        Qt::CheckState check = Qt::Unchecked;
    };
    // The methods a view calls; the hook runs first in each (last in multiData(), once the row is
    // read), told which.
    enum class Call { Index, Parent, RowCount, HasChildren, CanFetchMore, FetchMore, Data, SetData, Flags };

    LyingModel();
    ~LyingModel() override;

    // The lies, all off when honest.
    int rowCountLie = 0;          // added to every rowCount() (never below 0)
    bool hasChildrenLies = false; // hasChildren() answers the opposite
    bool parentLies = false;      // parent() answers the invalid index for rows two levels deep
    bool refuseChecks = false;    // setData() refuses
    std::function<void(Call)> onCall;
    // The model's own methods in progress (its changes as well): a test must not destroy the model
    // while one runs.
    int Busy() const { return m_busy; }
    // Inside one of Qt's calls that begin or end a change: Qt's bookkeeping of persistent indexes
    // then calls the model and cannot take rows changed under it, which no model could survive.
    bool InQtChange() const { return m_qtChange > 0; }
    // Between the two signals of a move or a layout change: a change sent there would come
    // between them for the receivers connected after the one that reacts.
    bool InLayoutChange() const { return m_layoutChange > 0; }
    // Sending a signal, of a change or a lie: its receivers are still hearing it.
    bool IsSending() const { return m_sending > 0; }
    void MakeHonest();

    Item* Root() { return &m_root; }
    // Every row, in depth-first order, the root excluded.
    std::vector<Item*> Rows();
    Item* Make(Item* parent, int row, const QString& text); // without a word
    QModelIndex IndexOf(const Item* item) const;
    // An index this model made once, of a row since removed.
    QModelIndex StaleIndex() const { return m_stale; }

    // Changes told as a model should.
    void Insert(Item* parent, int row, int count);
    void Remove(Item* parent, int row, int count);
    bool Move(Item* from, int row, Item* to, int destination);
    void Rename(Item* item, const QString& text);
    void Shuffle(Item* parent, bool movePersistent); // reorders a branch as a layout change
    void Reset(int rows);
    // Changes without a word.
    void SilentInsert(Item* parent, int row);
    void SilentRemove(Item* parent, int row);
    // Signals alone, with whatever parent and rows they are given.
    void SendInserted(const QModelIndex& parent, int first, int last);
    void SendRemoved(const QModelIndex& parent, int first, int last);
    // A move or a layout change, its two signals sent together: Qt's own selection model keeps
    // what it saved at the first for the second, and reads freed indexes when they come apart.
    void SendMove(const QModelIndex& from, int first, int last, const QModelIndex& to, int row);
    void SendLayoutChange();
    void SendResetting();
    void SendReset();
    void SendDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    void multiData(const QModelIndex& index, QModelRoleDataSpan span) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Counts a method in progress for as long as it lives.
    class InCall;
    // Counts a signal being sent for as long as it lives.
    class Sending;
    // Runs one of Qt's begin or end calls, counted.
    template <class F> void InQt(F&& call) {
        ++m_qtChange;
        call();
        --m_qtChange;
    }
    Item* ItemOf(const QModelIndex& index) const; // null for no row of this model
    int RowOf(const Item* item) const;
    void Forget(Item* item);
    void Send(const char* signal, const QModelIndex& parent, int first, int last);

    Item m_root;
    quintptr m_lastId = 0;
    std::map<quintptr, Item*> m_items;
    QModelIndex m_stale;
    mutable int m_busy = 0;
    int m_qtChange = 0;
    int m_layoutChange = 0;
    int m_sending = 0;
};

} // namespace modelfuzz
