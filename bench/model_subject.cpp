// The views of the model workloads (model_subject.h).

#include "bench/model_subject.h"
#include "bench/workloads.h"
#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTreeView>

namespace bench {
namespace {
constexpr QSize kTreeSize(300, 400);
} // namespace

// Only one of the two branches sets its pointers; the others stay null, and the later methods test
// m_adapter or m_tree to tell which view they drive.
ModelSubject::ModelSubject(SubjectKind kind) {
    if (kind == SubjectKind::Control) {
        m_tree = new OndoTreeView::TreeView;
        m_adapter = new OndoTreeView::ModelAdapter(m_tree);
        m_widget = m_tree;
    } else {
        m_view = new QTreeView;
        m_view->setUniformRowHeights(true);
        m_view->setHeaderHidden(true);
        m_widget = m_view;
    }
    m_widget->setFont(BenchFont());
    m_widget->resize(kTreeSize);
    // A scroll area draws its contents on the viewport, so paint events arrive there; installing
    // the filter before show() lets the first paint count too.
    m_widget->viewport()->installEventFilter(this);
    m_widget->show();
    QApplication::processEvents();
}

ModelSubject::~ModelSubject() {
    // m_widget is the same object as m_tree or m_view, so this one delete covers either kind.
    delete m_widget;
}

void ModelSubject::SetModel(QAbstractItemModel* model, const QModelIndex& root) {
    if (m_adapter) {
        m_adapter->setModel(model);
        if (root.isValid())
            m_adapter->setRootIndex(root);
    } else {
        // The model goes first because QTreeView accepts a root index only from its current model;
        // an invalid root shows the whole model.
        m_view->setModel(model);
        m_view->setRootIndex(root);
    }
}

void ModelSubject::Expand(const QModelIndex& index) {
    if (m_adapter)
        m_adapter->nodeOf(index).setExpanded(true);
    else
        m_view->expand(index);
}

void ModelSubject::ScrollToEnd() {
    if (m_adapter)
        m_tree->verticalScrollBar()->setValue(m_tree->verticalScrollBar()->maximum());
    else
        m_view->scrollToBottom();
}

bool ModelSubject::ShowScrolledToEnd(QAbstractItemModel* model) {
    SetModel(model);
    bool ok = PaintedWhen([] { return true; });
    ScrollToEnd();
    // The wait stands left of && so that the scrolled frame is awaited even when the first one
    // failed.
    return PaintedWhen([] { return true; }) && ok;
}

int ModelSubject::ShownRows() const {
    return m_tree ? m_tree->rowCount() : -1;
}

QString ModelSubject::TopRowText() const {
    if (m_tree)
        return m_tree->firstVisibleNode().text();
    return m_view->indexAt(QPoint(1, 1)).data().toString();
}

bool ModelSubject::PaintedWhen(const std::function<bool()>& done) {
    // One 60-second deadline covers both loops, so time spent waiting for `done` leaves less for
    // the paint.
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Counted only once `done` holds, so earlier paints don't qualify: with 7 so far, the loop
    // below ends at 8.
    const int before = m_paints;
    m_widget->viewport()->update();
    while (m_paints == before) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool ModelSubject::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint)
        ++m_paints;
    return false;
}

} // namespace bench
