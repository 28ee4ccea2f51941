// Right to left: the tree is the left-to-right tree mirrored. The same tree is shown both ways in
// windows of one size; every part of every row must sit at the mirrored place, a point and its
// mirror must hit the same node and part, and the pixels drawn must be the mirrored ones (the
// images, lines, buttons and check boxes) or, for captions, the same glyphs in the mirrored box.
// Also at a device pixel ratio of 2 (tst_corertl_scale2).

#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <QtTest>

using namespace OndoTreeView;

namespace {

// The same tree in either direction: images with a mark in one corner, check boxes, item numbers.
struct Window : coretreetest::TreeWindow<> {
    IconImageSource images;
    Node selected;

    explicit Window(Qt::LayoutDirection direction) : TreeWindow({280, 220}), images(Icons(), QSize(16, 16)) {
        window.setLayoutDirection(direction);
        layout->setContentsMargins(0, 0, 0, 0);
        tree->setImageSource(&images);
        tree->setCheckBoxes(true);
        tree->setItemNumbers(true);
        const Node a = tree->addNode(Node(), "a", "Alpha", 0);
        const Node a1 = tree->addNode(a, "a1", "Apple tree", 1);
        a1.setItemNumber(7);
        a1.setChecked(true);
        tree->addNode(a1, "a11", "Apple pie", 0);
        tree->addNode(a1, "a12", "Apple juice", 1);
        tree->addNode(a, "a2", "Apricot", 0);
        const Node b = tree->addNode(Node(), "b", "Beta", 1);
        tree->addNode(b, "b1", "Banana", 0);
        tree->addNode(Node(), "c", "Gamma", 0);
        a.setExpanded(true);
        a1.setExpanded(true);
        selected = a1;
    }
    static QList<QIcon> Icons() {
        QList<QIcon> icons;
        for (const QColor c : {QColor(Qt::darkGreen), QColor(Qt::darkMagenta)}) {
            QPixmap p(16, 16);
            p.fill(c);
            // A mark in one corner, so that a mirrored image would show.
            QPainter painter(&p);
            painter.fillRect(0, 0, 4, 4, Qt::yellow);
            icons << QIcon(p);
        }
        return icons;
    }
    QImage Painted() const {
        const qreal ratio = tree->devicePixelRatio();
        QImage image(tree->viewport()->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        tree->viewport()->render(&image);
        return image;
    }
};

// `box` of the viewport mirrored across it.
QRect Mirrored(const QRect& box, int width) {
    return box.isNull() ? box : QRect(width - 1 - box.right(), box.top(), box.width(), box.height());
}

// The pixels of `box` (logical pixels) of an image painted at its device pixel ratio.
QImage Cut(const QImage& image, const QRect& box) {
    const qreal r = image.devicePixelRatio();
    return image.copy(QRect(box.topLeft() * r, box.size() * r));
}

} // namespace

class TestCoreRtl : public QObject {
    Q_OBJECT

private slots:
    void mirrorsEveryPart_data() {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("styledIndicators"); // the style's buttons and check boxes
        QTest::newRow("style's indicators") << false << true;
        QTest::newRow("classic indicators, focused selection") << true << false;
    }
    void mirrorsEveryPart() {
        QFETCH(bool, focused);
        QFETCH(bool, styledIndicators);
        Window ltr(Qt::LeftToRight);
        Window rtl(Qt::RightToLeft);
        // Each painted while it has the focus: the one shown later takes it.
        QImage painted[2];
        int i = 0;
        for (Window* w : {&ltr, &rtl}) {
            if (!styledIndicators)
                w->tree->setButtonColor(QColor(0x40, 0x40, 0xa0));
            if (focused)
                w->selected.setSelected(true);
            QVERIFY(w->Show());
            QCoreApplication::processEvents();
            painted[i++] = w->Painted();
        }
        QCOMPARE(rtl.tree->layoutDirection(), Qt::RightToLeft);
        const int width = ltr.tree->viewport()->width();
        QCOMPARE(rtl.tree->viewport()->width(), width);
        const QImage& left = painted[0];
        const QImage& right = painted[1];
        for (int row = 0; row < ltr.tree->rowCount(); ++row) {
            const Node l = ltr.tree->nodeAtRow(row);
            const Node r = rtl.tree->nodeAtRow(row);
            QCOMPARE(l.key(), r.key());
            for (const TreeView::HitPart part :
                 {TreeView::HitIndent, TreeView::HitButton, TreeView::HitCheckBox, TreeView::HitImage,
                  TreeView::HitLabel}) {
                const QByteArray where = QStringLiteral("%1, part %2").arg(l.key()).arg(int(part)).toLatin1();
                const QRect lbox = ltr.tree->partRect(l, part);
                const QRect rbox = rtl.tree->partRect(r, part);
                QVERIFY2(rbox == Mirrored(lbox, width), where.constData());
                if (lbox.isEmpty())
                    continue;
                // A point and its mirror hit the same.
                const QPoint p = lbox.center();
                const QPoint q(width - 1 - p.x(), p.y());
                QVERIFY2(ltr.tree->nodeAt(p) == l && rtl.tree->nodeAt(q) == r, where.constData());
                QVERIFY2(ltr.tree->hitPart(p) == rtl.tree->hitPart(q), where.constData());
                // Images and indicators are drawn mirrored, in place; captions are the same glyphs
                // in the mirrored box. The check mark reads alike both ways: it is not mirrored.
                // The focus frame around the selection's caption and item number starts its dots at
                // its own left edge, which is the caption's one way and the number's the other: its
                // pixel-wide border is left out.
                const bool framed = focused && l == ltr.selected && part == TreeView::HitLabel;
                const QImage lpix = Cut(left, framed ? lbox.adjusted(1, 1, -1, -1) : lbox);
                const QImage rpix = Cut(right, framed ? rbox.adjusted(1, 1, -1, -1) : rbox);
                if (part == TreeView::HitLabel || part == TreeView::HitCheckBox)
                    QVERIFY2(rpix == lpix, where.constData());
                else if (part == TreeView::HitImage)
                    QVERIFY2(rpix == lpix, where.constData()); // icons are not mirrored either
                else if (part == TreeView::HitButton && !styledIndicators)
                    QVERIFY2(rpix == lpix.mirrored(true, false), where.constData());
            }
            // Tree lines: the indentation left of the content, mirrored pixel for pixel.
            const QRect lrow = ltr.tree->partRect(l, TreeView::HitIndent);
            const QRect lindent(0, lrow.top(), ltr.tree->partRect(l, TreeView::HitCheckBox).left(),
                                lrow.height());
            const QImage lines = Cut(left, lindent);
            const QImage mirroredLines = Cut(right, Mirrored(lindent, width));
            if (styledIndicators) {
                // The style draws the branch arrows for either direction itself: compare the
                // lines where no button is.
                QImage a = lines, b = mirroredLines.mirrored(true, false);
                const QRect button = ltr.tree->partRect(l, TreeView::HitButton);
                if (!button.isEmpty()) {
                    const qreal ratio = left.devicePixelRatio();
                    const QRect cut((button.topLeft() - lindent.topLeft()) * ratio, button.size() * ratio);
                    QPainter(&a).fillRect(cut, Qt::black);
                    QPainter(&b).fillRect(cut, Qt::black);
                }
                QVERIFY2(a == b, qPrintable(l.key()));
            } else {
                QVERIFY2(lines == mirroredLines.mirrored(true, false), qPrintable(l.key()));
            }
        }
    }

    // The style's expand indicators point toward the caption.
    void branchIndicatorsPointTheRightWay() {
        Window ltr(Qt::LeftToRight);
        Window rtl(Qt::RightToLeft);
        for (Window* w : {&ltr, &rtl})
            QVERIFY(w->Show());
        const Node lb = ltr.tree->findNode("b");
        const Node rb = rtl.tree->findNode("b");
        const QImage l = Cut(ltr.Painted(), ltr.tree->partRect(lb, TreeView::HitButton));
        const QImage r = Cut(rtl.Painted(), rtl.tree->partRect(rb, TreeView::HitButton));
        // Mirrored: the closed arrow of one direction is the other's.
        QCOMPARE(r, l.mirrored(true, false));
    }

    void labelEditorSitsOnTheMirroredCaption() {
        Window rtl(Qt::RightToLeft);
        rtl.tree->setLabelEditing(true);
        QVERIFY(rtl.Show());
        const Node a2 = rtl.tree->findNode("a2");
        QVERIFY(rtl.tree->edit(a2));
        auto* editor = rtl.tree->findChild<QLineEdit*>("ondoTreeViewLabelEditor");
        QVERIFY(editor);
        const QRect label = rtl.tree->partRect(a2, TreeView::HitLabel);
        QCOMPARE(editor->geometry().right(), label.right());
        QVERIFY(editor->geometry().left() < label.left()); // wider than the caption, toward the row's end
        QCOMPARE(editor->layoutDirection(), Qt::RightToLeft);
    }

    void followsAChangeOfDirection() {
        Window w(Qt::LeftToRight);
        QVERIFY(w.Show());
        const Node a = w.tree->findNode("a");
        const QRect before = w.tree->partRect(a, TreeView::HitLabel);
        w.tree->setLayoutDirection(Qt::RightToLeft);
        QCoreApplication::processEvents();
        QCOMPARE(w.tree->partRect(a, TreeView::HitLabel), Mirrored(before, w.tree->viewport()->width()));
    }

    void scrollsSidewaysMirrored() {
        Window ltr(Qt::LeftToRight);
        Window rtl(Qt::RightToLeft);
        for (Window* w : {&ltr, &rtl}) {
            w->tree->addNode(Node(), "wide", QString(60, QLatin1Char('W')), 0);
            QVERIFY(w->Show());
            w->tree->scrollTo(w->tree->findNode("wide"));
            QTRY_VERIFY(w->tree->horizontalScrollBar()->maximum() > 0);
            w->tree->horizontalScrollBar()->setValue(30);
            QCoreApplication::processEvents();
        }
        const int width = ltr.tree->viewport()->width();
        const Node l = ltr.tree->findNode("a1");
        const Node r = rtl.tree->findNode("a1");
        QCOMPARE(rtl.tree->partRect(r, TreeView::HitImage),
                 Mirrored(ltr.tree->partRect(l, TreeView::HitImage), width));
    }
};

QTEST_MAIN(TestCoreRtl)
#include "tst_corertl.moc"
