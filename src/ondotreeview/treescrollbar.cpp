#include "ondotreeview/treescrollbar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace OndoTreeView {

TreeScrollBar::TreeScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

TreeScrollBar::Look TreeScrollBar::CurrentLook() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    return look;
}

void TreeScrollBar::sliderChange(SliderChange change) {
    // A change of value, range or steps that leaves the handle where it was painted needs no
    // repaint; a paint already pending draws the new state anyway, and a hidden bar is painted
    // afresh when it shows. A drag and a change of orientation repaint as Qt does.
    const bool lookOnly =
        change == SliderValueChange || change == SliderRangeChange || change == SliderStepsChange;
    if (lookOnly && m_everPainted && isVisible() && !isSliderDown() && CurrentLook() == m_painted)
        return;
    QScrollBar::sliderChange(change);
}

void TreeScrollBar::paintEvent(QPaintEvent* event) {
    m_painted = CurrentLook();
    m_everPainted = true;
    QScrollBar::paintEvent(event);
}

} // namespace OndoTreeView
