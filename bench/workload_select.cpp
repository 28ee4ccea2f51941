// Selecting many rows at once, by the user's keys and clicks, in ExtendedSelection: the control
// beside QTreeView over the minimal flat vector model (uniform row heights, the model filled
// before the view is given it), each gesture a real key or mouse event on the view followed by
// the event loop until the viewport painted its frame.
// - Ctrl+A on 10^6 shown rows, and Shift+End from the top row of 10^6 rows.
// - Ctrl+A on a virtual branch of 10^8 and of 10^4 computed rows: the control alone, the two
//   sizes alternating, since a selection kept as ranges should not care how many rows it covers.
// - A Ctrl+click on a list of 2 x 10^5 rows of which every second one is selected (10^5 ranges,
//   made by code in one call), against the same Ctrl+click with nothing selected (the floor of
//   the table); QTreeView with the same ranges beside them.
// - A plain click that clears those 10^5 ranges, against QTreeView whose selection model holds
//   the same ranges, made as one QItemSelection.
// Every gesture is checked afterwards: the rows it should have selected are selected.

#include "bench/flat_model.h"
#include "bench/shownview.h"
#include "bench/workloads.h"
#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/selection.h>
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>
#include <cstdio>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::NodeRange;
using OndoTreeView::NodeSelection;
using OndoTreeView::RowSource;
using OndoTreeView::TreeView;

constexpr int kFlatRows = 1000000;
constexpr int kVirtualLarge = 100000000;
constexpr int kVirtualSmall = 10000;
constexpr int kRangeRows = 200000; // every second one selected: 10^5 ranges
constexpr int kGestures = 5;       // timed Ctrl+A, Shift+End and clearing clicks per run
// Timed Ctrl+clicks per run, an even number so the selection ends as it began; a subject stops
// at an even number once over the phase's budget, since ten microseconds a click need many clicks
// for a steady figure and QTreeView's take milliseconds.
constexpr int kCtrlClicks = 400;
constexpr int kClickedRow = 5; // an odd row, so not among the selected ones

const QString kSelectAll1e6 = QStringLiteral("select_all_1e6");
const QString kShiftEnd1e6 = QStringLiteral("shift_end_1e6");
const QString kSelectAll1e8 = QStringLiteral("select_all_1e8");
const QString kSelectAll1e4 = QStringLiteral("select_all_1e4");
const QString kCtrlClick = QStringLiteral("ctrl_click_ranges_1e5");
const QString kClickClear = QStringLiteral("click_clear_ranges_1e5");

// Each row's caption made from its position when the tree asks for it.
class NumberedSource final : public RowSource {
public:
    void row(const Node&, int position, Row& row) const override {
        row.text = QStringLiteral("Row ") + QString::number(position);
    }
};

// One shown view in ExtendedSelection, counting the paints of its viewport.
class SelectSubject : public ShownView {
public:
    // The middle of the caption of a row in the viewport.
    virtual QPoint RowPoint(int row) const = 0;
    virtual qint64 SelectedCount() const = 0;
    virtual bool IsRowSelected(int row) const = 0;
    virtual int CurrentRow() const = 0;
    // Selects rows 0, 2, 4, ... below `rows` alone by code, in one call, as a program restores a
    // selection. (Selecting the same ranges again on top of a QItemSelectionModel's selection
    // takes it a time that grows with the square of their number, so the old selection goes.)
    virtual void SelectEverySecondRow(int rows) = 0;
};

// The control, its rows stored root nodes or the virtual rows of a source.
class ControlSubject final : public SelectSubject {
public:
    // `rows` root nodes, added before the tree is shown.
    explicit ControlSubject(int rows) {
        for (int i = 0; i < rows; ++i)
            m_tree.addNode(Node(), QString(), QStringLiteral("Row ") + QString::number(i));
        SetUp();
    }
    ControlSubject(RowSource* source, int rows) {
        m_tree.setVirtualChildren(Node(), source, rows);
        SetUp();
    }

    QPoint RowPoint(int row) const override { return m_tree.visualRect(m_tree.nodeAtRow(row)).center(); }
    qint64 SelectedCount() const override { return m_tree.selectionCount(); }
    bool IsRowSelected(int row) const override { return m_tree.isSelected(m_tree.nodeAtRow(row)); }
    int CurrentRow() const override { return m_tree.rowOf(m_tree.currentNode()); }
    void SelectEverySecondRow(int rows) override {
        NodeSelection ranges;
        ranges.reserve(rows / 2 + 1);
        for (int row = 0; row < rows; row += 2)
            ranges.append(NodeRange{Node(), row, row});
        m_tree.select(ranges, QItemSelectionModel::ClearAndSelect);
    }

private:
    void SetUp() {
        m_tree.setSelectionMode(TreeView::ExtendedSelection);
        Show(&m_tree);
    }

    TreeView m_tree;
};

// QTreeView over the flat vector model, as Qt's documentation advises for long lists.
class PeerSubject final : public SelectSubject {
public:
    explicit PeerSubject(FlatModel* model) : m_model(model) {
        m_view.setUniformRowHeights(true);
        m_view.setHeaderHidden(true);
        m_view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view.setModel(model);
        Show(&m_view);
    }

    QPoint RowPoint(int row) const override { return m_view.visualRect(m_model->index(row, 0)).center(); }
    qint64 SelectedCount() const override {
        qint64 count = 0;
        for (const QItemSelectionRange& range : m_view.selectionModel()->selection())
            count += range.height();
        return count;
    }
    bool IsRowSelected(int row) const override {
        return m_view.selectionModel()->isSelected(m_model->index(row, 0));
    }
    int CurrentRow() const override { return m_view.currentIndex().row(); }
    void SelectEverySecondRow(int rows) override {
        QItemSelection selection;
        selection.reserve(rows / 2 + 1);
        for (int row = 0; row < rows; row += 2) {
            const QModelIndex index = m_model->index(row, 0);
            selection.append(QItemSelectionRange(index, index));
        }
        m_view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

private:
    FlatModel* m_model;
    QTreeView m_view;
};

std::unique_ptr<SelectSubject> MakeFlat(SubjectKind kind, int rows, FlatModel* model) {
    if (kind == SubjectKind::VectorModel)
        return std::make_unique<PeerSubject>(model);
    return std::make_unique<ControlSubject>(rows);
}

// Turns the event loop once, which paints what the last gesture scheduled; a gesture that
// scheduled no paint is flagged and its viewport painted now, so the figure still holds a frame.
void Paint(Figures& figures, const QString& workload, SubjectKind kind, SelectSubject& subject) {
    const int before = subject.Paints();
    QApplication::processEvents();
    if (subject.Paints() == before) {
        figures.Flag(workload, kind, QStringLiteral("a gesture scheduled no paint"));
        subject.Viewport()->repaint();
    }
}

// A gesture and its frame; the milliseconds they took.
template <class F>
double Timed(Figures& figures, const QString& workload, SubjectKind kind, SelectSubject& subject,
             F&& gesture) {
    QElapsedTimer clock;
    clock.start();
    gesture();
    Paint(figures, workload, kind, subject);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void Click(SelectSubject& subject, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(subject.Viewport(), Qt::LeftButton, modifiers, subject.RowPoint(row));
}

// Ctrl+A from a single selected top row, `kGestures` times; the mean of a run.
Sample SelectAll(Figures& figures, const QString& workload, SubjectKind kind, SelectSubject& subject,
                 qint64 rows) {
    double ms = 0;
    int wrong = 0;
    for (int i = 0; i < kGestures; ++i) {
        Click(subject, 0);
        QApplication::processEvents();
        ms += Timed(figures, workload, kind, subject,
                    [&] { QTest::keyClick(subject.Widget(), Qt::Key_A, Qt::ControlModifier); });
        wrong += subject.SelectedCount() == rows ? 0 : 1;
    }
    if (wrong > 0)
        figures.Flag(workload, kind,
                     QStringLiteral("%1 of %2 Ctrl+A left rows unselected").arg(wrong).arg(kGestures));
    return {ms / kGestures, false, kGestures, kGestures};
}

// Shift+End from the top row, clicked after Home brought it back into view, `kGestures` times.
Sample ShiftEnd(Figures& figures, SubjectKind kind, SelectSubject& subject, int rows) {
    double ms = 0;
    int wrong = 0;
    for (int i = 0; i < kGestures; ++i) {
        QTest::keyClick(subject.Widget(), Qt::Key_Home);
        QApplication::processEvents();
        Click(subject, 0);
        QApplication::processEvents();
        ms += Timed(figures, kShiftEnd1e6, kind, subject,
                    [&] { QTest::keyClick(subject.Widget(), Qt::Key_End, Qt::ShiftModifier); });
        wrong += subject.SelectedCount() == rows && subject.CurrentRow() == rows - 1 ? 0 : 1;
    }
    if (wrong > 0)
        figures.Flag(kShiftEnd1e6, kind,
                     QStringLiteral("%1 of %2 Shift+End did not select every row to the last")
                         .arg(wrong)
                         .arg(kGestures));
    return {ms / kGestures, false, kGestures, kGestures};
}

void RunFlat(Figures& figures, const Options& options) {
    figures.Begin({kSelectAll1e6,
                   QStringLiteral("Ctrl+A on %1 shown rows with the paint (QTreeView: a flat vector model)")
                       .arg(kFlatRows),
                   QStringLiteral("ms")});
    figures.Begin({kShiftEnd1e6,
                   QStringLiteral("Shift+End from the top row of %1 rows with the paint").arg(kFlatRows),
                   QStringLiteral("ms")});
    figures.SetGoal(kSelectAll1e6, QStringLiteral("best_peer"), 0.1);
    figures.SetGoal(kShiftEnd1e6, QStringLiteral("best_peer"), 0.1);
    FlatModel model(NumberedRows(kFlatRows));
    Alternate({SubjectKind::Control, SubjectKind::VectorModel}, options.runs, [&](SubjectKind kind) {
        const std::unique_ptr<SelectSubject> subject = MakeFlat(kind, kFlatRows, &model);
        figures.Add(kSelectAll1e6, kind, SelectAll(figures, kSelectAll1e6, kind, *subject, kFlatRows));
        figures.Add(kShiftEnd1e6, kind, ShiftEnd(figures, kind, *subject, kFlatRows));
    });
    figures.Print(kSelectAll1e6);
    figures.Print(kShiftEnd1e6);
}

void RunVirtualSelectAll(Figures& figures, const Options& options) {
    const struct {
        const QString& workload;
        int rows;
    } sizes[] = {{kSelectAll1e8, kVirtualLarge}, {kSelectAll1e4, kVirtualSmall}};
    for (const auto& size : sizes)
        figures.Begin({size.workload,
                       QStringLiteral("Ctrl+A on %1 virtual rows of a row source with the paint (the control "
                                      "alone)")
                           .arg(size.rows),
                       QStringLiteral("ms"), true});
    figures.SetGoal(kSelectAll1e8, kSelectAll1e4, 1.5);
    NumberedSource source;
    // The two sizes alternate as subjects do, so the machine's moods fall on both.
    for (int run = 0; run < options.runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            const auto& size = sizes[(run + i) % 2];
            ControlSubject subject(&source, size.rows);
            figures.Add(size.workload, SubjectKind::Control,
                        SelectAll(figures, size.workload, SubjectKind::Control, subject, size.rows));
        }
    }
    figures.Print(kSelectAll1e8);
    figures.Print(kSelectAll1e4);
    std::printf("  control: Ctrl+A on 10^8 virtual rows takes %.2f times Ctrl+A on 10^4 (goal <= 1.5)\n\n",
                figures.GoalRatio(kSelectAll1e8));
}

// Ctrl+clicks on an unselected row and back, each with its frame; microseconds per click. Odd
// clicks select the row, even ones deselect it again.
Sample CtrlClicks(Figures& figures, SubjectKind kind, SelectSubject& subject, qint64 selectedBefore) {
    // A pair untimed first: the first frames of a new view draw what no later one does (fonts,
    // the selected row's look), and the goal sets this figure against the control's own.
    for (int i = 0; i < 2; ++i) {
        Click(subject, kClickedRow, Qt::ControlModifier);
        QApplication::processEvents();
    }
    double ms = 0;
    int wrong = 0;
    int done = 0;
    const PhaseClock clock;
    while (done < kCtrlClicks && !(done % 2 == 0 && clock.OverBudget(done))) {
        ms += Timed(figures, kCtrlClick, kind, subject,
                    [&] { Click(subject, kClickedRow, Qt::ControlModifier); });
        wrong += subject.IsRowSelected(kClickedRow) == (done % 2 == 0) ? 0 : 1;
        ++done;
    }
    if (subject.SelectedCount() != selectedBefore)
        figures.Flag(kCtrlClick, kind, QStringLiteral("the Ctrl+clicks changed other rows' selection"));
    if (wrong > 0)
        figures.Flag(kCtrlClick, kind,
                     QStringLiteral("%1 of %2 Ctrl+clicks did not toggle their row").arg(wrong).arg(done));
    return {ms * 1e3 / done, done < kCtrlClicks, done, kCtrlClicks};
}

// Plain clicks on one row, each after the 10^5 ranges were selected again untimed; milliseconds
// per click.
Sample ClearingClicks(Figures& figures, SubjectKind kind, SelectSubject& subject) {
    double ms = 0;
    int wrong = 0;
    for (int i = 0; i < kGestures; ++i) {
        subject.SelectEverySecondRow(kRangeRows);
        QApplication::processEvents();
        ms += Timed(figures, kClickClear, kind, subject, [&] { Click(subject, kClickedRow); });
        wrong += subject.SelectedCount() == 1 && subject.IsRowSelected(kClickedRow) ? 0 : 1;
    }
    if (wrong > 0)
        figures.Flag(kClickClear, kind,
                     QStringLiteral("%1 of %2 clicks did not leave their row alone selected")
                         .arg(wrong)
                         .arg(kGestures));
    return {ms / kGestures, false, kGestures, kGestures};
}

void RunRanges(Figures& figures, const Options& options) {
    figures.Begin({kCtrlClick,
                   QStringLiteral("Ctrl+click with the paint on a list of %1 rows, every second one selected "
                                  "(floor: the control, nothing selected)")
                       .arg(kRangeRows),
                   QStringLiteral("us per click")});
    figures.Begin({kClickClear,
                   QStringLiteral("a click clearing %1 selected ranges of %2 rows, with the paint")
                       .arg(kRangeRows / 2)
                       .arg(kRangeRows),
                   QStringLiteral("ms")});
    figures.SetGoal(kCtrlClick, QStringLiteral("floor"), 1.2);
    figures.SetGoal(kClickClear, QStringLiteral("best_peer"), 0.1);
    FlatModel model(NumberedRows(kRangeRows));
    Alternate({SubjectKind::Control, SubjectKind::Floor, SubjectKind::VectorModel}, options.runs,
              [&](SubjectKind kind) {
                  const std::unique_ptr<SelectSubject> subject = MakeFlat(kind, kRangeRows, &model);
                  qint64 selected = 0;
                  if (kind != SubjectKind::Floor) {
                      subject->SelectEverySecondRow(kRangeRows);
                      QApplication::processEvents();
                      selected = subject->SelectedCount();
                      if (selected != kRangeRows / 2)
                          figures.Flag(kCtrlClick, kind,
                                       QStringLiteral("the ranges selected by code are wrong"));
                  }
                  figures.Add(kCtrlClick, kind, CtrlClicks(figures, kind, *subject, selected));
                  if (kind != SubjectKind::Floor)
                      figures.Add(kClickClear, kind, ClearingClicks(figures, kind, *subject));
              });
    figures.Print(kCtrlClick);
    figures.Print(kClickClear);
}

} // namespace

void RunSelect(Figures& figures, const Options& options) {
    RunFlat(figures, options);
    RunVirtualSelectAll(figures, options);
    RunRanges(figures, options);
}

} // namespace bench
