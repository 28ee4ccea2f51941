// The part of the Qt peers that is the view (subject_itemview.h): its set-up, selection and
// scrolling, now or at the next tick, and where its rows are.

#include "bench/subject_itemview.h"

#include <QHeaderView>
#include <QScrollBar>

namespace bench {

void ItemViewSubject::SetUpView(QTreeView* view, const SubjectSetup& setup, bool selectPerTick) {
    m_view = view;
    m_selectPerTick = selectPerTick;
    // One height for every row spares the view a size hint per row in layout and scrolling.
    m_view->setUniformRowHeights(true);
    m_view->setHeaderHidden(true);
    m_view->setFont(setup.font);
    m_view->resize(setup.size);
}

void ItemViewSubject::LogAppend(const QString& groupKey, const QString& key, const QString& text) {
    const QModelIndex entry = AppendLogEntry(groupKey, key, text);
    if (m_selectPerTick)
        m_pendingKey = key;
    else
        SelectAndScroll(entry);
}

void ItemViewSubject::BeforeTick() {
    // The user sees the same frames: only the last entry of a tick is ever shown selected.
    if (!m_pendingKey.isNull()) {
        SelectAndScroll(IndexOfKey(m_pendingKey));
        m_pendingKey = QString();
    }
}

int ItemViewSubject::RowHeight() const {
    const QModelIndex first = m_view->model()->index(0, 0);
    return first.isValid() ? m_view->visualRect(first).height() : m_view->sizeHintForRow(0);
}

int ItemViewSubject::TopRow() const {
    const int value = m_view->verticalScrollBar()->value();
    return m_view->verticalScrollMode() == QAbstractItemView::ScrollPerItem
               ? value
               : value / std::max(1, RowHeight());
}

void ItemViewSubject::SelectAndScroll(const QModelIndex& index) {
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

} // namespace bench
