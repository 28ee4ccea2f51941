#pragma once
// The tree view's fuzzer for virtual branches: a seeded run of operations over a tree that holds a
// branch of rows answered by a hostile source. The source's table of rows is the record the tree
// must agree with; inside its answers the source inserts, removes, moves, changes and resets its
// own rows (telling the tree, which applies the change once the answer is done), replaces itself,
// or destroys the view with deleteLater(). Between answers the fuzzer sends real input, paints,
// searches, reads the rows through assistive technology, holds rows as nodes and acts on them,
// changes the rows as a caller would, and destroys the source. After each operation the tree must
// agree with the table: the branch's count, the rows' captions and keys, the place, selection and
// expansion of every row held as a node, the keys found, and the store's own sums.

#include "fuzzdice.h"

#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/treeview.h>

#include <QPointer>
#include <QString>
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

    // The source's answer at `position`, and what it does inside it (HostileSource calls these).
    void Answer(int position, OndoTreeView::RowSource::Row& row);
    int KeyAnswer(const QString& key);
    int PrefixAnswer(const QString& prefix, int from);

private:
    struct Row {
        QString text;
        QString key; // unique in the run
        bool hasChildren = false;
        bool enabled = true;
        bool selectable = true;
    };
    class HostileSource;

    void CreateView();
    // A new source of `count` rows for the branch, told to the tree; inside an answer it takes
    // over when the tree applies it.
    void NewSource(int count);
    OndoTreeView::Node Branch() const { return m_branch; }
    bool Alive() const { return !m_view.isNull(); }
    Row MakeRow();

    using Table = std::vector<Row>;
    // The changes of the rows, as the source makes them: `table` first, then the tree told.
    void Insert(Table& table, int position, int count);
    void Remove(Table& table, int position, int count);
    void Move(Table& table, int position, int count, int destination);
    void Change(Table& table, int position, int count);
    void Reset(Table& table, int count);
    void RandomChange(Table& table);
    // Inside an answer: a change of the rows, a new source or the view deleted later. The source
    // answers from its table as the tree knows it until the tree applies the change: the new table
    // takes over in a call queued just before the tree's own.
    void Hostile();

    // The operations.
    void OpInput();
    void OpPaint();
    void OpFind();
    void OpAccessibility();
    void OpHold();
    void OpActOnHeld();
    void OpChangeRows();
    void OpRefusedMoves();
    void OpDestroySource();
    void OpResize();

    // Runs the deferred changes with the source calm, so that the tree has caught up with it.
    void Settle();
    bool Check();
    bool Expect(bool ok, const QString& what);
    void Say(const QString& text);

    VirtualFuzzOptions m_options;
    Dice m_dice;
    std::unique_ptr<QWidget> m_window;
    QPointer<OndoTreeView::TreeView> m_view;
    OndoTreeView::Node m_branch;             // the stored node whose children are the source's rows
    std::shared_ptr<HostileSource> m_source; // the branch's source
    std::vector<std::shared_ptr<HostileSource>> m_spent; // sources replaced, kept while the tree may ask
    Table m_rows;                                        // the source's table, as the tree knows it
    std::vector<OndoTreeView::Node> m_held;              // rows held as nodes
    QString m_failure;
    QStringList m_trail;
    int m_serial = 0;
    int m_op = 0;
    bool m_calm = false;    // the source changes nothing inside its answers
    bool m_pending = false; // a change told inside an answer is not applied yet
    // Counts for the log.
    int m_answers = 0, m_hostile = 0, m_viewsDeleted = 0, m_sourcesDestroyed = 0, m_checks = 0;
};

} // namespace fuzz
