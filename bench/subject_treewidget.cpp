// QTreeWidget as a benchmark peer, set up as Qt's experts set it up: uniform row heights, bulk
// content built on detached items and handed to the widget with one addTopLevelItems, and a
// QHash from key to item, since the widget finds no item by key.

#include "bench/subject_itemview.h"

#include <QHash>
#include <QTreeWidget>

namespace bench {
namespace {

// The widget's index of an item is protected; the subject needs it to select through the view.
class KeyedTreeWidget : public QTreeWidget {
public:
    using QTreeWidget::indexFromItem;
};

class TreeWidgetSubject final : public ItemViewSubject {
public:
    explicit TreeWidgetSubject(const SubjectSetup& setup) { SetUpView(&m_widget, setup); }

    void BulkAdd(const BulkNode& node) override {
        auto* item = new QTreeWidgetItem; // owned by its parent, or by m_roots until BulkEnd
        item->setText(0, node.text);
        m_items.insert(node.key, item);
        if (QTreeWidgetItem* parent = m_parents.ParentOf(node.depth))
            parent->addChild(item);
        else
            m_roots.append(item);
        m_parents.Added(node.depth, item);
    }
    void BulkEnd() override {
        m_widget.addTopLevelItems(m_roots);
        m_roots.clear();
        m_parents.Clear();
    }

    void Clear() override {
        m_widget.clear();
        m_items.clear();
    }
    bool InsertRoot(int position, const QString& key, const QString& text) override {
        auto* item = new QTreeWidgetItem; // owned by the widget
        item->setText(0, text);
        m_items.insert(key, item);
        m_widget.insertTopLevelItem(position, item);
        return true;
    }
    void RemoveRoot(int position, const QString& key) override {
        m_items.remove(key);
        delete m_widget.takeTopLevelItem(position);
    }

protected:
    QModelIndex AppendLogEntry(const QString& groupKey, const QString& key, const QString& text) override {
        QTreeWidgetItem*& group = m_items[groupKey];
        if (!group) {
            group = new QTreeWidgetItem; // owned by the widget
            group->setText(0, groupKey);
            m_widget.addTopLevelItem(group);
        }
        auto* entry = new QTreeWidgetItem; // owned by its group
        entry->setText(0, text);
        group->addChild(entry);
        m_items.insert(key, entry);
        return m_widget.indexFromItem(entry);
    }
    QModelIndex IndexOfKey(const QString& key) const override {
        QTreeWidgetItem* item = m_items.value(key);
        return item ? m_widget.indexFromItem(item) : QModelIndex();
    }
    // The widget's model keeps the item in its indexes.
    ItemId IdOf(const QModelIndex& index) const override {
        return index.isValid() ? reinterpret_cast<ItemId>(index.internalPointer()) : 0;
    }

private:
    KeyedTreeWidget m_widget;
    QHash<QString, QTreeWidgetItem*> m_items;
    QList<QTreeWidgetItem*> m_roots;             // during a bulk build: the detached roots
    PreorderParents<QTreeWidgetItem*> m_parents; // during a bulk build
};

} // namespace

std::unique_ptr<TreeSubject> MakeTreeWidgetSubject(const SubjectSetup& setup) {
    return std::make_unique<TreeWidgetSubject>(setup);
}

} // namespace bench
