// The model workloads on large flat models: the control through its model adapter beside QTreeView
// on the same model object. A minimal flat vector model of 10^7 rows shown, painted, scrolled to
// its end and painted, with the heap each view keeps beyond the model's own; and a
// QSortFilterProxyModel over 10^6 rows sorted, from the proxy's layoutChanged to the painted frame
// that shows the new first row.

#include "bench/flat_model.h"
#include "bench/model_subject.h"
#include "bench/workloads.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>

namespace bench {
namespace {

constexpr int kLargeRows = 10000000;
constexpr int kSortRows = 1000000;

const QString kShowScroll1e7 = QStringLiteral("model_show_scroll_1e7");
const QString kHeap1e7 = QStringLiteral("model_heap_1e7");
const QString kSort = QStringLiteral("model_sort_1e6");

const std::vector<SubjectKind> kKinds = {SubjectKind::Control, SubjectKind::ModelView};

void RunShowScroll(Figures& figures, int runs) {
    figures.Begin({kShowScroll1e7,
                   QStringLiteral("a flat vector model of 10^7 rows shown, painted, scrolled to its end and "
                                  "painted"),
                   QStringLiteral("ms")});
    figures.Begin(
        {kHeap1e7,
         QStringLiteral("the heap a view keeps for a shown flat vector model of 10^7 rows scrolled to "
                        "its end, beyond the model's own"),
         QStringLiteral("MB")});
    FlatModel model(NumberedRows(kLargeRows));
    const QString last = model.index(kLargeRows - 1, 0).data().toString();
    Alternate(kKinds, runs, [&](SubjectKind kind) {
        ModelSubject subject(kind);
        const std::size_t heapBefore = HeapInUse();
        QElapsedTimer clock;
        clock.start();
        const bool ok = subject.ShowScrolledToEnd(&model);
        figures.Add(kShowScroll1e7, kind, {clock.nsecsElapsed() / 1e6, false, 1, 1});
        const double heap = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
        figures.Add(kHeap1e7, kind, {heap / 1e6, false, 1, 1});
        if (!ok)
            figures.Flag(kShowScroll1e7, kind, QStringLiteral("no frame within a minute"));
        // The last row is in the viewport, so the top row is one of the last hundred.
        if (!subject.TopRowText().startsWith(last.left(last.size() - 2)))
            figures.Flag(kShowScroll1e7, kind, QStringLiteral("the end of the model not shown"));
    });
    figures.Print(kShowScroll1e7);
    figures.Print(kHeap1e7);
}

void RunSort(Figures& figures, int runs) {
    figures.Begin({kSort,
                   QStringLiteral("a QSortFilterProxyModel over 10^6 rows sorted: from the proxy's "
                                  "layoutChanged to the painted frame with its new first row"),
                   QStringLiteral("ms")});
    FlatModel model(NumberedRows(kSortRows));
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    Alternate(kKinds, runs, [&](SubjectKind kind) {
        // Back to the source's order while no view watches.
        proxy.sort(-1);
        QElapsedTimer clock;
        bool armed = false;
        bool sorted = false;
        // Connected before the view is given the proxy, so that the clock starts before the view
        // hears of the new order.
        const QMetaObject::Connection started =
            QObject::connect(&proxy, &QAbstractItemModel::layoutChanged, [&] {
                if (armed && !sorted) {
                    sorted = true;
                    clock.start();
                }
            });
        {
            ModelSubject subject(kind);
            subject.SetModel(&proxy);
            bool ok = subject.PaintedWhen([] { return true; });
            armed = true;
            proxy.sort(0, Qt::DescendingOrder);
            ok = subject.PaintedWhen([&] { return sorted; }) && ok;
            figures.Add(kSort, kind, {clock.nsecsElapsed() / 1e6, false, 1, 1});
            const QString first = proxy.index(0, 0).data().toString();
            if (!ok)
                figures.Flag(kSort, kind, QStringLiteral("no frame within a minute"));
            if (subject.TopRowText() != first)
                figures.Flag(kSort, kind, QStringLiteral("the sorted first row not shown on top"));
        }
        QObject::disconnect(started);
    });
    figures.Print(kSort);
}

} // namespace

void RunLargeModels(Figures& figures, int runs) {
    RunShowScroll(figures, runs);
    RunSort(figures, runs);
}

} // namespace bench
