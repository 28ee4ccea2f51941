// The largest size a window may take: 4 times the largest screen's available size in each
// direction, recomputed whenever screens come, go or change. A window asked for far more (20,000
// pixels square) would otherwise make the window system and Qt allocate gigabytes for its backing
// store; ordinary resizing and maximising never come near the limit.
//
// Decisions: the limit is laid on every top-level widget as it is shown (the program's windows and
// its dialogs alike), through one event filter on the application; a form's window has it laid
// from its making, before the window system has a window to tell. A window's own, smaller maximum
// stands, and is remembered so that a later, larger limit can be laid again. A layout may set the
// maximum anew whenever it is activated (a dialog's does): a window resized while its maximum is
// beyond the limit has the limit laid again, on the maximum it now has.

#include "platform/forms/screen.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace platform {
namespace {

constexpr int kScreensFactor = 4;
constexpr const char* kOwnMaximum = "platform_ownMaximumSize";   // the window's own maximum
constexpr const char* kLaidMaximum = "platform_laidMaximumSize"; // the maximum laid here last

class ScreenLimit : public QObject {
public:
    explicit ScreenLimit(QGuiApplication* app) : QObject(app) {
        app->installEventFilter(this);
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
            Watch(screen);
            Recompute();
        });
        // Queued, so the removed screen has left the list of screens when the limit is recomputed.
        connect(app, &QGuiApplication::screenRemoved, this, &ScreenLimit::Recompute, Qt::QueuedConnection);
        for (QScreen* screen : QGuiApplication::screens())
            Watch(screen);
        m_limit = Compute();
    }

    QSize Limit() const { return m_limit; }

    void Apply(QWidget& window) const {
        const QSize now = window.maximumSize();
        // A maximum other than the one laid here last was set by the window (or its layout) since.
        QSize own = window.property(kOwnMaximum).toSize();
        if (!own.isValid() || now != window.property(kLaidMaximum).toSize()) {
            own = now;
            window.setProperty(kOwnMaximum, own);
        }
        const QSize wanted = own.boundedTo(m_limit);
        window.setProperty(kLaidMaximum, wanted);
        if (now != wanted)
            window.setMaximumSize(wanted);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Resize) && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && (type == QEvent::Show || Beyond(widget->maximumSize())))
                Apply(*widget);
        }
        return false;
    }

private:
    static QSize Compute() {
        QSize largest;
        for (const QScreen* screen : QGuiApplication::screens())
            largest = largest.expandedTo(screen->availableSize());
        if (largest.isEmpty())
            return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
        return (largest * kScreensFactor).boundedTo({QWIDGETSIZE_MAX, QWIDGETSIZE_MAX});
    }

    bool Beyond(QSize maximum) const {
        return maximum.width() > m_limit.width() || maximum.height() > m_limit.height();
    }

    void Watch(QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &ScreenLimit::Recompute);
    }

    void Recompute() {
        m_limit = Compute();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->property(kLaidMaximum).isValid())
                Apply(*widget);
        }
    }

    QSize m_limit;
};

// The application owns the limit; this only finds it again.
QPointer<ScreenLimit>& Installed() {
    static QPointer<ScreenLimit> limit;
    return limit;
}

} // namespace

void KeepWindowsWithinScreens() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || Installed())
        return;
    Installed() = new ScreenLimit(app);
}

void LimitToScreens(QWidget& window) {
    KeepWindowsWithinScreens();
    if (Installed())
        Installed()->Apply(window);
}

QSize LargestWindowSize() {
    KeepWindowsWithinScreens();
    return Installed() ? Installed()->Limit() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace platform
