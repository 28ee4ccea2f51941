// The program started on screens smaller than its design, at several scale factors: the first main
// window is shrunk to the screen's available area, with room for its frame, and its layout fits
// every control inside it; a window opened by "&New..." keeps the design's size; the start-up's
// log is the same as on a screen that fits the design. Each case runs the program's start-up in a
// process of its own (this binary with --screen), since the offscreen platform takes its screen
// and Qt its scale factor once, before the application starts; that process reports what it
// opened, and the case checks it here.

#include "eventlog/frmevents.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "shell/mmain.h"
#include "treecontrol/treeview.h"

#include "offscreenscreen.h"
#include "program/programtest.h"
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QJsonArray ToJson(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect FromJson(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

// The entries of a log tree, each group followed by its entries, as "key: caption".
void AddEntries(const ondo::Nodes& nodes, QJsonArray& log) {
    for (const ondo::Node& node : programtest::Items(nodes)) {
        log.append(node.Key() + ": " + node.Text());
        AddEntries(node.Children(), log);
    }
}

// The start-up in this process: the program's Main() on a screen of width x height pixels, until
// the main window is active; then "&New...". Prints what opened as one JSON object.
int RunStartup(int argc, char** argv, int width, int height) {
    QTemporaryDir config, desktop;
    if (!config.isValid() || !desktop.isValid() || !offscreenscreen::Use(config, 96, width, height))
        return 2;
    QApplication app(argc, argv);
    platform::shellns::SetDesktopDirectory(desktop.path());
    platform::ScriptedDialogs dialogs;
    platform::SetDialogService(&dialogs);

    Main();
    auto events = platform::Form::DefaultInstance<frmEvents>();
    const auto loaded = platform::Forms::Loaded();
    auto main = loaded.empty() ? nullptr : std::dynamic_pointer_cast<frmSylvar>(loaded.back());
    if (!main || !QTest::qWaitForWindowActive(main->Window()))
        return 3;
    QCoreApplication::processEvents();

    QJsonObject out;
    out["area"] = ToJson(app.primaryScreen()->availableGeometry());
    out["main"] = ToJson(main->Window()->geometry());
    out["events"] = ToJson(events->Window()->geometry());
    QJsonObject controls;
    auto add = [&](const QString& name, const QWidget* control) {
        controls[name] = ToJson(control->geometry());
    };
    add("tvwDemo", main->tvwDemo());
    add("tvwColours", main->tvwColours());
    add("tvwNumbers", main->tvwNumbers());
    add("tvwHistory", main->tvwHistory());
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("lblInfo(%1)").arg(i), main->lblInfo(i));
    add("cmdNewInstance", main->cmdNewInstance());
    add("cmdClear", main->cmdClear());
    add("cmdRepopulate", main->cmdRepopulate());
    add("chkHistory", main->chkHistory());
    out["controls"] = controls;
    QJsonArray log;
    AddEntries(events->tvwEvents()->GetNodes(), log);
    out["log"] = log;

    QTest::mouseClick(main->cmdNewInstance(), Qt::LeftButton);
    const auto after = platform::Forms::Loaded();
    out["new"] = after.size() == 3 ? ToJson(after.back()->Window()->geometry()) : QJsonArray();

    QTextStream(stdout) << QJsonDocument(out).toJson(QJsonDocument::Compact) << '\n';
    programtest::UnloadAll();
    return 0;
}

} // namespace

class TestSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstWindowFitsTheScreen_data();
    void firstWindowFitsTheScreen();

private:
    // What the start-up opened on a screen of `screen` pixels at `scale`; empty on a failure.
    QJsonObject Startup(const QSize& screen, double scale);

    QJsonArray m_designLog;
};

QJsonObject TestSmallScreen::Startup(const QSize& screen, double scale) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--screen"), QString::number(screen.width()), QString::number(screen.height())});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        qWarning("the start-up on %dx%d at %g ended with %d", screen.width(), screen.height(), scale,
                 child.exitCode());
        return {};
    }
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

// The log of a start-up on a screen that fits the design, which every case's log must equal.
void TestSmallScreen::initTestCase() {
    const QJsonObject design = Startup(QSize(1600, 1000), 1.0);
    QVERIFY(!design.isEmpty());
    m_designLog = design["log"].toArray();
    QVERIFY(!m_designLog.isEmpty());
}

void TestSmallScreen::firstWindowFitsTheScreen_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("client"); // the first main window's client area, in Qt's pixels
    QTest::addColumn<bool>("allShow");
    // The design's client area is 739 x 282; room for the frame takes 12 x 68 of the area.
    QTest::newRow("1600x1000 at 1: the design") << QSize(1600, 1000) << 1.0 << QSize(739, 282) << true;
    QTest::newRow("800x600 at 1: fits") << QSize(800, 600) << 1.0 << QSize(739, 282) << true;
    QTest::newRow("1280x1024 at 2: narrower") << QSize(1280, 1024) << 2.0 << QSize(628, 282) << true;
    // 1024 / 1.5 makes an area 683 pixels wide.
    QTest::newRow("1024x600 at 1.5: narrower") << QSize(1024, 600) << 1.5 << QSize(671, 282) << true;
    // Low enough for the main window (282 + 68), not for the events window (249 + 68).
    QTest::newRow("1280x660 at 2: narrower and lower") << QSize(1280, 660) << 2.0 << QSize(628, 262) << true;
    // Below four columns of 128 pixels the layout keeps the columns and the client area cuts them.
    QTest::newRow("1000x700 at 2: columns at their least")
        << QSize(1000, 700) << 2.0 << QSize(488, 282) << false;
}

void TestSmallScreen::firstWindowFitsTheScreen() {
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(QSize, client);
    QFETCH(bool, allShow);
    const QJsonObject opened = Startup(screen, scale);
    QVERIFY(!opened.isEmpty());
    const QRect area = FromJson(opened["area"]);
    QCOMPARE(area, QRect(QPoint(0, 0), screen / scale));

    // The window and room for its frame (4 left, 32 above, 8 right, 36 below) on the screen.
    const QRect main = FromJson(opened["main"]);
    QCOMPARE(main.size(), client);
    QVERIFY2(area.contains(main.adjusted(-4, -32, 8, 36)),
             qPrintable(QStringLiteral("main window at %1,%2").arg(main.x()).arg(main.y())));
    const QRect events = FromJson(opened["events"]);
    QCOMPARE(events.left(), main.left());
    QVERIFY(area.contains(events.adjusted(-4, -32, 8, 36)));

    const QJsonObject controls = opened["controls"].toObject();
    QCOMPARE(controls.size(), 12);
    QStringList cut;
    for (auto it = controls.begin(); it != controls.end(); ++it)
        if (!QRect(QPoint(0, 0), main.size()).contains(FromJson(it.value())))
            cut << it.key();
    if (allShow)
        QVERIFY2(cut.isEmpty(), qPrintable("cut off: " + cut.join(", ")));
    else
        QVERIFY(cut.contains(QStringLiteral("tvwHistory")));

    // "&New..." keeps the design's size.
    QCOMPARE(FromJson(opened["new"]).size(), QSize(739, 282));
    QCOMPARE(opened["log"].toArray(), m_designLog);
}

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--screen") == 0)
        return RunStartup(argc, argv, atoi(argv[2]), atoi(argv[3]));
    QApplication app(argc, argv);
    TestSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smallscreen.moc"
