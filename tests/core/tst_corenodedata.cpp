// What a node carries besides its looks, in the core's tree view: the caller's data by role, which
// goes where the node goes and goes with it; and rows a source answers disabled, not selectable or
// not editable, which the keyboard passes over, a click does not select, no label editor opens on,
// and which are drawn disabled.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/tablesource.h"
#include "ondotreeview/treeview_p.h"
#include <QApplication>
#include <QLineEdit>

#include <QtTest>
#include <memory>

using namespace OndoTreeView;
using coretreetest::TableSource;

namespace {

using Token = std::shared_ptr<int>;

// A value whose end can be watched: the data holds the only strong reference.
QVariant Watched(std::weak_ptr<int>& watch) {
    const Token token = std::make_shared<int>(42);
    watch = token;
    return QVariant::fromValue(token);
}

// A shown tree whose top level is five virtual rows: Open, Off (disabled), Fixed (not selectable),
// Locked (not editable) and Last.
struct Flagged : coretreetest::TreeWindow<> {
    TableSource source{QStringList{"Open", "Off", "Fixed", "Locked", "Last"}};
    coretreetest::SignalLog* log = nullptr;

    Flagged() : TreeWindow({220, 200}) {
        source.rows[1].enabled = false;
        source.rows[2].selectable = false;
        source.rows[3].editable = false;
        tree->setCheckBoxes(true);
        tree->setLabelEditing(true);
        tree->setVirtualChildren(Node(), &source, 5);
        log = new coretreetest::SignalLog(tree);
    }
    // The pixels of the caption of the row at `row`, found without making a node of it.
    QImage Caption(int row) const {
        const QImage all = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect first = tree->visualRect(tree->nodeAtRow(0));
        return all.copy(first.translated(0, row * tree->rowHeight()));
    }
    static bool HasColor(const QImage& image, QColor color) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb())
                    return true;
        return false;
    }
};

} // namespace

class TestCoreNodeData : public QObject {
    Q_OBJECT
private slots:
    // Values by role: kept as given, replaced, dropped by an invalid value, each role apart.
    void dataRoundTrips_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << int(Qt::UserRole) << QVariant(7);
        QTest::newRow("string") << int(Qt::UserRole + 5) << QVariant(QStringLiteral("päth/ü"));
        QTest::newRow("list") << int(Qt::UserRole + 1) << QVariant(QStringList{"a", "b"});
        QTest::newRow("far role") << int(Qt::UserRole + 100000) << QVariant(2.5);
        QTest::newRow("below user roles") << int(Qt::DisplayRole) << QVariant(QStringLiteral("own"));
    }
    void dataRoundTrips() {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        TreeView tree;
        const Node n = tree.addNode(Node(), "n", "Caption");
        const Node other = tree.addNode(Node(), "o", "Other");
        QVERIFY(!n.data(role).isValid());
        QVERIFY(n.setData(role, value));
        QVERIFY(n.setData(role + 1, QStringLiteral("next")));
        QCOMPARE(n.data(role), value);
        QCOMPARE(n.data(role + 1), QVariant(QStringLiteral("next")));
        QVERIFY(!other.data(role).isValid());
        QCOMPARE(n.text(), QStringLiteral("Caption")); // the caption is not a role
        QVERIFY(n.setData(role, 99));
        QCOMPARE(n.data(role), QVariant(99));
        QVERIFY(n.setData(role, QVariant()));
        QVERIFY(!n.data(role).isValid());
        QCOMPARE(n.data(role + 1), QVariant(QStringLiteral("next")));
        QVERIFY(!Node().setData(role, value));
        QVERIFY(!Node().data(role).isValid());
    }

    // The data goes where the node goes: moved by code, or as a virtual row that became a node
    // while the source's rows move around it.
    void dataSurvivesMoves() {
        TreeView tree;
        const Node a = tree.addNode(Node(), "a", "A");
        const Node b = tree.addNode(Node(), "b", "B");
        const Node c = tree.addNode(a, "c", "C");
        QVERIFY(c.setData(Qt::UserRole, QStringLiteral("see")));
        QVERIFY(c.moveTo(b, 0));
        QVERIFY(tree.moveNodes({c, a}, Node(), 0));
        QCOMPARE(tree.findNode("c").data(Qt::UserRole), QVariant(QStringLiteral("see")));
        TableSource source(QStringList{"V0", "V1", "V2", "V3"});
        QVERIFY(tree.setVirtualChildren(b, &source, 4));
        QVERIFY(b.child(2).setData(Qt::UserRole, 2));
        source.rows.insert(source.rows.begin(), TableSource::Make("New"));
        QVERIFY(tree.insertVirtualRows(b, 0, 1));
        std::rotate(source.rows.begin(), source.rows.begin() + 3, source.rows.end());
        QVERIFY(tree.moveVirtualRows(b, 0, 3, b, 5));
        const Node v2 = tree.findNode("v2");
        QCOMPARE(v2.position(), 0);
        QCOMPARE(v2.data(Qt::UserRole), QVariant(2));
        source.rows[0].text = QStringLiteral("V2 again");
        QVERIFY(tree.changeVirtualRows(b, 0, 1));
        QCOMPARE(v2.text(), QStringLiteral("V2 again"));
        QCOMPARE(v2.data(Qt::UserRole), QVariant(2));
        for (int i = 1; i < 5; ++i)
            QVERIFY(!b.child(i).data(Qt::UserRole).isValid());
    }

    // The data goes with its node: once the node left the tree and no handle holds it, its values
    // are destroyed; a new node with the same key starts without data.
    void dataGoesWithTheNode_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("remove") << "remove";
        QTest::newRow("parent removed") << "parent removed";
        QTest::newRow("children removed") << "children removed";
        QTest::newRow("clear") << "clear";
        QTest::newRow("virtual rows removed") << "virtual rows removed";
        QTest::newRow("virtual rows reset") << "virtual rows reset";
        QTest::newRow("tree destroyed") << "tree destroyed";
    }
    void dataGoesWithTheNode() {
        QFETCH(QString, how);
        auto tree = std::make_unique<TreeView>();
        TableSource source(QStringList{"N", "M"});
        const Node parent = tree->addNode(Node(), "p", "P");
        std::weak_ptr<int> watch;
        {
            Node n;
            if (how.startsWith("virtual")) {
                QVERIFY(tree->setVirtualChildren(parent, &source, 2));
                n = parent.child(0);
            } else {
                n = tree->addNode(parent, "n", "N");
            }
            QVERIFY(n.setData(Qt::UserRole, Watched(watch)));
            QVERIFY(!watch.expired());
            if (how == "remove")
                QVERIFY(n.remove());
            else if (how == "parent removed")
                QVERIFY(parent.remove());
            else if (how == "children removed")
                QVERIFY(tree->removeChildren(parent));
            else if (how == "clear")
                tree->clear();
            else if (how == "virtual rows removed")
                QVERIFY(tree->removeVirtualRows(parent, 0, 1));
            else if (how == "virtual rows reset")
                QVERIFY(tree->resetVirtualRows(parent, 2));
            else
                tree.reset();
            QVERIFY(n.isRemoved());
        }
        QVERIFY(watch.expired());
        if (!tree)
            return;
        const Node again = how.startsWith("virtual") ? tree->findNode("n") : tree->addNode(Node(), "n", "N");
        QVERIFY(!again.isNull());
        QVERIFY(!again.data(Qt::UserRole).isValid());
    }

    // The keyboard passes over rows that are disabled or take no selection, in both directions and
    // by type-ahead.
    void keyboardPassesOverRowsThatTakeNoSelection() {
        Flagged f;
        coretreetest::TypeAheadPauses clock;
        QVERIFY(f.Show());
        QTest::keyClick(f.tree, Qt::Key_Home);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Open"));
        QTest::keyClick(f.tree, Qt::Key_Down);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Locked"));
        QTest::keyClick(f.tree, Qt::Key_Up);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Open"));
        QTest::keyClick(f.tree, Qt::Key_F);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Open"));
        clock.Pause();
        QTest::keyClick(f.tree, Qt::Key_L);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Locked"));
        QTest::keyClick(f.tree, Qt::Key_Space);
        QVERIFY(f.tree->selectedNode().isChecked());
        QCOMPARE(f.log->lines.filter("selected"),
                 QStringList({"selected open", "selected locked", "selected open", "selected locked"}));
    }

    // A click on a disabled row or one that takes no selection selects nothing, nor does its check
    // box toggle where the row is disabled; a changed answer enables the row again.
    void clickSelectsNothingOnSuchRows() {
        Flagged f;
        QVERIFY(f.Show());
        const QPoint first = coretreetest::Centre(*f.tree, f.tree->nodeAtRow(0));
        const QPoint box = coretreetest::Centre(*f.tree, f.tree->nodeAtRow(0), TreeView::HitCheckBox);
        const QPoint down(0, f.tree->rowHeight());
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, first);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Open"));
        f.log->lines.clear();
        for (int row : {1, 2}) {
            QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, first + row * down);
            QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Open"));
        }
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, box + down);
        QVERIFY(!f.tree->nodeAtRow(1).isChecked());
        QVERIFY(f.log->lines.filter("selected").isEmpty());
        QVERIFY(f.log->lines.filter("nodeCheckToggled").isEmpty());
        f.source.rows[1].enabled = true;
        QVERIFY(f.tree->changeVirtualRows(Node(), 1, 1));
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, first + down);
        QCOMPARE(f.tree->selectedNode().text(), QStringLiteral("Off"));
    }

    // No label editor opens on a row that is not editable or is disabled: not by F2, a second
    // click, or the view's edit().
    void noLabelEditorOnSuchRows() {
        Flagged f;
        QVERIFY(f.Show());
        const Node locked = f.tree->nodeAtRow(3);
        QVERIFY(locked.setSelected(true));
        QTest::keyClick(f.tree, Qt::Key_F2);
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, f.At(locked));
        QVERIFY(!f.tree->edit(locked));
        QVERIFY(!f.tree->edit(f.tree->nodeAtRow(1)));
        // Once no second click's editor is waiting, none can open.
        QTRY_VERIFY(!ControllerOf(f.tree).EditPending());
        QVERIFY(!f.tree->findChild<QLineEdit*>());
        QVERIFY(f.log->lines.filter("labelEdit").isEmpty());
        QCOMPARE(locked.text(), QStringLiteral("Locked"));
        // The same gestures on an editable row do open it.
        QVERIFY(f.tree->edit(f.tree->nodeAtRow(4)));
        QTRY_VERIFY(f.tree->findChild<QLineEdit*>());
    }

    // A disabled row's caption is drawn in the palette's disabled text color.
    void disabledRowsAreDrawnDisabled() {
        Flagged f;
        f.source.rows[1].text = f.source.rows[0].text; // the same caption as the enabled row above
        QVERIFY(f.Show());
        const QColor disabled = f.tree->palette().color(QPalette::Disabled, QPalette::Text);
        const QColor enabled = f.tree->palette().color(QPalette::Active, QPalette::Text);
        QVERIFY(disabled.rgb() != enabled.rgb());
        const QImage on = f.Caption(0);
        const QImage off = f.Caption(1);
        QVERIFY(on != off);
        QVERIFY(Flagged::HasColor(off, disabled));
        QVERIFY(!Flagged::HasColor(off, enabled));
        QVERIFY(Flagged::HasColor(on, enabled));
    }
};

QTEST_MAIN(TestCoreNodeData)
#include "tst_corenodedata.moc"
