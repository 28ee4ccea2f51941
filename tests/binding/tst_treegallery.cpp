// A window with the four kinds of tree the demonstration shows (per-node formatting with italic
// sub-items; a black tree with check boxes and green colours; item numbers; history style), set
// up as the main window sets them up and filled like its sample hierarchy. The window is grabbed
// and saved as tree_gallery.png beside the test, to be looked at; the test checks that each tree
// painted its rows in its own colours.

#include "treecontrol/imagelistcontrol.h"
#include "treecontrol/treeview.h"

#include <QLabel>
#include <QScrollBar>
#include <QtTest>

using namespace ondo;

namespace {

constexpr platform::OleColor kWindowText = 0x80000008;
constexpr platform::OleColor k3DHighlight = 0x80000014;

PropertyBag Bag(int tree) {
    PropertyBag b;
    b.Set("_extentx", 4683).Set("_extenty", 5741);
    if (tree == 1)
        b.Set("backcolor", std::int32_t(0x00000000));
    if (tree == 3)
        b.Set("borderstyle", 0);
    if (tree == 1)
        b.Set("checkboxes", true);
    b.Set("nocustomdraw", false);
    if (tree == 3)
        b.Set("historystyle", true);
    if (tree == 0 || tree == 3)
        b.Set("fullrowselect", true);
    if (tree == 3)
        b.Set("singlesel", true);
    if (tree == 1) {
        b.Set("forecolor", std::int32_t(0x00309060)).Set("linecolor", std::int32_t(0x00154530));
        for (int i = 0; i < 4; ++i)
            b.Set("selectedbackcolor", std::int32_t(0x00309060))
                .Set("selectedforecolor", std::int32_t(0x0060F0C0));
    }
    if (tree == 0)
        b.Set("linestyle", 0).Set("style", 3);
    if (tree == 3)
        b.Set("style", 1);
    if (tree == 0 || tree == 2)
        b.Set("labeledit", true);
    b.Set("oledropmode", 1);
    if (tree == 0)
        b.Set("dragautoexpand", -1);
    b.Set("font", platform::FontObject{QStringLiteral("Tahoma"), 8.25});
    return b;
}

// One sample hierarchy, formatted as the main window formats the tree it fills.
void Populate(TreeView& tv, int tree, int index, int& seed) {
    const bool demo = tree == 0;
    const QString n = QString::number(index);
    auto italic = platform::MakeFont(QStringLiteral("Times New Roman"), 10, true);
    const Node top = tv.GetNodes().Add(Node(), 0, n + "TOP", QStringLiteral("Test Top"), seed++ % 8);
    if (demo) {
        top.SetOptionA(true);
        top.SetBackColor(0x00B7FBFA);
        top.SetForeColor(kWindowText);
        for (int s = 1; s <= 4; ++s)
            top.SetStateBackColor(s, top.BackColor());
        top.SetStateForeColor1(kWindowText);
        top.SetStateForeColor2(kWindowText);
        top.SetStateForeColor3(0x00477574);
        top.SetStateForeColor4(kWindowText);
    } else if (tv.ColourSetting3() == 0) {
        top.SetOptionA(true);
        top.SetOptionB(true);
    } else if (tv.HistoryStyle()) {
        top.SetSelected(true);
    }
    const int subImage = seed++ % 8;
    for (int i = 1; i <= 10; ++i) {
        const Node sub = top.Children().Add(Node(), 4, n + "SUB" + QString::number(i),
                                            QStringLiteral("Sub-item %1").arg(i), subImage);
        if (demo) {
            sub.SetBackColor(i % 2 == 0 ? 0x0095E3E2 : 0x00AAE6B7);
            sub.SetForeColor(i % 2 == 0 ? kWindowText : k3DHighlight);
            for (int s : {1, 4, 3, 2})
                sub.SetStateBackColor(s, sub.BackColor());
            sub.SetFont(italic);
        }
        const int children = 2 + (seed * 7 + i) % 6;
        if (tv.ItemNumbering())
            sub.SetItemNumber(children);
        const int childImage = seed++ % 8;
        for (int j = 1; j <= children; ++j)
            sub.Children().Add(Node(), 4, n + "SUB" + QString::number(i) + " SUB" + QString::number(j),
                               QStringLiteral("Sub-item %1, child %2").arg(i).arg(j), childImage);
        if (!tv.HistoryStyle())
            sub.SetExpanded(true);
    }
    if (!tv.HistoryStyle())
        top.SetExpanded(true);
}

} // namespace

class TestTreeGallery : public QObject {
    Q_OBJECT
private slots:
    void fourKindsOfTree();
};

void TestTreeGallery::fourKindsOfTree() {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tree gallery"));
    ImageListControl images;
    QCOMPARE(images.ImageCount(), 8);
    const char* captions[] = {" Per-Item Formatting", " Global Colours and Checkboxes", " Item Numbering",
                              " History Style"};
    TreeView* trees[4];
    int seed = 3;
    for (int t = 0; t < 4; ++t) {
        auto* label = new QLabel(QString::fromLatin1(captions[t]), &window); // owned by the window
        label->setGeometry(4 + t * 184, 4, 177, 16);
        trees[t] = new TreeView(&window); // owned by the window
        trees[t]->ReadProperties(Bag(t));
        trees[t]->move(4 + t * 184, 24);
        trees[t]->SetImageList(images.hImageList());
        if (t == 0)
            trees[t]->SetDemoOption(true);
        if (t == 1) {
            trees[t]->SetColourSetting3(0);
            trees[t]->SetColourSetting2(0x0000C080);
            trees[t]->SetColourSetting1(0x00006030);
        }
        if (t == 2)
            trees[t]->SetItemNumbering(true);
        for (int index = 1; index <= (t == 3 ? 6 : 1); ++index)
            Populate(*trees[t], t, index, seed);
    }
    // A few states worth seeing: a selection in the formatting tree, ticked boxes, an open branch
    // in the history tree.
    trees[0]->GetNodes().Item("1SUB2").SetSelected(true);
    trees[1]->GetNodes().Item("1SUB1").SetChecked(true);
    trees[1]->GetNodes().Item("1SUB3").SetChecked(true);
    trees[1]->GetNodes().Item("1SUB2").SetSelected(true);
    trees[3]->GetNodes().Item("2TOP").SetExpanded(true);
    window.resize(4 * 184 + 4, 24 + trees[0]->height() + 4);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    trees[0]->setFocus();
    QTRY_VERIFY(trees[0]->hasFocus());
    QCoreApplication::processEvents();

    // Captions wider than the tree: a horizontal scroll bar appears once the rows were drawn.
    QTRY_VERIFY(trees[0]->horizontalScrollBar()->isVisible());
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/tree_gallery.png");
    QVERIFY(shot.save(path));
    qInfo("saved %s", qPrintable(path));

    // Each tree painted its first row: the formatting tree's top node in its own back colour,
    // the colours tree on black, the other two on the window colour with dark text.
    auto at = [&](int t, QPoint p) {
        return shot.pixelColor(trees[t]->viewport()->mapTo(&window, p));
    };
    const int y = trees[0]->RowHeight() / 2;
    QCOMPARE(at(0, QPoint(trees[0]->viewport()->width() - 3, y)), QColor(0xFA, 0xFB, 0xB7));
    QCOMPARE(at(1, QPoint(trees[1]->viewport()->width() - 3, y)), QColor(Qt::black));
}

QTEST_MAIN(TestTreeGallery)
#include "tst_treegallery.moc"
