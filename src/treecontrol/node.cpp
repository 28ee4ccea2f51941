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

NodeData* Need(NodeData* d) {
    if (!d)
        FailNothing();
    return d;
}

// The node's model; fails when the node has left its tree.
TreeModel& ModelOf(NodeData* d) {
    TreeModel* m = TreeModel::ModelOf(Need(d));
    if (!m)
        FailRemoved();
    return *m;
}

// Repaints the node's tree, if it still has one.
void Touch(NodeData* d) {
    if (TreeModel* m = TreeModel::ModelOf(d))
        m->NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks);
}

void CheckState(int state) {
    if (state < 1 || state > 4)
        throw RuntimeError(platform::kErrInvalidProperty,
                           QStringLiteral("Invalid property value: state %1 is not 1 to 4").arg(state));
}

} // namespace

// --- Node -------------------------------------------------------------------------------------

Node::Node(NodeData* data) : m_data(data) {
    if (m_data)
        m_data->AddRef();
}

Node::Node(const Node& other) : m_data(other.m_data) {
    if (m_data)
        m_data->AddRef();
}

Node::Node(Node&& other) noexcept : m_data(other.m_data) {
    other.m_data = nullptr;
}

Node& Node::operator=(Node other) noexcept {
    std::swap(m_data, other.m_data);
    return *this;
}

Node::~Node() {
    NodeData::Release(m_data);
}

bool Node::Removed() const {
    return m_data && m_data->Has(kRemoved);
}

QString Node::Text() const {
    return Need(m_data)->TextView().toString();
}

void Node::SetText(const QString& text) const {
    TreeModel::SetCaption(Need(m_data), text);
}

QString Node::Key() const {
    return Need(m_data)->KeyView().toString();
}

Nodes Node::Children() const {
    Need(m_data);
    return Nodes(Tree(), *this);
}

Node Node::Parent() const {
    NodeData* d = Need(m_data);
    if (!d->parent || d->parent->Has(kIsRoot))
        return Node();
    return Node(d->parent);
}

TreeView* Node::Tree() const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    // The binding's widget is the only owner its trees are given.
    return m ? static_cast<TreeView*>(m->Owner()) : nullptr;
}

bool Node::Expanded() const {
    return Need(m_data)->Has(kExpanded);
}

void Node::SetExpanded(bool expanded) const {
    ModelOf(m_data).SetExpanded(m_data, expanded);
}

bool Node::Selected() const {
    TreeModel* m = TreeModel::ModelOf(Need(m_data));
    return m && m->Selected() == m_data;
}

void Node::SetSelected(bool selected) const {
    TreeModel& m = ModelOf(m_data);
    if (selected)
        m.SetSelected(m_data);
    else if (m.Selected() == m_data)
        m.SetSelected(nullptr);
}

bool Node::Checked() const {
    return Need(m_data)->Has(kChecked);
}

void Node::SetChecked(bool checked) const {
    ModelOf(m_data).SetChecked(m_data, checked);
}

void Node::EnsureVisible() const {
    ModelOf(m_data).ShowNode(m_data);
}

void Node::Delete() const {
    ModelOf(m_data).Remove(m_data);
}

int Node::Image() const {
    return Need(m_data)->image;
}

void Node::SetImage(int image) const {
    Need(m_data)->image = image;
    Touch(m_data);
}

int Node::SelectedImage() const {
    return Need(m_data)->SelectedImage();
}

void Node::SetSelectedImage(int image) const {
    NodeData* d = Need(m_data);
    if (!d->extra) {
        if (image == -1)
            return;
        d->extra = std::make_unique<NodeExtra>();
    }
    d->extra->selectedImage = image;
    Touch(m_data);
}

// Formatting. An unset colour reads back as the tree's colour for that role.

namespace {

OleColor ColourOf(NodeData* d, int role) {
    static const TreeColours defaults = ProgramTreeColours(); // a removed node: a new tree's
    const TreeModel* m = TreeModel::ModelOf(d);
    return ProgramColour(NodeColour(m ? m->Colours() : defaults, d, role));
}

void SetColour(NodeData* d, int role, OleColor c) {
    if (!d->extra)
        d->extra = std::make_unique<NodeExtra>();
    d->extra->Set(role, CoreColour(c));
    Touch(d);
}

} // namespace

OleColor Node::BackColor() const {
    return ColourOf(Need(m_data), NodeExtra::Back);
}
void Node::SetBackColor(OleColor colour) const {
    SetColour(Need(m_data), NodeExtra::Back, colour);
}
OleColor Node::ForeColor() const {
    return ColourOf(Need(m_data), NodeExtra::Fore);
}
void Node::SetForeColor(OleColor colour) const {
    SetColour(Need(m_data), NodeExtra::Fore, colour);
}

OleColor Node::StateBackColor(int state) const {
    CheckState(state);
    return ColourOf(Need(m_data), RolesOf(StateNumbered(state)).back);
}

void Node::SetStateBackColor(int state, OleColor colour) const {
    CheckState(state);
    SetColour(Need(m_data), RolesOf(StateNumbered(state)).back, colour);
}

OleColor Node::StateForeColor(int state) const {
    CheckState(state);
    return ColourOf(Need(m_data), RolesOf(StateNumbered(state)).fore);
}

void Node::SetStateForeColor(int state, OleColor colour) const {
    CheckState(state);
    SetColour(Need(m_data), RolesOf(StateNumbered(state)).fore, colour);
}

platform::FontRef Node::Font() const {
    NodeData* d = Need(m_data);
    return d->extra ? std::static_pointer_cast<platform::FontObject>(d->extra->fontTag) : nullptr;
}

void Node::SetFont(platform::FontRef font) const {
    NodeData* d = Need(m_data);
    if (!d->extra)
        d->extra = std::make_unique<NodeExtra>();
    // The core draws the Qt font; the program reads back the very object it gave.
    d->extra->hasFont = font != nullptr;
    d->extra->font = font ? font->ToQFont() : QFont();
    d->extra->fontTag = std::move(font);
    Touch(d);
}

bool Node::OptionA() const {
    return Need(m_data)->Has(kOptionA);
}

void Node::SetOptionA(bool on) const {
    Need(m_data)->SetFlag(kOptionA, on);
    Touch(m_data);
}

bool Node::OptionB() const {
    return Need(m_data)->Has(kOptionB);
}

void Node::SetOptionB(bool on) const {
    Need(m_data)->SetFlag(kOptionB, on);
    Touch(m_data);
}

std::int32_t Node::ItemNumber() const {
    NodeData* d = Need(m_data);
    return d->extra ? d->extra->itemNumber : 0;
}

void Node::SetItemNumber(std::int32_t number) const {
    NodeData* d = Need(m_data);
    if (!d->extra) {
        if (number == 0)
            return;
        d->extra = std::make_unique<NodeExtra>();
    }
    const bool changed = d->extra->itemNumber != number;
    d->extra->itemNumber = number;
    if (TreeModel* m = TreeModel::ModelOf(d))
        m->NoteNodeChanged(changed ? d : nullptr,
                           changed ? TreeListener::NodeChange::Caption : TreeListener::NodeChange::Looks);
}

// --- Nodes ------------------------------------------------------------------------------------

Nodes::Nodes(TreeView* tree, Node owner) : m_tree(tree), m_owner(std::move(owner)) {}

namespace {

// The record whose children this collection lists; null when the collection is gone (a removed
// node's children, or a destroyed tree).
NodeData* OwnerRecord(TreeView* tree, const Node& owner) {
    if (!tree)
        return nullptr;
    if (owner.IsNothing())
        return tree->Layout().Model().Root();
    if (owner.Removed() || owner.Tree() != tree)
        return nullptr;
    return owner.Data();
}

} // namespace

Node Nodes::Add(const Node& relative, int relationship, const QString& key, const QString& text, int image,
                int selectedImage) const {
    if (relationship < tvwFirst || relationship > tvwChild)
        throw RuntimeError(platform::kErrInvalidCall,
                           QStringLiteral("Invalid procedure call or argument: Relationship %1 is not 0 to 4")
                               .arg(relationship));
    NodeData* owner = OwnerRecord(m_tree.data(), m_owner);
    if (!owner)
        FailRemoved();
    TreeModel& model = m_tree->Layout().Model();
    NodeData* parent = owner;
    std::size_t position = SIZE_MAX;
    if (!relative.IsNothing()) {
        NodeData* r = relative.Data();
        if (TreeModel::ModelOf(r) != &model)
            FailRemoved();
        if (relationship == tvwChild) {
            parent = r;
        } else {
            parent = r->parent;
            const std::size_t at = model.PositionOf(r);
            if (relationship == tvwFirst)
                position = 0;
            else if (relationship == tvwNext)
                position = at + 1;
            else if (relationship == tvwPrevious)
                position = at;
        }
    }
    return Node(model.Insert(parent, position, key, text, image, selectedImage));
}

void Nodes::Clear() const {
    if (NodeData* owner = OwnerRecord(m_tree.data(), m_owner))
        m_tree->Layout().Model().RemoveChildren(owner);
}

std::int32_t Nodes::Count() const {
    NodeData* owner = OwnerRecord(m_tree.data(), m_owner);
    return owner ? static_cast<std::int32_t>(owner->ChildCount()) : 0;
}

Node Nodes::Item(const QString& key) const {
    NodeData* found = m_tree ? m_tree->Layout().Model().FindKey(key) : nullptr;
    if (!found)
        throw RuntimeError(platform::kErrElementNotFound,
                           QStringLiteral("Element not found: no node has the key %1").arg(Quoted(key)));
    return Node(found);
}

Node Nodes::Item(std::int32_t position) const {
    NodeData* owner = OwnerRecord(m_tree.data(), m_owner);
    NodeData* found = owner && position >= 1
                          ? m_tree->Layout().Model().ChildAt(owner, static_cast<std::size_t>(position - 1))
                          : nullptr;
    if (!found)
        throw RuntimeError(
            platform::kErrSubscript,
            QStringLiteral("Subscript out of range: the collection has no item %1").arg(position));
    return Node(found);
}

bool Nodes::Exists(const QString& key) const {
    return m_tree && m_tree->Layout().Model().FindKey(key) != nullptr;
}

} // namespace ondo
