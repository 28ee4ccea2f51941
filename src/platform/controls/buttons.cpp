// The push button and the check box. Their clicks reach program code through Dispatch, and only
// while the form that holds them lets its controls raise events.
//
// Decisions: a check box is two-state unless code sets it greyed (2); a click on a greyed box
// ticks it. It raises Click whenever its value changes, also when assistive technology toggles it. A value
// outside 0 to 2 fails (kErrInvalidProperty) and changes nothing. A push button is never a dialog's default
// button, so Enter in another control presses nothing.

#include "platform/controls/caption.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"

namespace platform {
namespace {

template <class W> void RaiseClick(W* control) {
    if (EventsAllowed(control))
        Dispatch([control] { emit control->Click(); });
}

} // namespace

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent), Control(this) {
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, this, [this] { RaiseClick(this); });
}

QString CommandButton::Caption() const {
    return text();
}
void CommandButton::SetCaption(const QString& caption) {
    setText(caption);
    setAccessibleName(AccessibleCaption(caption));
}
void CommandButton::SetFont(const FontObject& font) {
    setFont(font.ToQFont());
}
void CommandButton::Press() {
    click();
}

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent), Control(this) {
    setTristate(false);
    // Every change of the value raises Click, however it came: a click, the access key, code, or
    // assistive technology's toggle action (which toggles the box without a click).
    connect(this, &QCheckBox::stateChanged, this, [this] { RaiseClick(this); });
}

QString CheckBox::Caption() const {
    return text();
}
void CheckBox::SetCaption(const QString& caption) {
    setText(caption);
    setAccessibleName(AccessibleCaption(caption));
}
void CheckBox::SetFont(const FontObject& font) {
    setFont(font.ToQFont());
}

int CheckBox::Value() const {
    switch (checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    }
    return 0;
}

void CheckBox::SetValue(int value) {
    if (value < 0 || value > 2)
        throw RuntimeError(kErrInvalidProperty, QStringLiteral("Invalid property value"));
    if (value == Value())
        return;
    if (value == 2) {
        setCheckState(Qt::PartiallyChecked);
    } else {
        setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
        setTristate(false);
    }
}

void CheckBox::nextCheckState() {
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    setTristate(false);
}

} // namespace platform
