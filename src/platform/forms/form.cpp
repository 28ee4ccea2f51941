// Forms: loading, showing, refreshing and unloading a form's window, its properties in twips, and
// the loaded-forms collection that keeps loaded forms alive and ends the process once it is empty.
//
// Decisions:
// - Unloading hides the window and counts the form as unloaded at once. Inside a dispatched
//   handler (any program code running under a Qt event) the window is deleted by the event loop
//   once every running handler has returned, since a handler, or a modal loop it opened, may sit
//   on the stack of the window or one of its controls; the collection's reference to the form is
//   released the same way, so a form never dies under its own call stack. Outside any handler
//   (start-up code, tests) both happen at once.
// - The window is placed so that its client area sits at the design's client origin; Left and Top
//   then read and move the outer corner, frame included. The window manager frames a new window
//   some time after it is shown, so a place asked for is read back as asked until the window
//   system reports the window there (or elsewhere).
// - The application does not quit when its last window is hidden or closed: only an empty
//   loaded-forms collection after the start-up procedure has returned ends the process.
// - When the desktop session ends, every loaded form, hidden ones included, gets QueryUnload with
//   the session reason; a cancel flag set by one cancels the session's end where it allows that.

#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/handles/windows.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QWindow>
#include <algorithm>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

namespace platform {
namespace {

struct FormsState {
    std::vector<std::shared_ptr<Form>> loaded; // in load order
    bool startupReturned = false;
    bool appHooked = false;
};

// Never destroyed: forms still loaded when the process ends are left to its end (see forms.h).
FormsState& State() {
    static auto* const state = new FormsState;
    return *state;
}

// Holds references until the event loop deletes it: how a form's release is deferred.
class DeferredRelease : public QObject {
public:
    explicit DeferredRelease(std::vector<std::shared_ptr<Form>> refs) : m_refs(std::move(refs)) {}

private:
    std::vector<std::shared_ptr<Form>> m_refs;
};

void ReleaseLater(std::vector<std::shared_ptr<Form>> refs) {
    if (!QCoreApplication::instance())
        return; // no event loop to wait for: released here
    // Deleted through the event loop once every running handler has returned, also when the
    // loop quits.
    DeleteWhenHandlersReturn(new DeferredRelease(std::move(refs)));
}

void QuitIfDone() {
    const FormsState& state = State();
    if (state.startupReturned && state.loaded.empty())
        QCoreApplication::exit(0);
}

// Queued, so that it also works when called before the event loop runs, and re-checked when it
// runs, since a form may have been loaded in between.
void QuitSoonIfDone() {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QuitIfDone, Qt::QueuedConnection);
}

void HookApplication() {
    FormsState& state = State();
    if (state.appHooked || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    state.appHooked = true;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    KeepWindowsWithinScreens();
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp, [](QSessionManager& manager) {
        bool ended = true;
        Dispatch([&] { ended = Forms::EndSession(); });
        if (!ended && manager.allowsInteraction())
            manager.cancel();
    });
#endif
}

} // namespace

QRect DesignedClientRect(const FormDesign& design) {
    return QRect(TwipsToPixelsX(design.clientLeft), TwipsToPixelsY(design.clientTop),
                 std::max(0, TwipsToPixelsX(design.clientWidth)),
                 std::max(0, TwipsToPixelsY(design.clientHeight)));
}

Form::Form(std::string className, FormDesign design)
    : m_className(std::move(className)), m_design(std::move(design)) {}

Form::~Form() {
    if (FormWindow* window = m_window.data()) {
        window->Detach();
        // After the application is gone a widget can no longer be deleted safely.
        if (QCoreApplication::instance())
            delete window;
    }
}

void Form::Load() {
    if (m_loaded)
        return;
    // Load may unload again (from OnLoad); the form must outlive this call all the same.
    const auto self = weak_from_this().lock();
    HookApplication();
    m_loaded = true;
    m_closing = false;
    m_loading = true;
    m_askedFrame.reset();
    // Owned by this form: deleted when the form unloads or dies.
    auto* window = new FormWindow(this);
    m_window = window;
    window->setWindowTitle(m_design.caption);
    if (m_design.font)
        window->setFont(m_design.font->ToQFont());
    if (!m_design.icon.isNull())
        window->setWindowIcon(m_design.icon);
    window->setGeometry(PlaceOnLoad(DesignedClientRect(m_design)));
    LimitToScreens(*window);
    WindowHandleOf(window);
    if (auto self = weak_from_this().lock())
        State().loaded.push_back(std::move(self));

    m_building = true;
    Dispatch([&] { BuildControls(window); });
    m_building = false;
    Dispatch([&] { OnLoad(); });
    m_loading = false;
}

void Form::EnsureLoaded() {
    if (!m_loaded)
        Load();
}

void Form::Show() {
    EnsureLoaded();
    if (!m_window)
        return; // unloaded by its own Load
    // A window that is already shown comes to the front; a new one does so by being shown.
    const bool wasVisible = m_window->isVisible();
    m_window->show();
    if (wasVisible) {
        m_window->raise();
        m_window->activateWindow();
    }
}

void Form::Refresh() {
    EnsureLoaded();
    if (!m_window)
        return;
    if (m_window->isVisible())
        m_window->repaint();
    // Lets the window system map and expose the window; input, timers and sockets wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}

void Form::Unload() {
    RequestClose(UnloadMode::FormCode);
}

bool Form::RequestClose(UnloadMode mode) {
    if (!m_loaded)
        return true;
    if (m_closing)
        return false; // already closing: QueryUnload is running further up
    m_closing = true;
    int cancel = 0;
    Dispatch([&] { OnQueryUnload(cancel, mode); });
    if (!m_loaded)
        return true;
    if (cancel != 0) {
        m_closing = false;
        return false;
    }
    DoUnload();
    return true;
}

void Form::DoUnload() {
    std::vector<std::shared_ptr<Form>> refs;
    if (auto self = weak_from_this().lock())
        refs.push_back(std::move(self));
    const bool insideHandler = DispatchDepth() > 0;

    FormWindow* window = m_window.data();
    m_window.clear();
    m_loaded = false;
    if (window) {
        window->Detach();
        window->hide();
        if (insideHandler)
            DeleteWhenHandlersReturn(window);
        else
            delete window;
    }
    Dispatch([this] { ForgetControls(); });

    auto& loaded = State().loaded;
    auto it = std::find_if(loaded.begin(), loaded.end(), [this](const auto& f) { return f.get() == this; });
    if (it != loaded.end()) {
        refs.push_back(std::move(*it));
        loaded.erase(it);
    }
    QuitSoonIfDone();
    if (insideHandler)
        ReleaseLater(std::move(refs));
    // Otherwise the references drop here; nothing below touches this form.
}

QString Form::Caption() {
    EnsureLoaded();
    return m_window ? m_window->windowTitle() : m_design.caption;
}

void Form::SetCaption(const QString& caption) {
    EnsureLoaded();
    if (m_window)
        m_window->setWindowTitle(caption);
}

namespace {

QPoint ReportedFramePosition(const QWidget& window) {
    // The platform window knows the frame the window manager added; the widget may lag behind.
    if (const QWindow* handle = window.windowHandle())
        return handle->framePosition();
    return window.pos();
}

QSize ReportedFrameSize(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle())
        return handle->frameGeometry().size();
    return window.frameGeometry().size();
}

} // namespace

QPoint Form::FramePosition() const {
    if (m_askedFrame)
        return *m_askedFrame;
    return m_window ? ReportedFramePosition(*m_window) : QPoint();
}

void Form::MoveFrame(QPoint position) {
    if (!m_askedFrame)
        m_askedFrom = ReportedFramePosition(*m_window);
    m_askedFrame = position;
    // The frame goes where asked even before the window manager has decorated the window.
    if (QWindow* handle = m_window->windowHandle())
        handle->setFramePosition(position);
    else
        m_window->move(position);
}

void Form::NoteMoved() {
    if (!m_askedFrame || !m_window)
        return;
    // Answered: the window is where it was asked to be, or somewhere else than where it was then
    // (placed otherwise by the window manager, or moved by the user since).
    const QPoint now = ReportedFramePosition(*m_window);
    if (now == *m_askedFrame || now != m_askedFrom)
        m_askedFrame.reset();
}

double Form::Left() {
    EnsureLoaded();
    return FramePosition().x() * TwipsPerPixelX();
}

double Form::Top() {
    EnsureLoaded();
    return FramePosition().y() * TwipsPerPixelY();
}

void Form::SetLeft(double twips) {
    EnsureLoaded();
    if (m_window)
        MoveFrame(QPoint(TwipsToPixelsX(twips), FramePosition().y()));
}

void Form::SetTop(double twips) {
    EnsureLoaded();
    if (m_window)
        MoveFrame(QPoint(FramePosition().x(), TwipsToPixelsY(twips)));
}

double Form::Width() {
    EnsureLoaded();
    return m_window ? ReportedFrameSize(*m_window).width() * TwipsPerPixelX() : 0.0;
}

double Form::Height() {
    EnsureLoaded();
    return m_window ? ReportedFrameSize(*m_window).height() * TwipsPerPixelY() : 0.0;
}

double Form::ScaleWidth() {
    EnsureLoaded();
    if (!m_window || m_window->isMinimized())
        return 0.0;
    return m_window->width() * TwipsPerPixelX();
}

double Form::ScaleHeight() {
    EnsureLoaded();
    if (!m_window || m_window->isMinimized())
        return 0.0;
    return m_window->height() * TwipsPerPixelY();
}

bool Form::Visible() {
    EnsureLoaded();
    return m_window && m_window->isVisible();
}

Handle Form::hWnd() {
    EnsureLoaded();
    return WindowHandleOf(m_window.data());
}

QWidget* Form::Client() {
    EnsureLoaded();
    return m_window.data();
}

void Form::RaiseResize() {
    Dispatch([this] { OnResize(); });
}

bool EventsAllowed(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        if (const auto* window = qobject_cast<const FormWindow*>(w)) {
            const Form* form = window->OwnerForm();
            return form && !form->m_closing && !form->m_building;
        }
    }
    return true;
}

namespace Forms {

int Count() {
    return static_cast<int>(State().loaded.size());
}

std::vector<std::shared_ptr<Form>> Loaded() {
    return State().loaded;
}

void StartupReturned() {
    State().startupReturned = true;
    QuitSoonIfDone();
}

bool EndSession() {
    for (const auto& form : Loaded()) {
        if (form->IsLoaded() && !form->RequestClose(UnloadMode::AppWindows))
            return false;
    }
    return true;
}

} // namespace Forms

} // namespace platform
