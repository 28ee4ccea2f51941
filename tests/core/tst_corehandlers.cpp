// A handler may do anything, destroying the tree included: every gesture of the user is run once to
// learn the signals it raises, then once more for each of them with a handler that destroys the
// tree at that signal. Nothing may read freed memory (the sanitizer tree runs this too), no signal
// follows the tree's end, and the handles the test holds answer as removed nodes. Also: an image
// source destroyed while a tree uses it.

#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QDrag>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>

#include <QtTest>
#include <functional>
#include <memory>

using namespace OndoTreeView;

namespace {

// A tree whose drags drop on itself at once, through the drag events Qt would send.
class DroppingTree : public TreeView {
public:
    std::function<void()> duringDrag; // run inside the drag, before the drop
protected:
    Qt::DropAction execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction) override {
        QPointer<QWidget> target = viewport();
        if (duringDrag)
            duringDrag();
        if (!target)
            return Qt::IgnoreAction; // the drag went with the tree
        const QPoint at(5, 5);
        QMimeData* data = drag->mimeData();
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(at, actions, data, Qt::LeftButton, {});
        if (target)
            QCoreApplication::sendEvent(target, &drop);
        return Qt::MoveAction;
    }
};

// Hears every signal the tree declares and, when told, destroys the tree at the n-th one.
class Killer : public QObject {
    Q_OBJECT
public:
    explicit Killer(TreeView* tree) : m_tree(tree) {
        const QMetaObject& meta = TreeView::staticMetaObject;
        const QMetaMethod hit = staticMetaObject.method(staticMetaObject.indexOfSlot("hit()"));
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                connect(tree, meta.method(i), this, hit);
    }
    bool armed = false;         // signals count from here: the gesture's set-up raises some of its own
    int killAt = -1;            // the signal, counted from 0, at which the tree is destroyed
    QStringList heard;          // the signals in order
    bool heardAfterEnd = false; // a signal came after the tree's end

public slots:
    void hit() {
        if (!armed)
            return;
        if (!m_tree) {
            heardAfterEnd = true;
            return;
        }
        heard << QString::fromLatin1(TreeView::staticMetaObject.method(senderSignalIndex()).name());
        if (heard.size() - 1 == killAt)
            delete m_tree.data();
    }

private:
    QPointer<TreeView> m_tree;
};

// A tree with an edit box to take the focus: a (open: a1, a2), b (closed: b1), c (children on
// demand), d (open, with many leaves so that the tree scrolls).
struct Fixture : coretreetest::TreeWindow<DroppingTree> {
    Killer* killer = nullptr;
    Node a, a1, b, b1, c, d;

    Fixture() : TreeWindow({240, 200}, coretreetest::EditBox::Below) {
        a = tree->addNode(Node(), "a", "alpha");
        a1 = tree->addNode(a, "a1", "apple");
        tree->addNode(a, "a2", "apricot");
        b = tree->addNode(Node(), "b", "beta");
        b1 = tree->addNode(b, "b1", "banana");
        c = tree->addNode(Node(), "c", "gamma");
        c.setChildrenOnDemand(true);
        d = tree->addNode(Node(), "d", "delta");
        for (int i = 0; i < 40; ++i)
            tree->addNode(d, QString(), QStringLiteral("leaf %1").arg(i));
        a.setExpanded(true);
        d.setExpanded(true);
        QObject::connect(tree, &TreeView::fetchChildren, tree, [this](const Node& n) {
            if (n == c && tree)
                tree->addNode(c, "c1", "cherry");
        });
    }
    // The gesture's set-up is done: its input follows.
    void Arm() {
        if (killer)
            killer->armed = true;
    }
    // Opens the label editor on b, which is then selected.
    QLineEdit* EditB() {
        tree->setLabelEditing(true);
        b.setSelected(true);
        Arm();
        Key(tree, Qt::Key_F2);
        return tree ? tree->findChild<QLineEdit*>("ondoTreeViewLabelEditor") : nullptr;
    }
};

using Gesture = std::function<void(Fixture&)>;

} // namespace

class TestCoreHandlers : public QObject {
    Q_OBJECT

private slots:
    void everySignalMayDestroyTheTree_data() {
        QTest::addColumn<Gesture>("gesture");
        QTest::newRow("click a row") << Gesture([](Fixture& f) {
            f.Arm();
            f.Click(f.At(f.b));
        });
        QTest::newRow("click a row, single expand") << Gesture([](Fixture& f) {
            f.tree->setSingleExpand(true);
            f.a1.setSelected(true);
            f.Arm();
            f.Click(f.At(f.b));
        });
        QTest::newRow("click a row with children on demand, single expand") << Gesture([](Fixture& f) {
            f.tree->setSingleExpand(true);
            f.a1.setSelected(true);
            f.Arm();
            f.Click(f.At(f.c));
        });
        QTest::newRow("click a row, history style") << Gesture([](Fixture& f) {
            f.tree->setHistoryStyle(true);
            f.Arm();
            f.Click(f.At(f.b));
        });
        QTest::newRow("click an expand button") << Gesture([](Fixture& f) {
            f.a1.setSelected(true);
            f.Arm();
            f.Click(f.At(f.a, TreeView::HitButton));
        });
        QTest::newRow("click a check box") << Gesture([](Fixture& f) {
            f.tree->setCheckBoxes(true);
            QCoreApplication::processEvents();
            f.Arm();
            f.Click(f.At(f.b, TreeView::HitCheckBox));
        });
        QTest::newRow("double click") << Gesture([](Fixture& f) {
            f.Arm();
            f.DoubleClick(f.At(f.b));
        });
        QTest::newRow("right click") << Gesture([](Fixture& f) {
            f.Arm();
            f.Click(f.At(f.b), Qt::RightButton);
        });
        QTest::newRow("move") << Gesture([](Fixture& f) {
            f.tree->setHotTracking(true);
            f.Arm();
            f.Move(f.At(f.b));
        });
        QTest::newRow("drag and drop") << Gesture([](Fixture& f) {
            f.tree->setDragMode(TreeView::ManualDrag);
            f.Arm();
            QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, f.At(f.b));
            if (!f.tree)
                return;
            f.Move(f.At(f.b) + QPoint(0, 30), Qt::LeftButton);
        });
        for (const auto& [name, key, modifiers] :
             std::vector<std::tuple<const char*, Qt::Key, Qt::KeyboardModifiers>>{
                 {"key Down", Qt::Key_Down, {}},
                 {"key Right on a closed node", Qt::Key_Right, {}},
                 {"key Left on an open node", Qt::Key_Left, {}},
                 {"key plus", Qt::Key_Plus, {}},
                 {"key asterisk", Qt::Key_Asterisk, {}},
                 {"key Space", Qt::Key_Space, {}},
                 {"key Menu", Qt::Key_Menu, {}},
                 {"key Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
                 {"type-ahead", Qt::Key_G, {}},
             }) {
            const Qt::Key k = key;
            const Qt::KeyboardModifiers m = modifiers;
            QTest::newRow(name) << Gesture([k, m](Fixture& f) {
                f.tree->setCheckBoxes(true);
                f.tree->setSingleExpand(true);
                (k == Qt::Key_Right ? f.b : k == Qt::Key_Left ? f.a : f.a1).setSelected(true);
                f.Arm();
                f.Key(f.tree, k, m);
            });
        }
        QTest::newRow("label edit committed by Enter") << Gesture([](Fixture& f) {
            if (QLineEdit* editor = f.EditB())
                f.Key(editor, Qt::Key_Return);
        });
        QTest::newRow("label edit committed by the focus moving away") << Gesture([](Fixture& f) {
            if (f.EditB())
                f.other->setFocus(Qt::MouseFocusReason);
        });
        QTest::newRow("label edit committed by a press in the tree") << Gesture([](Fixture& f) {
            if (f.EditB())
                f.Click(f.At(f.a));
        });
        QTest::newRow("label edit committed by a wheel turn") << Gesture([](Fixture& f) {
            if (f.EditB())
                f.Wheel(1);
        });
        QTest::newRow("label edit committed by a scroll") << Gesture([](Fixture& f) {
            if (f.EditB())
                f.tree->verticalScrollBar()->setValue(5);
        });
    }

    void everySignalMayDestroyTheTree() {
        QFETCH(Gesture, gesture);
        // The first run learns the gesture's signals.
        QStringList signalsOfGesture;
        {
            Fixture f;
            QVERIFY(f.Show());
            Killer killer(f.tree);
            f.killer = &killer;
            gesture(f);
            QVERIFY(f.tree);
            // Commits raised from the event loop come later.
            // What the gesture posted to the event loop (deferred commits, deletions) is delivered.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            signalsOfGesture = killer.heard;
        }
        QVERIFY2(!signalsOfGesture.isEmpty(), "the gesture raised no signal");
        for (int i = 0; i < signalsOfGesture.size(); ++i) {
            const QByteArray at = QStringLiteral("destroyed at %1 (%2 of %3)")
                                      .arg(signalsOfGesture[i])
                                      .arg(i + 1)
                                      .arg(signalsOfGesture.size())
                                      .toLatin1();
            Fixture f;
            QVERIFY(f.Show());
            Killer killer(f.tree);
            killer.killAt = i;
            f.killer = &killer;
            gesture(f);
            QTRY_VERIFY2(!f.tree, at.constData());
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QVERIFY2(!killer.heardAfterEnd, at.constData());
            QCOMPARE(killer.heard, signalsOfGesture.mid(0, i + 1));
            for (const Node& n : {f.a, f.a1, f.b, f.b1, f.d})
                QVERIFY2(n.isRemoved() && n.parent().isNull() && !n.setExpanded(true), at.constData());
            QCOMPARE(f.b.text(), QStringLiteral("beta"));
        }
    }

    void execDragMayDestroyTheTree() {
        Fixture f;
        QVERIFY(f.Show());
        f.tree->setDragMode(TreeView::ManualDrag);
        f.tree->duringDrag = [&f] {
            delete f.tree.data();
        };
        QTest::mousePress(f.Viewport(), Qt::LeftButton, {}, f.At(f.b));
        f.Move(f.At(f.b) + QPoint(0, 30), Qt::LeftButton);
        QVERIFY(!f.tree);
        QVERIFY(f.b.isRemoved());
    }

    void imageSourceDestroyedWhileSet() {
        Fixture f;
        QVERIFY(f.Show());
        QPixmap red(24, 24);
        red.fill(Qt::red);
        auto icons = std::make_unique<IconImageSource>(QList<QIcon>{QIcon(red)}, QSize(24, 24));
        f.b.setImage(0);
        f.tree->setImageSource(icons.get());
        QCoreApplication::processEvents();
        const int tall = f.tree->rowHeight();
        QCOMPARE(f.tree->partRect(f.b, TreeView::HitImage).size(), QSize(24, 24));
        icons.reset();
        QCOMPARE(f.tree->imageSource(), nullptr);
        QVERIFY(f.tree->partRect(f.b, TreeView::HitImage).isEmpty());
        QVERIFY(f.tree->rowHeight() < tall);
        const QImage shot = f.Viewport()->grab().toImage();
        QVERIFY(!shot.isNull());
        // Another source draws again; the one before it is no longer watched.
        IconImageSource again({QIcon(red)}, QSize(16, 16));
        f.tree->setImageSource(&again);
        QCOMPARE(f.tree->partRect(f.b, TreeView::HitImage).size(), QSize(16, 16));
    }
};

QTEST_MAIN(TestCoreHandlers)
#include "tst_corehandlers.moc"
