// The workloads on large trees. One session per subject and run on 1,000 roots of 1,000 children:
// the bulk add with the paint after it and the heap kept per node (the characters of keys and
// captions made afresh for the session, so that a subject's own copy or its share of them counts),
// then expanded: page-down with the paint, hit-tests checked against the expected rows, clicks with
// the event loop; then clear. And expand-all of 10^5 nodes in three levels with the paint after it.

#include "bench/workloads.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace bench {
namespace {

constexpr int kRoots = 1000;
constexpr int kChildren = 1000;
// A root's row plus its children's rows. KeyOfRow, Build and MeasureBigTree count in blocks of
// this size, so every root must have the same number of children.
constexpr int kRowsPerRoot = kChildren + 1;
constexpr int kRows = kRoots * kRowsPerRoot; // with every root expanded
constexpr QSize kTreeSize(300, 400);
// With all 1,001,000 rows, the starts lie 100,100 rows apart, which is exactly 100 roots, so each
// stretch begins on a root's row.
constexpr int kPageSegments = 10; // page-down starts at ten rows spread through the tree
constexpr int kPagesPerSegment = 20;
constexpr int kHitTests = 200000;
constexpr int kClicks = 100;

const QString kAdd = QStringLiteral("bulk_add_1e6");
const QString kHeap = QStringLiteral("heap_per_node");
const QString kPageDown = QStringLiteral("page_down_1e6");
const QString kHitTest = QStringLiteral("hit_test_1e6");
const QString kClick = QStringLiteral("click");
const QString kClear = QStringLiteral("clear_1e6");
const QString kExpandAll = QStringLiteral("expand_all_1e5");

// "R7" names a root and "R7C12" its child at position 12. The letter between the numbers keeps
// every key distinct, and KeyOfRow rebuilds the same strings from a row number, so the formats
// must stay in step.
QString RootKey(int r) {
    return QLatin1Char('R') + QString::number(r);
}
QString ChildKey(int r, int c) {
    return QLatin1Char('R') + QString::number(r) + QLatin1Char('C') + QString::number(c);
}
// The key of the node in a row of the expanded tree.
QString KeyOfRow(int row) {
    // Holds only while every root is expanded, since rows then come in blocks of 1,001. Row 2005
    // gives r = 2 and c = 3; c = 0 is the root itself, so the child is number 2 and the key
    // "R2C2".
    const int r = row / kRowsPerRoot;
    const int c = row % kRowsPerRoot;
    return c == 0 ? RootKey(r) : ChildKey(r, c - 1);
}

// Lists the nodes depth first, each root directly before its children, with the level as the first
// field. This is also the row order of the expanded tree, which KeyOfRow depends on.
std::vector<BulkNode> MakeBigTree() {
    std::vector<BulkNode> nodes;
    nodes.reserve(static_cast<std::size_t>(kRoots) * kRowsPerRoot);
    for (int r = 0; r < kRoots; ++r) {
        nodes.push_back({0, RootKey(r), QStringLiteral("Root ") + QString::number(r)});
        for (int c = 0; c < kChildren; ++c)
            nodes.push_back({1, ChildKey(r, c), QStringLiteral("Child ") + QString::number(c)});
    }
    return nodes;
}

// Adds the nodes until done or over the phase's budget; returns how many were added.
std::int64_t Build(TreeSubject& subject, const std::vector<BulkNode>& nodes, bool& capped) {
    const PhaseClock clock;
    std::int64_t done = 0;
    subject.BulkBegin();
    for (const BulkNode& node : nodes) {
        subject.BulkAdd(node);
        // A phase stops between roots, so a capped tree stays whole.
        if (++done % kRowsPerRoot == 0 && clock.OverBudget(done)) {
            // The budget may run out just as the last root is finished; the tree is then complete
            // and does not count as capped.
            capped = done < static_cast<std::int64_t>(nodes.size());
            break;
        }
    }
    // Reached after an early stop too, so each BulkBegin has its BulkEnd.
    subject.BulkEnd();
    return done;
}

// sendEvent delivers the event before it returns and takes no ownership, so events on the stack
// suffice. A paint that the key schedules still waits for the event loop, which the caller has to
// turn.
void SendKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void SendClick(QWidget* target, QPoint pos) {
    const QPointF local(pos);
    const QPointF global(target->mapToGlobal(pos));
    // The second button argument is the state of the buttons after the event: left held for the
    // press, none for the release below.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Page-down through the expanded tree, ten stretches of twenty pages each, every page painted.
Sample PageDown(Figures& figures, SubjectKind kind, TreeSubject& subject, int rows) {
    double seconds = 0;
    std::int64_t done = 0;
    int unmoved = 0;
    Ticker ticker(subject);
    for (int segment = 0; segment < kPageSegments; ++segment) {
        // The division comes first, which keeps the product below `rows`. For 1,001,000 rows,
        // segment 3 starts at row 300,300, the root "R300".
        subject.SelectKey(KeyOfRow(rows / kPageSegments * segment));
        // The jump to the new start is painted before the clock starts, so only the page-downs are
        // timed.
        QApplication::processEvents();
        const PhaseClock clock;
        for (int page = 0; page < kPagesPerSegment; ++page) {
            const ItemId before = subject.SelectedItem();
            SendKey(subject.KeyTarget(), Qt::Key_PageDown);
            ticker.Tick();
            // An unchanged selection means the key did nothing, for example at the end of the
            // tree; such pages would make the mean look too fast, so they are counted and flagged.
            unmoved += subject.SelectedItem() == before ? 1 : 0;
            ++done;
        }
        seconds += clock.Seconds();
    }
    ticker.Report(figures, kPageDown, kind);
    if (unmoved > 0)
        figures.Flag(kPageDown, kind,
                     QStringLiteral("%1 page-downs left the selection where it was").arg(unmoved));
    return {seconds * 1e6 / static_cast<double>(done), false, done, done};
}

// Hit-tests over the rows of the viewport in the middle of the tree, each checked afterwards.
Sample HitTest(Figures& figures, SubjectKind kind, TreeSubject& subject, int rows) {
    // Selecting the middle row scrolls the tree there. Click runs after this and relies on the
    // same scroll position.
    subject.SelectKey(KeyOfRow(rows / 2));
    QApplication::processEvents();
    const int rowHeight = subject.RowHeight();
    // Read only after the events were processed, when the jump has taken effect; the expected
    // items below are counted from this row.
    const int top = subject.TopRow();
    QWidget* viewport = subject.MouseTarget();
    // Counts whole rows only. A row cut off at the bottom is left out, so each tested y falls
    // within one of the expected rows.
    const int shownRows = viewport->height() / rowHeight;
    const int x = viewport->width() / 2;
    std::vector<ItemId> hits(kHitTests);
    std::int64_t done = 0;
    bool capped = false;
    const PhaseClock clock;
    for (int i = 0; i < kHitTests; ++i) {
        // Steps of 37 pixels, wrapped at the last whole row, spread the points over the rows
        // instead of repeating one. With 19 rows of 20 pixels, i = 11 gives 407 % 380 = 27, in row
        // 1. The largest product, 199,999 * 37, fits an int.
        hits[static_cast<std::size_t>(i)] = subject.HitTest(QPoint(x, (i * 37) % (shownRows * rowHeight)));
        // Looking at the clock only once in 1,000 hit-tests keeps its cost out of a figure given
        // in nanoseconds.
        if (++done % 1000 == 0 && clock.OverBudget(done)) {
            capped = done < kHitTests;
            break;
        }
    }
    // Taken before the expected items are looked up by key, so that the check adds nothing to the
    // time.
    const double seconds = clock.Seconds();
    std::vector<ItemId> expected(static_cast<std::size_t>(shownRows));
    for (int r = 0; r < shownRows; ++r)
        expected[static_cast<std::size_t>(r)] = subject.ItemByKey(KeyOfRow(top + r));
    int wrong = 0;
    // Repeats the formula of the timed loop to find each point's row again; the two must be
    // changed together. Only the first `done` entries were filled when the phase was capped.
    for (std::int64_t i = 0; i < done; ++i) {
        const int y = static_cast<int>((i * 37) % (shownRows * rowHeight));
        wrong +=
            hits[static_cast<std::size_t>(i)] != expected[static_cast<std::size_t>(y / rowHeight)] ? 1 : 0;
    }
    if (wrong > 0)
        figures.Flag(kHitTest, kind,
                     QStringLiteral("%1 of %2 hit-tests on the wrong row").arg(wrong).arg(done));
    return {seconds * 1e9 / static_cast<double>(done), capped, done, kHitTests};
}

// Left clicks on two rows in turn, the event loop after each; each click must select its row.
Sample Click(Figures& figures, SubjectKind kind, TreeSubject& subject) {
    const int rowHeight = subject.RowHeight();
    const int top = subject.TopRow();
    QWidget* viewport = subject.MouseTarget();
    // Counted from the top of the viewport. Because the rows alternate, a click that does nothing
    // leaves the other row selected and is counted as wrong.
    const int rowsClicked[2] = {2, 5};
    // Looked up once before the clock starts, which assumes that the clicks do not scroll the
    // view.
    const ItemId items[2] = {subject.ItemByKey(KeyOfRow(top + rowsClicked[0])),
                             subject.ItemByKey(KeyOfRow(top + rowsClicked[1]))};
    std::vector<ItemId> selected(kClicks);
    Ticker ticker(subject);
    const PhaseClock clock;
    for (int i = 0; i < kClicks; ++i) {
        // Aims at the middle of the row: with rows of 20 pixels, row 5 is clicked at y = 110.
        SendClick(viewport, QPoint(viewport->width() / 2, rowsClicked[i % 2] * rowHeight + rowHeight / 2));
        ticker.Tick();
        selected[static_cast<std::size_t>(i)] = subject.SelectedItem();
    }
    const double seconds = clock.Seconds();
    ticker.Report(figures, kClick, kind);
    int wrong = 0;
    for (int i = 0; i < kClicks; ++i)
        wrong += selected[static_cast<std::size_t>(i)] != items[i % 2] ? 1 : 0;
    if (wrong > 0)
        figures.Flag(kClick, kind,
                     QStringLiteral("%1 of %2 clicks did not select their row").arg(wrong).arg(kClicks));
    return {seconds * 1e6 / kClicks, false, kClicks, kClicks};
}

// The order of the phases matters: the heap is read before anything is expanded, the page-downs
// and hit-tests need the expanded tree, the clicks use the position the hit-tests left, and
// clearing comes last.
void MeasureBigTree(Figures& figures, SubjectKind kind) {
    const std::unique_ptr<TreeSubject> subject = ShowSubject(kind, {kTreeSize, BenchFont(), false});
    // Read before the nodes are made, so that strings a subject shares with them count towards its
    // heap.
    const std::size_t heapBefore = HeapInUse();
    std::vector<BulkNode> nodes = MakeBigTree();
    const std::int64_t planned = static_cast<std::int64_t>(nodes.size());
    // Started after the nodes were made, so their strings are not part of the add time.
    const PhaseClock addClock;
    bool capped = false;
    const std::int64_t added = Build(*subject, nodes, capped);
    QApplication::processEvents();
    // The figure is for the whole tree; a capped build's is its mean per node times the nodes.
    figures.Add(kAdd, kind,
                {addClock.Seconds() * static_cast<double>(planned) / static_cast<double>(added), capped,
                 added, planned});
    std::vector<BulkNode>().swap(nodes); // what the subject shares of the strings stays
    // Subtracted as doubles because the unsigned values would wrap around if the heap had shrunk.
    const double heap = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    figures.Add(kHeap, kind, {heap / static_cast<double>(added), capped, added, planned});

    subject->ExpandAll();
    QApplication::processEvents();
    // Build stops only between roots, so this covers every added node. A build capped at 300 roots
    // gives 300,300 rows, and the later phases stay within them.
    const int rows = static_cast<int>(added / kRowsPerRoot) * kRowsPerRoot;
    figures.Add(kPageDown, kind, PageDown(figures, kind, *subject, rows));
    figures.Add(kHitTest, kind, HitTest(figures, kind, *subject, rows));
    figures.Add(kClick, kind, Click(figures, kind, *subject));

    // Scaled to the whole tree in the same way as the add: clearing 300,300 of 1,001,000 nodes in
    // 0.3 s is reported as 1 s.
    const PhaseClock clearClock;
    subject->Clear();
    QApplication::processEvents();
    figures.Add(kClear, kind,
                {clearClock.Seconds() * static_cast<double>(planned) / static_cast<double>(added), capped,
                 added, planned});
}

} // namespace

void RunBigTree(Figures& figures, const Options& options) {
    const QString tree = QStringLiteral("%1 roots of %2 children").arg(kRoots).arg(kChildren);
    const Workload workloads[] = {
        {kAdd, QStringLiteral("bulk add of %1 with the paint after it").arg(tree), QStringLiteral("s")},
        {kHeap,
         QStringLiteral("heap kept per node of the same tree, characters of keys and captions included"),
         QStringLiteral("bytes")},
        {kPageDown,
         QStringLiteral("page-down with the paint, %1 x %2 pages from rows spread through the expanded tree "
                        "(10^6 rows)")
             .arg(kPageSegments)
             .arg(kPagesPerSegment),
         QStringLiteral("us per page")},
        {kHitTest,
         QStringLiteral(
             "hit-test in the viewport at the middle of 10^6 rows, checked against the expected row"),
         QStringLiteral("ns per hit-test")},
        {kClick, QStringLiteral("left click on a row, the event loop and paint after it (10^6 rows)"),
         QStringLiteral("us per click")},
        {kClear, QStringLiteral("clear of %1 with the paint after it").arg(tree), QStringLiteral("s")},
    };
    // Every workload is begun before the first run, because one session adds figures to all of
    // them.
    for (const Workload& w : workloads)
        figures.Begin(w);
    const std::vector<SubjectKind> kinds = {SubjectKind::Control, SubjectKind::TreeWidget,
                                            SubjectKind::StandardModel, SubjectKind::VectorModel,
                                            SubjectKind::Floor};
    Alternate(kinds, options.runs, [&](SubjectKind kind) { MeasureBigTree(figures, kind); });
    for (const Workload& w : workloads)
        figures.Print(w.name);
}

// Builds 50 * (1 + 40 * (1 + 49)) = 100,050 nodes. The list is made once and shared by all
// subjects and runs, since no heap is measured here.
void RunExpandAll(Figures& figures, const Options& options) {
    constexpr int kTop = 50;
    constexpr int kMiddle = 40;
    constexpr int kLeaves = 49;
    std::vector<BulkNode> nodes;
    for (int t = 0; t < kTop; ++t) {
        nodes.push_back({0, RootKey(t), QStringLiteral("Root ") + QString::number(t)});
        for (int m = 0; m < kMiddle; ++m) {
            const QString middle = ChildKey(t, m);
            nodes.push_back({1, middle, QStringLiteral("Child ") + QString::number(m)});
            for (int l = 0; l < kLeaves; ++l)
                nodes.push_back({2, middle + QLatin1Char('L') + QString::number(l),
                                 QStringLiteral("Leaf ") + QString::number(l)});
        }
    }
    figures.Begin({kExpandAll,
                   QStringLiteral("expand-all of %1 nodes (%2 x %3 x %4) with the paint after it")
                       .arg(nodes.size())
                       .arg(kTop)
                       .arg(kMiddle)
                       .arg(kLeaves),
                   QStringLiteral("ms")});
    const std::vector<SubjectKind> kinds = {SubjectKind::Control, SubjectKind::TreeWidget,
                                            SubjectKind::StandardModel, SubjectKind::VectorModel,
                                            SubjectKind::Floor};
    Alternate(kinds, options.runs, [&](SubjectKind kind) {
        const std::unique_ptr<TreeSubject> subject = ShowSubject(kind, {kTreeSize, BenchFont(), false});
        subject->BulkBegin();
        for (const BulkNode& node : nodes)
            subject->BulkAdd(node);
        subject->BulkEnd();
        // Paints the collapsed tree first, so that the clock covers only the expanding and the
        // frame after it.
        QApplication::processEvents();
        Ticker ticker(*subject);
        const PhaseClock clock;
        subject->ExpandAll();
        ticker.Tick();
        figures.Add(kExpandAll, kind, {clock.Seconds() * 1e3, false, 1, 1});
        ticker.Report(figures, kExpandAll, kind);
    });
    figures.Print(kExpandAll);
}

} // namespace bench
