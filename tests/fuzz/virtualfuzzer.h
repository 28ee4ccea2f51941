#pragma once
// The tree view's fuzzer for virtual branches: a seeded run of operations over a tree that holds
// branches of rows answered by hostile sources, one of them nested in a row of another. Each
// source's table of rows is the record the tree must agree with. Inside its answers a source
// inserts, removes, moves (within its branch and to another), changes and resets rows, telling the
// tree, which applies the change once the answer is done; or it replaces itself, or destroys the
// view with deleteLater(). Between answers the fuzzer sends real input (keys, type-ahead, clicks,
// label edits), makes the calls of Qt's tree views, paints, searches, reads the rows through
// assistive technology, holds rows as nodes and acts on them, changes the rows as a caller would,
// nests a branch in a row, and destroys sources. After each operation the tree must agree with the
// tables: every branch's count, the rows' captions and keys, the place of every row held as a
// node, the keys found, the selection and expansion kept across a change, and the store's sums;
// and now and then the window's pixels, which must be those of a fresh paint. Each table row keeps
// whether it is selected: the selection calls set the flags as they select rows by position, the
// rows' changes carry them (rows inserted and reset unselected, moved rows keeping theirs), and
// the tree's selection() must name exactly the flagged rows; after the user's input the tables take
// the tree's selection.

#include "fuzzdice.h"

#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/treeview.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

namespace fuzz {

struct VirtualFuzzOptions {
    std::uint32_t seed = 0;
    int ops = 3000;
    bool trace = false;
    double hostility = 0.05; // the chance that an answer changes the rows or the tree
};

class VirtualFuzzer {
public:
    explicit VirtualFuzzer(const VirtualFuzzOptions& options);
    ~VirtualFuzzer();
    VirtualFuzzer(const VirtualFuzzer&) = delete;
    VirtualFuzzer& operator=(const VirtualFuzzer&) = delete;

    // Runs every operation; false at the first disagreement, which Failure() describes.
    bool Run();
    QString Failure() const { return m_failure; }
    // What the run did, for its log.
    QString Describe() const;

private:
    struct Row {
        QString text;
        QString key; // unique in the run
        bool hasChildren = false;
        bool enabled = true;
        bool selectable = true;
        bool selected = false;
    };
    using Table = std::vector<Row>;
    class HostileSource;
    // A branch of virtual rows: its owner (null: the tree's top level is never one here), its
    // source and the source's table as the tree knows it.
    struct Branch {
        OndoTreeView::Node owner;
        std::shared_ptr<HostileSource> source;
        Table rows;
    };

    void CreateView();
    void DropView();
    Row MakeRow();
    // A new source of `count` rows for `branch`, told to the tree; inside an answer it takes over
    // when the tree applies it.
    void NewSource(Branch& branch, int count);
    int IndexOf(const Branch* branch) const;

    // What a source answers, and what it does inside its answer.
    void Answer(Branch& branch, int position, OndoTreeView::RowSource::Row& row);
    int KeyAnswer(Branch& branch, const QString& key);
    int PrefixAnswer(Branch& branch, const QString& prefix, int from);
    // Inside an answer: a change of the rows, a new source or the view deleted later. The source
    // answers from its table as the tree knows it until the tree applies the change: the new
    // tables take over in a call queued just before the tree's own.
    void Hostile(Branch& branch);

    // The changes of the rows as a source makes them: the tables in `tables` (one per branch, in
    // the order of m_branches) first, then the tree told.
    void RandomChange(std::vector<Table>& tables, int branch);
    void Insert(std::vector<Table>& tables, int b, int position, int count);
    void Remove(std::vector<Table>& tables, int b, int position, int count);
    void Move(std::vector<Table>& tables, int b, int position, int count, int to, int destination);
    void Change(std::vector<Table>& tables, int b, int position, int count);
    void Reset(std::vector<Table>& tables, int b, int count);
    std::vector<Table> Tables() const;
    void TakeTables(const std::vector<Table>& tables);
    // Makes `tables` the sources' own before the tree is told of a change made outside an answer.
    void Publish(const std::vector<Table>& tables);

    // The operations.
    void OpInput();
    void OpLabelEdit();
    void OpViewCall(); // the calls of Qt's tree views
    void OpReadAll();
    void OpPaint();
    void OpFind();
    void OpAccessibility();
    void OpHold();
    void OpActOnHeld();
    void OpChangeRows();
    void OpRefusedMoves();
    void OpNest();
    void OpDestroySource();
    void OpResize();
    void OpSelect(); // a selection call over the branches' rows, in a mode that selects many

    // Runs the queued changes with the sources calm, so that the tree has caught up with them;
    // forgets the branches whose owner went.
    void Settle();
    bool Check();
    // The tree's selection agrees with itself and names rows of the branches in their bounds; with
    // `adopt` the tables take it, else it must be the tables' flags.
    bool CheckSelection(bool adopt);
    // Under linked checks every parent, stored or a row of a branch, shows what its children give
    // it, each child read from the store without making records for the rows.
    bool CheckLinkedChecks();
    // While the fuzzer tells the tree of its own change, the source answers calmly: under linked
    // checks the tree reads the branch's rows then, and a change made in that answer would be
    // told in the middle of the caller's.
    struct Telling {
        explicit Telling(VirtualFuzzer& f) : fuzzer(f), was(f.m_telling) { f.m_telling = true; }
        ~Telling() { fuzzer.m_telling = was; }
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;
        VirtualFuzzer& fuzzer;
        bool was;
    };
    bool m_telling = false;
    bool Expect(bool ok, const QString& what);
    void Say(const QString& text);

    VirtualFuzzOptions m_options;
    Dice m_dice;
    std::unique_ptr<QWidget> m_window;
    QPointer<OndoTreeView::TreeView> m_view;
    std::vector<std::unique_ptr<Branch>> m_branches;
    std::vector<std::shared_ptr<HostileSource>> m_spent; // sources replaced, kept while the tree may ask
    std::vector<OndoTreeView::Node> m_held;              // rows held as nodes
    QString m_failure;
    QStringList m_trail;
    int m_serial = 0;
    int m_op = 0;
    bool m_calm = false;              // the sources change nothing inside their answers
    bool m_pending = false;           // a change told inside an answer is not applied yet
    bool m_selectionUncertain = true; // the operation left the selection to the tree
    // Counts for the log.
    int m_answers = 0, m_hostile = 0, m_viewsDeleted = 0, m_sourcesDestroyed = 0, m_checks = 0, m_moves = 0,
        m_edits = 0;
};

} // namespace fuzz
