// A Qt generic plugin that the start-up benchmark loads into the program under test, through Qt's
// own QT_QPA_GENERIC_PLUGINS, so the real binaries are measured unchanged. It notes when the
// application object exists, when the first window is exposed, and when the expected number of
// top-level windows are all exposed and painted with nothing left to paint; it writes those moments
// (CLOCK_MONOTONIC nanoseconds) to the file TVD_PROBE_OUT and ends the process at once.
//
// "Nothing left to paint" is read at the moment the main event loop is about to wait: by then every
// posted update request has been processed, so the windows show what start-up put in them.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGenericPlugin>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class StartupProbe : public QObject {
public:
    StartupProbe() : m_appNs(MonotonicNs()) {
        m_expected = qEnvironmentVariableIntValue("TVD_PROBE_WINDOWS");
        if (m_expected < 1)
            m_expected = 1;
        m_out = qEnvironmentVariable("TVD_PROBE_OUT");
        QCoreApplication::instance()->installEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StartupProbe::Check);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) {
            if (event->type() == QEvent::Paint)
                m_painted.insert(widget);
            else if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                m_painted.remove(widget);
        }
        if (event->type() == QEvent::Expose && m_firstExposeNs == 0)
            m_firstExposeNs = MonotonicNs();
        return false;
    }

private:
    // The windows a person sees: visible top-level widgets, not pop-ups or tool tips.
    QList<QWidget*> ShownWindows() const {
        QList<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
                shown.append(w);
        }
        return shown;
    }

    void Check() {
        // Only the main event loop counts: start-up may process paint events of its own on the way.
        if (m_done || QThread::currentThread()->loopLevel() < 1)
            return;
        const QList<QWidget*> shown = ShownWindows();
        if (shown.size() < m_expected)
            return;
        for (QWidget* w : shown) {
            if (!w->windowHandle() || !w->windowHandle()->isExposed() || !m_painted.contains(w))
                return;
        }
        m_done = true;
        const long long paintedNs = MonotonicNs();
        if (FILE* f = std::fopen(qPrintable(m_out), "w")) {
            std::fprintf(f, "app %lld\nexposed %lld\npainted %lld\n", m_appNs, m_firstExposeNs, paintedNs);
            std::fclose(f);
        }
        std::fflush(nullptr);
        _exit(0);
    }

    int m_expected = 1;
    QString m_out;
    long long m_appNs = 0;
    long long m_firstExposeNs = 0;
    bool m_done = false;
    QSet<QWidget*> m_painted;
};

} // namespace

class StartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")
public:
    QObject* create(const QString& key, const QString& parameters) override {
        Q_UNUSED(parameters);
        if (key.compare(QLatin1String("tvdstartupprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // Qt keeps the plugin's object for the application's lifetime.
        return new StartupProbe;
    }
};

#include "startup_probe.moc"
