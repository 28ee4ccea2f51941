#pragma once
// What every control on a form has: a name, a place and size in twips in the client coordinates of
// the form that holds it, visibility, a tab index, a window handle, and an index in its control
// array (-1 when it is in none). Places and sizes are set on whole pixels (rounded halves away from
// zero) and read back as those pixels times the twips-per-pixel factor.
//
// Control is a mixin beside the control's Qt widget class, so the tree view can be a
// QAbstractScrollArea and a label a QLabel while both answer the same calls.

#include "platform/handles/handles.h"

#include <QString>
#include <optional>

class QWidget;

namespace platform {

class Control {
public:
    explicit Control(QWidget* self) : m_self(self) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    QString Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }
    int Index() const { return m_index; }
    void SetIndex(int index) { m_index = index; }

    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void SetLeft(double twips);
    void SetTop(double twips);
    // A negative width or height fails (kErrInvalidProperty) and changes nothing.
    void SetWidth(double twips);
    void SetHeight(double twips);
    // Moves in one step; omitted values stay. A negative width or height fails and changes nothing.
    void Move(double left, std::optional<double> top = std::nullopt,
              std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt);

    // The control's own visibility flag (true even while its form is hidden).
    bool Visible() const;
    void SetVisible(bool visible);
    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int index) { m_tabIndex = index; }
    Handle hWnd() const;
    QWidget* Widget() const { return m_self; }

private:
    QWidget* m_self;
    QString m_name;
    int m_index = -1;
    int m_tabIndex = 0;
};

// Orders the focus chain of the controls by their TabIndex.
void ApplyTabOrder(const std::vector<Control*>& controls);

} // namespace platform
