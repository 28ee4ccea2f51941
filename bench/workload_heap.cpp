// The heap kept per stored node at 10^7 nodes (10^4 roots of 999 children), measured as the heap
// per node of 10^6 is (workload_tree.cpp): the heap in use after a shown tree was filled in bulk,
// less the heap before, over the nodes, the characters of keys and captions included. Keys and
// captions are made node by node and dropped after each call, so whatever a subject keeps of them
// (its own copy or its share of the caller's) counts and nothing else does. Only the control and
// the floor: the Qt peers would need gigabytes at this size.

#include "bench/workloads.h"

#include <QApplication>

namespace bench {
namespace {

const QString kHeap1e7 = QStringLiteral("heap_per_node_1e7");
constexpr int kRoots = 10000;
constexpr int kChildren = 999;
constexpr QSize kTreeSize(300, 400);

double HeapPerNode(SubjectKind kind) {
    const std::unique_ptr<TreeSubject> subject = ShowSubject(kind, {kTreeSize, BenchFont(), false});
    const std::size_t before = HeapInUse();
    BulkFillRoots(*subject, kRoots, kChildren);
    const double heap = static_cast<double>(HeapInUse()) - static_cast<double>(before);
    return heap / (kRoots * (kChildren + 1.0));
}

} // namespace

void RunHeap(Figures& figures, const Options& options) {
    figures.Begin(
        {kHeap1e7,
         QStringLiteral("heap kept per node of %1 roots of %2 children filled in bulk, characters of "
                        "keys and captions included")
             .arg(kRoots)
             .arg(kChildren),
         QStringLiteral("bytes")});
    const int runs = options.quick ? 1 : 3;
    Alternate({SubjectKind::Control, SubjectKind::Floor}, runs, [&](SubjectKind kind) {
        figures.Add(kHeap1e7, kind, {HeapPerNode(kind), false, 1, 1});
    });
    figures.Print(kHeap1e7);
}

} // namespace bench
