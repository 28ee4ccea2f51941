// Browsing a long flat list whose rows are computed: the control with virtual children from a
// RowSource that makes each caption from its position (10^8 rows, and 10^4 to see that the size
// costs nothing), beside QTreeView over a minimal flat vector model (10^6 rows, the most such a
// model holds without gigabytes of captions; 10^4 beside the control's 10^4), its captions built
// before the model is shown. One figure per run: the list given to the view and painted, End,
// Home, then 100 page-downs, each key with the paint after it (Home comes first because a
// page-down at the end of the list has nowhere to go). The control's heap after the browse, less
// the heap of the shown empty tree, is a figure of its own. The first row is made current in
// either, as focus would.

#include "bench/flat_model.h"
#include "bench/workloads.h"
#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QTreeView>
#include <cstdio>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::RowSource;
using OndoTreeView::TreeView;

constexpr QSize kTreeSize(300, 400);
constexpr int kPages = 100;

const QString kBrowse1e8 = QStringLiteral("virtual_browse_1e8");
const QString kBrowse1e4 = QStringLiteral("virtual_browse_1e4");
const QString kHeap1e8 = QStringLiteral("virtual_heap_1e8");

// Each row's caption made from its position when the tree asks for it.
class NumberedSource final : public RowSource {
public:
    void row(const Node&, int position, Row& row) const override {
        row.text = QStringLiteral("Row ") + QString::number(position);
    }
};

// The shown view of one subject, counting the paints of its viewport.
class BrowseView : public QObject {
public:
    explicit BrowseView(SubjectKind kind) {
        if (kind == SubjectKind::Control) {
            m_tree = new TreeView;
            m_widget = m_tree;
        } else {
            m_view = new QTreeView;
            m_view->setUniformRowHeights(true);
            m_view->setHeaderHidden(true);
            m_widget = m_view;
        }
        m_widget->setFont(BenchFont());
        m_widget->resize(kTreeSize);
        m_widget->viewport()->installEventFilter(this);
        m_widget->show();
        QApplication::processEvents();
    }
    ~BrowseView() override { delete m_widget; }

    // The rows given to the view, the first made current as focus makes it (QTreeView's keys
    // start from its first row when no index is current; the control's from none).
    void Show(RowSource* source, int count) {
        m_tree->setVirtualChildren(Node(), source, count);
        m_tree->nodeAtRow(0).setSelected(true);
    }
    void Show(QAbstractItemModel* model) {
        m_view->setModel(model);
        m_view->setCurrentIndex(model->index(0, 0));
    }

    // The key pressed and released, then the event loop turned until the viewport painted; false
    // when it did not within a minute.
    bool Key(Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(m_widget, &release);
        return Painted();
    }
    bool Painted() {
        const QDeadlineTimer deadline(60000);
        const int before = m_paints;
        m_widget->viewport()->update();
        while (m_paints == before) {
            if (deadline.hasExpired())
                return false;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }
    // The row of the selected node or current index; -1 for none.
    int SelectedRow() const {
        return m_tree ? m_tree->rowOf(m_tree->selectedNode()) : m_view->currentIndex().row();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    TreeView* m_tree = nullptr;
    QTreeView* m_view = nullptr;
    QAbstractScrollArea* m_widget = nullptr;
    int m_paints = 0;
};

// One browse; the control's heap goes to `heap` when it is not null.
void Browse(Figures& figures, const QString& workload, SubjectKind kind, int rows, QAbstractItemModel* model,
            double* heap) {
    BrowseView view(kind);
    NumberedSource source;
    const std::size_t heapBefore = HeapInUse();
    QElapsedTimer clock;
    clock.start();
    if (kind == SubjectKind::Control)
        view.Show(&source, rows);
    else
        view.Show(model);
    bool ok = view.Painted();
    ok = view.Key(Qt::Key_End) && ok;
    const bool atEnd = view.SelectedRow() == rows - 1;
    ok = view.Key(Qt::Key_Home) && ok;
    int unmoved = 0;
    for (int page = 0; page < kPages; ++page) {
        const int before = view.SelectedRow();
        ok = view.Key(Qt::Key_PageDown) && ok;
        unmoved += view.SelectedRow() == before ? 1 : 0;
    }
    figures.Add(workload, kind, {clock.nsecsElapsed() / 1e6, false, 1, 1});
    if (heap)
        *heap = (static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore)) / 1e3;
    if (!ok)
        figures.Flag(workload, kind, QStringLiteral("a step without a paint within a minute"));
    if (!atEnd)
        figures.Flag(workload, kind, QStringLiteral("End did not select the last row"));
    if (unmoved > 0)
        figures.Flag(workload, kind,
                     QStringLiteral("%1 page-downs left the selection where it was").arg(unmoved));
}

void RunBrowse(Figures& figures, const Options& options, const QString& workload, int controlRows,
               int peerRows) {
    figures.Begin({workload,
                   QStringLiteral("%1 computed rows (the control's virtual children; QTreeView: %2 rows of a "
                                  "flat vector model) shown, End, Home, %3 page-downs, each painted")
                       .arg(controlRows)
                       .arg(peerRows)
                       .arg(kPages),
                   QStringLiteral("ms")});
    FlatModel model(NumberedRows(peerRows));
    const bool heapToo = workload == kBrowse1e8;
    Alternate({SubjectKind::Control, SubjectKind::VectorModel}, options.runs, [&](SubjectKind kind) {
        double heap = 0;
        const bool control = kind == SubjectKind::Control;
        Browse(figures, workload, kind, control ? controlRows : peerRows, &model, control ? &heap : nullptr);
        if (control && heapToo)
            figures.Add(kHeap1e8, kind, {heap, false, 1, 1});
    });
    figures.Print(workload);
}

} // namespace

void RunVirtual(Figures& figures, const Options& options) {
    figures.Begin({kHeap1e8,
                   QStringLiteral("the control's heap after the browse of 10^8 virtual rows, less the shown "
                                  "empty tree's"),
                   QStringLiteral("kB"), true});
    RunBrowse(figures, options, kBrowse1e8, 100000000, 1000000);
    figures.Print(kHeap1e8);
    RunBrowse(figures, options, kBrowse1e4, 10000, 10000);
    const double big = figures.Median(kBrowse1e8, SubjectKind::Control);
    const double small = figures.Median(kBrowse1e4, SubjectKind::Control);
    std::printf("  control: the browse of 10^8 rows takes %.2f times the browse of 10^4 (goal <= 1.5); "
                "%.2f times QTreeView's of 10^6 (goal <= 0.5)\n\n",
                big / small, big / figures.Median(kBrowse1e8, SubjectKind::VectorModel));
}

} // namespace bench
