// A tree painted again shows exactly the pixels of its first paint: the captions it keeps as images
// once painted alike in a row must copy what drawing them gives, on every kind of row (selected,
// wider than the viewport, scrolled sideways, in a node font, under a dark palette) and at device
// pixel ratios 1 and 2.

#include <OndoTreeView/treeview.h>

#include <QScrollBar>
#include <QtTest>

using namespace OndoTreeView;

namespace {

enum class Rows { Plain, Selected, Wide, Sideways, NodeFont, Dark };

// The viewport painted into an image of its own at `ratio`, as the window system's backing store
// would receive it.
QImage Painted(TreeView& tree, qreal ratio) {
    QImage image(tree.viewport()->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    tree.viewport()->render(&image);
    return image;
}

} // namespace

class TestCoreRepaint : public QObject {
    Q_OBJECT
private slots:
    void repaintCopiesTheFirstPaint_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<qreal>("ratio");
        const struct {
            const char* name;
            Rows rows;
        } cases[] = {{"plain", Rows::Plain},        {"selected", Rows::Selected},
                     {"wide", Rows::Wide},          {"scrolled sideways", Rows::Sideways},
                     {"node font", Rows::NodeFont}, {"dark palette", Rows::Dark}};
        for (const auto& c : cases)
            for (const qreal ratio : {1.0, 2.0})
                QTest::addRow("%s, ratio %g", c.name, ratio) << c.rows << ratio;
    }
    void repaintCopiesTheFirstPaint() {
        QFETCH(Rows, rows);
        QFETCH(qreal, ratio);
        QWidget window;
        auto* tree = new TreeView(&window);
        tree->setGeometry(0, 0, 220, 200);
        tree->setFullRowSelect(rows == Rows::Selected);
        if (rows == Rows::Dark) {
            QPalette dark = tree->palette();
            dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
            dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
            tree->setPalette(dark);
        }
        const bool wide = rows == Rows::Wide || rows == Rows::Sideways;
        Node root = tree->addNode(Node(), QStringLiteral("root"), QStringLiteral("Events"));
        for (int i = 0; i < 30; ++i) {
            const QString text =
                wide ? QStringLiteral("MouseMove (Button=0,Shift=0,X=%1,Y=%2)").arg(i * 37).arg(i)
                     : QStringLiteral("Node %1").arg(i);
            const Node node = tree->addNode(root, {}, text);
            if (rows == Rows::NodeFont && i % 3 == 0)
                node.setBold(true);
            if (rows == Rows::Selected && i == 4)
                node.setSelected(true);
        }
        root.setExpanded(true);
        // Not shown, so that nothing has painted the captions at this ratio before the first paint
        // here. A paint at another ratio measures the captions, and the scroll bars settle.
        window.resize(220, 200);
        tree->setFocus();
        QCoreApplication::processEvents();
        Painted(*tree, 3);
        QCoreApplication::processEvents();
        if (rows == Rows::Sideways) {
            QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
            tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum() / 2);
        }
        const QImage first = Painted(*tree, ratio);
        // The first two paints draw every caption; the third makes the images; the fourth copies them.
        for (int paint = 2; paint <= 4; ++paint)
            QVERIFY2(Painted(*tree, ratio) == first, qPrintable(QStringLiteral("paint %1").arg(paint)));
    }
};

QTEST_MAIN(TestCoreRepaint)
#include "tst_corerepaint.moc"
