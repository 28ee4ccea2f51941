// The program's tree view: the core's signals raised again as the program's events, with twips,
// the platform's key and button codes and by-reference arguments, through platform::Dispatch and
// only while events are on.

#include "treecontrol/treeview.h"

#include "platform/controls/caption.h"
#include "platform/controls/controls.h"
#include "platform/controls/keycodes.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/handles/windows.h"
#include "treecontrol/dragseam.h"
#include "treecontrol/treeview_binding.h"

#include <QKeyEvent>
#include <QMimeData>
#include <optional>

namespace ondo {

using Core = OndoTreeView::TreeView;

// The binding is made in the initialiser list because Deliver reads it on every event. The default
// font is set before ConnectEvents, so no core signal raised by that step can reach the program.
TreeView::TreeView(QWidget* parent)
    : OndoTreeView::TreeView(parent), platform::Control(this), m_binding(std::make_unique<Binding>()) {
    SetFont(platform::FontObject());
    ConnectEvents();
}

// Defaulted here and not in the header, where Binding is only declared: unique_ptr needs the
// complete type to delete it.
TreeView::~TreeView() = default;

// With events off the emitter is dropped without running, so the caller's by-reference locals keep
// the values they started with. The handlers below rely on that: an untouched cancel stays false
// and the core's action goes ahead.
template <class F> void TreeView::Deliver(F&& emitter) {
    if (m_binding->eventsSuppressed || !platform::EventsAllowed(this))
        return;
    platform::Dispatch(std::forward<F>(emitter));
}

namespace {

// A viewport position in twips, as the mouse events carry it.
std::pair<float, float> Twips(QPoint pos) {
    // Each axis has its own factor. At 15 twips per pixel both ways, pixel (10, 4) becomes (150,
    // 60).
    return {static_cast<float>(pos.x() * platform::TwipsPerPixelX()),
            static_cast<float>(pos.y() * platform::TwipsPerPixelY())};
}

// OLE drop effects: 1 copy, 2 move, 4 link.
Qt::DropActions ActionsOf(std::int32_t effects) {
    // Bits outside these three are dropped: 3 gives copy and move, 0 gives no action at all.
    Qt::DropActions a;
    if (effects & 1)
        a |= Qt::CopyAction;
    if (effects & 2)
        a |= Qt::MoveAction;
    if (effects & 4)
        a |= Qt::LinkAction;
    return a;
}
std::int32_t EffectsOf(Qt::DropActions actions) {
    // The reverse of ActionsOf: copy with link gives 1 + 4 = 5.
    return (actions & Qt::CopyAction ? 1 : 0) | (actions & Qt::MoveAction ? 2 : 0) |
           (actions & Qt::LinkAction ? 4 : 0);
}

} // namespace

// Each handler below touches only its own locals and the core's event object after Deliver: the
// program's handler may have destroyed the tree.
void TreeView::ConnectEvents() {
    using platform::ButtonCode;
    using platform::ButtonsCode;
    using platform::ShiftCode;
    // The codes and coordinates are locals because the signal takes them by reference. They are
    // not read again after Deliver, so what a handler writes there is lost.
    connect(this, &Core::mousePressed, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint pos) {
        std::int16_t button = ButtonCode(b), shift = ShiftCode(m);
        auto [x, y] = Twips(pos);
        Deliver([&] { emit MouseDown(button, shift, x, y); });
    });
    connect(this, &Core::mouseReleased, this, [this](Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint pos) {
        std::int16_t button = ButtonCode(b), shift = ShiftCode(m);
        auto [x, y] = Twips(pos);
        Deliver([&] { emit MouseUp(button, shift, x, y); });
    });
    // Takes the set of buttons held, not the one that changed: left and right together arrive as 1
    // + 2 = 3.
    connect(this, &Core::mouseMoved, this, [this](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPoint pos) {
        std::int16_t buttons = ButtonsCode(b), shift = ShiftCode(m);
        auto [x, y] = Twips(pos);
        Deliver([&] { emit MouseMove(buttons, shift, x, y); });
    });
    connect(this, &Core::clicked, this, [this] { Deliver([&] { emit Click(); }); });
    connect(this, &Core::doubleClicked, this, [this] { Deliver([&] { emit DblClick(); }); });
    // The handle is copied into a local Node before delivery, so the handler's argument does not
    // depend on the core's reference if the handler deletes the node.
    connect(this, &Core::nodeClicked, this, [this](const OndoTreeView::Node& n) {
        const Node node(n);
        Deliver([&] { emit NodeClick(node); });
    });
    connect(this, &Core::nodeDoubleClicked, this, [this](const OndoTreeView::Node& n) {
        const Node node(n);
        Deliver([&] { emit NodeDblClick(node); });
    });
    // The platform hears whether the mouse or the keyboard asked, so that a menu opened from the
    // handler belongs to the pointer or to the left end of the node's row, in client pixels.
    connect(this, &Core::nodeRightClicked, this,
            [this](const OndoTreeView::Node& n, QContextMenuEvent::Reason r) {
                const Node node(n);
                // Declared outside the branches so that the request still exists while the handler
                // runs. Built inside a branch, it would be gone before Deliver.
                std::optional<platform::ContextMenuRequest> request;
                if (r == QContextMenuEvent::Keyboard) {
                    // Left edge and vertical middle of the indent part: with left 0, top 40 and
                    // height 20, the point is (0, 49), as QRect rounds the centre down.
                    const QRect row = partRect(n, Core::HitIndent);
                    request.emplace(hWnd(), platform::POINTAPI{row.left(), row.center().y()});
                } else {
                    request.emplace(hWnd());
                }
                Deliver([&] { emit NodeRightClick(node); });
            });
    connect(this, &Core::nodeCheckToggled, this, [this](const OndoTreeView::Node& n) {
        const Node node(n);
        Deliver([&] { emit NodeCheck(node); });
    });
    // Cancel starts false, so the node expands when no handler is connected or events are off. The
    // answer goes back through the core's event object, not through this tree.
    connect(this, &Core::expandRequested, this, [this](OndoTreeView::NodeEvent* e) {
        const Node node(e->node());
        bool cancel = false;
        Deliver([&] { emit BeforeExpand(node, cancel); });
        if (cancel)
            e->ignore();
    });
    connect(this, &Core::collapseRequested, this, [this](OndoTreeView::NodeEvent* e) {
        const Node node(e->node());
        bool cancel = false;
        Deliver([&] { emit BeforeCollapse(node, cancel); });
        if (cancel)
            e->ignore();
    });
    connect(this, &Core::expanded, this, [this](const OndoTreeView::Node& n) {
        const Node node(n);
        Deliver([&] { emit Expand(node); });
    });
    connect(this, &Core::collapsed, this, [this](const OndoTreeView::Node& n) {
        const Node node(n);
        Deliver([&] { emit Collapse(node); });
    });
    connect(this, &Core::selectedNodeChanged, this, [this] { Deliver([&] { emit SelectedNodeChanged(); }); });
    connect(this, &Core::keyPressed, this, [this](OndoTreeView::KeyEvent* e) {
        // A key without a virtual key code raises nothing and its event is left as it was, so the
        // core still handles it.
        const std::int16_t code = platform::VirtualKey(e->keyEvent());
        if (code == 0)
            return;
        std::int16_t keyCode = code, shift = ShiftCode(e->modifiers());
        Deliver([&] { emit KeyDown(keyCode, shift); });
        // Only zero counts here. The code was not zero before delivery, so a zero can come only
        // from the handler; any other new value is not passed back to the core.
        if (keyCode == 0)
            e->ignore(); // swallowed by the handler
    });
    connect(this, &Core::characterTyped, this, [this](OndoTreeView::KeyEvent* e) {
        // Works as KeyDown does, but on the character: zero beforehand means no event, zero
        // afterwards means the handler swallowed it.
        std::int16_t keyAscii = platform::CharCode(e->keyEvent());
        if (keyAscii == 0)
            return;
        Deliver([&] { emit KeyPress(keyAscii); });
        if (keyAscii == 0)
            e->ignore();
    });
    connect(this, &Core::focusGained, this, [this] { Deliver([&] { emit GotFocus(); }); });
    connect(this, &Core::focusLost, this, [this] { Deliver([&] { emit LostFocus(); }); });
    connect(this, &Core::labelEditRequested, this, [this](OndoTreeView::LabelEditEvent* e) {
        const Node node(e->node());
        bool cancel = false;
        Deliver([&] { emit BeforeLabelEdit(node, cancel); });
        if (cancel)
            e->ignore();
    });
    connect(this, &Core::labelEdited, this, [this](OndoTreeView::LabelEditEvent* e) {
        const Node node(e->node());
        QString newString = e->text();
        bool cancel = false;
        Deliver([&] { emit AfterLabelEdit(node, newString, cancel); });
        // The text is written back whether or not the edit is cancelled. With events off it is the
        // same text that was read, so the user's edit stands.
        e->setText(newString);
        if (cancel)
            e->ignore();
    });
    connect(this, &Core::dragStarting, this, [this](OndoTreeView::DragStartEvent* e) {
        // The effects make a round trip even when no handler runs: copy and move become 3 and
        // return as copy and move. A handler that sets 0 leaves the drag with no supported action.
        std::int32_t allowedEffects = EffectsOf(e->supportedActions());
        QMimeData* data = e->mimeData();
        Deliver([&] { emit OLEStartDrag(data, allowedEffects); });
        e->setSupportedActions(ActionsOf(allowedEffects));
    });
    connect(this, &Core::dropRequested, this,
            [this](const QMimeData* d, const OndoTreeView::Node& n, bool above, Core::HitPart part) {
                // The signal's parameter is not const, hence the cast. Nothing is copied: the
                // handler gets the very object the core passed.
                auto* data = const_cast<QMimeData*>(d);
                const Node node(n);
                const auto hitTest = static_cast<std::int32_t>(part);
                Deliver([&] { emit DragDropRequest(data, node, above, hitTest); });
            });
}

QString TreeView::accessibleNameFallback() const {
    // A label that leads here wins whatever its caption yields; the control name serves only when
    // there is no such label.
    if (const platform::Label* label = platform::LabelFor(this))
        return platform::AccessibleCaption(label->Caption());
    return Name();
}

QWidget* TreeView::accessibleLabel() const {
    // The same lookup as in accessibleNameFallback, so the label reported is the one the name came
    // from.
    return platform::LabelFor(this);
}

Qt::DropAction TreeView::execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred) {
    // The drag is dereferenced here, so it must not be null. The action RunDrag returns goes back
    // to the core unchanged.
    return RunDrag(*drag, actions, preferred);
}

// --- Rows ---------------------------------------------------------------------------------------

int TreeView::RowHeight() const {
    return rowHeight();
}

QRect TreeView::VisualRect(const Node& node) const {
    return visualRect(node.Core());
}

Node TreeView::NodeAt(QPoint viewportPos) const {
    // A null handle from the core becomes a Node whose IsNothing() is true, so callers test the
    // result and not a pointer.
    return Node(nodeAt(viewportPos));
}

} // namespace ondo
