// The paint caches and the repaint of what changed, checked on the pixels: a tree painted often
// (so that its caches hold captions as images, glyph runs, row boxes and the dot tile) is changed
// in one thing, repaints as it does (only the rows that changed, or by moving pixels for a small
// scroll), and must then show in its window exactly what a tree built in the same state paints
// from scratch. A cache whose key misses a field its pixels depend on, or a change that repaints
// too little, shows here.

#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>

#include <QtTest>
#include <functional>

using namespace OndoTreeView;

namespace {

// A speck of a widget that, painted, copies the image its window's backing store paints on: what
// the window shows, in device pixels at every scale factor (a grab of the window through the
// offscreen screen cuts it to its size in logical pixels).
class StoreCopier : public QWidget {
public:
    explicit StoreCopier(QWidget* window) : QWidget(window) {
        setGeometry(window->width() - 1, window->height() - 1, 1, 1);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Null when no paint came.
    QImage Copy() {
        m_copy = QImage();
        update();
        static_cast<void>(QTest::qWaitFor([this] { return !m_copy.isNull(); }));
        return m_copy;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QPaintDevice* device = painter.paintEngine()->paintDevice();
        if (device && device->devType() == QInternal::Image)
            m_copy = static_cast<QImage*>(device)->copy();
    }

private:
    QImage m_copy;
};

// A window holding a tree in a known state, and an edit box to take the focus away.
struct Window : coretreetest::TreeWindow<> {
    IconImageSource images;
    StoreCopier* copier = nullptr;
    Node alpha, alpha2, alpha3, beta, gamma, leaf;

    Window() : TreeWindow({260, 260}, coretreetest::EditBox::Below), images(Icons(), QSize(16, 16)) {
        layout->setContentsMargins(0, 0, 0, 0);
        copier = new StoreCopier(&window);
        tree->setImageSource(&images);
        tree->setCheckBoxes(true);
        tree->setItemNumbers(true);
        tree->setHotTracking(true);
        alpha = tree->addNode(Node(), "alpha", "Alpha", 0);
        for (int i = 0; i < 5; ++i) {
            const Node n = tree->addNode(alpha, QStringLiteral("alpha%1").arg(i),
                                         QStringLiteral("Alpha %1").arg(i), i % 2);
            if (i == 1)
                n.setItemNumber(3);
            if (i == 2)
                alpha2 = n;
            if (i == 3)
                alpha3 = n;
        }
        tree->addNode(alpha2, "deep", "Deep child", 1);
        leaf =
            tree->addNode(alpha2, "deeper", "Deeper child, with a longer caption than the viewport is wide");
        alpha2.setExpanded(true);
        alpha.setExpanded(true);
        alpha3.setBold(true);
        alpha3.setChecked(true);
        beta = tree->addNode(Node(), "beta", "Beta", 1);
        tree->addNode(beta, "beta0", "Beta 0");
        gamma = tree->addNode(Node(), "gamma", "Gamma", 0);
        for (int i = 0; i < 40; ++i)
            tree->addNode(gamma, QString(), QStringLiteral("Gamma leaf %1").arg(i), i % 2);
        gamma.setExpanded(true);
        gamma.child(4).setForegroundColor(Color::fixed(QColor(0x20, 0x60, 0xc0)));
        gamma.child(6).setBackgroundColor(Color::fixed(QColor(0xf0, 0xe0, 0x90)));
    }

    static QList<QIcon> Icons() {
        QList<QIcon> icons;
        for (const QColor c : {QColor(Qt::darkGreen), QColor(Qt::darkMagenta)}) {
            QPixmap p(16, 16);
            p.fill(c);
            icons << QIcon(p);
        }
        return icons;
    }
    // What the window's backing store holds of the viewport.
    QImage Shown() const {
        const QImage store = copier->Copy();
        if (store.isNull())
            return store;
        const qreal ratio = window.devicePixelRatio();
        const QRect box(Viewport()->mapTo(&window, QPoint()), Viewport()->size());
        QImage cut = store.copy(QRect(box.topLeft() * ratio, box.size() * ratio));
        cut.setDevicePixelRatio(ratio);
        return cut.convertToFormat(QImage::Format_RGB32);
    }
    // The viewport painted from scratch into an image at `ratio`.
    QImage Rendered(qreal ratio) const {
        QImage image(Viewport()->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        Viewport()->render(&image);
        return image;
    }
};

using Change = std::function<void(Window&)>;

// The first pixel where two images differ, for the failure message; empty when they are equal.
QString Difference(const QImage& got, const QImage& want) {
    if (got.size() != want.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != want.pixel(x, y))
                return QStringLiteral("pixel %1,%2: %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(QColor(got.pixel(x, y)).name(), QColor(want.pixel(x, y)).name());
    return {};
}

// Lets the deferred layout and the paints it asks for run: a wide row shown for the first time
// brings the horizontal scroll bar, which lays the viewport out again.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestCorePaintCaches : public QObject {
    Q_OBJECT

private slots:
    void oneChangeShowsAsAFreshPaint_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("selection by a click")
            << Change([](Window& w) { QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.alpha3)); });
        QTest::newRow("selection moved by a key") << Change([](Window& w) {
            w.alpha3.setSelected(true);
            QCoreApplication::processEvents();
            QTest::keyClick(w.tree, Qt::Key_Down);
        });
        QTest::newRow("many selected, the current row not among them") << Change([](Window& w) {
            w.tree->setSelectionMode(TreeView::ExtendedSelection);
            w.alpha3.setSelected(true);
            QCoreApplication::processEvents();
            w.tree->selectAll();
            QCoreApplication::processEvents();
            w.tree->select(w.alpha3, QItemSelectionModel::Deselect);
            w.tree->setCurrentNode(w.alpha2);
        });
        QTest::newRow("focus") << Change([](Window& w) {
            w.alpha3.setSelected(true);
            QCoreApplication::processEvents();
            w.other->setFocus();
        });
        QTest::newRow("palette") << Change([](Window& w) {
            QPalette dark = w.tree->palette();
            dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x24));
            dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
            dark.setColor(QPalette::Mid, QColor(0x70, 0x70, 0x70));
            w.tree->setPalette(dark);
        });
        QTest::newRow("hot row") << Change([](Window& w) { w.Move(w.At(w.alpha3)); });
        QTest::newRow("hot row, history style") << Change([](Window& w) {
            w.tree->setHistoryStyle(true);
            QCoreApplication::processEvents();
            w.Move(w.At(w.alpha3));
        });
        QTest::newRow("node font") << Change([](Window& w) {
            QFont big = w.tree->font();
            big.setPointSizeF(big.pointSizeF() * 1.3);
            big.setItalic(true);
            w.alpha3.setFont(&big);
        });
        QTest::newRow("tree font") << Change([](Window& w) {
            QFont larger = w.tree->font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            w.tree->setFont(larger);
        });
        QTest::newRow("rows taller, same font") << Change([](Window& w) {
            w.images.setSize(QSize(16, 24));
            w.tree->setImageSource(&w.images);
        });
        QTest::newRow("node bold") << Change([](Window& w) { w.alpha2.setBold(true); });
        QTest::newRow("node fore colour")
            << Change([](Window& w) { w.alpha3.setForegroundColor(Color::fixed(QColor(0xc0, 0x10, 0x10))); });
        QTest::newRow("node back colour")
            << Change([](Window& w) { w.alpha3.setBackgroundColor(Color::fixed(QColor(0x90, 0xd0, 0x90))); });
        QTest::newRow("tree back colour")
            << Change([](Window& w) { w.tree->setBackgroundColor(QColor(0xff, 0xf8, 0xe0)); });
        QTest::newRow("tree line colour")
            << Change([](Window& w) { w.tree->setLineColor(QColor(0xc0, 0x40, 0x40)); });
        QTest::newRow("alternating row colours")
            << Change([](Window& w) { w.tree->setAlternatingRowColors(true); });
        QTest::newRow("alternating rows, scrolled a row") << Change([](Window& w) {
            w.tree->setAlternatingRowColors(true);
            Settle();
            w.tree->verticalScrollBar()->setValue(1);
        });
        QTest::newRow("right to left")
            << Change([](Window& w) { w.tree->setLayoutDirection(Qt::RightToLeft); });
        QTest::newRow("right to left, scrolled and hovered") << Change([](Window& w) {
            w.tree->setLayoutDirection(Qt::RightToLeft);
            Settle();
            w.tree->verticalScrollBar()->setValue(2);
            Settle();
            QTRY_VERIFY(w.tree->horizontalScrollBar()->maximum() > 0);
            w.tree->horizontalScrollBar()->setValue(5);
            Settle();
            w.Move(w.At(w.gamma.child(3)));
        });
        // Filters: the rows they leave, a match marked bold, the matched characters on a mark, and
        // that mark right to left; the caption images must tell a marked caption from a plain one.
        QTest::newRow("filter text") << Change(
            [](Window& w) { w.tree->setFilterText(QStringLiteral("lea")); });
        QTest::newRow("filter text changed") << Change([](Window& w) {
            w.tree->setFilterText(QStringLiteral("Gamma"));
            Settle();
            w.tree->setFilterText(QStringLiteral("leaf 1"));
        });
        QTest::newRow("filter marking matches") << Change([](Window& w) {
            w.tree->setFilterMode(TreeView::FilterMarkMatches);
            w.tree->setFilterText(QStringLiteral("ta"));
        });
        QTest::newRow("filter highlight off") << Change([](Window& w) {
            w.tree->setFilterMode(TreeView::FilterMarkMatches);
            w.tree->setFilterText(QStringLiteral("ta"));
            Settle();
            w.tree->setFilterHighlight(false);
        });
        QTest::newRow("filter, right to left") << Change([](Window& w) {
            w.tree->setLayoutDirection(Qt::RightToLeft);
            Settle();
            w.tree->setFilterText(QStringLiteral("leaf"));
        });
        QTest::newRow("filter cleared") << Change([](Window& w) {
            w.tree->setFilterText(QStringLiteral("Deep"));
            Settle();
            w.tree->clearFilter();
        });
        QTest::newRow("check state by a click") << Change([](Window& w) {
            QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.alpha2, TreeView::HitCheckBox));
        });
        QTest::newRow("partly checked by code")
            << Change([](Window& w) { w.alpha2.setCheckState(Qt::PartiallyChecked); });
        QTest::newRow("partly checked in the tree's own colours") << Change([](Window& w) {
            w.tree->setCheckMarkColor(QColor(0xc0, 0x20, 0x20));
            Settle();
            w.alpha2.setCheckState(Qt::PartiallyChecked);
        });
        QTest::newRow("partly checked, right to left") << Change([](Window& w) {
            w.tree->setLayoutDirection(Qt::RightToLeft);
            Settle();
            w.alpha2.setCheckState(Qt::PartiallyChecked);
        });
        QTest::newRow("linked toggle of a parent by a click") << Change([](Window& w) {
            w.tree->setCheckMode(TreeView::LinkedChecks);
            Settle();
            QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.leaf, TreeView::HitCheckBox));
            Settle();
            QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.alpha, TreeView::HitCheckBox));
        });
        QTest::newRow("item number") << Change([](Window& w) { w.alpha3.setItemNumber(42); });
        QTest::newRow("caption") << Change(
            [](Window& w) { w.alpha3.setText(QStringLiteral("Alpha changed")); });
        QTest::newRow("image") << Change([](Window& w) { w.alpha3.setImage(0); });
        QTest::newRow("collapse by a click") << Change([](Window& w) {
            QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.alpha2, TreeView::HitButton));
        });
        QTest::newRow("expand by a click") << Change([](Window& w) {
            QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.beta, TreeView::HitButton));
        });
        QTest::newRow("scroll down a few rows")
            << Change([](Window& w) { w.tree->verticalScrollBar()->setValue(3); });
        QTest::newRow("scroll by the wheel") << Change([](Window& w) { w.Wheel(1); });
        QTest::newRow("scroll up a row") << Change([](Window& w) {
            w.tree->verticalScrollBar()->setValue(5);
            QCoreApplication::processEvents();
            w.tree->verticalScrollBar()->setValue(4);
        });
        QTest::newRow("scroll sideways") << Change([](Window& w) {
            QTRY_VERIFY(w.tree->horizontalScrollBar()->maximum() > 0);
            w.tree->horizontalScrollBar()->setValue(7);
        });
        QTest::newRow("scroll and select") << Change([](Window& w) {
            w.alpha3.setSelected(true);
            w.tree->verticalScrollBar()->setValue(2);
        });
        QTest::newRow("a last child added")
            << Change([](Window& w) { w.tree->addNode(w.alpha2, "new", "New child"); });
        QTest::newRow("a child added between")
            << Change([](Window& w) { w.tree->insertNode(w.alpha, 1, "new", "New child"); });
        QTest::newRow("a first child added")
            << Change([](Window& w) { w.tree->addNode(w.alpha3, "new", "New child"); });
        QTest::newRow("a last child removed") << Change([](Window& w) { w.leaf.remove(); });
        QTest::newRow("a child removed between") << Change([](Window& w) { w.alpha3.remove(); });
        QTest::newRow("an only child removed") << Change([](Window& w) { w.beta.child(0).remove(); });
        // Sticky ancestors: at the top nothing is pinned; scrolled into gamma's leaves, gamma is.
        const auto pinGamma = [](Window& w) {
            w.tree->setStickyAncestors(true);
            Settle();
            w.tree->verticalScrollBar()->setValue(12);
            Settle();
        };
        QTest::newRow("sticky ancestors on") << Change([](Window& w) { w.tree->setStickyAncestors(true); });
        QTest::newRow("sticky ancestors, scrolled so ancestors pin") << Change(pinGamma);
        QTest::newRow("sticky ancestors, pinned, then off") << Change([=](Window& w) {
            pinGamma(w);
            w.tree->setStickyAncestors(false);
        });
        QTest::newRow("sticky ancestors, scrolled a row each way") << Change([=](Window& w) {
            pinGamma(w);
            w.tree->verticalScrollBar()->setValue(13);
            Settle();
            w.tree->verticalScrollBar()->setValue(2);
            Settle();
            w.tree->verticalScrollBar()->setValue(4);
        });
        QTest::newRow("sticky ancestors, by the wheel") << Change([=](Window& w) {
            pinGamma(w);
            w.Wheel(1);
        });
        QTest::newRow("sticky ancestors, pinned row selected and hot") << Change([=](Window& w) {
            pinGamma(w);
            w.gamma.setSelected(true);
            w.Move(QPoint(40, w.tree->rowHeight() / 2));
        });
        QTest::newRow("sticky ancestors, a leaf appended under the band") << Change([=](Window& w) {
            w.tree->setStickyAncestors(true);
            Settle();
            w.tree->verticalScrollBar()->setValue(4); // alpha pinned over deep's row
            Settle();
            w.tree->addNode(w.leaf, "new", "New child");
            w.leaf.setExpanded(true);
        });
        QTest::newRow("sticky ancestors, a live log following its last row") << Change([=](Window& w) {
            pinGamma(w);
            for (int i = 0; i < 6; ++i) {
                const Node n = w.tree->addNode(w.gamma, QString(), QStringLiteral("Entry %1").arg(i));
                n.ensureVisible();
                if (i % 2)
                    Settle();
            }
        });
        QTest::newRow("sticky ancestors, right to left") << Change([=](Window& w) {
            w.tree->setLayoutDirection(Qt::RightToLeft);
            pinGamma(w);
        });
        QTest::newRow("added, then scrolled") << Change([](Window& w) {
            const Node n = w.tree->addNode(w.gamma, "new", "New child");
            n.setSelected(true);
            n.ensureVisible();
        });
    }

    void oneChangeShowsAsAFreshPaint() {
        QFETCH(Change, change);
        // Each window in turn has the focus and the pointer: the one shown first is read before
        // the other is shown.
        QImage shown;
        QStringList warmHits;
        {
            Window warm;
            QVERIFY(warm.Show());
            Settle();
            // Three full paints: every caption now comes from its image.
            for (int i = 0; i < 3; ++i)
                warm.Viewport()->repaint();
            change(warm);
            Settle();
            shown = warm.Shown();
            for (int y = 0; y < warm.Viewport()->height(); y += 4)
                for (int x = 0; x < warm.Viewport()->width(); x += 9)
                    warmHits << warm.tree->nodeAt({x, y}).text() +
                                    QString::number(warm.tree->hitPart({x, y}));
        }
        Window fresh;
        QVERIFY(fresh.Show());
        Settle();
        change(fresh);
        Settle();
        // Painted whole, onto the window as the other: a rendering into an image of its own puts
        // an underline a pixel off.
        fresh.Viewport()->repaint();
        const QImage want = fresh.Shown();
        const QString difference = Difference(shown, want);
        if (!difference.isEmpty()) {
            shown.save(QDir::temp().filePath("paintcaches-shown.png"));
            want.save(QDir::temp().filePath("paintcaches-fresh.png"));
        }
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // The rows the paints kept for hit-testing are those of the tree now.
        QStringList freshHits;
        for (int y = 0; y < fresh.Viewport()->height(); y += 4)
            for (int x = 0; x < fresh.Viewport()->width(); x += 9)
                freshHits << fresh.tree->nodeAt({x, y}).text() + QString::number(fresh.tree->hitPart({x, y}));
        QCOMPARE(warmHits, freshHits);
    }

    // What a paint was asked to cover, in the viewport.
    void repaintsOnlyWhatChanged_data() {
        QTest::addColumn<Change>("change");
        // The viewport rows the paint covers, in order; -1 after a row: every row from there down;
        // -2 alone: the rows a row's height at the bottom covers.
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("click") << Change([](Window& w) {
            w.alpha2.setSelected(true);
            QCoreApplication::processEvents();
            QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, w.At(w.alpha3));
        }) << QList<int>{3, 6};
        QTest::newRow("hot row") << Change([](Window& w) {
            w.Move(w.At(w.alpha2));
            QCoreApplication::processEvents();
            w.Move(w.At(w.alpha3));
        }) << QList<int>{3, 6};
        QTest::newRow("scroll down a row")
            << Change([](Window& w) { w.tree->verticalScrollBar()->setValue(1); }) << QList<int>{-2};
        QTest::newRow("a leaf appended")
            << Change([](Window& w) { w.tree->addNode(w.alpha2, "new", "New child"); }) << QList<int>{5, -1};
    }
    void repaintsOnlyWhatChanged() {
        QFETCH(Change, change);
        QFETCH(QList<int>, rows);
        Window w;
        QVERIFY(w.Show());
        Settle();
        QRegion painted;
        struct Filter : QObject {
            QRegion* painted;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    *painted += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } filter;
        filter.painted = &painted;
        w.Viewport()->installEventFilter(&filter);
        painted = QRegion();
        change(w);
        Settle();
        QList<int> got;
        const int rowH = w.tree->rowHeight();
        const int shown = (w.Viewport()->height() + rowH - 1) / rowH;
        for (int row = 0; row < shown; ++row)
            if (painted.intersects(QRect(0, row * rowH, w.Viewport()->width(), rowH)))
                got << row;
        QList<int> want;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i] == -1)
                for (int row = want.last() + 1; row < shown; ++row)
                    want << row;
            else if (rows[i] == -2)
                for (int row = (w.Viewport()->height() - rowH) / rowH; row < shown; ++row)
                    want << row;
            else
                want << rows[i];
        }
        QCOMPARE(got, want);
    }

    // Images kept at one device pixel ratio are not those of another.
    void anotherDevicePixelRatio() {
        QImage atTwo;
        {
            Window warm;
            QVERIFY(warm.Show());
            Settle();
            for (int i = 0; i < 3; ++i)
                warm.Rendered(1);
            atTwo = warm.Rendered(2);
        }
        Window fresh;
        QVERIFY(fresh.Show());
        Settle();
        const QString difference = Difference(atTwo, fresh.Rendered(2));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_MAIN(TestCorePaintCaches)
#include "tst_corepaintcaches.moc"
