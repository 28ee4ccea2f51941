#pragma once
// One view of a Qt item model in the model workloads: the control through its model adapter, or
// QTreeView set up as Qt's documentation advises for large models (uniform row heights, no
// header). Both are shown at the same size and font and count the paints of their viewport.

#include "bench/subject.h"

#include <QModelIndex>
#include <QObject>
#include <functional>

class QAbstractItemModel;
class QAbstractScrollArea;
class QTreeView;
namespace OndoTreeView {
class ModelAdapter;
class TreeView;
} // namespace OndoTreeView

namespace bench {

class ModelSubject : public QObject {
public:
    // Control: the control with an adapter; any other kind: QTreeView.
    explicit ModelSubject(SubjectKind kind);
    ~ModelSubject() override;

    void SetModel(QAbstractItemModel* model, const QModelIndex& root = {});
    void Expand(const QModelIndex& index);
    void ScrollToEnd();
    // Shows `model`, paints, scrolls to its end and paints again; false when a frame did not come.
    bool ShowScrolledToEnd(QAbstractItemModel* model);
    // The rows the view shows (under its root, with expanded branches); -1 for QTreeView.
    int ShownRows() const;
    // The caption of the top row of the viewport.
    QString TopRowText() const;
    int Paints() const { return m_paints; }

    // Turns the event loop until `done` holds and a frame was painted after that; false after a
    // minute without.
    bool PaintedWhen(const std::function<bool()>& done);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OndoTreeView::TreeView* m_tree = nullptr;
    OndoTreeView::ModelAdapter* m_adapter = nullptr;
    QTreeView* m_view = nullptr;
    QAbstractScrollArea* m_widget = nullptr;
    int m_paints = 0;
};

} // namespace bench
