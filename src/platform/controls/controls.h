#pragma once
// The simple controls of a form: label, push button, check box; and menus with control arrays of
// items, shown as pop-up menus. Captions with "&" show their access key ("&&" is a literal "&");
// Alt+letter activates a button or check box. Clicks reach program code through Dispatch. Each
// control's accessible name is its caption as shown, without the access-key marks.

#include "platform/controls/control.h"
#include "platform/handles/syscolors.h"
#include "platform/runtime/font.h"

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
class QShortcut;

namespace platform {

class Label : public QLabel, public Control {
    Q_OBJECT
public:
    explicit Label(QWidget* parent);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption); // shown as plain text
    OleColor BackColor() const { return m_backColor; }
    void SetBackColor(OleColor colour);
    OleColor ForeColor() const { return m_foreColor; }
    void SetForeColor(OleColor colour);
    void SetFont(const FontObject& font);

    // The control that the caption's access key gives the focus to: the next one in tab order
    // that takes the focus (ApplyTabOrder sets it).
    void SetAccessTarget(QWidget* target) { m_accessTarget = target; }
    QWidget* AccessTarget() const { return m_accessTarget; }

protected:
    void changeEvent(QEvent* event) override;

private:
    friend class LabelPaletteWatcher;
    void ApplyColours();
    void FollowAccessKey();
    QString m_caption;
    QPointer<QWidget> m_accessTarget;
    QPointer<QShortcut> m_accessKey;
    OleColor m_backColor = SystemColour(COLOR_BTNFACE);
    OleColor m_foreColor = SystemColour(COLOR_BTNTEXT);
};

// The label whose access key leads to `control` (the label just before it in tab order), or null.
// Assistive technology names a control that has no caption of its own after this label.
Label* LabelFor(const QWidget* control);

class CommandButton : public QPushButton, public Control {
    Q_OBJECT
public:
    explicit CommandButton(QWidget* parent);
    QString Caption() const;
    void SetCaption(const QString& caption);
    void SetFont(const FontObject& font);
    // Presses the button as a click would (raises Click).
    void Press();
signals:
    void Click();
};

class CheckBox : public QCheckBox, public Control {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent);
    QString Caption() const;
    void SetCaption(const QString& caption);
    void SetFont(const FontObject& font);
    // 0 unchecked, 1 checked, 2 greyed. Setting it from code raises Click when the value changes.
    int Value() const;
    void SetValue(int value);
signals:
    void Click();

protected:
    // A click on a greyed box ticks it, and the box is two-state again.
    void nextCheckState() override;
};

// A menu item, an element of its menu's control array.
struct MenuItem {
    QString caption; // "-" is a separator
    bool enabled = true;
    bool visible = true;
};

// A top-level menu whose items form a control array with one click handler that receives the
// item's index. Not a widget: it shows only as a pop-up menu, on the form's client area.
class Menu : public QObject {
    Q_OBJECT
public:
    Menu(QString name, QString caption, bool visible, std::vector<MenuItem> items);
    QString Name() const { return m_name; }
    int Count() const { return static_cast<int>(m_items.size()); }
    QString ItemCaption(int index) const;
    void SetItemCaption(int index, const QString& caption);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    bool ItemVisible(int index) const;
    void SetItemVisible(int index, bool visible);
    bool Visible() const { return m_visible; }

    // Shows the items as a modal pop-up menu with its top-left corner at (x, y) twips in the client
    // coordinates of `client`; a chosen item raises Click with its index after the menu has closed.
    // Dismissing the menu does nothing.
    void Popup(QWidget* client, double xTwips, double yTwips);
signals:
    void Click(int index);

private:
    QString m_name;
    QString m_caption;
    bool m_visible;
    std::vector<MenuItem> m_items;
};

} // namespace platform
