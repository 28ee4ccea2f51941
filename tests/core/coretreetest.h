#pragma once
// What the core's widget tests share: the window that holds the tree under test, showing it with
// the focus in its tree, the middle of a part of a node's row, where a real click lands, input that
// stops once a handler destroyed the tree, and the recorder of the tree's signals.

#include <OndoTreeView/treeview.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace coretreetest {

// Shows `window` with the focus in `tree` and its deferred layout done; false when the window
// never became exposed or the tree never took the focus.
inline bool ShowFocused(QWidget& window, OndoTreeView::TreeView* tree) {
    window.show();
    tree->setFocus();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    if (!QTest::qWaitFor([tree] { return tree->hasFocus(); }))
        return false;
    QCoreApplication::processEvents(); // the deferred layout
    return true;
}

// The middle of `part` of `node`'s row, in viewport pixels.
inline QPoint Centre(const OndoTreeView::TreeView& tree, const OndoTreeView::Node& node,
                     OndoTreeView::TreeView::HitPart part = OndoTreeView::TreeView::HitLabel) {
    return tree.partRect(node, part).center();
}

// Whether a TreeWindow holds, below its tree, an edit box that can take the focus away from it.
enum class EditBox { None, Below };

// A window holding one tree of the class `Tree` (the core's TreeView or a subclass of it) in a
// vertical layout, with the edit box `other` below it where asked for: the window of the core's
// widget tests. Each test builds its own nodes on `tree` and changes the layout as it needs before
// showing the window. A handler may destroy the tree, so `tree` is a guarded pointer, and the
// input helpers send nothing more once it is gone.
template <class Tree = OndoTreeView::TreeView> struct TreeWindow {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QPointer<Tree> tree = new Tree; // owned by the window
    QLineEdit* other = nullptr;     // the edit box, owned by the window; null without one

    explicit TreeWindow(QSize size, EditBox box = EditBox::None) {
        layout->addWidget(tree);
        if (box == EditBox::Below) {
            other = new QLineEdit;
            layout->addWidget(other);
        }
        window.resize(size);
    }
    TreeWindow(const TreeWindow&) = delete;
    TreeWindow& operator=(const TreeWindow&) = delete;

    // Shows the window with the focus in the tree and its deferred layout done (ShowFocused).
    [[nodiscard]] bool Show() { return ShowFocused(window, tree); }
    QWidget* Viewport() const { return tree->viewport(); }
    QPoint At(const OndoTreeView::Node& node,
              OndoTreeView::TreeView::HitPart part = OndoTreeView::TreeView::HitLabel) const {
        return Centre(*tree, node, part);
    }

    // A press and a release of `button` at `pos`, as QTest sends them; the release only while the
    // tree is there, since a handler of the press may have destroyed it.
    void Click(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(Viewport(), button, {}, pos);
        if (tree)
            QTest::mouseRelease(Viewport(), button, {}, pos);
    }
    // A click, then the second press as the window system delivers it, a double-click event, and
    // its release; each event only while the tree is there.
    void DoubleClick(QPoint pos) {
        Click(pos);
        if (!tree)
            return;
        QMouseEvent twice(QEvent::MouseButtonDblClick, pos, Viewport()->mapToGlobal(pos), Qt::LeftButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(Viewport(), &twice);
        if (tree)
            QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, pos);
    }
    // The pointer moved to `pos` with `buttons` held, sent as such: the pointer may rest there
    // already, from a gesture before, and QTest would then send nothing.
    void Move(QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, pos, Viewport()->mapToGlobal(pos), Qt::NoButton, buttons, {});
        QCoreApplication::sendEvent(Viewport(), &move);
    }
    // The wheel turned `clicks` notches toward the user over the viewport's top left.
    void Wheel(int clicks) {
        QWheelEvent wheel(QPointF(20, 20), Viewport()->mapToGlobal(QPointF(20, 20)), {},
                          QPoint(0, -120 * clicks), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Viewport(), &wheel);
    }
    // A press and a release of `key` sent to `to` as the key events alone (QTest would press and
    // release the modifier keys around them, each a gesture of its own); the release only while
    // `to` and the tree are there.
    void Key(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QPointer<QWidget> target = to;
        const QString text =
            QTest::keyToAscii(key) ? QString(QLatin1Char(QTest::keyToAscii(key))) : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        if (target && tree)
            QCoreApplication::sendEvent(to, &release);
    }
};

} // namespace coretreetest

#include <OndoTreeView/treeevents.h>

#include <QContextMenuEvent>
#include <QMimeData>
#include <QObject>
#include <QStringList>

namespace coretreetest {

// Writes down every signal of a tree's gestures as a line ("selected b", "expandRequested a"), a
// node by its key ("none" for a null node), and acts on the event objects as told: the one signal
// recorder of the core's tests.
class SignalLog : public QObject {
public:
    explicit SignalLog(OndoTreeView::TreeView* tree) : QObject(tree) {
        using namespace OndoTreeView;
        auto name = [](const Node& n) {
            return n.isNull() ? QStringLiteral("none") : n.key();
        };
        auto line = [this](const QString& s) {
            lines << s;
        };
        connect(tree, &TreeView::mousePressed, this, [=] { line(QStringLiteral("press")); });
        connect(tree, &TreeView::mouseReleased, this, [=] { line(QStringLiteral("release")); });
        connect(tree, &TreeView::mouseMoved, this, [=, this] {
            if (withMoves)
                line(QStringLiteral("moved"));
        });
        connect(tree, &TreeView::clicked, this, [=] { line(QStringLiteral("clicked")); });
        connect(tree, &TreeView::doubleClicked, this, [=] { line(QStringLiteral("doubleClicked")); });
        connect(tree, &TreeView::nodeClicked, this, [=](const Node& n) { line("nodeClicked " + name(n)); });
        connect(tree, &TreeView::nodeDoubleClicked, this,
                [=](const Node& n) { line("nodeDoubleClicked " + name(n)); });
        connect(tree, &TreeView::nodeRightClicked, this,
                [=](const Node& n, QContextMenuEvent::Reason reason) {
                    line("nodeRightClicked " + name(n) +
                         (reason == QContextMenuEvent::Keyboard ? " keyboard" : ""));
                });
        connect(tree, &TreeView::nodeCheckToggled, this,
                [=](const Node& n) { line("nodeCheckToggled " + name(n)); });
        connect(tree, &TreeView::checkStateChanged, this, [=, this](const Node& n, Qt::CheckState state) {
            if (withChecks)
                line(QStringLiteral("checkStateChanged %1 %2").arg(name(n)).arg(int(state)));
        });
        connect(tree, &TreeView::activated, this, [=](const Node& n) { line("activated " + name(n)); });
        connect(tree, &TreeView::selectedNodeChanged, this,
                [=](const Node& n) { line("selected " + name(n)); });
        connect(tree, &TreeView::selectionChanged, this, [=, this] {
            if (withSelection)
                line(QStringLiteral("selectionChanged"));
        });
        connect(tree, &TreeView::currentNodeChanged, this, [=, this](const Node& n) {
            if (withSelection)
                line("current " + name(n));
        });
        connect(tree, &TreeView::expandRequested, this, [=, this](NodeEvent* e) {
            line("expandRequested " + name(e->node()));
            if (vetoExpand)
                e->ignore();
        });
        connect(tree, &TreeView::fetchChildren, this,
                [=](const Node& n) { line("fetchChildren " + name(n)); });
        connect(tree, &TreeView::expanded, this, [=](const Node& n) { line("expanded " + name(n)); });
        connect(tree, &TreeView::collapseRequested, this, [=, this](NodeEvent* e) {
            line("collapseRequested " + name(e->node()));
            if (vetoCollapse)
                e->ignore();
        });
        connect(tree, &TreeView::collapsed, this, [=](const Node& n) { line("collapsed " + name(n)); });
        connect(tree, &TreeView::keyPressed, this, [=, this](KeyEvent* e) {
            line(QStringLiteral("keyPressed %1").arg(e->key(), 0, 16));
            if (swallowKeys)
                e->ignore();
        });
        connect(tree, &TreeView::characterTyped, this, [=, this](KeyEvent* e) {
            line("characterTyped " + e->text());
            if (swallowCharacters)
                e->ignore();
        });
        connect(tree, &TreeView::focusGained, this, [=] { line(QStringLiteral("focusGained")); });
        connect(tree, &TreeView::focusLost, this, [=] { line(QStringLiteral("focusLost")); });
        connect(tree, &TreeView::labelEditRequested, this, [=, this](LabelEditEvent* e) {
            line("labelEditRequested " + e->text());
            if (vetoEdit)
                e->ignore();
        });
        connect(tree, &TreeView::labelEdited, this, [=, this](LabelEditEvent* e) {
            line("labelEdited " + e->text());
            if (!editTo.isNull())
                e->setText(editTo);
            if (vetoEdit)
                e->ignore();
        });
        connect(tree, &TreeView::dragStarting, this, [=, this](DragStartEvent* e) {
            line(QStringLiteral("dragStarting %1 %2")
                     .arg(e->mimeData()->text())
                     .arg(int(e->supportedActions())));
            e->setSupportedActions(dragActions);
        });
        connect(tree, &TreeView::dropRequested, this,
                [=](const QMimeData* data, const Node& n, bool above, TreeView::HitPart part) {
                    line(QStringLiteral("dropRequested %1 %2 %3 %4")
                             .arg(data->text(), name(n))
                             .arg(above ? "above" : "below")
                             .arg(int(part)));
                });
    }

    QStringList lines;
    bool withMoves = false;     // mouseMoved written down too
    bool withSelection = false; // selectionChanged() and currentNodeChanged() written down too
    bool withChecks = false;    // checkStateChanged() written down too (with the state's number)
    bool vetoExpand = false;
    bool vetoCollapse = false;
    bool swallowKeys = false;
    bool swallowCharacters = false;
    bool vetoEdit = false;
    QString editTo;
    Qt::DropActions dragActions = Qt::CopyAction;
};

} // namespace coretreetest

#include "ondotreeview/typeahead.h"

#include <QApplication>
#include <cstdint>

namespace coretreetest {

// Type-ahead's clock, stood still for a test: a pause between keys is Pause(), not a wait. The
// steady clock comes back when the test ends, passed or failed.
class TypeAheadPauses {
public:
    TypeAheadPauses() {
        s_now = 0;
        OndoTreeView::TypeAhead::SetClock([] { return s_now; });
    }
    ~TypeAheadPauses() { OndoTreeView::TypeAhead::SetClock(nullptr); }
    TypeAheadPauses(const TypeAheadPauses&) = delete;
    TypeAheadPauses& operator=(const TypeAheadPauses&) = delete;
    // As long a pause as starts a new prefix.
    void Pause() { s_now += QApplication::keyboardInputInterval(); }

private:
    static inline std::int64_t s_now = 0;
};

} // namespace coretreetest
