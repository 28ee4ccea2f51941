#pragma once
// What the three Qt peers share: a QTreeView set up as Qt's documentation advises for large
// trees (uniform row heights, no header), selection and scrolling through the view, hit-tests
// through indexAt. Each peer adds only its model: how it appends, builds, clears and finds by key.

#include "bench/subject.h"

#include <QModelIndex>
#include <QTreeView>

namespace bench {

class ItemViewSubject : public TreeSubject {
public:
    QWidget* Widget() override { return m_view; }
    QWidget* KeyTarget() override { return m_view; }
    QWidget* MouseTarget() override { return m_view->viewport(); }
    QWidget* PaintTarget() override { return m_view->viewport(); }

    void LogAppend(const QString& groupKey, const QString& key, const QString& text) override;
    void BeforeTick() override;

    void ExpandAll() override { m_view->expandAll(); }

    int RowHeight() const override;
    int TopRow() const override;
    void SelectKey(const QString& key) override { SelectAndScroll(IndexOfKey(key)); }
    ItemId SelectedItem() const override { return IdOf(m_view->currentIndex()); }
    ItemId ItemByKey(const QString& key) override { return IdOf(IndexOfKey(key)); }
    ItemId HitTest(QPoint viewportPos) const override { return IdOf(m_view->indexAt(viewportPos)); }

protected:
    // Called from the derived subject's constructor with the view it owns. `selectPerTick` defers
    // the log's selection and scrolling to the next turn of the event loop.
    void SetUpView(QTreeView* view, const SubjectSetup& setup, bool selectPerTick = false);

    // Finds the group by key in the subject's own key hash (adding the group when missing),
    // appends the entry and returns its index.
    virtual QModelIndex AppendLogEntry(const QString& groupKey, const QString& key, const QString& text) = 0;
    virtual QModelIndex IndexOfKey(const QString& key) const = 0;
    virtual ItemId IdOf(const QModelIndex& index) const = 0;

private:
    void SelectAndScroll(const QModelIndex& index);

    QTreeView* m_view = nullptr;
    bool m_selectPerTick = false;
    QString m_pendingKey; // the entry to select at the next tick
};

} // namespace bench
