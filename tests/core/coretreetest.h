#pragma once
// What the core's widget tests share: showing a window with the focus in its tree, and the middle
// of a part of a node's row, where a real click lands.

#include <OndoTreeView/treeview.h>

#include <QCoreApplication>
#include <QTest>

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

inline QPoint Centre(const OndoTreeView::TreeView& tree, const OndoTreeView::Node& node,
                     OndoTreeView::TreeView::HitPart part = OndoTreeView::TreeView::HitLabel) {
    return tree.partRect(node, part).center();
}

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
        connect(tree, &TreeView::activated, this, [=](const Node& n) { line("activated " + name(n)); });
        connect(tree, &TreeView::selectedNodeChanged, this,
                [=](const Node& n) { line("selected " + name(n)); });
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
    bool withMoves = false; // mouseMoved written down too
    bool vetoExpand = false;
    bool vetoCollapse = false;
    bool swallowKeys = false;
    bool swallowCharacters = false;
    bool vetoEdit = false;
    QString editTo;
    Qt::DropActions dragActions = Qt::CopyAction;
};

} // namespace coretreetest
