// The control mixin: geometry in twips on whole pixels, visibility, handles and tab order.
//
// Decisions: a control's own visibility flag is true until code hides it, whether or not its form
// is shown yet. Tab order also decides where a label's access key leads. Move checks every value before it
// changes anything, so a refused Move leaves the control as it was.

#include "platform/controls/control.h"
#include "platform/controls/controls.h"
#include "platform/forms/screen.h"
#include "platform/handles/windows.h"
#include "platform/runtime/errors.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

void CheckSize(double twips) {
    if (!(twips >= 0)) // also refuses NaN
        throw RuntimeError(kErrInvalidProperty, QStringLiteral("Invalid property value"));
}

} // namespace

double Control::Left() const {
    return m_self->x() * TwipsPerPixelX();
}
double Control::Top() const {
    return m_self->y() * TwipsPerPixelY();
}
double Control::Width() const {
    return m_self->width() * TwipsPerPixelX();
}
double Control::Height() const {
    return m_self->height() * TwipsPerPixelY();
}

void Control::SetLeft(double twips) {
    Move(twips);
}
void Control::SetTop(double twips) {
    Move(Left(), twips);
}

void Control::SetWidth(double twips) {
    CheckSize(twips);
    m_self->resize(TwipsToPixelsX(twips), m_self->height());
}

void Control::SetHeight(double twips) {
    CheckSize(twips);
    m_self->resize(m_self->width(), TwipsToPixelsY(twips));
}

void Control::Move(double left, std::optional<double> top, std::optional<double> width,
                   std::optional<double> height) {
    if (width)
        CheckSize(*width);
    if (height)
        CheckSize(*height);
    const QRect g = m_self->geometry();
    m_self->setGeometry(TwipsToPixelsX(left), top ? TwipsToPixelsY(*top) : g.y(),
                        width ? TwipsToPixelsX(*width) : g.width(),
                        height ? TwipsToPixelsY(*height) : g.height());
}

bool Control::Visible() const {
    return !m_self->testAttribute(Qt::WA_WState_ExplicitShowHide) || !m_self->isHidden();
}

void Control::SetVisible(bool visible) {
    m_self->setVisible(visible);
}

Handle Control::hWnd() const {
    return WindowHandleOf(m_self);
}

void ApplyTabOrder(const std::vector<Control*>& controls) {
    std::vector<Control*> ordered(controls.begin(), controls.end());
    ordered.erase(std::remove(ordered.begin(), ordered.end(), nullptr), ordered.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
    // A label's access key leads to the next control in tab order that takes the focus.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        auto* label = dynamic_cast<Label*>(ordered[i]);
        if (!label)
            continue;
        auto next =
            std::find_if(ordered.begin() + static_cast<std::ptrdiff_t>(i) + 1, ordered.end(),
                         [](const Control* c) { return (c->Widget()->focusPolicy() & Qt::TabFocus) != 0; });
        label->SetAccessTarget(next == ordered.end() ? nullptr : (*next)->Widget());
    }
}

} // namespace platform
