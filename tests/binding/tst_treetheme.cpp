// The tree view and the labels under a dark palette: system colours (0x80000000 + index) follow the
// application's palette, whether it is set before the window shows or while it is shown, so the
// trees and the log stay readable; colours the program sets node by node stand as set, except a
// system fore colour on a fixed back colour that a dark palette makes unreadable.

#include "binding/treetest.h"
#include "platform/controls/controls.h"
#include "treecontrol/treeview.h"

#include <QApplication>
#include <QtTest>
#include <algorithm>
#include <cstdlib>

using ondo::Node;
using ondo::TreeView;
using platform::SystemColour;

namespace {

const QColor kDarkBase(0x1e, 0x1e, 0x1e);
const QColor kDarkText(0xe8, 0xe8, 0xe8);
const QColor kDarkWindow(0x2d, 0x2d, 0x2d);
const QColor kDarkMid(0x50, 0x48, 0x40);
const QColor kDarkButtonText(0xf0, 0xf0, 0xf0);
const QColor kDarkHighlight(0x2a, 0x5a, 0xa0);
const QColor kDarkHighlightedText(0xff, 0xff, 0xfe);
const QColor kDarkGreyText(0x90, 0x90, 0x90);
const QColor kFixedBack(0xff, 0xff, 0xc0); // 0x00C0FFFF as the program writes it

QPalette DarkPalette() {
    QPalette p;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Base, kDarkBase);
        p.setColor(g, QPalette::Text, g == QPalette::Disabled ? kDarkGreyText : kDarkText);
        p.setColor(g, QPalette::Window, kDarkWindow);
        p.setColor(g, QPalette::WindowText, kDarkText);
        p.setColor(g, QPalette::Button, kDarkWindow);
        p.setColor(g, QPalette::ButtonText, kDarkButtonText);
        p.setColor(g, QPalette::Mid, kDarkMid);
        p.setColor(g, QPalette::Highlight, kDarkHighlight);
        p.setColor(g, QPalette::HighlightedText, kDarkHighlightedText);
    }
    return p;
}

int Luma(QColor c) {
    return (c.red() * 299 + c.green() * 587 + c.blue() * 114) / 1000;
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8;
}

// The ink of a caption: the pixel in `box` that differs most from the box's background.
QColor Ink(const QImage& image, const QRect& box, QColor background) {
    QColor ink = background;
    int best = -1;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int d = std::abs(Luma(c) - Luma(background));
            if (d > best) {
                best = d;
                ink = c;
            }
        }
    return ink;
}

QString Show(QColor c) {
    return c.name();
}

} // namespace

class TestTreeTheme : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void systemColoursFollowThePalette_data();
    void systemColoursFollowThePalette();
    void nodeColoursStandAsSet_data();
    void nodeColoursStandAsSet();
};

// A form like the program's: a label in button shadow over a tree in the system colours, with a
// plain node, a selected one, one with an item number, and one in the program's fixed colours.
struct ThemeForm : treetest::TreeWindow {
    QWidget& form = window;
    platform::Label* label;
    platform::CommandButton* button;
    Node plain, fixedBack, fixedBoth, numbered, selected;

    ThemeForm() : TreeWindow(QSize(320, 240), QRect(4, 24, 300, 170)) {
        label = new platform::Label(&form); // owned by the form
        label->SetCaption(QStringLiteral(" History Style"));
        label->SetBackColor(SystemColour(platform::COLOR_BTNSHADOW));
        label->setGeometry(4, 4, 300, 17);
        tree->SetItemNumbering(true);
        auto add = [this](const char* key, const char* text) {
            return treetest::Add(*tree, QString::fromLatin1(key), Node(), QString::fromLatin1(text));
        };
        plain = add("P", "Plain caption WWW");
        fixedBack = add("B", "Fixed back WWW");
        fixedBack.SetBackColor(platform::RGB(0xff, 0xff, 0xc0));
        fixedBack.SetForeColor(SystemColour(platform::COLOR_WINDOWTEXT));
        fixedBoth = add("F", "Fixed colours WWW");
        fixedBoth.SetBackColor(platform::RGB(0x10, 0x40, 0x10));
        fixedBoth.SetForeColor(platform::RGB(0x60, 0xf0, 0x60));
        numbered = add("N", "Numbered");
        numbered.SetItemNumber(7);
        selected = add("S", "Selected WWW");
        selected.SetSelected(true);
        button = new platform::CommandButton(&form); // owned by the form
        button->SetCaption(QStringLiteral("&Clear"));
        button->setGeometry(4, 196, 80, 20);
        form.show();
    }
    QImage Grab() { return form.grab().toImage(); }
    QRect Box(const Node& node) const {
        return tree->VisualRect(node).translated(tree->viewport()->mapTo(&form, QPoint(0, 0)));
    }
    // A point of the tree's background below the last row.
    QPoint Empty() const {
        return tree->viewport()->mapTo(&form,
                                       QPoint(tree->viewport()->width() - 4, tree->viewport()->height() - 4));
    }
};

void TestTreeTheme::cleanup() {
    QApplication::setPalette(QPalette());
}

void TestTreeTheme::systemColoursFollowThePalette_data() {
    QTest::addColumn<bool>("whileShown");
    QTest::newRow("dark palette before showing") << false;
    QTest::newRow("switched to dark while shown") << true;
}

void TestTreeTheme::systemColoursFollowThePalette() {
    QFETCH(bool, whileShown);
    if (!whileShown)
        QApplication::setPalette(DarkPalette());
    ThemeForm f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    if (whileShown) {
        QVERIFY(Luma(f.Grab().pixelColor(f.Empty())) > 128); // light to start with
        QApplication::setPalette(DarkPalette());
    }
    // The tree's background (COLOR_WINDOW) is the dark base, its captions (COLOR_WINDOWTEXT) the
    // light text.
    QTRY_COMPARE(Show(f.Grab().pixelColor(f.Empty())), Show(kDarkBase));
    const QImage image = f.Grab();
    QVERIFY2(Near(Ink(image, f.Box(f.plain), kDarkBase), kDarkText),
             qPrintable(Show(Ink(image, f.Box(f.plain), kDarkBase))));
    // The selection while the tree has not the focus: button face (COLOR_BTNFACE) and text.
    f.button->setFocus();
    QTRY_VERIFY(f.button->hasFocus());
    const QRect selectedBox = f.Box(f.selected);
    QTRY_COMPARE(Show(f.Grab().pixelColor(selectedBox.topLeft() + QPoint(1, 1))), Show(kDarkWindow));
    QVERIFY(Near(Ink(f.Grab(), selectedBox.adjusted(2, 2, -2, -2), kDarkWindow), kDarkButtonText));
    // The item number in grey text (COLOR_GRAYTEXT: disabled text).
    const QRect numberBox(f.Box(f.numbered).right() + 1, f.Box(f.numbered).top(), 30,
                          f.Box(f.numbered).height());
    QVERIFY2(Near(Ink(image, numberBox, kDarkBase), kDarkGreyText),
             qPrintable(Show(Ink(image, numberBox, kDarkBase))));
    // The label: button shadow behind button text.
    const QColor labelBack = image.pixelColor(f.label->geometry().topRight() + QPoint(-2, 2));
    QCOMPARE(Show(labelBack), Show(kDarkMid));
    QVERIFY(Near(Ink(image, f.label->geometry(), kDarkMid), kDarkButtonText));

    // The focused selection shows the highlight colours (COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT).
    f.tree->setFocus();
    QTRY_VERIFY(f.tree->hasFocus());
    QTRY_COMPARE(Show(f.Grab().pixelColor(selectedBox.topLeft() + QPoint(1, 1))), Show(kDarkHighlight));
    QVERIFY(Near(Ink(f.Grab(), selectedBox.adjusted(2, 2, -2, -2), kDarkHighlight), kDarkHighlightedText));
}

void TestTreeTheme::nodeColoursStandAsSet_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestTreeTheme::nodeColoursStandAsSet() {
    QFETCH(bool, dark);
    if (dark)
        QApplication::setPalette(DarkPalette());
    ThemeForm f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    const QImage image = f.Grab();
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::Text);
    // A fixed back colour stays; its system fore colour follows a light palette, and under a dark
    // one, whose light text would vanish on it, gives way to the dark base.
    const QRect back = f.Box(f.fixedBack);
    QCOMPARE(Show(image.pixelColor(back.topLeft() + QPoint(1, 1))), Show(kFixedBack));
    const QColor readable = dark ? kDarkBase : text;
    QVERIFY2(Near(Ink(image, back, kFixedBack), readable), qPrintable(Show(Ink(image, back, kFixedBack))));
    // Fixed colours on both sides stay.
    const QRect both = f.Box(f.fixedBoth);
    QCOMPARE(Show(image.pixelColor(both.topLeft() + QPoint(1, 1))), Show(QColor(0x10, 0x40, 0x10)));
    QVERIFY(Near(Ink(image, both, QColor(0x10, 0x40, 0x10)), QColor(0x60, 0xf0, 0x60)));
    // The colours read back as they were set.
    QCOMPARE(f.fixedBack.BackColor(), platform::RGB(0xff, 0xff, 0xc0));
    QCOMPARE(f.fixedBack.ForeColor(), SystemColour(platform::COLOR_WINDOWTEXT));
    QCOMPARE(f.plain.BackColor(), SystemColour(platform::COLOR_WINDOW));
}

QTEST_MAIN(TestTreeTheme)
#include "tst_treetheme.moc"
