// Menus: a control array of items shown as a modal pop-up menu through the dialog seam.
//
// Decisions: every item becomes an action of the pop-up in its array position (hidden items as
// hidden actions), so an action's place is its item's index. A menu with nothing to show opens
// nothing. If the menu object, its client area or the form's willingness to raise events is gone
// by the time the pop-up closes, the choice is dropped.

#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/runtime/errors.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace platform {

Menu::Menu(QString name, QString caption, bool visible, std::vector<MenuItem> items)
    : m_name(std::move(name)), m_caption(std::move(caption)), m_visible(visible), m_items(std::move(items)) {}

namespace {
void CheckIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw RuntimeError(kErrSubscript, QStringLiteral("Subscript out of range"));
}
} // namespace

QString Menu::ItemCaption(int index) const {
    CheckIndex(index, Count());
    return m_items[index].caption;
}

void Menu::SetItemCaption(int index, const QString& caption) {
    CheckIndex(index, Count());
    m_items[index].caption = caption;
}

bool Menu::ItemEnabled(int index) const {
    CheckIndex(index, Count());
    return m_items[index].enabled;
}

void Menu::SetItemEnabled(int index, bool enabled) {
    CheckIndex(index, Count());
    m_items[index].enabled = enabled;
}

bool Menu::ItemVisible(int index) const {
    CheckIndex(index, Count());
    return m_items[index].visible;
}

void Menu::SetItemVisible(int index, bool visible) {
    CheckIndex(index, Count());
    m_items[index].visible = visible;
}

void Menu::Popup(QWidget* client, double xTwips, double yTwips) {
    QPointer<Menu> self(this);
    QPointer<QWidget> host(client);
    // No parent: the client may be destroyed while the pop-up is open.
    QMenu menu;
    bool anyShown = false;
    for (int i = 0; i < Count(); ++i) {
        const MenuItem& item = m_items[i];
        QAction* action =
            item.caption == QStringLiteral("-") ? menu.addSeparator() : menu.addAction(item.caption);
        action->setEnabled(item.enabled);
        action->setVisible(item.visible);
        action->setData(i);
        anyShown = anyShown || (item.visible && !action->isSeparator());
    }
    if (!anyShown)
        return;
    const QPoint local(TwipsToPixelsX(xTwips), TwipsToPixelsY(yTwips));
    const QPoint global = client ? client->mapToGlobal(local) : local;
    QAction* chosen = Dialogs().PopupMenu(menu, global);
    if (!chosen || !self || !menu.actions().contains(chosen))
        return;
    if (client && (!host || !EventsAllowed(host)))
        return;
    const int index = chosen->data().toInt();
    Dispatch([this, index] { emit Click(index); });
}

} // namespace platform
