#pragma once
// What the tree benchmark measures: one tree under test (the control, a peer set up as its own
// experts would set it up, or the floor) behind one small interface, so that every workload runs
// the same code for every subject and only this header's implementations differ.

#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QWidget;

namespace bench {

// Identifies one item of a subject: a pointer or an index, never 0 for a real item. The benchmark
// only compares identities, to check a hit-test or a selection against the expected item.
using ItemId = std::uintptr_t;

// One node to add in a bulk build, in pre-order: its depth (0 for a root) places it under the
// last node added at the depth above.
struct BulkNode {
    int depth = 0;
    QString key;
    QString text;
};

// The parents of a pre-order build: the last node added at each depth.
template <class Handle> class PreorderParents {
public:
    // The node a new node at `depth` goes under (an empty handle for a root).
    Handle ParentOf(int depth) const {
        return depth == 0 ? Handle() : m_last[static_cast<std::size_t>(depth - 1)];
    }
    void Added(int depth, Handle node) {
        m_last.resize(static_cast<std::size_t>(depth) + 1);
        m_last.back() = std::move(node);
    }
    void Clear() { m_last.clear(); }

private:
    std::vector<Handle> m_last;
};

// A record position as a handle of PreorderParents: empty (a root's parent) is -1.
struct IndexHandle {
    std::int32_t id = -1;
    IndexHandle() = default;
    IndexHandle(std::int32_t v) : id(v) {}
    operator std::int32_t() const { return id; }
};

enum class SubjectKind {
    Control,         // the tree-view control, through its Qt-only core API
    Binding,         // the same through the program's binding (handles, run-time errors, Dispatch)
    TreeWidget,      // QTreeWidget
    StandardModel,   // QTreeView over QStandardItemModel
    VectorModel,     // QTreeView over a minimal QAbstractItemModel on a node vector
    VectorModelTick, // the same, selecting and scrolling once per event-loop tick
    Floor,           // no peer: plain records and a bare widget that paints the visible rows
    ModelView,       // QTreeView over the workload's own model (the model workloads' peer)
};

// How the shown tree is set up: its viewport's size and font, and whether it is the events window's
// log tree (for the control that means the events window's design).
struct SubjectSetup {
    QSize size;
    QFont font;
    bool logTree = false;
};

class TreeSubject {
public:
    virtual ~TreeSubject() = default;

    // The top-level widget that is shown, the widgets that receive keys and mouse input, and the
    // one whose paint events show a new frame (for a scroll area, mouse and paint go to its
    // viewport).
    virtual QWidget* Widget() = 0;
    virtual QWidget* KeyTarget() = 0;
    virtual QWidget* MouseTarget() = 0;
    virtual QWidget* PaintTarget() = 0;

    // The log pattern: find the group by key (adding it when missing), append a child, select it
    // and scroll it into view. A subject may defer the selection to BeforeTick(), which runs just
    // before each turn of the event loop.
    virtual void LogAppend(const QString& groupKey, const QString& key, const QString& text) = 0;
    virtual void BeforeTick() {}

    // A bulk build, as the subject's experts build content in one go.
    virtual void BulkBegin() {}
    virtual void BulkAdd(const BulkNode& node) = 0;
    virtual void BulkEnd() {}
    // Removes every node.
    virtual void Clear() = 0;
    // Expands every node that has children.
    virtual void ExpandAll() = 0;
    // One root node inserted at `position` among the roots, as code inserts a single node into a
    // shown tree, and the root at `position` (with `key`) taken out again. False from a subject that does not
    // take part in the insertion workloads.
    virtual bool InsertRoot(int /*position*/, const QString& /*key*/, const QString& /*text*/) {
        return false;
    }
    virtual void RemoveRoot(int /*position*/, const QString& /*key*/) {}

    virtual int RowHeight() const = 0;
    virtual int TopRow() const = 0;
    // Selects the node with this key and scrolls it into view, as code does.
    virtual void SelectKey(const QString& key) = 0;
    virtual ItemId SelectedItem() const = 0;
    virtual ItemId ItemByKey(const QString& key) = 0;
    // The item under a point of the viewport (0 for none).
    virtual ItemId HitTest(QPoint viewportPos) const = 0;
};

std::unique_ptr<TreeSubject> MakeSubject(SubjectKind kind, const SubjectSetup& setup);
const char* SubjectName(SubjectKind kind);
bool IsFloor(SubjectKind kind);
bool IsControl(SubjectKind kind);

// One implementation per file.
std::unique_ptr<TreeSubject> MakeCoreSubject(const SubjectSetup& setup);
std::unique_ptr<TreeSubject> MakeBindingSubject(const SubjectSetup& setup);
std::unique_ptr<TreeSubject> MakeTreeWidgetSubject(const SubjectSetup& setup);
std::unique_ptr<TreeSubject> MakeStandardModelSubject(const SubjectSetup& setup);
std::unique_ptr<TreeSubject> MakeVectorModelSubject(const SubjectSetup& setup, bool selectPerTick);
std::unique_ptr<TreeSubject> MakeFloorSubject(const SubjectSetup& setup);

} // namespace bench
