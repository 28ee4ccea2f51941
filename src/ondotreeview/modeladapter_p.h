#pragma once
// The model adapter's inside (modeladapter.h), shared by its files: the rows read and followed
// (modeladapter.cpp) and the selection kept in step with a selection model
// (modeladapter_selection.cpp). Every call out of the adapter runs through Out().

#include "ondotreeview/callout.h"
#include "ondotreeview/lifeline.h"
#include "ondotreeview/nodepath.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/modeladapter.h>
#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/selection.h>
#include <OndoTreeView/treeview.h>

#include <QItemSelectionModel>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace OndoTreeView {

class LabelEditEvent;

namespace adapter {
// The decorations' images, one per distinct icon. They belong to the view, which may draw them
// until it is destroyed, whether the adapter goes first or with it.
class ModelIcons;
// The way to an expanded row from the top level: each step's position and caption, by which the
// row is found again after a reset (nodepath.h).
using Path = NodePath;
} // namespace adapter

struct ModelAdapter::Private {
    // What became of the adapter across one call out of it.
    enum class Outcome { Steady, Reshaped, Gone };
    // Where a parent index of the model stands in the tree.
    enum class Place { Hidden, Unloaded, Loaded };
    // Signals of the model are followed while fewer calls out of the adapter than this are in
    // progress; deeper, a model changing itself from inside its own methods would recurse without
    // end, and what it changed is read afresh from the event loop.
    static constexpr int kFollowDepth = 4;
    // Reading afresh is tried this often in a row before the adapter gives up on a model that
    // changes its rows whenever they are read.
    static constexpr int kResyncs = 3;
    // The longest chain of parents followed from an index up to the root index.
    static constexpr int kDeepest = 1 << 16;

    // The rows of the model as the tree asks for them.
    class Source : public RowSource {
    public:
        explicit Source(Private& d) : d(d) {}
        void row(const Node& parent, int position, Row& row) const override {
            d.Answer(parent, position, row);
        }

    private:
        Private& d;
    };

    Private(ModelAdapter& q, TreeView* view);
    ~Private();

    ModelAdapter& q;
    // The view owns the adapter. It is of no use once its destruction has begun (the adapter is
    // then destroyed with the view's other children, the model perhaps before it).
    QPointer<TreeView> view;
    bool viewDying = false;
    QPointer<QAbstractItemModel> model;
    QPersistentModelIndex root;
    bool rooted = false; // a root index was set: when its row goes, nothing is shown
    QPointer<QItemSelectionModel> selection;
    std::unique_ptr<QItemSelectionModel> ownSelection;
    std::vector<QMetaObject::Connection> modelLinks;
    std::vector<QMetaObject::Connection> selectionLinks;
    adapter::ModelIcons& icons;
    Source source{*this};
    // The parent index whose rows fetchMore() is adding: they are read once it returns.
    const QModelIndex* fetching = nullptr;
    bool syncing = false; // the selection is being copied one way: ignore the echo
    // Saved across a layout change: every record of the shown branches with its row.
    std::vector<std::pair<Node, QPersistentModelIndex>> savedRecords;
    bool layoutSaved = false;
    // Saved across a reset: the ways to the expanded rows.
    std::vector<adapter::Path> savedPaths;
    // Saved across a move: where the rows were and where they go, while both still agree.
    struct MovePlaces {
        Place from = Place::Hidden, to = Place::Hidden;
        Node fromNode, toNode;
    } moving;
    // The branches whose next page is asked for from the event loop.
    std::vector<QPersistentModelIndex> pagesDue;

    // The calls out of the adapter in progress, the answers to the tree in progress, and whether
    // the adapter still lives.
    int calls = 0;
    int answering = 0;
    Lifeline life;
    // Counts the changes to the shape of the shown rows: a read whose call out saw it change
    // abandons what it was doing.
    quint64 reshapes = 0;
    // A change of the model was not followed: the shown branches are read afresh from the event
    // loop, at most kResyncs times in a row.
    bool resyncDue = false;
    int resyncsInARow = 0;

    bool ViewUsable() const { return !viewDying && !view.isNull(); }
    // In single selection the tree follows the selection model's current index alone, as it always
    // did; the other modes follow its selection too, in ranges.
    bool Single() const { return view->selectionMode() == TreeView::SingleSelection; }
    TreeModel& Store() const { return *TreeViewPrivate::get(view)->model; }

    // Every call out of the adapter - into the model, into the selection model, or into the tree
    // where it may raise signals - runs through Call() or Read(). Call() answers Alive::No when the
    // adapter, its view or its model was destroyed meanwhile, or another model is shown. Read()
    // answers whether the caller may go on with what it read, which it may not either once the
    // shown rows changed shape beneath it (the adapter then reads afresh later).
    template <class F> Outcome Out(F&& call);
    template <class F> Alive Call(F&& call) {
        return Out(std::forward<F>(call)) == Outcome::Gone ? Alive::No : Alive::Yes;
    }
    template <class F> [[nodiscard]] bool Read(F&& call) {
        const Outcome outcome = Out(std::forward<F>(call));
        if (outcome == Outcome::Reshaped)
            QueueResync();
        return outcome == Outcome::Steady;
    }
    // Runs one entry into the adapter (a signal it follows or a public member).
    template <class F> void Enter(F&& entry) {
        if (!ViewUsable())
            return;
        std::forward<F>(entry)();
    }
    // Whether a signal of the model is followed now: not inside an answer to the tree (whose rows
    // must stand still) nor deep in calls out of the adapter. When not, it is read afresh later.
    bool Steady() const { return calls < kFollowDepth && answering == 0 && !Store().Answering(); }
    bool Follow() {
        if (Steady()) {
            resyncsInARow = 0; // a change told outside the reads: the model behaves again
            return true;
        }
        ++reshapes;
        QueueResync();
        return false;
    }
    void QueueResync();
    void Resync();

    // Once the root row set by setRootIndex() is gone, no index is the root any more.
    bool IsRoot(const QModelIndex& parent) const { return parent == root && (!rooted || root.isValid()); }
    bool IsShown(const QModelIndex& index) const { return !index.isValid() || index.model() == model; }
    // Whether a node's children (null: the top level) are the model's rows read by the adapter.
    bool IsLoaded(const Node& node) const {
        return (node.isNull() || (!node.isRemoved() && node.tree() == view.data())) &&
               view->virtualSource(node) == &source;
    }
    Node ChildOf(const Node& parent, int row) const {
        return parent.isNull() ? view->topLevelNode(row) : parent.child(row);
    }
    int ChildCount(const Node& parent) const {
        return parent.isNull() ? view->topLevelNodeCount() : parent.childCount();
    }
    // The record at a position of a branch, without making one of a virtual row; null for none.
    Node RecordAt(const Node& parent, int position) const;

    // The members that read the model answer whether the caller may go on (see Read()).
    [[nodiscard]] bool ChainOf(const QModelIndex& index, std::vector<QModelIndex>& chain, bool& below);
    [[nodiscard]] bool Locate(const QModelIndex& parent, Place& place, Node& node, Node& holder, int& row);
    [[nodiscard]] bool IndexOf(const Node& node, QModelIndex& index);
    [[nodiscard]] bool NodeOf(const QModelIndex& index, Node& node);
    [[nodiscard]] bool LoadNode(const QModelIndex& index, Node& node);
    [[nodiscard]] bool BranchOf(const QModelIndex& parent, bool load, Node& branch, bool& found);
    [[nodiscard]] bool Load(const Node& node, const QModelIndex& index);
    [[nodiscard]] bool Rebuild(const std::vector<adapter::Path>& paths);
    [[nodiscard]] bool Restore(const adapter::Path& path);
    void Answer(const Node& parent, int position, RowSource::Row& row);
    void FetchPage(const QPersistentModelIndex& parent, bool top);
    std::vector<adapter::Path> SavePaths() const;
    [[nodiscard]] bool SaveRecords(const Node& branch, const QModelIndex& index);
    using Records = std::vector<std::pair<Node, QPersistentModelIndex>>;
    [[nodiscard]] bool Remap(const Node& branch, const QModelIndex& index, const Records& saved);
    void Refresh(const QModelIndex& parent);
    // Whether the model has `rows` rows under `parent` (false too when the call changed them).
    bool Counts(const QModelIndex& parent, qint64 rows);
    void Clear();

    void Retire(std::unique_ptr<QItemSelectionModel> selectionModel);
    void KeepIndexes();
    void Connect();
    void Disconnect();
    void ConnectSelection();
    void SetModel(QAbstractItemModel* model);
    void SetRootIndex(const QModelIndex& index);
    void FollowCurrent();

    // The model's signals.
    void RowsInserted(const QModelIndex& parent, int first, int last);
    void RowsRemoved(const QModelIndex& parent, int first, int last);
    bool CountRows(const QModelIndex& parent, int first, int last, bool inserted);
    void RowsMoving(const QModelIndex& from, const QModelIndex& to);
    void RowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to, int row);
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void LayoutChanging();
    void LayoutChanged();
    void Resetting();
    void ResetDone();
    void ModelGone();

    // The tree's and the selection model's signals.
    void Fetch(const Node& node);
    void CheckToggled(const Node& node);
    void LabelEdited(LabelEditEvent* event);
    void TreeSelectionChanged(const NodeSelection& selected, const NodeSelection& deselected);
    void TreeCurrentChanged(const Node& current);
    void CurrentChanged(const QModelIndex& current);
    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void SelectionReread();
    void InsertedUnselected(const QModelIndex& parent, int first, int last);

    // The selection both ways: the tree's ranges as the model's rows, and the selection model's
    // ranges as the tree's (reading the branches they lie in where `load`); and the whole of the
    // selection model's selection and current index shown in the tree.
    [[nodiscard]] bool ToItemSelection(const NodeSelection& ranges, QItemSelection& out);
    [[nodiscard]] bool ToNodeSelection(const QItemSelection& ranges, bool load, NodeSelection& out);
    void ShowSelection();
};

template <class F> ModelAdapter::Private::Outcome ModelAdapter::Private::Out(F&& call) {
    const QAbstractItemModel* shown = model.data();
    const quint64 shape = reshapes;
    {
        const Lifeline::Hold hold(life);
        ++calls;
        std::forward<F>(call)();
        if (hold.ended())
            return Outcome::Gone;
        --calls;
    }
    if (!ViewUsable() || model.data() != shown)
        return Outcome::Gone;
    return reshapes == shape ? Outcome::Steady : Outcome::Reshaped;
}

} // namespace OndoTreeView
