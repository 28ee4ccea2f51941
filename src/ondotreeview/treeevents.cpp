// The tree view's event objects: one private record for every kind, behind the base's pointer.

#include <OndoTreeView/treeevents.h>

#include <QKeyEvent>
#include <QMimeData>

namespace OndoTreeView {

// One record serves every event kind: the base constructor allocates it, each derived constructor
// fills in the fields its kind uses, and the rest keep their defaults. Setters write into the same
// record, so whoever raised the event can read a handler's changes back from it.
struct TreeViewEvent::Private {
    Node node;
    // An event counts as accepted until a handler calls setAccepted(false).
    bool accepted = true;
    // Borrowed, like data below: the record's destruction deletes neither.
    const QKeyEvent* key = nullptr;
    QString text;
    QMimeData* data = nullptr;
    Qt::DropActions actions;
    QList<Node> nodes;
};

TreeViewEvent::TreeViewEvent(const Node& node) : d(std::make_unique<Private>()) {
    d->node = node;
}
// Defined here because destroying the unique_ptr needs Private to be a complete type.
TreeViewEvent::~TreeViewEvent() = default;

Node TreeViewEvent::node() const {
    return d->node;
}
bool TreeViewEvent::isAccepted() const {
    return d->accepted;
}
void TreeViewEvent::setAccepted(bool accepted) {
    d->accepted = accepted;
}

NodeEvent::NodeEvent(const Node& node) : TreeViewEvent(node) {}

// Only the pointer is kept and the accessors read through it unchecked, so the Qt event must be
// non-null and outlive this object.
KeyEvent::KeyEvent(const QKeyEvent* event) {
    d->key = event;
}
int KeyEvent::key() const {
    return d->key->key();
}
Qt::KeyboardModifiers KeyEvent::modifiers() const {
    return d->key->modifiers();
}
QString KeyEvent::text() const {
    return d->key->text();
}
const QKeyEvent* KeyEvent::keyEvent() const {
    return d->key;
}

LabelEditEvent::LabelEditEvent(const Node& node, const QString& text) : TreeViewEvent(node) {
    d->text = text;
}
QString LabelEditEvent::text() const {
    return d->text;
}
void LabelEditEvent::setText(const QString& text) {
    d->text = text;
}

// A drag of one node: nodes() then holds just node().
DragStartEvent::DragStartEvent(const Node& node, QMimeData* data, Qt::DropActions actions)
    : DragStartEvent(node, QList<Node>{node}, data, actions) {}
DragStartEvent::DragStartEvent(const Node& node, const QList<Node>& nodes, QMimeData* data,
                               Qt::DropActions actions)
    : TreeViewEvent(node) {
    d->data = data;
    d->actions = actions;
    d->nodes = nodes;
}
QList<Node> DragStartEvent::nodes() const {
    return d->nodes;
}
QMimeData* DragStartEvent::mimeData() const {
    return d->data;
}
Qt::DropActions DragStartEvent::supportedActions() const {
    return d->actions;
}
// Replaces the whole set rather than adding to it.
void DragStartEvent::setSupportedActions(Qt::DropActions actions) {
    d->actions = actions;
}

} // namespace OndoTreeView
