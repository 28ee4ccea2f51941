// The node context menu. Opened by a right click, the menu opens where the pointer is: its position
// is read from the pointer, made relative to the tree's client area and added, in twips, to the
// tree's place in the window. Opened from the keyboard (the Menu key or Shift+F10 on the selected
// node), it departs from reading the pointer, which may be anywhere: its first two steps take the
// left end of the node's row in the tree's client pixels instead, and the pointer never moves.
// One platform call answers both (ContextMenuPoint); the later steps are the same. The commands
// read the node afresh at the moment of the click.

#include "contextmenu/nodecontextmenu.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/forms/screen.h"
#include "platform/handles/windows.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/numtext.h"
#include "treecontrol/treeview.h"

#include <limits>

namespace {

enum MenuIndex : int { kAddChild = 0, kCountChildren = 2, kDelete = 4 };

} // namespace

NodeContextMenu::NodeContextMenu(ondo::TreeView& tvwDemo, platform::Menu& mnuContextTOP, QWidget& client,
                                 QObject* parent)
    : QObject(parent), m_tvwDemo(&tvwDemo), m_mnuContextTOP(&mnuContextTOP), m_client(&client) {
    connect(&mnuContextTOP, &platform::Menu::Click, this, &NodeContextMenu::mnuContext_Click);
}

void NodeContextMenu::tvwDemo_NodeRightClick(ondo::Node node) {
    platform::POINTAPI pt;
    platform::ContextMenuPoint(m_tvwDemo->hWnd(), pt);

    platform::Menu& menu = *m_mnuContextTOP;
    if (node.Children().Count() > 0) {
        menu.SetItemEnabled(kCountChildren, true);
        menu.SetItemCaption(kDelete, QStringLiteral("&Delete Child Nodes..."));
    } else {
        menu.SetItemEnabled(kCountChildren, false);
        menu.SetItemCaption(kDelete, QStringLiteral("&Delete Node..."));
    }
    m_nodContext = node;

    const double left = m_tvwDemo->Left();
    const double px = platform::TwipsPerPixelX();
    const double top = m_tvwDemo->Top();
    const double py = platform::TwipsPerPixelY();
    const double x = left + px * pt.x;
    const double y = top + py * pt.y;
    menu.Popup(m_client.data(), x, y);
}

void NodeContextMenu::mnuContext_Click(int Index) {
    switch (Index) {
    case kAddChild: {
        const QString caption = platform::InputBox(QStringLiteral("Enter new caption"));
        if (caption.size() == 0)
            return;
        if (m_lNewCount == std::numeric_limits<std::int32_t>::max())
            throw platform::OverflowError();
        m_lNewCount += 1;
        m_nodContext.Children().Add(ondo::Node(), ondo::tvwChild,
                                    QStringLiteral("NEW") + platform::IntText(m_lNewCount), caption, -1, -1);
        break;
    }
    case kCountChildren:
        platform::MsgBox(QStringLiteral("Child Nodes: ") + platform::IntText(m_nodContext.Children().Count()),
                         platform::MsgBoxStyle::InformationOk);
        break;
    case kDelete:
        if (m_nodContext.Children().Count() == 0) {
            if (platform::MsgBox(QStringLiteral("Are you sure you want to delete the node ") +
                                     m_nodContext.Text() + QStringLiteral("?"),
                                 platform::MsgBoxStyle::QuestionYesNo) == platform::MsgBoxResult::Yes)
                m_nodContext.Delete();
        } else {
            if (platform::MsgBox(QStringLiteral("Are you sure you want to delete all the children of node ") +
                                     m_nodContext.Text() + QStringLiteral("?"),
                                 platform::MsgBoxStyle::QuestionYesNo) == platform::MsgBoxResult::Yes)
                m_nodContext.Children().Clear();
        }
        break;
    default:
        break;
    }
}
