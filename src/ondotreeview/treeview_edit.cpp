// Label editing: an editor over the caption of one node. BeforeLabelEdit may cancel it; Enter or
// the editor losing focus commits (AfterLabelEdit, then the caption takes NewString unless
// Cancel); Escape abandons it without an event. The editor accepts any text, empty included.

#include "treecontrol/corenames.h"
#include "treecontrol/treeview.h"
#include "treecontrol/treeview_p.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>

namespace ondo {

void TreeView::StartLabelEdit(NodeData* data) {
    TreeViewState& v = *m_view;
    if (!data || !v.s.labelEdit || v.editor || data->Has(kRemoved))
        return;
    const Node node(data);
    bool cancel = false;
    if (!Raise([&] { emit BeforeLabelEdit(node, cancel); }) || cancel || node.Removed() || v.editor)
        return;
    // The node may be hidden in a collapsed branch: bring it into view first.
    for (NodeData* p = data->parent; p && !p->Has(kIsRoot); p = p->parent)
        m_model->SetExpanded(p, true);
    ScrollToNode(data);
    DoLayout();
    const std::int32_t row = m_model->RowOf(data);
    if (row < 0)
        return;
    const RowBoxes g = m_view->layout.Row(data, m_model->Depth(data), row);
    auto* editor = new QLineEdit(viewport()); // owned by the viewport; deleted when the edit ends
    editor->setObjectName(QStringLiteral("ondoTreeViewLabelEditor"));
    editor->setFont(m_view->layout.NodeFont(data));
    editor->setMaxLength(std::numeric_limits<int>::max()); // captions of any length
    editor->setText(node.Text());
    editor->selectAll();
    const QFontMetrics fm(editor->font());
    const int width =
        std::max(g.label.width() + fm.horizontalAdvance(QLatin1Char('M')) * 2, 6 * fm.averageCharWidth());
    const int height = std::max(g.row.height(), editor->sizeHint().height());
    editor->setGeometry(g.label.left(), g.row.top() - (height - g.row.height()) / 2,
                        std::min(width, std::max(40, viewport()->width() - g.label.left())), height);
    editor->installEventFilter(this);
    v.editor = editor;
    v.editNode = node;
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
}

void TreeView::FinishLabelEdit(bool commit) {
    TreeViewState& v = *m_view;
    QPointer<QLineEdit> editor = v.editor;
    if (!editor)
        return;
    const Node node = v.editNode;
    const QString text = editor->text();
    v.editor = nullptr;
    v.editNode = Node();
    editor->removeEventFilter(this);
    // Keep the focus inside the control while the editor goes away, so no focus event is raised.
    if (editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater();
    viewport()->update();
    if (commit && !node.Removed()) {
        QString newString = text;
        bool cancel = false;
        if (!Raise([&] { emit AfterLabelEdit(node, newString, cancel); }))
            return;
        if (!cancel && !node.Removed())
            node.SetText(newString);
        viewport()->update();
    }
}

bool TreeView::eventFilter(QObject* watched, QEvent* event) {
    if (!m_view || watched != m_view->editor.data())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FinishLabelEdit(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            FinishLabelEdit(false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
            return false;
        FinishLabelEdit(true);
        // The focus left the control from its editor: that is the control's focus loss.
        if (m_view->focused && !hasFocus()) {
            m_view->focused = false;
            Raise([&] { emit LostFocus(); });
        }
        return false;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace ondo
