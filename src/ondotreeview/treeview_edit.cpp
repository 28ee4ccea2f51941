// Label editing: an editor over the caption of one node. labelEditRequested() may veto it; Enter
// or the editor losing focus commits (labelEdited(), then the caption takes the event's text unless
// it was ignored); Escape abandons it without a signal. The editor accepts any text, empty
// included. A closed editor leaves the view before the commit is raised and is deleted from the
// event loop, so a handler that destroys the view leaves Qt a live editor to finish its event on.

#include "ondotreeview/treeaccessible.h"
#include "ondotreeview/treeview_p.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>

namespace OndoTreeView {

Alive TreeViewPrivate::StartLabelEdit(NodeData* data) {
    if (!data || !s.labelEditing || editor || data->Has(kRemoved) || data->Has(kNotEditable) ||
        data->Has(kDisabled))
        return Alive::Yes;
    const Node node(data);
    LabelEditEvent request(node, node.text());
    if (!Raise([&] { emit q.labelEditRequested(&request); }))
        return Alive::No;
    if (request.isAccepted() && !node.isRemoved())
        OpenEditor(data);
    return Alive::Yes;
}

bool TreeViewPrivate::OpenEditor(NodeData* data) {
    if (!data || editor || data->Has(kRemoved) || data->Has(kNotEditable) || data->Has(kDisabled))
        return false;
    const Node node(data);
    // The node may be hidden in a collapsed branch: bring it into view first.
    for (NodeData* p = data->parent; p && !p->Has(kIsRoot); p = p->parent)
        model->SetExpanded(p, true);
    ScrollToNode(data);
    DoLayout();
    const std::int32_t row = model->RowOf(data);
    if (row < 0)
        return false;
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
    // Laid out from the caption's start toward the row's end, and mirrored right to left.
    lineEdit->setGeometry(
        layout.Visual(QRect(g.label.left(), g.row.top() - (height - g.row.height()) / 2,
                            std::min(width, std::max(40, viewport->width() - g.label.left())), height)));
    lineEdit->installEventFilter(&q);
    editor = lineEdit;
    editNode = node;
    lineEdit->show();
    lineEdit->setFocus(Qt::OtherFocusReason);
    return true;
}

namespace {

// Takes the editor off the screen and out of the view; it is deleted from the event loop.
void DiscardEditor(QLineEdit* lineEdit, TreeView& view) {
    lineEdit->removeEventFilter(&view);
    // Keep the focus inside the tree while the editor goes away, so no focus signal is raised.
    if (lineEdit->hasFocus())
        view.setFocus(Qt::OtherFocusReason);
    lineEdit->hide();
    lineEdit->setParent(nullptr);
    lineEdit->deleteLater();
    view.viewport()->update();
}

} // namespace

Alive TreeViewPrivate::FinishLabelEdit(bool commit) {
    QPointer<QLineEdit> lineEdit = editor;
    if (!lineEdit)
        return Alive::Yes;
    const Node node = editNode;
    const QString text = lineEdit->text();
    editor = nullptr;
    editNode = Node();
    DiscardEditor(lineEdit, q);
    if (!commit || node.isRemoved())
        return Alive::Yes;
    LabelEditEvent edited(node, text);
    if (!Raise([&] { emit q.labelEdited(&edited); }))
        return Alive::No;
    if (edited.isAccepted() && !node.isRemoved())
        node.setText(edited.text());
    return Alive::Yes;
}

void TreeViewPrivate::FinishLabelEditLater() {
    QPointer<QLineEdit> lineEdit = editor;
    if (!lineEdit)
        return;
    const Node node = editNode;
    const QString text = lineEdit->text();
    editor = nullptr;
    editNode = Node();
    DiscardEditor(lineEdit, q);
    QMetaObject::invokeMethod(
        &q,
        [this, node, text] {
            if (node.isRemoved() || destroying)
                return;
            LabelEditEvent edited(node, text);
            if (!Raise([&] { emit q.labelEdited(&edited); }))
                return;
            if (edited.isAccepted() && !node.isRemoved())
                node.setText(edited.text());
        },
        Qt::QueuedConnection);
}

bool TreeView::eventFilter(QObject* watched, QEvent* event) {
    if (!d || watched != d->editor.data())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The editor, out of the view by now, takes the key whether or not the view survived.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            static_cast<void>(d->FinishLabelEdit(true));
            return true;
        }
        if (key == Qt::Key_Escape) {
            static_cast<void>(d->FinishLabelEdit(false));
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // The focus came to the editor from outside the tree (a handler had moved it away while the
        // editor opened, or the user clicked into it): the tree gained the focus.
        if (!d->focused && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            d->focused = true;
            NotifyTreeFocus(this, d->accessibility.get());
            static_cast<void>(d->Raise([&] { emit focusGained(); }));
        }
        return false;
    } else if (event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        QWidget* to = QApplication::focusWidget();
        if (to && (to == this || isAncestorOf(to))) {
            // The focus comes back to the tree, inside Qt's focus change of the tree itself: a
            // handler of the commit must not run here. A press on the tree, which is what moves the
            // focus so, commits the edit first thing; anything else, from the event loop.
            QMetaObject::invokeMethod(
                this,
                [this, editor = d->editor] {
                    if (editor && editor == d->editor)
                        static_cast<void>(d->FinishLabelEdit(true));
                },
                Qt::QueuedConnection);
            return false;
        }
        if (!d->FinishLabelEdit(true))
            return false;
        // The focus left the tree from its editor: that is the tree's focus loss, unless a handler
        // of the commit gave it to the tree or to an editor it opened.
        QWidget* now = QApplication::focusWidget();
        if (d->focused && now != this && !(d->editor && now == d->editor.data())) {
            d->focused = false;
            static_cast<void>(d->Raise([&] { emit focusLost(); }));
        }
        return false;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace OndoTreeView
