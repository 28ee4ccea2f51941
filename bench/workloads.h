#pragma once
// The tree benchmark's workloads. Each adds its figures, one workload at a time, and prints them.

#include "bench/harness.h"

#include <functional>

namespace bench {

struct Options {
    int runs = 5;
    bool quick = false; // fewer runs and smaller logs, to check the benchmark itself
};

// The events window's font: what every subject draws with.
QFont BenchFont();

// The log pattern with a turn of the event loop every `tickEvery` appends.
void RunLog(Figures& figures, const Options& options, int tickEvery);
// One run of the log pattern for one subject; failed checks are flagged on `workload`.
Sample MeasureLogOnce(Figures& figures, const QString& workload, SubjectKind kind, int entries,
                      int tickEvery);
// The same with `prepare` called on the subject, filled, before the timed appends (a filter set).
Sample MeasureLogOnce(Figures& figures, const QString& workload, SubjectKind kind, int entries, int tickEvery,
                      const std::function<void(TreeSubject&)>& prepare);
// Filters on a tree of 100 x 100 x 100 nodes: a filter text typed key by key and cleared, each with
// its paint, beside QTreeView over a recursive QSortFilterProxyModel; and the log appending with a
// filter standing.
void RunFilter(Figures& figures, const Options& options);
// One session per subject and run on 1,000 roots of 1,000 children: bulk add and the heap kept per
// node, then, expanded, page-down, hit-test and click, then clear.
void RunBigTree(Figures& figures, const Options& options);
// Expand-all of 10^5 nodes in three levels, with the paint after it.
void RunExpandAll(Figures& figures, const Options& options);
// One node inserted at the top and at the end of 10^6 shown root nodes, each with its paint.
void RunInsert(Figures& figures, const Options& options);
// The heap kept per node of a tree of 10^7 nodes filled in bulk.
void RunHeap(Figures& figures, const Options& options);
// A list of 10^8 (and 10^4) computed rows shown as virtual children and browsed with the keys.
void RunVirtual(Figures& figures, const Options& options);
// Selecting many rows by keys and clicks in ExtendedSelection: Ctrl+A and Shift+End on 10^6 rows,
// Ctrl+A on 10^8 and 10^4 virtual rows, and a Ctrl+click and a clearing click among 10^5 selected
// ranges, each with its paint.
void RunSelect(Figures& figures, const Options& options);
// A linked toggle of a shown parent of 10^5 descendants by code, with its paint, beside
// QTreeWidget's auto-tristate items.
void RunChecks(Figures& figures, const Options& options);
// findNodes() read to its end over 10^6 collapsed nodes, 1 % of them matching, against a plain loop
// over the same captions.
void RunFind(Figures& figures, const Options& options);
// The control through its model adapter beside QTreeView on the same models: folders of the file
// system model opened and expanded, a QStandardItemModel of 10^6 rows shown, scrolled, changed, and
// the large flat models of RunLargeModels().
void RunModels(Figures& figures, const Options& options);
// The same on large flat models: 10^7 rows shown and scrolled, with the heap of each view, and a
// sort proxy over 10^6 rows sorted.
void RunLargeModels(Figures& figures, int runs);
// The program's main window opened with "&New..." and closed, over and over: the heap kept per cycle,
// the Events log's new entries left out.
void RunWindows(Figures& figures, const Options& options);
// The view's saved state of 101,000 expanded nodes: saved, restored into a fresh tree, and its bytes.
void RunState(Figures& figures, const Options& options);
// The resident set after clearing a shown tree of 10^7 nodes; run in a process of its own.
void RunMemory(Figures& figures, const Options& options);

} // namespace bench
