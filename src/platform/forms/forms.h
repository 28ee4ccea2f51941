#pragma once
// Forms: the program's windows. A form object lives as long as something refers to it (the
// loaded-forms collection refers to every loaded form; a class's default instance is referred to
// by its class). Loading creates the window and its controls from the form's design and runs Load;
// unloading destroys the window and its controls, never the object, so a default instance keeps
// its fields across an unload and its next use loads it again without showing it.
//
// Order of notifications: Load (the form already counts as loaded), Resize at the first showing, at
// every change of size, and on minimise (client area 0 x 0), maximise and restore; QueryUnload with
// the reason, then the window is destroyed. A form's controls raise no events from the moment its
// closing begins (ClosingBegun()).
//
// Forms are always owned through std::shared_ptr (std::make_shared, or DefaultInstance): the
// collection shares that ownership while a form is loaded. Neither the collection nor a default
// instance is ever destroyed: what they still hold when the process ends is left to its end, since
// a static destructor may run while the application still lives (exit() called from inside the
// event loop, as Qt's X11 plugin does when the display goes away), and a window deleted then takes
// the process down with it.

#include "platform/handles/handles.h"
#include "platform/runtime/font.h"

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

enum class UnloadMode : int {
    FormControlMenu = 0, // closed by the user: title bar, window manager
    FormCode = 1,        // closed by code (Unload)
    AppWindows = 2,      // the desktop session is ending
};

class Form;
namespace Forms {
bool EndSession();
}

// The window widget of a form; forwards Qt's events to its form. The window is the form's client
// area: the controls are its children, in its coordinates. Once its form unloads it is detached
// (OwnerForm() null) and forwards nothing.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Form* form);
    Form* OwnerForm() const { return m_form; }
    void Detach() { m_form = nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Raises Resize when the client area's reported size changed since the last one raised (or at
    // the first showing), so a state change and its resize do not raise it twice.
    void NoteResize(bool firstShow);

    Form* m_form;
    bool m_shown = false;
    QSize m_lastClient{-1, -1};
};

// False while the events of the form that holds `control` are held back: from the moment the
// form's closing begins, while the form builds its controls from its design, and once the window
// is detached from its form. True for a widget on no form.
bool EventsAllowed(const QWidget* control);

// The stored design of a form: what every load builds the window from.
struct FormDesign {
    QString caption;
    double clientLeft = 0, clientTop = 0, clientWidth = 0, clientHeight = 0; // twips
    FontRef font;                                                            // null: the platform default
    QIcon icon;
};

// The design's client area in whole pixels at the screen's twips-per-pixel factors.
QRect DesignedClientRect(const FormDesign& design);

class Form : public std::enable_shared_from_this<Form> {
public:
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Loads the form if it is not loaded: creates the window from the design, builds the controls
    // (BuildControls), counts the form as loaded, then runs OnLoad.
    void Load();
    // Loads if needed, then shows the window modelessly, without an owner.
    void Show();
    // Paints the window now and lets the window system show it; processes paint and expose
    // events only, never user input.
    void Refresh();
    // Runs QueryUnload (reason: code), then destroys the window and its controls. A form that is not
    // loaded: nothing happens.
    void Unload();
    bool IsLoaded() const { return m_loaded; }
    // True from the moment the window's closing begins until the next load.
    bool ClosingBegun() const { return m_closing; }

    // Properties. Each touch of an unloaded form loads it first.
    QString Caption();
    void SetCaption(const QString& caption);
    double Left(); // outer top-left corner on the screen, twips
    double Top();
    void SetLeft(double twips);
    void SetTop(double twips);
    double Width(); // outer size, twips
    double Height();
    double ScaleWidth(); // client area, twips; 0 x 0 while minimised
    double ScaleHeight();
    bool Visible();
    Handle hWnd();
    QWidget* Client(); // the client area, parent of the controls (loads the form)
    QWidget* Window() const { return m_window.data(); } // null while unloaded; does not load
    std::string_view ClassName() const { return m_className; }

    // The class's default instance, created at its first use and kept by its class until the
    // process ends (never by a static destructor).
    template <class T> static std::shared_ptr<T> DefaultInstance() {
        static auto* const instance = new std::shared_ptr<T>(std::make_shared<T>());
        return *instance;
    }

protected:
    Form(std::string className, FormDesign design);

    // Where a load puts the client area, in pixels, given the design's place: by default the
    // design's. Runs at every load, before the controls are built.
    virtual QRect PlaceOnLoad(const QRect& designed) { return designed; }
    // Creates the controls on the client area; runs at every load, before OnLoad.
    virtual void BuildControls(QWidget* client) = 0;
    // Forgets the controls; runs at every unload, after the window is gone.
    virtual void ForgetControls() {}
    virtual void OnLoad() {}
    virtual void OnResize() {}
    virtual void OnQueryUnload(int& cancel, UnloadMode mode) {
        (void)cancel;
        (void)mode;
    }

private:
    friend class FormWindow;
    friend bool EventsAllowed(const QWidget* control);
    friend bool Forms::EndSession();
    void EnsureLoaded();
    // The user or the session asked the window to close: QueryUnload, then unload.
    bool RequestClose(UnloadMode mode);
    void DoUnload();
    void RaiseResize();
    // The outer top-left corner in pixels: where it was last asked to be until the window system
    // has answered (it places the frame later, once it has decorated the window), else where the
    // window system reports it.
    QPoint FramePosition() const;
    void MoveFrame(QPoint position);
    void NoteMoved();

    std::string m_className;
    FormDesign m_design;
    QPointer<FormWindow> m_window;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_closing = false;
    bool m_building = false;
    std::optional<QPoint> m_askedFrame; // asked of the window system, not yet answered
    QPoint m_askedFrom;                 // where the frame was when it was asked
};

// The loaded-forms collection: every loaded form of every class, visible or not.
namespace Forms {
int Count();
std::vector<std::shared_ptr<Form>> Loaded();
// The start-up procedure has returned: from now on the process ends (the Qt event loop quits with
// exit code 0) once no form is loaded. Also quits at once if none is loaded now.
void StartupReturned();
// The desktop session is ending: every loaded form gets QueryUnload (reason AppWindows) and unloads,
// in load order, until one sets the cancel flag. False when one cancelled.
bool EndSession();
} // namespace Forms

} // namespace platform
