// Node and Nodes: handles over the node store. Reads of a removed node answer from its record;
// changes that need the node in a tree fail with kErrNodeRemoved.

#include "treecontrol/node.h"

#include "platform/runtime/errors.h"
#include "treecontrol/corenames.h"
#include "treecontrol/treeview.h"

namespace ondo {

using platform::OleColor;
using platform::RuntimeError;

namespace {

[[noreturn]] void FailNothing() {
    throw RuntimeError(platform::kErrObjectRequired,
                       QStringLiteral("Object required: the node reference is empty"));
}

[[noreturn]] void FailRemoved() {
    throw RuntimeError(platform::kErrNodeRemoved, QStringLiteral("The node has been removed from its tree"));
}

// Shortens a caller's text for an error message; keys and captions may be of any length.
QString Quoted(const QString& s) {
    constexpr qsizetype kMax = 64;
    QString shown = s.size() > kMax ? s.left(kMax) + QStringLiteral("...") : s;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Rejects only an empty reference. A removed node passes, which lets the reading members go on
// answering for it.
OndoTreeView::NodeData* Need(OndoTreeView::NodeData* d) {
    if (!d)
        FailNothing();
    return d;
}

// Runs before a state number is cast to RowState, so no value outside 1 to 4 reaches the core.
void CheckState(int state) {
    if (state < 1 || state > 4)
        throw RuntimeError(platform::kErrInvalidProperty,
                           QStringLiteral("Invalid property value: state %1 is not 1 to 4").arg(state));
}

} // namespace

// --- Node -------------------------------------------------------------------------------------

namespace {

// The error for a core member that failed: the reference was empty, or its node left the tree.
void Check(const OndoTreeView::Node& node, bool done) {
    // The core's members report failure only as false, so the reason is worked out here
    // afterwards: an empty reference gives one error, and whatever else the core refused is
    // reported as a removed node.
    if (done)
        return;
    if (node.isNull())
        FailNothing();
    FailRemoved();
}

} // namespace

// Does not go through Need(), unlike the other reads of node data, so asking this of an empty
// reference raises no error here.
bool Node::Removed() const {
    return m_node.isRemoved();
}

// The pattern of the reads below: Need() is called for its check alone, and the value then comes
// from the core node.
QString Node::Text() const {
    Need(Data());
    return m_node.text();
}

// The pattern of the changes below: the core tries the change first, and Check() turns a false
// result into the matching error. No test is needed beforehand.
void Node::SetText(const QString& text) const {
    Check(m_node, m_node.setText(text));
}

QString Node::Key() const {
    Need(Data());
    return m_node.key();
}

// Makes a collection handle of the tree and this node as owner; no children are copied, so Count()
// and Item() on it ask the tree afresh.
Nodes Node::Children() const {
    Need(Data());
    return Nodes(Tree(), *this);
}

Node Node::Parent() const {
    Need(Data());
    return Node(m_node.parent());
}

// Null when the core node has no tree or the tree is not a TreeView. The members of Nodes
// therefore test their tree before they use it.
TreeView* Node::Tree() const {
    return qobject_cast<TreeView*>(m_node.tree());
}

bool Node::Expanded() const {
    Need(Data());
    return m_node.isExpanded();
}

void Node::SetExpanded(bool expanded) const {
    Check(m_node, m_node.setExpanded(expanded));
}

bool Node::Selected() const {
    Need(Data());
    return m_node.isSelected();
}

void Node::SetSelected(bool selected) const {
    Check(m_node, m_node.setSelected(selected));
}

bool Node::Checked() const {
    Need(Data());
    return m_node.isChecked();
}

void Node::SetChecked(bool checked) const {
    Check(m_node, m_node.setChecked(checked));
}

void Node::EnsureVisible() const {
    Check(m_node, m_node.ensureVisible());
}

void Node::Delete() const {
    Check(m_node, m_node.remove());
}

int Node::Image() const {
    Need(Data());
    return m_node.image();
}

void Node::SetImage(int image) const {
    Check(m_node, m_node.setImage(image));
}

int Node::SelectedImage() const {
    Need(Data());
    return m_node.selectedImage();
}

void Node::SetSelectedImage(int image) const {
    Check(m_node, m_node.setSelectedImage(image));
}

// Formatting. An unset colour reads back as the tree's colour for that role.

namespace {

// The number is cast without a table, so the values of RowState have to stay equal to the
// program's state numbers 1 to 4.
RowState CheckedState(int state) {
    CheckState(state);
    return static_cast<RowState>(state);
}

} // namespace

// The colour goes through ProgramColour(), which returns the tag stored by the setter: a colour
// set as 0x000000FF reads back as exactly that.
OleColor Node::BackColor() const {
    Need(Data());
    return ProgramColour(m_node.backgroundColor());
}
void Node::SetBackColor(OleColor colour) const {
    Check(m_node, m_node.setBackgroundColor(CoreColour(colour)));
}
OleColor Node::ForeColor() const {
    Need(Data());
    return ProgramColour(m_node.foregroundColor());
}
void Node::SetForeColor(OleColor colour) const {
    Check(m_node, m_node.setForegroundColor(CoreColour(colour)));
}

// The state is checked before the node, so a state of 5 on an empty reference reports the invalid
// property and not the missing object.
OleColor Node::StateBackColor(int state) const {
    const RowState s = CheckedState(state);
    Need(Data());
    return ProgramColour(m_node.backgroundColor(s));
}

void Node::SetStateBackColor(int state, OleColor colour) const {
    const RowState s = CheckedState(state);
    Check(m_node, m_node.setBackgroundColor(CoreColour(colour), s));
}

OleColor Node::StateForeColor(int state) const {
    const RowState s = CheckedState(state);
    Need(Data());
    return ProgramColour(m_node.foregroundColor(s));
}

void Node::SetStateForeColor(int state, OleColor colour) const {
    const RowState s = CheckedState(state);
    Check(m_node, m_node.setForegroundColor(CoreColour(colour), s));
}

// The core keeps the tag without its type and this cast does not check it, so nothing but a
// platform::FontObject may ever be stored as a font tag; SetFont() is where it is set.
platform::FontRef Node::Font() const {
    Need(Data());
    return std::static_pointer_cast<platform::FontObject>(m_node.fontTag());
}

void Node::SetFont(platform::FontRef font) const {
    // The core draws the Qt font; the program reads back the very object it gave.
    const QFont qfont = font ? font->ToQFont() : QFont();
    // An empty reference passes a null font together with an empty tag, so Font() then reads back
    // empty as well. The QFont is a local, and its pointer is good only during this call.
    Check(m_node, m_node.setFont(font ? &qfont : nullptr, font));
}

bool Node::OptionA() const {
    Need(Data());
    return m_node.isBold();
}

void Node::SetOptionA(bool on) const {
    Check(m_node, m_node.setBold(on));
}

// True means that the check box is hidden, not that it is shown.
bool Node::OptionB() const {
    Need(Data());
    return m_node.isCheckBoxHidden();
}

void Node::SetOptionB(bool on) const {
    Check(m_node, m_node.setCheckBoxHidden(on));
}

std::int32_t Node::ItemNumber() const {
    Need(Data());
    return m_node.itemNumber();
}

void Node::SetItemNumber(std::int32_t number) const {
    Check(m_node, m_node.setItemNumber(number));
}

// --- Nodes ---------------------------------------------------------------------------------------

Nodes::Nodes(TreeView* tree, Node owner) : m_tree(tree), m_owner(std::move(owner)) {}

// Without a relative the node goes under the collection's owner. With one, the relative decides
// the parent, so the new node can land outside this collection. The relationship is checked in
// both cases, even where it is not used.
Node Nodes::Add(const Node& relative, int relationship, const QString& key, const QString& text, int image,
                int selectedImage) const {
    if (relationship < tvwFirst || relationship > tvwChild)
        throw RuntimeError(platform::kErrInvalidCall,
                           QStringLiteral("Invalid procedure call or argument: Relationship %1 is not 0 to 4")
                               .arg(relationship));
    if (!m_tree)
        FailRemoved();
    // Where the new node goes; the core refuses a parent that left the tree or is of another one.
    OndoTreeView::Node parent = m_owner.Core();
    // Stays -1 unless a sibling relationship below sets a place; tvwLast and tvwChild leave it so.
    int position = -1;
    if (!relative.IsNothing()) {
        const OndoTreeView::Node& r = relative.Core();
        if (relationship == tvwChild) {
            parent = r;
        } else {
            // The parent and position are read from the relative, so it has to be in this very
            // tree. Without the test, a position taken from another tree could be applied to this
            // one.
            const int at = r.position();
            if (at < 0 || r.tree() != static_cast<QObject*>(m_tree.data()))
                FailRemoved();
            parent = r.parent();
            if (relationship == tvwFirst)
                position = 0;
            else if (relationship == tvwNext)
                position = at + 1;
            else if (relationship == tvwPrevious)
                position = at;
        }
    }
    const OndoTreeView::Node added = m_tree->insertNode(parent, position, key, text, image, selectedImage);
    // A null node means that the core refused the insertion; each such refusal is reported as a
    // removed node.
    if (added.isNull())
        FailRemoved();
    return Node(added);
}

// Does nothing when the tree is gone, where Add() fails.
void Nodes::Clear() const {
    if (m_tree)
        m_tree->removeChildren(m_owner.Core());
}

std::int32_t Nodes::Count() const {
    if (!m_tree)
        return 0;
    // An empty owner stands for the top level of the tree; Item() by position makes the same
    // distinction.
    return m_owner.IsNothing() ? m_tree->topLevelNodeCount() : m_owner.Core().childCount();
}

// The search covers the tree and takes no account of the owner, so a key can be found here
// although its node is not in this collection.
Node Nodes::Item(const QString& key) const {
    const OndoTreeView::Node found = m_tree ? m_tree->findNode(key) : OndoTreeView::Node();
    if (found.isNull())
        throw RuntimeError(platform::kErrElementNotFound,
                           QStringLiteral("Element not found: no node has the key %1").arg(Quoted(key)));
    return Node(found);
}

Node Nodes::Item(std::int32_t position) const {
    OndoTreeView::Node found;
    // Positions count from 1 and the core's from 0, so position 1 asks for child 0. Zero and
    // negative positions skip the lookup and end in the same error as one past the end.
    if (m_tree && position >= 1)
        found = m_owner.IsNothing() ? m_tree->topLevelNode(position - 1) : m_owner.Core().child(position - 1);
    if (found.isNull())
        throw RuntimeError(
            platform::kErrSubscript,
            QStringLiteral("Subscript out of range: the collection has no item %1").arg(position));
    return Node(found);
}

// Uses the same tree-wide lookup as Item() by key, so true means that Item() would find the node.
// It is false when the tree is gone.
bool Nodes::Exists(const QString& key) const {
    return m_tree && !m_tree->findNode(key).isNull();
}

} // namespace ondo
