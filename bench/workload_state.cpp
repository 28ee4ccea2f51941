// The view's saved state on 1,000 roots of 100 children with a leaf each, every root and child
// expanded (101,000 expanded nodes): saveState() of the shown tree, and restoreState() of those
// bytes into a fresh tree built the same way and collapsed, with the paint after it; beside them the
// bytes the state takes per expanded node. The control's own figures: no peer saves a state. Each
// restore is checked: the fresh tree shows every row the saved one showed.

#include "bench/workloads.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QTest>
#include <cstdio>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::TreeView;

constexpr int kRoots = 1000;
constexpr int kChildren = 100;
constexpr int kExpanded = kRoots * (kChildren + 1);
constexpr QSize kTreeSize(300, 400);

const QString kSave = QStringLiteral("state_save_expanded_1e5");
const QString kRestore = QStringLiteral("state_restore_expanded_1e5");
const QString kBytes = QStringLiteral("state_bytes_per_expanded_node");

// The tree, shown; every root and child expanded when `expand`. Keys name the roots only, so that
// the children are named by their way down.
std::unique_ptr<TreeView> Build(bool expand) {
    auto tree = std::make_unique<TreeView>();
    tree->setFont(BenchFont());
    tree->resize(kTreeSize);
    for (int r = 0; r < kRoots; ++r) {
        const Node root = tree->addNode(Node(), QLatin1Char('R') + QString::number(r),
                                        QStringLiteral("Folder ") + QString::number(r));
        for (int c = 0; c < kChildren; ++c) {
            const Node child = tree->addNode(root, {}, QStringLiteral("Item ") + QString::number(c));
            tree->addNode(child, {}, QStringLiteral("leaf"));
            if (expand)
                child.setExpanded(true);
        }
        if (expand)
            root.setExpanded(true);
    }
    tree->show();
    static_cast<void>(QTest::qWaitForWindowExposed(tree.get()));
    QApplication::processEvents();
    return tree;
}

void MeasureState(Figures& figures, SubjectKind kind) {
    const std::unique_ptr<TreeView> saved = Build(true);
    PhaseClock saving;
    const QByteArray state = saved->saveState();
    figures.Add(kSave, kind, {saving.Seconds() * 1e3, false, 1, 1});
    figures.Add(kBytes, kind, {double(state.size()) / kExpanded, false, 1, 1});

    const std::unique_ptr<TreeView> fresh = Build(false);
    PhaseClock restoring;
    const bool restored = fresh->restoreState(state);
    fresh->viewport()->repaint();
    figures.Add(kRestore, kind, {restoring.Seconds() * 1e3, false, 1, 1});
    if (!restored || fresh->rowCount() != saved->rowCount())
        figures.Flag(kRestore, kind,
                     QStringLiteral("the restored tree shows %1 rows of %2")
                         .arg(fresh->rowCount())
                         .arg(saved->rowCount()));
}

} // namespace

void RunState(Figures& figures, const Options& options) {
    figures.Begin(
        {kSave, QStringLiteral("saveState() of 101,000 expanded nodes"), QStringLiteral("ms"), true});
    figures.Begin({kRestore,
                   QStringLiteral("restoreState() of 101,000 expanded nodes into a fresh collapsed tree, "
                                  "with the paint after it"),
                   QStringLiteral("ms"), true});
    figures.Begin({kBytes, QStringLiteral("bytes of the saved state per expanded node"),
                   QStringLiteral("bytes"), true});
    Alternate({SubjectKind::Control}, options.runs, [&](SubjectKind kind) { MeasureState(figures, kind); });
    figures.Print(kSave);
    figures.Print(kRestore);
    figures.Print(kBytes);
}

} // namespace bench
