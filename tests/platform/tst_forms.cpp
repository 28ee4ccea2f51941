// Forms: lifetimes of default and explicit instances, the loaded-forms collection, QueryUnload and
// Resize, twips geometry on whole pixels, window handles, and the process ending with its last form.

#include "platform/dialogs/dispatch.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/handles/windows.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <cstdio>
#include <functional>

using namespace platform;

namespace {

FormDesign TestDesign() {
    FormDesign d;
    d.caption = QStringLiteral("Test form");
    d.clientLeft = 1500;
    d.clientTop = 1200;
    d.clientWidth = 4500;
    d.clientHeight = 3000;
    return d;
}

// A form that records what the platform tells it.
class TestForm : public Form {
public:
    explicit TestForm(std::string className = "frmTest") : Form(std::move(className), TestDesign()) {}

    int loads = 0;
    int field = 0;             // a field that must outlive unloads of a default instance
    QList<QSizeF> resizes;     // client size at each Resize
    QList<UnloadMode> queries; // reasons of each QueryUnload
    bool loadedDuringQuery = false;
    bool closingDuringQuery = false;
    bool visibleDuringQuery = false;
    int cancel = 0; // what QueryUnload sets the cancel flag to
    std::function<void()> onLoad;

protected:
    void BuildControls(QWidget*) override {}
    void OnLoad() override {
        ++loads;
        if (onLoad)
            onLoad();
    }
    void OnResize() override { resizes << QSizeF(ScaleWidth(), ScaleHeight()); }
    void OnQueryUnload(int& cancelFlag, UnloadMode mode) override {
        queries << mode;
        loadedDuringQuery = IsLoaded();
        closingDuringQuery = ClosingBegun();
        visibleDuringQuery = Window() && Window()->isVisible();
        cancelFlag = cancel;
    }
};

class OtherForm : public TestForm {
public:
    OtherForm() : TestForm("frmOther") {}
};

void UnloadAll() {
    for (const auto& form : Forms::Loaded()) {
        if (auto* test = dynamic_cast<TestForm*>(form.get()))
            test->cancel = 0;
        form->Unload();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestForms : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { UnloadAll(); }

    void defaultInstanceKeepsFieldsAcrossUnload();
    void explicitInstanceDiesOnceUnloadedAndUnreferenced_data();
    void explicitInstanceDiesOnceUnloadedAndUnreferenced();
    void loadedCountsEveryClass();
    void queryUnloadComesFirstWithReason_data();
    void queryUnloadComesFirstWithReason();
    void resizeAtShowSizeChangesAndStates();
    void windowSizeStaysWithinScreens_data();
    void windowSizeStaysWithinScreens();
    void showAndPropertiesInsideLoadDoNotLoadAgain();
    void twipsRoundToWholePixels_data();
    void twipsRoundToWholePixels();
    void windowPlacementInTwips();
    void windowHandlesAndScreenToClient();
    void processEndsWithLastForm_data();
    void processEndsWithLastForm();
};

void TestForms::defaultInstanceKeepsFieldsAcrossUnload() {
    auto form = Form::DefaultInstance<TestForm>();
    QCOMPARE(Form::DefaultInstance<TestForm>(), form);
    QVERIFY(!form->IsLoaded());
    form->field = 41;
    form->Show();
    QCOMPARE(form->loads, 1);
    form->Unload();
    QVERIFY(!form->IsLoaded());
    QVERIFY(!form->Window());
    QCOMPARE(Forms::Count(), 0);
    // The class still holds it; touching a property loads it again, without showing it.
    const std::weak_ptr<TestForm> weak = form;
    form.reset();
    QVERIFY(!weak.expired());
    auto again = Form::DefaultInstance<TestForm>();
    QCOMPARE(again->Caption(), QStringLiteral("Test form"));
    QVERIFY(again->IsLoaded());
    QCOMPARE(again->loads, 2);
    QCOMPARE(again->field, 41);
    QVERIFY(!again->Visible());
    QCOMPARE(Forms::Count(), 1);
}

void TestForms::explicitInstanceDiesOnceUnloadedAndUnreferenced_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("unload by code") << "code";
    QTest::newRow("unload from a handler") << "handler";
    QTest::newRow("closed by the user") << "user";
    QTest::newRow("closed during a handler's modal loop") << "modal";
}

void TestForms::explicitInstanceDiesOnceUnloadedAndUnreferenced() {
    QFETCH(QString, how);
    auto form = std::make_shared<TestForm>();
    const std::weak_ptr<TestForm> weak = form;
    form->Show();
    QPointer<QWidget> window = form->Window();
    QVERIFY(window);
    TestForm* raw = form.get();
    form.reset();
    // The loaded-forms collection keeps it alive.
    QVERIFY(!weak.expired());

    if (how == "code") {
        raw->Unload();
        QVERIFY(weak.expired());
        QVERIFY(!window);
        return;
    }
    if (how == "handler") {
        Dispatch([raw] {
            raw->Unload();
            // Still alive under its own call stack.
            QVERIFY(!raw->IsLoaded());
            QCOMPARE(raw->queries.size(), 1);
        });
    } else if (how == "modal") {
        // A handler waits in a modal loop (a dialog, say) while the user closes the window; neither
        // the window nor the form may die under the handler.
        Dispatch([&] {
            QEventLoop modal;
            QTimer::singleShot(0, [&] {
                window->close();
                QTimer::singleShot(0, &modal, &QEventLoop::quit);
            });
            modal.exec();
            QVERIFY(window);
            QVERIFY(!weak.expired());
            QVERIFY(!raw->IsLoaded());
        });
    } else {
        window->close();
    }
    QCOMPARE(Forms::Count(), 0);
    QVERIFY(window && window->isHidden());
    QTRY_VERIFY(weak.expired());
    QTRY_VERIFY(!window);
}

void TestForms::loadedCountsEveryClass() {
    auto a = Form::DefaultInstance<OtherForm>();
    auto b1 = std::make_shared<TestForm>();
    auto b2 = std::make_shared<TestForm>();
    a->Load(); // loaded but never shown
    b1->Show();
    QCOMPARE(Forms::Count(), 2);
    b2->hWnd(); // a property touch loads
    QCOMPARE(Forms::Count(), 3);
    QCOMPARE(Forms::Loaded().front().get(), a.get());
    b1->Unload();
    QCOMPARE(Forms::Count(), 2);
    // Unloading a form that is not loaded does nothing, not even QueryUnload.
    b1->Unload();
    QCOMPARE(b1->queries.size(), 1);
    QCOMPARE(Forms::Count(), 2);
    a->Unload();
    b2->Unload();
    QCOMPARE(Forms::Count(), 0);
}

void TestForms::queryUnloadComesFirstWithReason_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("cancel");
    QTest::addColumn<UnloadMode>("reason");
    for (int cancel : {0, 1}) {
        const char* suffix = cancel ? ", cancelled" : "";
        QTest::addRow("code%s", suffix) << "code" << cancel << UnloadMode::FormCode;
        QTest::addRow("user%s", suffix) << "user" << cancel << UnloadMode::FormControlMenu;
        QTest::addRow("session%s", suffix) << "session" << cancel << UnloadMode::AppWindows;
    }
}

void TestForms::queryUnloadComesFirstWithReason() {
    QFETCH(QString, how);
    QFETCH(int, cancel);
    QFETCH(UnloadMode, reason);
    auto form = std::make_shared<TestForm>();
    auto hidden = std::make_shared<OtherForm>();
    form->Show();
    hidden->Load();
    form->cancel = cancel;
    if (how == "code")
        form->Unload();
    else if (how == "user")
        form->Window()->close();
    else
        QCOMPARE(Forms::EndSession(), cancel == 0);

    QCOMPARE(form->queries, QList<UnloadMode>{reason});
    QVERIFY(form->loadedDuringQuery);
    QVERIFY(form->closingDuringQuery);
    QVERIFY(form->visibleDuringQuery);
    QCOMPARE(form->IsLoaded(), cancel != 0);
    QCOMPARE(form->ClosingBegun(), cancel == 0);
    if (cancel)
        QVERIFY(form->Window()->isVisible());
    // The session's end reaches hidden forms too, after the ones loaded before them.
    if (how == "session")
        QCOMPARE(hidden->queries.size(), cancel ? 0 : 1);
}

void TestForms::resizeAtShowSizeChangesAndStates() {
    auto form = std::make_shared<TestForm>();
    form->Load();
    QVERIFY(form->resizes.isEmpty());
    form->Show();
    QCOMPARE(form->resizes, QList<QSizeF>{QSizeF(4500, 3000)});
    QVERIFY(QTest::qWaitForWindowExposed(form->Window()));

    QWidget* window = form->Window();
    form->resizes.clear();
    window->resize(400, 300);
    window->resize(400, 300); // no change, no Resize
    window->resize(420, 300);
    QCOMPARE(form->resizes, (QList<QSizeF>{QSizeF(6000, 4500), QSizeF(6300, 4500)}));

    // Each state change is echoed back by the window system later; once it has settled, each one
    // has raised exactly one Resize.
    const auto setState = [window](Qt::WindowState state) {
        window->setWindowState(state);
        QCoreApplication::processEvents();
    };
    form->resizes.clear();
    setState(Qt::WindowMinimized);
    QCOMPARE(form->resizes, QList<QSizeF>{QSizeF(0, 0)});
    QCOMPARE(form->ScaleWidth(), 0.0);
    QCOMPARE(form->ScaleHeight(), 0.0);
    setState(Qt::WindowNoState);
    QCOMPARE(form->resizes, (QList<QSizeF>{QSizeF(0, 0), QSizeF(6300, 4500)}));

    form->resizes.clear();
    setState(Qt::WindowMaximized);
    QCOMPARE(form->resizes.size(), 1);
    QCOMPARE(form->resizes.last(), QSizeF(form->ScaleWidth(), form->ScaleHeight()));
    QVERIFY(form->ScaleWidth() > 6300);
    setState(Qt::WindowNoState);
    QCOMPARE(form->resizes.size(), 2);
    QCOMPARE(form->resizes.last(), QSizeF(6300, 4500));
}

// The process's peak resident memory in bytes, as the kernel counts it.
qint64 PeakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

void TestForms::windowSizeStaysWithinScreens_data() {
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<bool>("dialog"); // an input box, whose layout sets its maximum again and again
    const QSize twice = QGuiApplication::primaryScreen()->availableSize() * 2;
    QTest::newRow("20,000 pixels square") << QSize(20000, 20000) << true << false;
    QTest::newRow("twice the screen") << twice << false << false;
    QTest::newRow("input box, 20,000 pixels square") << QSize(20000, 20000) << true << true;
}

void TestForms::windowSizeStaysWithinScreens() {
    QFETCH(QSize, asked);
    QFETCH(bool, limited);
    QFETCH(bool, dialog);
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->availableSize());
    const QSize limit = largest * 4;

    auto form = std::make_shared<TestForm>();
    form->Show();
    QInputDialog input;
    input.setInputMode(QInputDialog::TextInput);
    QWidget* window = form->Window();
    if (dialog) {
        input.show();
        window = &input;
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(asked);
    window->repaint(); // paints the whole window into its backing store, at its new size
    if (!dialog)
        QCOMPARE(window->size(), limited ? limit : asked);
    QVERIFY(window->width() <= limit.width() && window->height() <= limit.height());
    const qint64 peak = PeakResidentBytes();
    QVERIFY2(peak > 0 && peak < 500LL * 1024 * 1024,
             qPrintable(QStringLiteral("peak RSS %1 MB").arg(peak >> 20)));
    QCOMPARE(LargestWindowSize(), limit);
}

void TestForms::showAndPropertiesInsideLoadDoNotLoadAgain() {
    auto form = std::make_shared<TestForm>();
    bool loadedInLoad = false;
    int countInLoad = -1;
    qsizetype resizesAfterShow = -1;
    form->onLoad = [&] {
        loadedInLoad = form->IsLoaded();
        countInLoad = Forms::Count();
        form->SetCaption(form->Caption() + QStringLiteral(" (loading)"));
        form->Show();
        form->Refresh();
        resizesAfterShow = form->resizes.size();
    };
    form->Show();
    QVERIFY(loadedInLoad);
    QCOMPARE(countInLoad, 1);
    QCOMPARE(form->loads, 1);
    // The Show inside Load raised the first Resize there and then; the outer Show raised none.
    QCOMPARE(resizesAfterShow, 1);
    QCOMPARE(form->resizes.size(), 1);
    QCOMPARE(form->Caption(), QStringLiteral("Test form (loading)"));
    // A new load starts again from the design.
    form->Unload();
    form->onLoad = nullptr;
    QCOMPARE(form->Caption(), QStringLiteral("Test form"));
}

void TestForms::twipsRoundToWholePixels_data() {
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("stored width") << 2696.0 << 180;
    QTest::newRow("whole pixel") << 2655.0 << 177;
    QTest::newRow("below half") << 7.4 << 0;
    QTest::newRow("half rounds up") << 7.5 << 1;
    QTest::newRow("one and a half") << 22.5 << 2;
    QTest::newRow("negative half away from zero") << -7.5 << -1;
    QTest::newRow("negative") << -20.0 << -1;
    QTest::newRow("absurd clamps") << 1e300 << QWIDGETSIZE_MAX;
}

void TestForms::twipsRoundToWholePixels() {
    if (QGuiApplication::primaryScreen()->logicalDotsPerInchX() != 96)
        QSKIP("the table is for 96 DPI");
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(TwipsPerPixelX(), 15.0);
    QCOMPARE(TwipsPerPixelY(), 15.0);
    QCOMPARE(TwipsToPixelsX(twips), pixels);
    QCOMPARE(TwipsToPixelsY(twips), pixels);
}

void TestForms::windowPlacementInTwips() {
    if (QGuiApplication::primaryScreen()->logicalDotsPerInchX() != 96)
        QSKIP("the figures are for 96 DPI");
    auto form = std::make_shared<TestForm>();
    form->Show();
    QWidget* window = form->Window();
    // The client area sits at the design's client origin, on whole pixels.
    QCOMPARE(window->geometry(), QRect(100, 80, 300, 200));
    QCOMPARE(form->ScaleWidth(), 4500.0);
    QCOMPARE(form->ScaleHeight(), 3000.0);
    // Left and Top are the outer corner; a value between pixels reads back on the pixel.
    // It reads back as asked at once, before the window system has answered.
    form->SetLeft(2696);
    form->SetTop(1000);
    QCOMPARE(form->Left(), 2700.0);
    QCOMPARE(form->Top(), 1005.0);
    QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(180, 67));
    QCOMPARE(form->Left(), 2700.0);
    QCOMPARE(form->Top(), 1005.0);
    QCOMPARE(form->Width(), window->frameGeometry().width() * 15.0);
    // Moved by the window system (the user dragging it), it reads where it is.
    window->windowHandle()->setFramePosition(QPoint(300, 200));
    QTRY_COMPARE(form->Left(), 4500.0);
    QCOMPARE(form->Top(), 3000.0);
}

void TestForms::windowHandlesAndScreenToClient() {
    auto form = std::make_shared<TestForm>();
    auto other = std::make_shared<TestForm>();
    const Handle h = form->hWnd();
    QVERIFY(h != 0);
    QVERIFY(other->hWnd() != h);
    QCOMPARE(WidgetOfHandle(h), form->Window());
    QCOMPARE(form->hWnd(), h);
    form->Show();

    QWidget* client = form->Client();
    POINTAPI p;
    const QPoint global = client->mapToGlobal(QPoint(37, 21));
    p.x = global.x();
    p.y = global.y();
    QVERIFY(ScreenToClient(h, p));
    QCOMPARE(QPoint(p.x, p.y), QPoint(37, 21));

    QCursor::setPos(global);
    POINTAPI cursor;
    QVERIFY(GetCursorPos(cursor));
    QCOMPARE(QPoint(cursor.x, cursor.y), global);

    // The handle dies with the window; a new load gives a new one.
    form->Unload();
    QCOMPARE(WidgetOfHandle(h), nullptr);
    POINTAPI unchanged{5, 6};
    QVERIFY(!ScreenToClient(h, unchanged));
    QCOMPARE(unchanged.x, 5);
    const Handle h2 = form->hWnd();
    QVERIFY(h2 != 0 && h2 != h);
}

// --- The process ends once no form is loaded and the start-up procedure has returned. ---

namespace {

// Runs in a child process. Prints what happens, line by line, and returns exec()'s result.
int RunStartupChild(const QString& scenario) {
    auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    if (scenario == "none loaded") {
        Forms::StartupReturned();
        return QCoreApplication::exec();
    }
    // A hidden form keeps the process alive after the last visible window closes.
    auto hidden = std::make_shared<OtherForm>();
    auto shown = std::make_shared<TestForm>();
    hidden->Load();
    shown->Show();
    QTimer::singleShot(0, [shown, hidden, say] {
        shown->Window()->close();
        say(shown->IsLoaded() ? "shown still loaded" : "shown unloaded");
        QTimer::singleShot(0, [hidden, say] {
            say("alive");
            // The last form unloads from a handler of its own.
            Dispatch([hidden] { hidden->Unload(); });
        });
    });
    std::weak_ptr<TestForm> weakShown = shown;
    shown.reset();
    hidden.reset();
    Forms::StartupReturned();
    const int rc = QCoreApplication::exec();
    say(weakShown.expired() ? "released" : "still referenced");
    return rc;
}

} // namespace

void TestForms::processEndsWithLastForm_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("output");
    QTest::newRow("none loaded") << "none loaded"
                                 << "";
    QTest::newRow("hidden form outlives the last window") << "hidden"
                                                          << "shown unloaded\nalive\nreleased\n";
}

void TestForms::processEndsWithLastForm() {
    QFETCH(QString, scenario);
    QFETCH(QString, output);
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup-child"), scenario});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), output);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && QByteArrayView(argv[1]) == "--startup-child")
        return RunStartupChild(QString::fromUtf8(argv[2]));
    TestForms test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forms.moc"
