#pragma once
// The base of a workload's subject that shows one view: the view at the benchmark's font and
// size, shown, with the paints of its viewport counted, so that a workload can tell that each of
// its steps was painted.

#include "bench/workloads.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QSize>

namespace bench {

class ShownView : public QObject {
public:
    QAbstractScrollArea* Widget() const { return m_widget; }
    QWidget* Viewport() const { return m_widget->viewport(); }
    int Paints() const { return m_paints; }

protected:
    // Called by the derived subject's constructor with the view it owns, set up and filled.
    void Show(QAbstractScrollArea* widget, QSize size = QSize(300, 400)) {
        m_widget = widget;
        m_widget->setFont(BenchFont());
        m_widget->resize(size);
        m_widget->viewport()->installEventFilter(this);
        m_widget->show();
        QApplication::processEvents();
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    QAbstractScrollArea* m_widget = nullptr;
    int m_paints = 0;
};

} // namespace bench
