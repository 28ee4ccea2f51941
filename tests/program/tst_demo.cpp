// The demonstration trees: the sample paths and shared image list, the generated hierarchies
// checked against the random generator, each tree's formatting (by properties and by pixels), the
// load state, and the Repopulate, Clear and History Mode commands driven with the mouse.

#include "demo/demotrees.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/runtime/random.h"
#include "platform/shellns/shellns.h"
#include "shell/frmsylvar.h"
#include "shell/programtitle.h"
#include "shell/sylvardesign.h"
#include "treecontrol/imagelistcontrol.h"
#include "treecontrol/treeview.h"

#include "program/programtest.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using ondo::Node;
using ondo::TreeView;
using programtest::OpenShown;

namespace {

// The process generator's draws, replayed from a state.
struct Draws {
    std::uint32_t x;
    float Next() {
        x = platform::RndNext(x);
        return static_cast<float>(x) / 16777216.0f;
    }
};

// The child counts of one population starting from `state`, and the state after its 34 draws.
struct Population {
    std::vector<int> childCounts; // sub-items 1..10
    std::vector<float> a, b;      // the image choices' draws: top, sub-items, children 1..10
    std::uint32_t after = 0;
};
Population Predict(std::uint32_t state) {
    Draws d{state};
    Population p;
    for (int choice = 0; choice < 2; ++choice) {
        p.a.push_back(d.Next());
        p.b.push_back(d.Next());
    }
    for (int i = 0; i < 10; ++i) {
        p.childCounts.push_back(static_cast<int>(std::nearbyint(5.0 * d.Next() + 2.0)));
        p.a.push_back(d.Next());
        p.b.push_back(d.Next());
    }
    p.after = d.x;
    return p;
}

std::vector<Node> Children(const Node& node) {
    return programtest::Items(node.Children());
}

std::vector<Node> Roots(TreeView& tree) {
    return programtest::Items(tree.GetNodes());
}

std::vector<int> ChildCounts(const Node& top) {
    std::vector<int> counts;
    for (const Node& sub : Children(top))
        counts.push_back(sub.Children().Count());
    return counts;
}

// Every node of one hierarchy: the top node, its sub-items and their children.
int HierarchySize(const Node& top) {
    int n = 1;
    for (const Node& sub : Children(top))
        n += 1 + sub.Children().Count();
    return n;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void firstWindowFollowsFirstDraws();
    void keysAndTexts();
    void samplePathsAndSharedList();
    void formattingByTree();
    void formattingByPixels();
    void loadState();
    void clearThenRepopulate();
    void historyModeOffThenRepopulate();
    void secondWindowContinuesSequence();
    void childCountRounding_data();
    void childCountRounding();
    void emptySamplePaths();

private:
    QTemporaryDir m_desktop;
};

void TestDemo::initTestCase() {
    QVERIFY(m_desktop.isValid());
    // A desktop of our own: two file-system names the acceptance test keeps, three it skips.
    for (const char* name :
         {"plain.txt", "back\\slash.txt", "colons::only.txt", "class::{id}.txt", "z-last"}) {
        QFile f(m_desktop.filePath(QString::fromUtf8(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    platform::shellns::SetDesktopDirectory(m_desktop.path());
    platform::SetProgramTitle(ProgramTitle());
}

void TestDemo::cleanup() {
    programtest::UnloadAll();
}

void TestDemo::firstWindowFollowsFirstDraws() {
    // Nothing draws before the first window loads: its formatting tree takes the process's first
    // 34 draws, then the colours tree the next 34, and so on.
    QCOMPARE(platform::RndState(), platform::kRndInitialState);
    auto w = OpenShown<frmSylvar>();
    const Population demo = Predict(platform::kRndInitialState);
    const Population colours = Predict(demo.after);
    const Population numbers = Predict(colours.after);
    std::uint32_t state = numbers.after;
    for (int i = 0; i < 6; ++i)
        state = Predict(state).after;
    QCOMPARE(platform::RndState(), state);

    QCOMPARE(ChildCounts(Roots(*w->tvwDemo())[0]), demo.childCounts);
    QCOMPARE(ChildCounts(Roots(*w->tvwColours())[0]), colours.childCounts);
    QCOMPARE(ChildCounts(Roots(*w->tvwNumbers())[0]), numbers.childCounts);

    // The colours tree takes its images from the image-list control's count, K = 8: top node,
    // sub-items and each sub-item's children get floor(8 a) of their own choice.
    const Node top = Roots(*w->tvwColours())[0];
    QCOMPARE(top.Image(), static_cast<int>(std::floor(8.0 * colours.a[0])));
    const std::vector<Node> subs = Children(top);
    for (int i = 0; i < 10; ++i) {
        const Node& sub = subs[static_cast<std::size_t>(i)];
        QCOMPARE(sub.Image(), static_cast<int>(std::floor(8.0 * colours.a[1])));
        for (const Node& child : Children(sub))
            QCOMPARE(child.Image(),
                     static_cast<int>(std::floor(8.0 * colours.a[static_cast<std::size_t>(i) + 2])));
    }

    // The other trees take the icon of the sample path picked by b.
    const DemoTrees& part = *w->Demo();
    const int n = part.Paths().Count();
    auto pathImage = [&](float b) {
        const QString key = QString::number(static_cast<int>(std::floor(static_cast<double>(b) * n)));
        return part.SysIml()->ItemIndex(part.Paths().Item(key));
    };
    const Node demoTop = Roots(*w->tvwDemo())[0];
    QCOMPARE(demoTop.Image(), pathImage(demo.b[0]));
    QCOMPARE(Children(demoTop)[0].Image(), pathImage(demo.b[1]));
    QCOMPARE(Children(Children(demoTop)[4])[0].Image(), pathImage(demo.b[6]));
    for (const Node& node : {demoTop, Children(demoTop)[0]})
        QCOMPARE(node.SelectedImage(), -1);
}

void TestDemo::keysAndTexts() {
    auto w = OpenShown<frmSylvar>();
    for (TreeView* tree : {w->tvwDemo(), w->tvwColours(), w->tvwNumbers()}) {
        const std::vector<Node> roots = Roots(*tree);
        QCOMPARE(roots.size(), std::size_t{1});
        const Node& top = roots[0];
        QCOMPARE(top.Key(), QStringLiteral("1TOP"));
        QCOMPARE(top.Text(), QStringLiteral("Test Top"));
        const int size = HierarchySize(top);
        QVERIFY2(size >= 31 && size <= 81, qPrintable(QString::number(size)));
        const std::vector<Node> subs = Children(top);
        QCOMPARE(subs.size(), std::size_t{10});
        for (int i = 1; i <= 10; ++i) {
            const Node& sub = subs[static_cast<std::size_t>(i - 1)];
            QCOMPARE(sub.Key(), QStringLiteral("1SUB%1").arg(i));
            QCOMPARE(sub.Text(), QStringLiteral("Sub-item %1").arg(i));
            const std::vector<Node> children = Children(sub);
            QVERIFY(children.size() >= 2 && children.size() <= 7);
            for (int j = 1; j <= static_cast<int>(children.size()); ++j) {
                QCOMPARE(children[static_cast<std::size_t>(j - 1)].Key(),
                         QStringLiteral("1SUB%1 SUB%2").arg(i).arg(j));
                QCOMPARE(children[static_cast<std::size_t>(j - 1)].Text(),
                         QStringLiteral("Sub-item %1, child %2").arg(i).arg(j));
            }
        }
        QCOMPARE(tree->GetNodes().Item(QStringLiteral("1SUB3 SUB2")).Text(),
                 QStringLiteral("Sub-item 3, child 2"));
    }
}

void TestDemo::samplePathsAndSharedList() {
    auto w = OpenShown<frmSylvar>();
    const DemoTrees& part = *w->Demo();
    // The virtual folders first, then the desktop's names holding "::{" or "\", numbered from "0"
    // with no gaps for the skipped ones.
    QStringList expected;
    for (const auto& folder : platform::shellns::VirtualFolders())
        expected << QString::fromUtf8(folder.path);
    expected << m_desktop.filePath(QStringLiteral("back\\slash.txt"))
             << m_desktop.filePath(QStringLiteral("class::{id}.txt"));
    QStringList paths;
    for (int i = 0; i < part.Paths().Count(); ++i)
        paths << part.Paths().Item(QString::number(i));
    QCOMPARE(paths, expected);

    const platform::Handle hIml = part.SysIml()->hIml();
    QVERIFY(hIml != 0);
    QCOMPARE(part.SysIml()->IconSizeX(), 16);
    QCOMPARE(part.SysIml()->IconSizeY(), 16);
    for (TreeView* tree : {w->tvwDemo(), w->tvwColours(), w->tvwNumbers(), w->tvwHistory()})
        QCOMPARE(tree->ImageList(), hIml);
}

void TestDemo::formattingByTree() {
    auto w = OpenShown<frmSylvar>();
    // The formatting tree: the top node's colours and state colours, never selected.
    const Node top = Roots(*w->tvwDemo())[0];
    QVERIFY(top.OptionA());
    QVERIFY(!top.OptionB());
    QVERIFY(!top.Selected());
    QCOMPARE(top.BackColor(), platform::OleColor{0x00B7FBFA});
    QCOMPARE(top.ForeColor(), platform::OleColor{0x80000008});
    for (int state = 1; state <= 4; ++state) {
        QCOMPARE(top.StateBackColor(state), platform::OleColor{0x00B7FBFA});
        QCOMPARE(top.StateForeColor(state), platform::OleColor{state == 3 ? 0x00477574u : 0x80000008u});
    }
    // Its sub-items alternate, odd first, and share one italic font object.
    const std::vector<Node> subs = Children(top);
    const platform::FontRef font = subs[0].Font();
    QVERIFY(font);
    QCOMPARE(font->Name, QStringLiteral("Times New Roman"));
    QCOMPARE(font->Size, 10.0);
    QVERIFY(font->Italic && !font->Bold() && !font->Underline && !font->Strikethrough);
    for (int i = 1; i <= 10; ++i) {
        const Node& sub = subs[static_cast<std::size_t>(i - 1)];
        const platform::OleColor back = i % 2 ? 0x00AAE6B7u : 0x0095E3E2u;
        QCOMPARE(sub.BackColor(), back);
        QCOMPARE(sub.ForeColor(), platform::OleColor{i % 2 ? 0x80000014u : 0x80000008u});
        for (int state = 1; state <= 4; ++state)
            QCOMPARE(sub.StateBackColor(state), back);
        QCOMPARE(sub.Font(), font);
        QVERIFY(!sub.OptionA());
        for (const Node& child : Children(sub))
            QVERIFY(!child.Font());
    }

    // The colours tree: its top node bold and without a check box, nothing else formatted.
    const Node coloursTop = Roots(*w->tvwColours())[0];
    QVERIFY(coloursTop.OptionA() && coloursTop.OptionB());
    QCOMPARE(w->tvwColours()->ColourSetting3(), 0);
    QCOMPARE(w->tvwColours()->ColourSetting2(), 0x0000C080);
    QCOMPARE(w->tvwColours()->ColourSetting1(), 0x00006030);
    for (const Node& sub : Children(coloursTop))
        QVERIFY(!sub.Font() && !sub.OptionA() && !sub.OptionB() && sub.ItemNumber() == 0);

    // The numbers tree: each sub-item's number is its child count.
    QVERIFY(w->tvwNumbers()->ItemNumbering());
    const Node numbersTop = Roots(*w->tvwNumbers())[0];
    QVERIFY(!numbersTop.OptionA());
    for (const Node& sub : Children(numbersTop))
        QCOMPARE(sub.ItemNumber(), sub.Children().Count());

    // One image per group: all sub-items share one, the children of each sub-item another.
    for (TreeView* tree : {w->tvwDemo(), w->tvwColours(), w->tvwNumbers(), w->tvwHistory()}) {
        for (const Node& root : Roots(*tree)) {
            const std::vector<Node> s = Children(root);
            for (const Node& sub : s) {
                QCOMPARE(sub.Image(), s[0].Image());
                const std::vector<Node> c = Children(sub);
                for (const Node& child : c)
                    QCOMPARE(child.Image(), c[0].Image());
            }
        }
    }
    // On the colours tree the images come from the first K = 8 entries.
    QCOMPARE(w->ondoImageList1()->ImageCount(), 8);
    std::function<void(const Node&)> bounded = [&](const Node& node) {
        QVERIFY(node.Image() >= 0 && node.Image() <= 7);
        for (const Node& c : Children(node))
            bounded(c);
    };
    bounded(coloursTop);
}

void TestDemo::formattingByPixels() {
    auto w = OpenShown<frmSylvar>();
    QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
    const QImage shot = w->Window()->grab().toImage();
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tst_demo_window.png")));
    TreeView& demo = *w->tvwDemo();
    // Sample each row at its right end, clear of the caption: the formatting tree selects and
    // colours full rows.
    auto rowColour = [&](TreeView& tree, const Node& node) {
        const QRect r = tree.VisualRect(node);
        const QPoint p =
            tree.viewport()->mapTo(w->Window(), QPoint(tree.viewport()->width() - 3, r.center().y()));
        return shot.pixelColor(p * shot.devicePixelRatio()).rgb() & 0xFFFFFF;
    };
    auto colour = [](platform::OleColor bgr) {
        return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    };
    const Node top = Roots(demo)[0];
    const std::vector<Node> subs = Children(top);
    QCOMPARE(rowColour(demo, top), colour(0x00B7FBFA));
    QCOMPARE(rowColour(demo, subs[0]), colour(0x00AAE6B7));
    QCOMPARE(rowColour(demo, subs[1]), colour(0x0095E3E2));
    // The colours tree's black background, beside its rows.
    TreeView& colours = *w->tvwColours();
    const QPoint empty = colours.viewport()->mapTo(w->Window(), QPoint(colours.viewport()->width() - 3, 3));
    QCOMPARE(shot.pixelColor(empty * shot.devicePixelRatio()).rgb() & 0xFFFFFF, 0x000000u);
}

void TestDemo::loadState() {
    auto w = OpenShown<frmSylvar>();
    for (TreeView* tree : {w->tvwDemo(), w->tvwColours(), w->tvwNumbers(), w->tvwHistory()})
        QVERIFY(tree->Visible());
    // The history tree: six hierarchies, none expanded, each top node given the selection in turn.
    TreeView& history = *w->tvwHistory();
    QVERIFY(history.HistoryStyle());
    const std::vector<Node> tops = Roots(history);
    QCOMPARE(tops.size(), std::size_t{6});
    for (int i = 1; i <= 6; ++i) {
        const Node& top = tops[static_cast<std::size_t>(i - 1)];
        QCOMPARE(top.Key(), QStringLiteral("%1TOP").arg(i));
        QCOMPARE(top.Text(), QStringLiteral("Test Top"));
        QVERIFY(!top.Expanded());
        for (const Node& sub : Children(top))
            QVERIFY(!sub.Expanded());
        QCOMPARE(Children(top)[9].Key(), QStringLiteral("%1SUB10").arg(i));
    }
    QCOMPARE(history.SelectedItem(), tops[5]);
    // The others: the top node and every sub-item expanded.
    for (TreeView* tree : {w->tvwDemo(), w->tvwColours(), w->tvwNumbers()}) {
        const Node top = Roots(*tree)[0];
        QVERIFY(top.Expanded());
        for (const Node& sub : Children(top))
            QVERIFY(sub.Expanded());
    }
}

void TestDemo::clearThenRepopulate() {
    auto w = OpenShown<frmSylvar>();
    QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
    QTest::mouseClick(w->cmdClear(), Qt::LeftButton);
    for (TreeView* tree : {w->tvwDemo(), w->tvwColours(), w->tvwNumbers(), w->tvwHistory()})
        QCOMPARE(tree->GetNodes().Count(), 0);
    QTest::mouseClick(w->cmdClear(), Qt::LeftButton); // on empty trees: still empty
    QCOMPARE(w->tvwDemo()->GetNodes().Count(), 0);

    const std::uint32_t state = platform::RndState();
    QTest::mouseClick(w->cmdRepopulate(), Qt::LeftButton);
    const Population demo = Predict(state);
    QCOMPARE(Roots(*w->tvwDemo()).size(), std::size_t{1});
    QCOMPARE(Roots(*w->tvwDemo())[0].Key(), QStringLiteral("1TOP"));
    QCOMPARE(ChildCounts(Roots(*w->tvwDemo())[0]), demo.childCounts);
    QCOMPARE(ChildCounts(Roots(*w->tvwColours())[0]), Predict(demo.after).childCounts);
    QCOMPARE(Roots(*w->tvwHistory()).size(), std::size_t{6});
    QVERIFY(Roots(*w->tvwNumbers())[0].Expanded());

    // Repopulating without Clear adds the same keys again after what the trees hold.
    QTest::mouseClick(w->cmdRepopulate(), Qt::LeftButton);
    const std::vector<Node> roots = Roots(*w->tvwDemo());
    QCOMPARE(roots.size(), std::size_t{2});
    QCOMPARE(roots[1].Key(), QStringLiteral("1TOP"));
    QCOMPARE(w->tvwDemo()->GetNodes().Item(QStringLiteral("1TOP")), roots[0]);
    // Each population formats its sub-items with an italic font object of its own.
    const platform::FontRef earlier = Children(roots[0])[0].Font();
    const platform::FontRef later = Children(roots[1])[0].Font();
    QVERIFY(earlier && later && earlier != later);
    QCOMPARE(*later, *earlier);
    QCOMPARE(Roots(*w->tvwHistory()).size(), std::size_t{12});
}

void TestDemo::historyModeOffThenRepopulate() {
    auto w = OpenShown<frmSylvar>();
    QVERIFY(QTest::qWaitForWindowExposed(w->Window()));
    platform::CheckBox& check = *w->chkHistory();
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(6, check.height() / 2));
    QCOMPARE(check.Value(), 0);
    QVERIFY(!w->tvwHistory()->HistoryStyle());
    QVERIFY(!Roots(*w->tvwHistory())[0].Expanded()); // the nodes already there keep their state

    QTest::mouseClick(w->cmdRepopulate(), Qt::LeftButton);
    const std::vector<Node> tops = Roots(*w->tvwHistory());
    QCOMPARE(tops.size(), std::size_t{12});
    for (std::size_t i = 0; i < 12; ++i) {
        QCOMPARE(tops[i].Expanded(), i >= 6);
        if (i >= 6) {
            QVERIFY(!tops[i].Selected());
            for (const Node& sub : Children(tops[i]))
                QVERIFY(sub.Expanded());
        }
    }

    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(6, check.height() / 2));
    QCOMPARE(check.Value(), 1);
    QVERIFY(w->tvwHistory()->HistoryStyle());
}

void TestDemo::secondWindowContinuesSequence() {
    auto first = OpenShown<frmSylvar>();
    const std::uint32_t state = platform::RndState();
    auto second = OpenShown<frmSylvar>();
    QCOMPARE(ChildCounts(Roots(*second->tvwDemo())[0]), Predict(state).childCounts);
    // Each window collects its own paths, numbered from "0".
    QCOMPARE(second->Demo()->Paths().Count(), first->Demo()->Paths().Count());
    QCOMPARE(second->Demo()->Paths().Item(QStringLiteral("0")),
             first->Demo()->Paths().Item(QStringLiteral("0")));
    QVERIFY(second->Demo()->SysIml() != first->Demo()->SysIml());
}

void TestDemo::childCountRounding_data() {
    QTest::addColumn<int>("draw"); // the draw r times 2^24, as the generator holds it
    QTest::addColumn<int>("children");
    QTest::newRow("exactly one half: 4.5 goes to 4") << (1 << 23) << 4;
    QTest::newRow("just above one half: 5") << (1 << 23) + 1 << 5;
    QTest::newRow("zero: 2") << 0 << 2;
    QTest::newRow("below one tenth: 2") << 1509949 << 2;
    QTest::newRow("above nine tenths: 7") << 15938355 << 7;
}

void TestDemo::childCountRounding() {
    QFETCH(int, draw);
    QFETCH(int, children);
    // The state whose fifth draw, the first sub-item's r, is the one wanted: the generator's
    // multiplier is odd, so it can be stepped backwards.
    std::uint32_t inverse = 1;
    for (int i = 0; i < 5; ++i)
        inverse = (inverse * (2u - 16598013u * inverse)) & 0xFFFFFF;
    std::uint32_t x = static_cast<std::uint32_t>(draw);
    for (int i = 0; i < 5; ++i)
        x = ((x - 12820163u) * inverse) & 0xFFFFFF;
    Draws check{x};
    for (int i = 0; i < 4; ++i)
        check.Next();
    QCOMPARE(check.Next(), static_cast<float>(draw) / 16777216.0f);

    auto w = OpenShown<frmSylvar>();
    QTest::mouseClick(w->cmdClear(), Qt::LeftButton);
    platform::SetRndState(x);
    QTest::mouseClick(w->cmdRepopulate(), Qt::LeftButton);
    QCOMPARE(Children(Roots(*w->tvwDemo())[0])[0].Children().Count(), children);
}

void TestDemo::emptySamplePaths() {
    // A part made over bare trees whose sample paths stay empty: population must not fail, and the
    // path-based image is index 0.
    QWidget host;
    TreeView demo(&host), other(&host);
    demo.ReadProperties(sylvar::TreeDesign(sylvar::DesignTree::Demo));
    other.ReadProperties(sylvar::TreeDesign(sylvar::DesignTree::Numbers));
    ondo::ImageListControl images;
    DemoTrees::Controls c;
    c.tvwDemo = &demo;
    c.tvwColours = &other;
    c.tvwNumbers = &other;
    c.tvwHistory = &other;
    c.ondoImageList1 = &images;
    DemoTrees part(c);
    QCOMPARE(part.Paths().Count(), 0);
    const std::uint32_t state = platform::RndState();
    part.PopulateTree(demo, 1);
    QCOMPARE(platform::RndState(), Predict(state).after); // all 34 draws taken
    std::function<void(const Node&)> zero = [&](const Node& node) {
        QCOMPARE(node.Image(), 0);
        for (const Node& c : Children(node))
            zero(c);
    };
    zero(Roots(demo)[0]);
}

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
