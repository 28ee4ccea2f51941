#pragma once
// Nodes of the tree-view control and their collections, as the program knows them: a Node wraps
// the core's node handle, which keeps it memory-safe after the node is removed (its Text and Key
// still read, its Children count 0), and turns the core's failures into the program's run-time
// errors (an empty reference 91, a node no longer in its tree kErrNodeRemoved).

#include "platform/handles/syscolors.h"
#include "platform/runtime/font.h"
#include "treecontrol/corenames.h"
#include <OndoTreeView/node.h>

#include <QPointer>
#include <QString>
#include <cstdint>
#include <utility>

namespace ondo {

class TreeView;
class Nodes;

// Relationship codes for Add, which place the new node against its Relative. Without a Relative
// every code appends to the end of the collection given (0 and 4 are what the program uses).
enum Relationship : int { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

class Node {
public:
    Node() = default;
    explicit Node(OndoTreeView::Node node) : m_node(std::move(node)) {}

    bool IsNothing() const { return m_node.isNull(); }
    explicit operator bool() const { return !m_node.isNull(); }
    bool operator==(const Node& other) const { return m_node == other.m_node; }
    // True once the node has left its tree (deleted, cleared, or its tree destroyed).
    bool Removed() const;

    QString Text() const;
    void SetText(const QString& text) const;
    QString Key() const;
    Nodes Children() const;
    Node Parent() const;    // none for a root node
    TreeView* Tree() const; // null once removed

    bool Expanded() const;
    void SetExpanded(bool expanded) const;
    bool Selected() const;
    void SetSelected(bool selected) const;
    bool Checked() const;
    void SetChecked(bool checked) const;
    void EnsureVisible() const;
    // Removes the node with its whole subtree.
    void Delete() const;

    int Image() const;
    void SetImage(int image) const;
    int SelectedImage() const;
    void SetSelectedImage(int image) const;

    // Formatting. Colours in the program's form (0x00BBGGRR, or 0x80000000 + system index). A
    // colour never set reads back as the tree's colour for that role.
    platform::OleColor BackColor() const;
    void SetBackColor(platform::OleColor colour) const;
    platform::OleColor ForeColor() const;
    void SetForeColor(platform::OleColor colour) const;
    // States: 1 hot (under the pointer), 2 selected while the tree has focus, 3 selected while it has
    // not, 4 drop target during a drag.
    platform::OleColor StateBackColor(int state) const;
    void SetStateBackColor(int state, platform::OleColor colour) const;
    platform::OleColor StateForeColor(int state) const;
    void SetStateForeColor(int state, platform::OleColor colour) const;
    void SetStateBackColor1(platform::OleColor c) const { SetStateBackColor(1, c); }
    void SetStateBackColor2(platform::OleColor c) const { SetStateBackColor(2, c); }
    void SetStateBackColor3(platform::OleColor c) const { SetStateBackColor(3, c); }
    void SetStateBackColor4(platform::OleColor c) const { SetStateBackColor(4, c); }
    void SetStateForeColor1(platform::OleColor c) const { SetStateForeColor(1, c); }
    void SetStateForeColor2(platform::OleColor c) const { SetStateForeColor(2, c); }
    void SetStateForeColor3(platform::OleColor c) const { SetStateForeColor(3, c); }
    void SetStateForeColor4(platform::OleColor c) const { SetStateForeColor(4, c); }
    // The node's font object, the very one given (null: the tree's font). The core draws the Qt font
    // made from it when it is set; a later change to the shared object shows once it is set again.
    platform::FontRef Font() const;
    void SetFont(platform::FontRef font) const;
    bool OptionA() const; // bold caption
    void SetOptionA(bool on) const;
    bool OptionB() const; // no check box on this node
    void SetOptionB(bool on) const;
    std::int32_t ItemNumber() const;
    void SetItemNumber(std::int32_t number) const;

    // The record behind the handle, for tests that look into the core.
    OndoTreeView::NodeData* Data() const { return m_node.data_ptr(); }
    // The core's handle on the same node.
    const OndoTreeView::Node& Core() const { return m_node; }

private:
    OndoTreeView::Node m_node;
};

// A node collection: the root nodes of a tree, or the children of one node.
class Nodes {
public:
    Nodes() = default;
    Nodes(TreeView* tree, Node owner);

    // Adds a node and returns it. Without a Relative it goes at the end of this collection, whatever
    // the Relationship; with one: tvwFirst its first sibling, tvwLast its last sibling, tvwNext just
    // after it, tvwPrevious just before it, tvwChild its last child. A Relationship outside 0 to 4
    // fails (kErrInvalidCall), as does a Relative of another tree or a removed one. Any key is
    // accepted, also one already in the tree.
    Node Add(const Node& relative, int relationship, const QString& key, const QString& text, int image = -1,
             int selectedImage = -1) const;
    // Removes every node of the collection with its subtree.
    void Clear() const;
    std::int32_t Count() const;
    // The earliest-added node still in the tree with that key (tree-wide, as keys are). A missing key
    // fails with a clear error (kErrElementNotFound).
    Node Item(const QString& key) const;
    // The node at a 1-based position in this collection; out of range fails.
    Node Item(std::int32_t position) const;
    bool Exists(const QString& key) const;

private:
    QPointer<TreeView> m_tree; // null: a removed node's children, or a destroyed tree (always empty)
    Node m_owner;              // none: the root collection
};

} // namespace ondo
