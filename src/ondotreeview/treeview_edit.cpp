// Label editing: an editor over the caption of one node. labelEditRequested() may veto it; Enter
// or the editor losing focus commits (labelEdited(), then the caption takes the event's text unless
// it was ignored); Escape abandons it without a signal. The editor accepts any text, empty
// included.

#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>

namespace OndoTreeView {

void TreeViewPrivate::StartLabelEdit(NodeData* data) {
    if (!data || !s.labelEditing || editor || data->Has(kRemoved))
        return;
    const Node node(data);
    LabelEditEvent request(node, node.text());
    if (!Raise([&] { emit q.labelEditRequested(&request); }) || !request.isAccepted() || node.isRemoved() ||
        editor)
        return;
    // The node may be hidden in a collapsed branch: bring it into view first.
    for (NodeData* p = data->parent; p && !p->Has(kIsRoot); p = p->parent)
        model->SetExpanded(p, true);
    ScrollToNode(data);
    DoLayout();
    const std::int32_t row = model->RowOf(data);
    if (row < 0)
        return;
    const RowBoxes g = layout.Row(data, model->Depth(data), row);
    QWidget* viewport = q.viewport();
    auto* lineEdit = new QLineEdit(viewport); // owned by the viewport; deleted when the edit ends
    lineEdit->setObjectName(QStringLiteral("ondoTreeViewLabelEditor"));
    lineEdit->setFont(layout.NodeFont(data));
    lineEdit->setMaxLength(std::numeric_limits<int>::max()); // captions of any length
    lineEdit->setText(node.text());
    lineEdit->selectAll();
    const QFontMetrics fm(lineEdit->font());
    const int width =
        std::max(g.label.width() + fm.horizontalAdvance(QLatin1Char('M')) * 2, 6 * fm.averageCharWidth());
    const int height = std::max(g.row.height(), lineEdit->sizeHint().height());
    lineEdit->setGeometry(g.label.left(), g.row.top() - (height - g.row.height()) / 2,
                          std::min(width, std::max(40, viewport->width() - g.label.left())), height);
    lineEdit->installEventFilter(&q);
    editor = lineEdit;
    editNode = node;
    lineEdit->show();
    lineEdit->setFocus(Qt::OtherFocusReason);
}

void TreeViewPrivate::FinishLabelEdit(bool commit) {
    QPointer<QLineEdit> lineEdit = editor;
    if (!lineEdit)
        return;
    const Node node = editNode;
    const QString text = lineEdit->text();
    editor = nullptr;
    editNode = Node();
    lineEdit->removeEventFilter(&q);
    // Keep the focus inside the tree while the editor goes away, so no focus signal is raised.
    if (lineEdit->hasFocus())
        q.setFocus(Qt::OtherFocusReason);
    lineEdit->hide();
    lineEdit->deleteLater();
    q.viewport()->update();
    if (commit && !node.isRemoved()) {
        LabelEditEvent edited(node, text);
        if (!Raise([&] { emit q.labelEdited(&edited); }))
            return;
        if (edited.isAccepted() && !node.isRemoved())
            node.setText(edited.text());
        q.viewport()->update();
    }
}

bool TreeView::eventFilter(QObject* watched, QEvent* event) {
    if (!d || watched != d->editor.data())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            d->FinishLabelEdit(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            d->FinishLabelEdit(false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        d->FinishLabelEdit(true);
        // The focus left the tree from its editor: that is the tree's focus loss.
        if (d->focused && !hasFocus()) {
            d->focused = false;
            d->Raise([&] { emit focusLost(); });
        }
        return false;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace OndoTreeView
