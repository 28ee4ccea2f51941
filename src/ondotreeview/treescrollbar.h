#pragma once
// The tree view's scroll bars: Qt's scroll bar, repainted only when a change of its value or range
// moves or resizes its handle or reaches an end of its range.

#include <QRect>
#include <QScrollBar>

namespace OndoTreeView {

// Page-down through a million rows moves the handle of a bar a couple of hundred pixels long by a
// small fraction of a pixel, and a growing log lengthens its range by one row per append: Qt's bar
// repaints itself for every such change, which draws exactly the pixels it shows already. This bar
// compares its handle with the one it last painted and skips the repaint when nothing it draws has
// changed. Its signals, its accessibility notifications and its behaviour are Qt's own.
class TreeScrollBar final : public QScrollBar {
public:
    TreeScrollBar(Qt::Orientation orientation, QWidget* parent);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the bar's painting depends on beyond its style and state: the handle's place and size,
    // and whether the value sits at either end of the range (styles draw the arrows there as
    // disabled).
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    Look m_painted;
    bool m_everPainted = false;
};

} // namespace OndoTreeView
