// The tree-view control as a benchmark subject through its Qt-only core API (OndoTreeView::TreeView
// and its Node handles): the same workloads without the program's binding (its handles, run-time
// errors and Dispatch), so the figures show what a Qt program using the control pays.

#include "bench/subject.h"
#include <OndoTreeView/treeview.h>

#include <QScrollBar>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::TreeView;

class CoreSubject final : public TreeSubject {
public:
    explicit CoreSubject(const SubjectSetup& setup) {
        if (setup.logTree) {
            // The events window's tree: full-row selection, images and text only.
            m_tree.setFullRowSelect(true);
            m_tree.setDisplayParts(TreeView::Images);
        }
        m_tree.setFont(setup.font);
        m_tree.resize(setup.size);
    }

    QWidget* Widget() override { return &m_tree; }
    QWidget* KeyTarget() override { return &m_tree; }
    QWidget* MouseTarget() override { return m_tree.viewport(); }
    QWidget* PaintTarget() override { return m_tree.viewport(); }

    void LogAppend(const QString& groupKey, const QString& key, const QString& text) override {
        Node group = m_tree.findNode(groupKey);
        if (group.isNull())
            group = m_tree.addNode(Node(), groupKey, groupKey);
        const Node entry = m_tree.addNode(group, key, text);
        entry.setSelected(true);
        entry.ensureVisible();
    }

    void BulkAdd(const BulkNode& node) override {
        m_parents.Added(node.depth, m_tree.addNode(m_parents.ParentOf(node.depth), node.key, node.text));
    }
    void BulkEnd() override { m_parents.Clear(); }

    void Clear() override { m_tree.clear(); }
    bool InsertRoot(int position, const QString& key, const QString& text) override {
        return !m_tree.insertNode(Node(), position, key, text).isNull();
    }
    void RemoveRoot(int position, const QString&) override { m_tree.topLevelNode(position).remove(); }

    void ExpandAll() override {
        for (int i = 0, n = m_tree.topLevelNodeCount(); i < n; ++i)
            ExpandBranch(m_tree.topLevelNode(i));
    }

    int RowHeight() const override { return m_tree.rowHeight(); }
    int TopRow() const override { return m_tree.verticalScrollBar()->value(); }

    void SelectKey(const QString& key) override {
        const Node node = m_tree.findNode(key);
        node.setSelected(true);
        node.ensureVisible();
    }
    ItemId SelectedItem() const override { return Id(m_tree.selectedNode()); }
    ItemId ItemByKey(const QString& key) override { return Id(m_tree.findNode(key)); }
    ItemId HitTest(QPoint viewportPos) const override { return Id(m_tree.nodeAt(viewportPos)); }

private:
    static ItemId Id(const Node& node) { return reinterpret_cast<ItemId>(node.data_ptr()); }

    // Parents before their children, as code that expands a whole tree does.
    static void ExpandBranch(const Node& node) {
        const int count = node.childCount();
        if (count == 0)
            return;
        node.setExpanded(true);
        for (int i = 0; i < count; ++i)
            ExpandBranch(node.child(i));
    }

    TreeView m_tree;
    PreorderParents<Node> m_parents; // during a bulk build
};

} // namespace

std::unique_ptr<TreeSubject> MakeCoreSubject(const SubjectSetup& setup) {
    return std::make_unique<CoreSubject>(setup);
}

} // namespace bench
