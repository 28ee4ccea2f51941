// QTreeView over QStandardItemModel as a benchmark peer, set up as Qt's experts set it up: uniform
// row heights, bulk content built on detached items and appended with one appendRows, and a QHash
// from key to item.

#include "bench/subject_itemview.h"

#include <QHash>
#include <QStandardItemModel>

namespace bench {
namespace {

class StandardModelSubject final : public ItemViewSubject {
public:
    explicit StandardModelSubject(const SubjectSetup& setup) {
        m_view.setModel(&m_model);
        SetUpView(&m_view, setup);
    }

    void BulkAdd(const BulkNode& node) override {
        auto* item = new QStandardItem(node.text); // owned by its parent, or by m_roots until BulkEnd
        m_items.insert(node.key, item);
        if (QStandardItem* parent = m_parents.ParentOf(node.depth))
            parent->appendRow(item);
        else
            m_roots.append(item);
        m_parents.Added(node.depth, item);
    }
    void BulkEnd() override {
        m_model.invisibleRootItem()->appendRows(m_roots);
        m_roots.clear();
        m_parents.Clear();
    }

    void Clear() override {
        m_model.clear();
        m_items.clear();
    }
    bool InsertRoot(int position, const QString& key, const QString& text) override {
        auto* item = new QStandardItem(text); // owned by the model
        m_items.insert(key, item);
        m_model.insertRow(position, item);
        return true;
    }
    void RemoveRoot(int position, const QString& key) override {
        m_items.remove(key);
        m_model.removeRow(position);
    }

protected:
    QModelIndex AppendLogEntry(const QString& groupKey, const QString& key, const QString& text) override {
        QStandardItem*& group = m_items[groupKey];
        if (!group) {
            group = new QStandardItem(groupKey); // owned by the model
            m_model.appendRow(group);
        }
        auto* entry = new QStandardItem(text); // owned by its group
        group->appendRow(entry);
        m_items.insert(key, entry);
        return m_model.indexFromItem(entry);
    }
    // Through the model, not QStandardItem::index(): items appended under a parent that was still
    // detached never learn their model (Qt 6.4), though the model finds them.
    QModelIndex IndexOfKey(const QString& key) const override {
        return m_model.indexFromItem(m_items.value(key));
    }
    ItemId IdOf(const QModelIndex& index) const override {
        return reinterpret_cast<ItemId>(m_model.itemFromIndex(index));
    }

private:
    QStandardItemModel m_model; // declared before the view, which goes first
    QTreeView m_view;
    QHash<QString, QStandardItem*> m_items;
    QList<QStandardItem*> m_roots;             // during a bulk build: the detached roots
    PreorderParents<QStandardItem*> m_parents; // during a bulk build
};

} // namespace

std::unique_ptr<TreeSubject> MakeStandardModelSubject(const SubjectSetup& setup) {
    return std::make_unique<StandardModelSubject>(setup);
}

} // namespace bench
