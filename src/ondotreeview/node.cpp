// Node: the handle's members over the node store. Reads of a removed node answer from its record;
// changes that need the node in a tree return false.

#include <OndoTreeView/node.h>

#include "ondotreeview/nodedata.h"
#include "ondotreeview/treemodel.h"

#include <algorithm>
#include <utility>

namespace OndoTreeView {

namespace {

// Repaints the node's tree, if it still has one.
void Touch(NodeData* d) {
    if (TreeModel* m = TreeModel::ModelOf(d))
        m->NoteNodeChanged(nullptr, TreeListener::NodeChange::Looks);
}

} // namespace

Node::Node(NodeData* data) : m_data(data) {
    if (!m_data)
        return;
    // A virtual row's transient record, once a handle holds it, is a node of its tree.
    if (m_data->Has(kTransient))
        if (TreeModel* m = TreeModel::ModelOf(m_data))
            m->Materialize(m_data);
    m_data->AddRef();
}

Node::Node(const Node& other) : m_data(other.m_data) {
    if (m_data)
        m_data->AddRef();
}

Node::Node(Node&& other) noexcept : m_data(std::exchange(other.m_data, nullptr)) {}

Node& Node::operator=(Node other) noexcept {
    std::swap(m_data, other.m_data);
    return *this;
}

Node::~Node() {
    NodeData::Release(m_data);
}

bool Node::isRemoved() const {
    return m_data && m_data->Has(kRemoved);
}

QObject* Node::tree() const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    return m ? m->Owner() : nullptr;
}

QString Node::text() const {
    return m_data ? m_data->TextView().toString() : QString();
}

bool Node::setText(const QString& text) const {
    if (!m_data)
        return false;
    if (!TreeModel::SetCaption(m_data, text))
        return true; // the filter's test destroyed the tree
    // A filter may have moved the selection off the node.
    if (TreeModel* m = TreeModel::ModelOf(m_data))
        static_cast<void>(m->Report());
    return true;
}

QString Node::key() const {
    return m_data ? m_data->KeyView().toString() : QString();
}

Node Node::parent() const {
    if (!m_data || !m_data->parent || m_data->parent->Has(kIsRoot))
        return Node();
    return Node(m_data->parent);
}

int Node::childCount() const {
    return m_data && !m_data->Has(kRemoved) ? static_cast<int>(m_data->ChildCount()) : 0;
}

int Node::position() const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    return m ? static_cast<int>(m->PositionOf(m_data)) : -1;
}

Node Node::child(int position) const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m || position < 0 || static_cast<std::size_t>(position) >= m_data->ChildCount())
        return Node();
    return Node(m->ChildAt(m_data, static_cast<std::size_t>(position)));
}

bool Node::isExpanded() const {
    return m_data && m_data->Has(kExpanded);
}

bool Node::setExpanded(bool expanded) const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m)
        return false;
    // An on-demand node is filled by its tree's fetch handler before it opens.
    if (expanded && m_data->Has(kOnDemand)) {
        const Node self(*this);
        // Whether the store survived the fetch handler or not, the handle answers for the node.
        static_cast<void>(m->OpenOnDemand(m_data));
        return !self.isRemoved();
    }
    m->SetExpanded(m_data, expanded);
    return true;
}

bool Node::childrenOnDemand() const {
    return m_data && m_data->Has(kOnDemand);
}

bool Node::setChildrenOnDemand(bool onDemand) const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m)
        return false;
    if (m_data->Has(kOnDemand) == onDemand)
        return true;
    // A childless node may still carry the expansion of children it lost; it opens afresh.
    if (onDemand && !m_data->children)
        m->SetExpanded(m_data, false);
    m_data->SetFlag(kOnDemand, onDemand);
    m->NoteNodeChanged(m_data, TreeListener::NodeChange::Expandable);
    return true;
}

bool Node::isFilteredOut() const {
    const TreeModel* m = TreeModel::ModelOf(m_data);
    return m && m->IsFilteredOut(m_data);
}

bool Node::isSelected() const {
    const TreeModel* m = TreeModel::ModelOf(m_data);
    return m && m->IsSelected(m_data);
}

bool Node::setSelected(bool selected) const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m)
        return false;
    if (m->SelectionFollowsCurrent()) {
        if (selected)
            m->SetCurrent(m_data);
        else if (m->Current() == m_data)
            m->SetCurrent(nullptr);
    } else {
        m->SelectSpans({m->SpanOf(m_data)},
                       selected ? TreeModel::SelectOp::Select : TreeModel::SelectOp::Deselect);
    }
    (void)m->Report();
    return true;
}

bool Node::isChecked() const {
    return checkState() == Qt::Checked;
}

bool Node::setChecked(bool checked) const {
    return setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

Qt::CheckState Node::checkState() const {
    if (!m_data)
        return Qt::Unchecked;
    const TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m) // a removed node keeps the state its flags say
        return m_data->Has(kChecked)   ? Qt::Checked
               : m_data->Has(kPartial) ? Qt::PartiallyChecked
                                       : Qt::Unchecked;
    return m->CheckStateOf(m_data);
}

bool Node::setCheckState(Qt::CheckState state) const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m)
        return false;
    // A handler may destroy the tree while it hears of the change: the answer stands.
    Alive alive = Alive::Yes;
    return m->SetCheckState(m_data, state, &alive);
}

bool Node::ensureVisible() const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m)
        return false;
    m->ShowNode(m_data);
    return true;
}

bool Node::remove() const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m)
        return false;
    // The store refuses a row of a virtual branch (its source removes it) and any change while a
    // source answers.
    if (!m->Remove(m_data))
        return false;
    // While a filter stands, ancestors the removal hides leave the selection, as told.
    if (m->FilterStands())
        static_cast<void>(m->Report());
    return true;
}

int Node::image() const {
    return m_data ? m_data->image : -1;
}

bool Node::setImage(int image) const {
    if (!m_data)
        return false;
    m_data->image = image;
    Touch(m_data);
    return true;
}

int Node::selectedImage() const {
    return m_data ? m_data->SelectedImage() : -1;
}

bool Node::setSelectedImage(int image) const {
    if (!m_data)
        return false;
    // -1 is every node's default: no side record for it.
    if (!m_data->Extra() && image == -1)
        return true;
    m_data->EnsureExtra().selectedImage = image;
    Touch(m_data);
    return true;
}

Color Node::colorOf(int role) const {
    // A removed node, or one whose tree is gone, answers with the colors of a new tree.
    static const TreeColors defaults;
    const TreeModel* m = TreeModel::ModelOf(m_data);
    return NodeColor(m ? m->Colors() : defaults, m_data, role);
}

bool Node::setColor(int role, const Color& color) const {
    if (!m_data)
        return false;
    m_data->EnsureExtra().Set(role, color);
    Touch(m_data);
    return true;
}

Color Node::backgroundColor(RowState state) const {
    return colorOf(RolesOf(state).back);
}
Color Node::foregroundColor(RowState state) const {
    return colorOf(RolesOf(state).fore);
}
bool Node::hasBackgroundColor(RowState state) const {
    return m_data && m_data->Extra() && m_data->Extra()->Has(RolesOf(state).back);
}
bool Node::hasForegroundColor(RowState state) const {
    return m_data && m_data->Extra() && m_data->Extra()->Has(RolesOf(state).fore);
}
bool Node::setBackgroundColor(const Color& color, RowState state) const {
    return setColor(RolesOf(state).back, color);
}
bool Node::setForegroundColor(const Color& color, RowState state) const {
    return setColor(RolesOf(state).fore, color);
}

bool Node::hasFont() const {
    return m_data && m_data->Extra() && m_data->Extra()->hasFont;
}

QFont Node::font() const {
    return hasFont() ? m_data->Extra()->font : QFont();
}

bool Node::setFont(const QFont* font, std::shared_ptr<void> tag) const {
    if (!m_data)
        return false;
    NodeExtra& e = m_data->EnsureExtra();
    e.hasFont = font != nullptr;
    e.font = font ? *font : QFont();
    e.fontTag = std::move(tag);
    Touch(m_data);
    return true;
}

std::shared_ptr<void> Node::fontTag() const {
    return m_data && m_data->Extra() ? m_data->Extra()->fontTag : nullptr;
}

bool Node::isBold() const {
    return m_data && m_data->Has(kBold);
}

bool Node::setBold(bool bold) const {
    if (!m_data)
        return false;
    m_data->SetFlag(kBold, bold);
    Touch(m_data);
    return true;
}

bool Node::isCheckBoxHidden() const {
    return m_data && m_data->Has(kNoCheckBox);
}

bool Node::setCheckBoxHidden(bool hidden) const {
    if (!m_data)
        return false;
    m_data->SetFlag(kNoCheckBox, hidden);
    Touch(m_data);
    return true;
}

std::int32_t Node::itemNumber() const {
    return m_data && m_data->Extra() ? m_data->Extra()->itemNumber : 0;
}

bool Node::setItemNumber(std::int32_t number) const {
    if (!m_data)
        return false;
    if (!m_data->Extra() && number == 0)
        return true;
    NodeExtra& e = m_data->EnsureExtra();
    const bool changed = e.itemNumber != number;
    e.itemNumber = number;
    // A changed number changes the caption's width, so the row is laid out again.
    if (TreeModel* m = TreeModel::ModelOf(m_data))
        m->NoteNodeChanged(changed ? m_data : nullptr,
                           changed ? TreeListener::NodeChange::Caption : TreeListener::NodeChange::Looks);
    return true;
}

QString Node::toolTip() const {
    return m_data && m_data->Extra() ? m_data->Extra()->toolTip : QString();
}

bool Node::setToolTip(const QString& tip) const {
    if (!m_data)
        return false;
    if (m_data->Extra() || !tip.isEmpty())
        m_data->EnsureExtra().toolTip = tip;
    return true;
}

QString Node::statusTip() const {
    return m_data && m_data->Extra() ? m_data->Extra()->statusTip : QString();
}

bool Node::setStatusTip(const QString& tip) const {
    if (!m_data)
        return false;
    if (m_data->Extra() || !tip.isEmpty())
        m_data->EnsureExtra().statusTip = tip;
    return true;
}

bool Node::moveTo(const Node& parent, int position) const {
    TreeModel* m = TreeModel::ModelOf(m_data);
    if (!m || position < -1)
        return false;
    NodeData* to = parent.isNull() ? m->Root() : parent.m_data;
    if (TreeModel::ModelOf(to) != m ||
        (position >= 0 && static_cast<std::size_t>(position) > to->ChildCount()))
        return false;
    if (!m->Move(m_data, to, position == -1 ? SIZE_MAX : static_cast<std::size_t>(position)))
        return false;
    // While a filter stands, the nodes the move hides leave the selection, as told.
    if (m->FilterStands())
        static_cast<void>(m->Report());
    return true;
}

QVariant Node::data(int role) const {
    const NodeExtra* e = m_data ? m_data->Extra() : nullptr;
    if (!e)
        return QVariant();
    for (const auto& [r, value] : e->data)
        if (r == role)
            return value;
    return QVariant();
}

bool Node::setData(int role, const QVariant& value) const {
    if (!m_data)
        return false;
    if (!value.isValid() && !m_data->Extra())
        return true;
    auto& data = m_data->EnsureExtra().data;
    const auto it = std::find_if(data.begin(), data.end(), [role](const auto& p) { return p.first == role; });
    if (!value.isValid()) {
        if (it != data.end())
            data.erase(it);
    } else if (it != data.end()) {
        it->second = value;
    } else {
        data.emplace_back(role, value);
    }
    return true;
}

} // namespace OndoTreeView
