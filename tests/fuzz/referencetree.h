#pragma once
// The fuzzer's own record of what a tree must hold: its nodes' structure in order, their captions,
// keys and children-on-demand marks, and the order they were added in (which decides the node a
// duplicate key finds). It changes only when the fuzzer changes the tree, or when the tree reports a
// change of its own through a signal (a committed label edit, a fetch that clears the mark). It
// also keeps the handles of removed nodes with what they must still answer, and the selection: a
// selected flag per node, the current node and the selection mode, changed as the tree's selection
// calls document (referenceselection.cpp).

#include <OndoTreeView/node.h>
#include <OndoTreeView/treeview.h>

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fuzz {

class ReferenceTree {
public:
    struct Entry {
        OndoTreeView::Node handle;
        QString text;
        QString key;
        bool onDemand = false;
        std::uint64_t serial = 0; // the order of adding: findNode() sees the lowest serial of a key
        Entry* parent = nullptr;
        std::vector<Entry*> children;
        bool selected = false;
        Qt::CheckState check = Qt::Unchecked; // its own state (see Shown())
    };
    // A removed node's handle with the caption and key it must keep.
    struct Removed {
        OndoTreeView::Node handle;
        QString text;
        QString key;
        std::uint64_t serial = 0;
    };

    // At most this many removed handles are kept; older ones are let go.
    static constexpr std::size_t kMaxRemoved = 400;

    // The entry of a node still in the tree; null for a null, removed or foreign handle.
    Entry* Find(const OndoTreeView::Node& node) const;
    bool Contains(const OndoTreeView::Node& node) const { return Find(node) != nullptr; }
    const std::vector<Entry*>& Roots() const { return m_roots; }
    // The children of `parent`, or the roots for null.
    const std::vector<Entry*>& ChildrenOf(const Entry* parent) const;
    // Every node still in the tree, in the order they were added.
    const std::vector<Entry*>& Nodes() const { return m_nodes; }
    std::size_t Size() const { return m_nodes.size(); }
    // Every node still in the tree in display order (pre-order).
    std::vector<Entry*> PreOrder() const;
    // The node findNode(key) must answer: the earliest-added node still in the tree with the key;
    // null for an empty key or one no node has.
    OndoTreeView::Node FirstWithKey(const QString& key) const;
    // Whether insertNode(parent, position, ...) must succeed: parent null or in the tree, and
    // position -1 or from 0 to the child count.
    bool AcceptsInsert(const OndoTreeView::Node& parent, int position) const;
    int Depth(const Entry* entry) const;

    // The changes, as made to the tree.
    void Insert(const OndoTreeView::Node& node, const OndoTreeView::Node& parent, int position,
                const QString& key, const QString& text);
    void Remove(const OndoTreeView::Node& node);
    void RemoveChildren(const OndoTreeView::Node& parent); // null: every root node
    void Clear();
    // Sets the caption of a node in the tree or of a kept removed one.
    void SetText(const OndoTreeView::Node& node, const QString& text);
    void SetOnDemand(const OndoTreeView::Node& node, bool onDemand);

    // The selection (referenceselection.cpp). Nodes inserted are not selected, removed ones leave
    // the selection and the current node, moved ones keep their flag.
    using SelectionMode = OndoTreeView::TreeView::SelectionMode;
    using Flags = QItemSelectionModel::SelectionFlags;
    SelectionMode Mode() const { return m_mode; }
    Entry* Current() const { return m_current; }
    // The selected nodes in display order.
    std::vector<Entry*> Selected() const;
    void SetMode(SelectionMode mode);
    // `command` applied to the nodes named, in the order named, as select() applies it.
    void ApplyCommand(const std::vector<Entry*>& named, Flags command);
    // setCurrentNode(): the node (null: none) made current, then `command` applied to it.
    void SetCurrentNode(Entry* node, Flags command);
    void SetSelected(Entry* node, bool selected);
    // selectAll() over the rows shown.
    void SelectAll(const std::vector<const Entry*>& shown);
    void ClearSelection();
    // Takes what the tree says, after a change whose effect on the selection the reference leaves
    // to the tree (the user's gestures): each node's flag and the current node.
    void Adopt(const OndoTreeView::TreeView& view);

    // Check states (referencechecks.cpp), computed naively. Independent: each node's own state.
    // Linked: a node with children shows Checked when all its children show Checked, Unchecked when
    // none shows Checked or PartiallyChecked, else PartiallyChecked, walking its whole subtree;
    // setting a node sets its own state and every descendant's; a child added takes Unchecked, or
    // the state its parent showed while that parent's children load on demand; a parent that
    // loses its last child keeps the state it showed.
    bool Linked() const { return m_linked; }
    // Leaving linked checks, every node keeps the state it showed.
    void SetLinked(bool linked);
    Qt::CheckState Shown(const Entry* entry) const;
    void SetCheck(Entry* entry, Qt::CheckState state);
    // The node whose children load on demand now (null: none); answers the one before.
    Entry* SetLoading(Entry* entry) { return std::exchange(m_loading, entry); }
    // moveTo(): false, changing nothing, where the tree refuses the move.
    bool Move(const OndoTreeView::Node& node, const OndoTreeView::Node& parent, int position);

    const std::deque<Removed>& RemovedHandles() const { return m_removed; }
    const Removed* FindRemoved(const OndoTreeView::Node& node) const;

private:
    std::vector<Entry*>& MutableChildrenOf(Entry* parent);
    // Linked checks: `parent` is about to lose a child; it keeps its state if it was the last.
    void BeforeChildGoes(Entry* parent);
    void Discard(Entry* top); // moves a detached subtree to the removed handles
    void KeepRemoved(Removed removed);
    // Current: the node; in SingleSelection it alone is selected.
    void MakeCurrent(Entry* node);
    void SelectOnly(Entry* node); // null: none

    std::unordered_map<const void*, std::unique_ptr<Entry>> m_entries; // by the handle's record
    std::vector<Entry*> m_roots;
    std::vector<Entry*> m_nodes; // in the order of adding
    std::deque<Removed> m_removed;
    std::uint64_t m_nextSerial = 0;
    Entry* m_current = nullptr;
    SelectionMode m_mode = OndoTreeView::TreeView::SingleSelection;
    bool m_linked = false;
    Entry* m_loading = nullptr;
};

} // namespace fuzz
