#pragma once
// The right-click menu of the formatting tree: add a child node with a typed caption, count a
// node's children, delete the node or all its children after a question. Each main window has its
// own menu, its own m_nodContext and its own m_lNewCount.

#include "treecontrol/node.h"

#include <QObject>
#include <QPointer>
#include <cstdint>

class QWidget;

namespace ondo {
class TreeView;
}
namespace platform {
class Menu;
}

class NodeContextMenu : public QObject {
    Q_OBJECT
public:
    // client: the main window's client area, in whose coordinates the menu pops up.
    NodeContextMenu(ondo::TreeView& tvwDemo, platform::Menu& mnuContextTOP, QWidget& client,
                    QObject* parent = nullptr);

    // Opens the menu for the node at the pointer, or at the node's row when the keyboard asked for
    // it; the window calls it after the request is logged.
    void tvwDemo_NodeRightClick(ondo::Node node);
    void mnuContext_Click(int Index);

    ondo::Node ContextNode() const { return m_nodContext; }
    std::int32_t NewCount() const { return m_lNewCount; }

private:
    QPointer<ondo::TreeView> m_tvwDemo;
    QPointer<platform::Menu> m_mnuContextTOP;
    QPointer<QWidget> m_client;
    // The node the menu was last opened on; kept after that node is deleted, until the next opening.
    ondo::Node m_nodContext;
    std::int32_t m_lNewCount = 0;
};
