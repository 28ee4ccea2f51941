// The main window: its stored design and icon, the layout's figures and read-backs at several
// sizes, "&New..." placing windows from the pressed one, and the closing rule's three cases.

#include "demo/demotrees.h"
#include "eventlog/frmevents.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/shellns/shellns.h"
#include "shell/appicon.h"
#include "shell/frmsylvar.h"
#include "shell/mainlayout.h"
#include "shell/mmain.h"
#include "shell/programtitle.h"
#include "treecontrol/treeview.h"

#include "program/programtest.h"
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using platform::Forms::Count;
using programtest::OpenShown;

namespace {

// Asking for the default instance does not load it: closingRule calls this after the events window
// has closed and still expects IsLoaded() to be false.
std::shared_ptr<frmEvents> Events() {
    return platform::Form::DefaultInstance<frmEvents>();
}

// Filters the loaded forms by type, which leaves out the events window, and keeps their order, so
// callers take back() as the newest window. The returned pointers share ownership, so a window can
// still be asked IsLoaded() after it has closed.
std::vector<std::shared_ptr<frmSylvar>> LoadedMains() {
    std::vector<std::shared_ptr<frmSylvar>> mains;
    for (const auto& form : platform::Forms::Loaded())
        if (auto main = std::dynamic_pointer_cast<frmSylvar>(form))
            mains.push_back(main);
    return mains;
}

// A control's position and size in twips. The defaulted comparison is exact, without a tolerance;
// the places expected here are whole pixels of 15 twips, which a double holds exactly.
struct Place {
    double left, top, width, height;
    bool operator==(const Place&) const = default;
};
// Goes through the control's own getters, so a test sees what the control reports after a move,
// which can differ from what the layout asked for: 2696 twips asked, 2700 read back.
template <class C> Place PlaceOf(C* c) {
    return {c->Left(), c->Top(), c->Width(), c->Height()};
}

// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// Place; without it a failed comparison would print no figures. Qt Test frees the returned string.
char* toString(const Place& p) {
    return QTest::toString(
        QStringLiteral("(%1, %2, %3 x %4)").arg(p.left).arg(p.top).arg(p.width).arg(p.height));
}

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void storedDesign();
    void icon();
    void columnFigures_data();
    void columnFigures();
    void layoutReadsBack_data();
    void layoutReadsBack();
    void lowWindowSkipsRefusedMoves();
    void newTwiceFromSameWindow();
    void newReadsDesktopOncePerChange();
    void closingRule_data();
    void closingRule();

private:
    // Lives as long as the test object, so the directory outlasts the windows of all the tests;
    // newReadsDesktopOncePerChange swaps in its own and puts this one back.
    QTemporaryDir m_desktop;
};

void TestShell::initTestCase() {
    QVERIFY(m_desktop.isValid());
    // Set before a window opens, since opening one reads the desktop for its sample paths;
    // otherwise the results would depend on the files of whoever runs the test.
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetProgramTitle(ProgramTitle());
}

// Qt Test runs this after each test function and each data row, also when a check has failed and
// returned early, so windows left open do not reach the next row's counts.
void TestShell::cleanup() {
    programtest::UnloadAll();
    QCOMPARE(Count(), 0);
}

void TestShell::storedDesign() {
    auto w = OpenShown<frmSylvar>();
    QCOMPARE(w->Caption(), QStringLiteral("Ondoware TreeView Control Demonstration"));
    // In pixels of 15 twips the client area is 11085 / 15 = 739 wide and 4230 / 15 = 282 high, the
    // size the "stored size" row of layoutReadsBack uses.
    QCOMPARE(w->ScaleWidth(), 11085.0);
    QCOMPARE(w->ScaleHeight(), 4230.0);
    const QFont font = w->Window()->font();
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QCOMPARE(font.pointSizeF(), 8.25);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut() && font.weight() == QFont::Normal);
    // A minimum size would stop the later tests from shrinking the window, for example to the 40
    // pixels of lowWindowSkipsRefusedMoves.
    QVERIFY(w->Window()->minimumSize().isNull());

    const QStringList captions{" Per-Item Formatting", " Global Colours and Checkboxes", " Item Numbering",
                               " History Style"};
    // Filled in the expected tab order while the controls are checked: label and tree in turn (0
    // to 7), the three buttons (8 to 10), then the check box (11). Moving a push_back changes what
    // the loop at the end expects.
    std::vector<platform::Control*> tabOrder;
    for (int i = 0; i < 4; ++i) {
        platform::Label* label = w->lblInfo(i);
        QCOMPARE(label->Name(), QStringLiteral("lblInfo"));
        // The four labels share one name and are told apart by their index alone.
        QCOMPARE(label->Index(), i);
        QCOMPARE(label->Caption(), captions[i]);
        QCOMPARE(label->BackColor(), platform::OleColor{0x80000010});
        QCOMPARE(label->Height(), 255.0);
        QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
        tabOrder.push_back(label);
        tabOrder.push_back(std::array{w->tvwDemo(), w->tvwColours(), w->tvwNumbers(), w->tvwHistory()}[i]);
    }
    QCOMPARE(w->tvwDemo()->Name(), QStringLiteral("tvwDemo"));
    QCOMPARE(w->tvwHistory()->Name(), QStringLiteral("tvwHistory"));

    // The buttons keep their stored left, width and height; the layout moves only their tops.
    struct Button {
        platform::CommandButton* button;
        const char* name;
        const char* caption;
        double left;
    };
    // The lefts are listed, not computed, because the gaps differ: 60 + 1155 leaves 45 twips
    // before 1260, and 1260 + 1155 leaves 105 before 2520.
    for (const Button& b : {Button{w->cmdNewInstance(), "cmdNewInstance", "&New...", 60},
                            Button{w->cmdClear(), "cmdClear", "&Clear", 1260},
                            Button{w->cmdRepopulate(), "cmdRepopulate", "&Repopulate", 2520}}) {
        QCOMPARE(b.button->Name(), QString::fromLatin1(b.name));
        QCOMPARE(b.button->Caption(), QString::fromLatin1(b.caption));
        QCOMPARE(b.button->Left(), b.left);
        QCOMPARE(b.button->Width(), 1155.0);
        QCOMPARE(b.button->Height(), 315.0);
        tabOrder.push_back(b.button);
    }
    QCOMPARE(w->chkHistory()->Caption(), QStringLiteral("&History Mode"));
    QCOMPARE(w->chkHistory()->Value(), 1);
    QCOMPARE(w->chkHistory()->Height(), 195.0);
    tabOrder.push_back(w->chkHistory());
    for (int i = 0; i < static_cast<int>(tabOrder.size()); ++i)
        QCOMPARE(tabOrder[static_cast<std::size_t>(i)]->TabIndex(), i);

    platform::Menu* menu = w->mnuContextTOP();
    QCOMPARE(menu->Name(), QStringLiteral("mnuContextTOP"));
    QVERIFY(!menu->Visible());
    // The separators count as items, with "-" as their caption at 1 and 3.
    QCOMPARE(menu->Count(), 5);
    const QStringList items{"&Add Child Node...", "-", "&Count Child Nodes...", "-", "&Clear Child Nodes..."};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(menu->ItemCaption(i), items[i]);
}

void TestShell::icon() {
    const std::vector<QImage> images = MainWindowIconImages();
    QCOMPARE(images.size(), std::size_t{4});
    const int sizes[4] = {16, 16, 32, 32};
    const int colours[4] = {16, 256, 16, 256};
    for (std::size_t i = 0; i < 4; ++i) {
        QCOMPARE(images[i].size(), QSize(sizes[i], sizes[i]));
        QCOMPARE(images[i].format(), QImage::Format_Indexed8);
        // An upper bound, since an image's colour table may be shorter than its depth allows.
        QVERIFY(images[i].colorCount() <= colours[i]);
        // Collects the palette indexes in use, not the colours, so two table entries of the same
        // colour count twice. pixelIndex() needs an indexed image, which the format check above
        // ensures.
        QSet<uint> used;
        for (int y = 0; y < images[i].height(); ++y)
            for (int x = 0; x < images[i].width(); ++x)
                used.insert(images[i].pixelIndex(x, y));
        QVERIFY2(used.size() >= 5, "the glyph is drawn, not blank");
    }
    auto w = OpenShown<frmSylvar>();
    const QList<QSize> available = w->Window()->windowIcon().availableSizes();
    QVERIFY(available.contains(QSize(16, 16)));
    QVERIFY(available.contains(QSize(32, 32)));
}

// The expected figures follow W = (width - 300) / 4 with the remainder dropped, but at least 128
// pixels, and H = height - 720. At the stored size that is 10785 / 4 = 2696 and 4230 - 720 = 3510.
void TestShell::columnFigures_data() {
    QTest::addColumn<double>("clientWidth");
    QTest::addColumn<double>("clientHeight");
    QTest::addColumn<double>("px"); // twips per pixel
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::newRow("stored size") << 11085.0 << 4230.0 << 15.0 << 2696 << 3510;
    QTest::newRow("remainder dropped") << 11087.0 << 4230.0 << 15.0 << 2696 << 3510;
    // The height shows the rounding to even: 4230.5 becomes 4230 and H 3510, where rounding up
    // would give 3511. The width gives 2696 either way.
    QTest::newRow("half rounds to even, down") << 11084.5 << 4230.5 << 15.0 << 2696 << 3510;
    // Here both go up: 11087.5 becomes 11088, and 10788 / 4 = 2697; 4231.5 becomes 4232, and H is
    // 3512. Unrounded, the width would still give 2696.
    QTest::newRow("half rounds to even, up") << 11087.5 << 4231.5 << 15.0 << 2697 << 3512;
    QTest::newRow("128 pixels exactly") << 7980.0 << 4230.0 << 15.0 << 1920 << 3510;
    QTest::newRow("narrow") << 3000.0 << 4230.0 << 15.0 << 1920 << 3510;
    QTest::newRow("just wider than 128 pixels") << 7984.0 << 4230.0 << 15.0 << 1921 << 3510;
    // H = 600 - 720 is handed back negative, not raised to zero; lowWindowSkipsRefusedMoves shows
    // what the trees do with it.
    QTest::newRow("low: negative H") << 11085.0 << 600.0 << 15.0 << 2696 << -120;
    // 100 DPI: 128 pixels are 1843.2 twips, rounded to 1843.
    QTest::newRow("128 pixels at 14.4 twips") << 7000.0 << 4230.0 << 14.4 << 1843 << 3510;
    QTest::newRow("wider than 128 pixels at 14.4") << 7676.0 << 4230.0 << 14.4 << 1844 << 3510;
    // 128 pixels of 0.17578125 twips are 22.5 twips: the half goes to the even 22.
    QTest::newRow("128 pixels, a half to even") << 300.0 << 4230.0 << 0.17578125 << 22 << 3510;
}

void TestShell::columnFigures() {
    QFETCH(double, clientWidth);
    QFETCH(double, clientHeight);
    QFETCH(double, px);
    QFETCH(int, W);
    QFETCH(int, H);
    const MainColumns c = MainColumnSizes(clientWidth, clientHeight, 60, 360, px);
    QCOMPARE(c.W, W);
    QCOMPARE(c.H, H);
}

void TestShell::layoutReadsBack_data() {
    QTest::addColumn<QSize>("client"); // pixels, 15 twips each
    QTest::addColumn<double>("treeWidth");
    QTest::addColumn<double>("treeHeight");
    // The stored size: W = 2696 sits on 180 pixels, so each tree reads back 2700 and each column
    // starts 60 after the previous tree's right edge as read back.
    QTest::newRow("stored size") << QSize(739, 282) << 2700.0 << 3510.0;
    // The window is 4500 twips wide, so a quarter would be 1050 and the least width of 1920
    // applies. The fourth column then ends at 60 + 4 x 1920 + 3 x 60 = 7920, far past the edge.
    QTest::newRow("narrow: 128-pixel columns run past the edge") << QSize(300, 282) << 1920.0 << 3510.0;
    // Both figures are whole pixels, so nothing shifts on reading back: (18000 - 300) / 4 = 4425
    // is 295 pixels, and 7500 - 720 = 6780 is 452.
    QTest::newRow("wide") << QSize(1200, 500) << 4425.0 << 6780.0;
}

void TestShell::layoutReadsBack() {
    QFETCH(QSize, client);
    QFETCH(double, treeWidth);
    QFETCH(double, treeHeight);
    auto w = OpenShown<frmSylvar>();
    w->Window()->resize(client);
    // The resize may reach the form later, so this waits until the form reports the new width
    // before places are read.
    QTRY_COMPARE(w->ScaleWidth(), client.width() * 15.0);

    const std::array trees{w->tvwDemo(), w->tvwColours(), w->tvwNumbers(), w->tvwHistory()};
    // Advances by the width read back, not by W: at the stored size the columns start at 60, 2820,
    // 5580 and 8340, while steps of 2696 would put the second at 2816.
    double left = 60;
    for (int i = 0; i < 4; ++i) {
        // The parentheses around Place{...} are needed: QCOMPARE is a macro and would take the
        // commas inside the braces as separating its arguments.
        QCOMPARE(PlaceOf(trees[static_cast<std::size_t>(i)]), (Place{left, 360, treeWidth, treeHeight}));
        QCOMPARE(PlaceOf(w->lblInfo(i)), (Place{left, 60, treeWidth, 255}));
        left += treeWidth + 60;
    }
    const double buttonsTop = 360 + treeHeight + 15; // one pixel below the trees
    QCOMPARE(PlaceOf(w->cmdNewInstance()), (Place{60, buttonsTop, 1155, 315}));
    QCOMPARE(PlaceOf(w->cmdClear()), (Place{1260, buttonsTop, 1155, 315}));
    QCOMPARE(PlaceOf(w->cmdRepopulate()), (Place{2520, buttonsTop, 1155, 315}));
    // The check box follows the history tree, aligned with the buttons' top edge.
    QCOMPARE(PlaceOf(w->chkHistory()), (Place{trees[3]->Left(), buttonsTop, trees[3]->Width(), 195}));
}

void TestShell::lowWindowSkipsRefusedMoves() {
    auto w = OpenShown<frmSylvar>();
    // The places from the opening layout, taken before the resize, since the test is that the
    // trees still have them afterwards.
    const Place demoBefore = PlaceOf(w->tvwDemo());
    const Place historyBefore = PlaceOf(w->tvwHistory());
    // 40 pixels high: H = 600 - 720 < 0, which every tree refuses; the labels, buttons and check
    // box are still placed, from what the trees then report.
    w->Window()->resize(1000, 40);
    QTRY_COMPARE(w->ScaleHeight(), 600.0);
    QCOMPARE(PlaceOf(w->tvwDemo()), demoBefore);
    QCOMPARE(PlaceOf(w->tvwHistory()), historyBefore);
    // W = (15000 - 300) / 4 = 3675 sits on 245 pixels.
    QCOMPARE(PlaceOf(w->lblInfo(0)), (Place{60, 60, 3675, 255}));
    // Mixes old and new: the left comes from the history tree, which did not move, the width from
    // the new W.
    QCOMPARE(PlaceOf(w->lblInfo(3)), (Place{historyBefore.left, 60, 3675, 255}));
    // With the tree still 3510 high this is 3885 twips, far below the 600 the window now shows;
    // the buttons are placed there all the same.
    const double buttonsTop = 360 + demoBefore.height + 15;
    QCOMPARE(w->cmdNewInstance()->Top(), buttonsTop);
    QCOMPARE(w->cmdRepopulate()->Top(), buttonsTop);
    QCOMPARE(PlaceOf(w->chkHistory()), (Place{historyBefore.left, buttonsTop, historyBefore.width, 195}));
}

void TestShell::newTwiceFromSameWindow() {
    auto w = OpenShown<frmSylvar>();
    QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
    w->Window()->move(250, 160);
    QTRY_COMPARE(w->Window()->frameGeometry().topLeft(), QPoint(250, 160));
    // Computed once, before the presses: both new windows belong at (270, 180), because the offset
    // counts from the pressed window and not from the newest one.
    const QPoint expected = w->Window()->frameGeometry().topLeft() + QPoint(20, 20);

    QTest::mouseClick(w->cmdNewInstance(), Qt::LeftButton);
    QCOMPARE(LoadedMains().size(), std::size_t{2});
    QTest::mouseClick(w->cmdNewInstance(), Qt::LeftButton);
    const auto mains = LoadedMains();
    QCOMPARE(mains.size(), std::size_t{3});
    for (const auto& m : mains) {
        if (m == w)
            continue;
        QVERIFY(m->Visible());
        QTRY_COMPARE(m->Window()->frameGeometry().topLeft(), expected);
        // A form's Left and Top are those of its frame in twips: 270 x 15 = 4050 and 180 x 15 =
        // 2700.
        QCOMPARE(m->Left(), expected.x() * 15.0);
        QCOMPARE(m->Top(), expected.y() * 15.0);
    }
}

// The desktop is read once and kept until it changes: a file added and one removed in the same
// moment between two presses of "&New..." are both seen by the next window. Only names with a
// backslash (and the virtual folders) reach a window's sample paths.
void TestShell::newReadsDesktopOncePerChange() {
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    platform::shellns::SetDesktopDirectory(desktop.path());
    // Declared after the directory, so it runs before that is deleted, and also when a failed
    // check returns early; later tests then read m_desktop again.
    const auto restore = qScopeGuard([this] { platform::shellns::SetDesktopDirectory(m_desktop.path()); });
    // The backslash is part of the file's name on systems where "/" alone separates directories,
    // so this makes one file and needs no subdirectory.
    const QString gone = desktop.filePath(QStringLiteral("gone\\file"));
    const QString added = desktop.filePath(QStringLiteral("added\\file"));
    QVERIFY(QFile(gone).open(QIODevice::WriteOnly));
    // Looks the newest window up at each call, so the same lambda serves after each press. The
    // collection counts from 1.
    const auto pathsOfNewest = [] {
        const platform::KeyedCollection& paths = LoadedMains().back()->Demo()->Paths();
        QStringList list;
        for (int i = 1; i <= paths.Count(); ++i)
            list << paths.ItemAt(i);
        return list;
    };

    auto w = OpenShown<frmSylvar>();
    QVERIFY(pathsOfNewest().contains(gone));
    // The count is a running total, so the checks below compare against this value and not against
    // fixed numbers.
    const int reads = platform::shellns::DesktopReads();
    QTest::mouseClick(w->cmdNewInstance(), Qt::LeftButton);
    QCOMPARE(platform::shellns::DesktopReads(), reads);
    QVERIFY(pathsOfNewest().contains(gone));

    QVERIFY(QFile(added).open(QIODevice::WriteOnly));
    // One file more and one less leaves the number of entries the same, so a check that merely
    // counted them would miss the change.
    QVERIFY(QFile::remove(gone));
    QTest::mouseClick(w->cmdNewInstance(), Qt::LeftButton);
    QCOMPARE(LoadedMains().size(), std::size_t{3});
    // The two changes together cost one read, made for the press that follows them.
    QCOMPARE(platform::shellns::DesktopReads(), reads + 1);
    QVERIFY(pathsOfNewest().contains(added));
    QVERIFY(!pathsOfNewest().contains(gone));
}

void TestShell::closingRule_data() {
    QTest::addColumn<int>("mains");
    QTest::addColumn<bool>("userClosedEvents");
    QTest::addColumn<bool>("eventsLoadedAfter");
    QTest::newRow("only main window: the events window goes too") << 1 << false << false;
    QTest::newRow("one of two: the events window stays") << 2 << false << true;
    // The events window must also stay closed: closing a main window may not bring it back.
    QTest::newRow("one of two, events window closed by the user") << 2 << true << false;
}

void TestShell::closingRule() {
    QFETCH(int, mains);
    QFETCH(bool, userClosedEvents);
    QFETCH(bool, eventsLoadedAfter);
    Main();
    QVERIFY(Events()->IsLoaded() && Events()->Visible());
    // Starts at 1 because Main() has already opened the first main window.
    for (int i = 1; i < mains; ++i)
        OpenShown<frmSylvar>();
    if (userClosedEvents) {
        Events()->Window()->close();
        QVERIFY(!Events()->IsLoaded());
    }
    auto windows = LoadedMains();
    QCOMPARE(static_cast<int>(windows.size()), mains);

    // Closed as the window manager closes it.
    windows.front()->Window()->close();
    QVERIFY(!windows.front()->IsLoaded());
    QCOMPARE(Events()->IsLoaded(), eventsLoadedAfter);
    QCOMPARE(static_cast<int>(LoadedMains().size()), mains - 1);
    // Closing the second window makes it the last one, so the events window has to go with it; in
    // the row where the user closed that window already, it has to remain unloaded.
    if (mains > 1) {
        QVERIFY(windows.back()->Visible());
        windows.back()->Window()->close();
        QVERIFY(!Events()->IsLoaded());
    }
    // Checked before cleanup() unloads anything, so it is the closing rule itself that must have
    // left no form loaded.
    QCOMPARE(Count(), 0);
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
