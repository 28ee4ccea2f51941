// The tree-view control as a benchmark subject through the program's binding (ondo::TreeView, its
// Node handles and collections), so its figures include what the program pays on top of the core:
// the binding's handles and collections, events raised through the platform's Dispatch.

#include "bench/subject.h"
#include "treecontrol/propertybag.h"
#include "treecontrol/treeview.h"

#include <QApplication>
#include <QScrollBar>

namespace bench {
namespace {

using ondo::Node;

class ControlSubject final : public TreeSubject {
public:
    explicit ControlSubject(const SubjectSetup& setup) {
        if (setup.logTree) {
            // The events window's tree, as its design sets it up.
            ondo::PropertyBag design;
            design.Set("fullrowselect", true).Set("style", 1);
            m_tree.ReadProperties(design);
        }
        m_tree.SetFont(platform::FontObject{setup.font.family(), setup.font.pointSizeF()});
        m_tree.resize(setup.size);
    }

    QWidget* Widget() override { return &m_tree; }
    QWidget* KeyTarget() override { return &m_tree; }
    QWidget* MouseTarget() override { return m_tree.viewport(); }
    QWidget* PaintTarget() override { return m_tree.viewport(); }

    void LogAppend(const QString& groupKey, const QString& key, const QString& text) override {
        // As the events window logs: Exists, then Item, or Add for the group's first event.
        ondo::Nodes roots = m_tree.GetNodes();
        const Node group = roots.Exists(groupKey) ? roots.Item(groupKey)
                                                  : roots.Add(Node(), ondo::tvwChild, groupKey, groupKey);
        const Node entry = group.Children().Add(Node(), ondo::tvwChild, key, text);
        entry.SetSelected(true);
        entry.EnsureVisible();
    }

    void BulkAdd(const BulkNode& node) override {
        const Node parent = m_parents.ParentOf(node.depth);
        const ondo::Nodes into = parent ? parent.Children() : m_tree.GetNodes();
        m_parents.Added(node.depth, into.Add(Node(), ondo::tvwChild, node.key, node.text));
    }
    void BulkEnd() override { m_parents.Clear(); }

    void Clear() override { m_tree.GetNodes().Clear(); }

    void ExpandAll() override { ExpandChildren(m_tree.GetNodes()); }

    int RowHeight() const override { return m_tree.RowHeight(); }
    int TopRow() const override { return m_tree.verticalScrollBar()->value(); }

    void SelectKey(const QString& key) override {
        const Node node = m_tree.GetNodes().Item(key);
        node.SetSelected(true);
        node.EnsureVisible();
    }
    ItemId SelectedItem() const override { return Id(m_tree.SelectedItem()); }
    ItemId ItemByKey(const QString& key) override {
        const ondo::Nodes roots = m_tree.GetNodes();
        return roots.Exists(key) ? Id(roots.Item(key)) : 0;
    }
    ItemId HitTest(QPoint viewportPos) const override { return Id(m_tree.NodeAt(viewportPos)); }

private:
    static ItemId Id(const Node& node) { return reinterpret_cast<ItemId>(node.Data()); }

    // Parents before their children, as code that expands a whole tree does.
    static void ExpandChildren(const ondo::Nodes& nodes) {
        const std::int32_t count = nodes.Count();
        for (std::int32_t i = 1; i <= count; ++i) {
            const Node node = nodes.Item(i);
            const ondo::Nodes children = node.Children();
            if (children.Count() > 0) {
                node.SetExpanded(true);
                ExpandChildren(children);
            }
        }
    }

    ondo::TreeView m_tree;
    PreorderParents<Node> m_parents; // during a bulk build
};

} // namespace

std::unique_ptr<TreeSubject> MakeBindingSubject(const SubjectSetup& setup) {
    return std::make_unique<ControlSubject>(setup);
}

} // namespace bench
