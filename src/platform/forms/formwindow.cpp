// The window widget of a form: turns Qt's show, resize, window-state and close events into the
// form's Resize and QueryUnload.
//
// Decisions: Resize is raised at the first showing and then whenever the client size the form
// reports changes; minimising reports 0 x 0, so minimise and restore raise it even though the
// window keeps its size. A close request by the user or the window manager is refused here and
// handed to the form, which runs QueryUnload and unloads; during the desktop session's end the
// reason is the session's.

#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"

#include <QCloseEvent>
#include <QGuiApplication>

namespace platform {

FormWindow::FormWindow(Form* form) : m_form(form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void FormWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        NoteResize(true);
    }
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_shown)
        NoteResize(false);
}

void FormWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_shown)
        NoteResize(false);
}

void FormWindow::NoteResize(bool firstShow) {
    if (!m_form)
        return;
    const QSize client = isMinimized() ? QSize(0, 0) : size();
    if (!firstShow && client == m_lastClient)
        return;
    m_lastClient = client;
    m_form->RaiseResize();
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_form)
        m_form->NoteMoved();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The window hides itself once its form unloads; Qt must not close it behind the form's back.
    event->ignore();
    if (!m_form)
        return;
    UnloadMode mode = UnloadMode::FormControlMenu;
#ifndef QT_NO_SESSIONMANAGER
    if (qGuiApp && qGuiApp->isSavingSession())
        mode = UnloadMode::AppWindows;
#endif
    Form* form = m_form;
    Dispatch([form, mode] { form->RequestClose(mode); });
}

} // namespace platform
