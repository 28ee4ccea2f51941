// The program's binding over the core's tree view: what it translates and nothing of the core's
// behaviour. Colours read back in the program's form, the core's defaults as the system colours
// that name them; the program's integer settings become the core's enums, and a value out of range
// is run-time error 380; a sibling relative of another tree is refused; and while events are
// suppressed the core's signals reach no program handler.

#include "platform/handles/syscolors.h"
#include "platform/runtime/errors.h"
#include "treecontrol/treeview.h"
#include "treetest.h"

#include "errorof.h"
#include <QSignalSpy>

#include <QtTest>
#include <functional>

using namespace ondo;
using Core = OndoTreeView::TreeView;
using platform::OleColor;
using platform::SystemColour;

using errorof::ErrorOf;

namespace {} // namespace

class TestTreeBinding : public QObject {
    Q_OBJECT

private slots:
    void defaultsReadBackAsSystemColours() {
        TreeView tv;
        QCOMPARE(tv.BackColor(), SystemColour(platform::COLOR_WINDOW));
        QCOMPARE(tv.ForeColor(), SystemColour(platform::COLOR_WINDOWTEXT));
        QCOMPARE(tv.LineColor(), SystemColour(platform::COLOR_BTNSHADOW));
        QCOMPARE(tv.SelectedBackColor(), SystemColour(platform::COLOR_HIGHLIGHT));
        QCOMPARE(tv.SelectedForeColor(), SystemColour(platform::COLOR_HIGHLIGHTTEXT));
        QCOMPARE(OleColor(tv.ColourSetting1()), SystemColour(platform::COLOR_BTNSHADOW));
        QCOMPARE(OleColor(tv.ColourSetting2()), SystemColour(platform::COLOR_WINDOWTEXT));
        QCOMPARE(OleColor(tv.ColourSetting3()), SystemColour(platform::COLOR_GRAYTEXT));
        const Node n = treetest::Add(tv, "n");
        QCOMPARE(n.StateForeColor(1), SystemColour(platform::COLOR_HOTLIGHT));
        QCOMPARE(n.StateBackColor(3), SystemColour(platform::COLOR_BTNFACE));
        QCOMPARE(n.StateForeColor(3), SystemColour(platform::COLOR_BTNTEXT));
        // Assigned values read back exactly, also one that names no colour; a system colour stays a
        // palette colour in the core, so it follows the theme.
        tv.SetColourSetting1(0x7f123456);
        QCOMPARE(tv.ColourSetting1(), 0x7f123456);
        tv.SetBackColor(SystemColour(platform::COLOR_INFOBK));
        QCOMPARE(tv.BackColor(), SystemColour(platform::COLOR_INFOBK));
        QVERIFY(tv.colour(Core::BackColour).isPaletteColour());
        QVERIFY(tv.isColourSet(Core::BackColour));
        QVERIFY(!tv.isColourSet(Core::ForeColour));
    }

    void settingsBecomeTheCoresEnums() {
        TreeView tv;
        tv.SetStyle(5);
        QCOMPARE(tv.displayParts(), Core::DisplayParts(Core::Lines | Core::Images));
        tv.SetLineStyle(0);
        QCOMPARE(tv.lineStyle(), Core::TreeLines);
        tv.SetBorderStyle(0);
        QCOMPARE(tv.borderStyle(), Core::NoBorder);
        tv.SetOleDropMode(1);
        QCOMPARE(tv.dragMode(), Core::ManualDrag);
        tv.SetDragAutoExpand(-1);
        QVERIFY(tv.dragAutoExpand());
        QCOMPARE(tv.DragAutoExpand(), -1);
        tv.SetNoCustomDraw(true);
        QVERIFY(!tv.nodeFormatting());
        for (const auto& bad :
             std::vector<std::function<void()>>{[&] { tv.SetStyle(8); }, [&] { tv.SetLineStyle(2); },
                                                [&] { tv.SetBorderStyle(-1); }, [&] { tv.SetOleDropMode(2); },
                                                [&] {
                                                    tv.SetForeColor(0x81000000);
                                                }})
            QCOMPARE(ErrorOf(bad), int(platform::kErrInvalidProperty));
        QCOMPARE(tv.Style(), 5); // unchanged by the refused value
    }

    void siblingOfAnotherTreeIsRefused() {
        TreeView tv, other;
        treetest::Add(tv, "a");
        const Node foreign = treetest::Add(other, "f");
        for (const int relationship : {tvwFirst, tvwLast, tvwNext, tvwPrevious})
            QCOMPARE(ErrorOf([&] { tv.GetNodes().Add(foreign, relationship, "x", "x"); }),
                     int(platform::kErrNodeRemoved));
        QCOMPARE(tv.GetNodes().Count(), 1);
        QCOMPARE(other.GetNodes().Count(), 1);
    }

    void suppressedEventsReachNoHandler() {
        treetest::TreeWindow w(QSize(300, 200), QRect(0, 0, 300, 200));
        const Node a = treetest::Add(*w.tree, "a");
        w.Show();
        QSignalSpy program(w.tree, &TreeView::NodeClick);
        QSignalSpy core(w.tree, &Core::nodeClicked);
        w.tree->SetEventsSuppressed(true);
        QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, treetest::Boxes(*w.tree, a).label.center());
        QCOMPARE(core.count(), 1);
        QCOMPARE(program.count(), 0);
        w.tree->SetEventsSuppressed(false);
        QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, treetest::Boxes(*w.tree, a).label.center());
        QCOMPARE(program.count(), 1);
    }
};

QTEST_MAIN(TestTreeBinding)
#include "tst_treebinding.moc"
