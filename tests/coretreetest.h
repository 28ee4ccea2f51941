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
