// Children on demand in the core's tree view: every way a marked node opens raises fetchChildren()
// in its place among the expansion signals; a handler that adds nothing, removes the node, marks it
// again or destroys the tree; a veto; and expand all, which fetches nothing.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMimeData>
#include <QPointer>

#include <QtTest>
#include <functional>

using namespace OndoTreeView;

namespace {

// A shown tree with "lazy" (marked, no children) and "leaf"; its fetch handler runs `onFetch`,
// which by default adds two children to the node.
struct Fixture : coretreetest::TreeWindow<> {
    Node lazy, leaf;
    QStringList log;
    // Read each time an expansion is requested, so a test may set it after construction; true
    // refuses the opening before any fetch.
    bool veto = false;
    // Looked up at every fetch, so a test can replace it once the fixture stands. The child keys
    // derive from the node's own: "lazy" gets "lazy1" and "lazy2".
    std::function<void(const Node&)> onFetch = [this](const Node& n) {
        tree->addNode(n, n.key() + "1", QStringLiteral("First"));
        tree->addNode(n, n.key() + "2", QStringLiteral("Second"));
    };

    Fixture() : TreeWindow({300, 200}) {
        lazy = tree->addNode(Node(), QStringLiteral("lazy"), QStringLiteral("Lazy"));
        leaf = tree->addNode(Node(), QStringLiteral("leaf"), QStringLiteral("Leaf"));
        // The mark alone gives the childless node its expand button, which the "button" way of
        // opening has to click.
        lazy.setChildrenOnDemand(true);
        QObject::connect(tree, &TreeView::expandRequested, tree, [this](NodeEvent* e) {
            // Logged before the veto is applied, so a refused request still leaves its entry.
            log << "expandRequested " + e->node().key();
            if (veto)
                e->ignore();
        });
        // The entry is written first and onFetch runs last, because onFetch may remove the node or
        // delete the tree; nothing here touches either afterwards.
        QObject::connect(tree, &TreeView::fetchChildren, tree, [this](Node n) {
            log << "fetchChildren " + n.key();
            onFetch(n);
        });
        QObject::connect(tree, &TreeView::expanded, tree, [this](Node n) { log << "expanded " + n.key(); });
        QVERIFY(Show());
    }
    // Opens `node` the way `how` names.
    void Open(const QString& how, const Node& node) {
        QWidget* vp = Viewport();
        if (how == "button") {
            QTest::mouseClick(vp, Qt::LeftButton, {}, At(node, TreeView::HitButton));
        } else if (how == "double click") {
            QTest::mouseClick(vp, Qt::LeftButton, {}, At(node));
            QTest::mouseDClick(vp, Qt::LeftButton, {}, At(node));
        } else if (how == "right key" || how == "plus key") {
            // The key acts on the selected node, so the node is selected first. Selection adds
            // nothing to the log, which listens to the expansion signals only.
            node.setSelected(true);
            QTest::keyClick(tree, how == "right key" ? Qt::Key_Right : Qt::Key_Plus);
        } else if (how == "assistive technology") {
            // The tree's accessible children are indexed by visible row, so the node's row finds
            // its interface: "lazy" in a fresh fixture is child 0.
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tree)->child(tree->rowOf(node));
            // Stops here rather than calling through a null pointer; the return leaves Open()
            // only, and the caller's own checks still run.
            QVERIFY(row && row->actionInterface());
            row->actionInterface()->doAction(QStringLiteral("expand"));
        } else if (how == "drag hover") {
            tree->setDragMode(TreeView::ManualDrag);
            tree->setDragAutoExpand(true);
            QMimeData data;
            data.setText(QStringLiteral("x"));
            const QPoint p = At(node);
            // The drag events are sent straight to the viewport, with no real drag running. Enter
            // and move share one point on the caption, so the pointer rests on the node.
            QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(vp, &enter);
            QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(vp, &move);
            // The hover opens the node only after a delay, so this polls. A log entry also ends
            // the wait, for an expansion that was requested but left the node closed.
            QTRY_VERIFY(node.isExpanded() || !log.isEmpty());
            QDragLeaveEvent leave;
            QApplication::sendEvent(vp, &leave);
        } else {
            QVERIFY(node.setExpanded(true));
        }
    }
};

} // namespace

class TestCoreOnDemand : public QObject {
    Q_OBJECT

private slots:
    void fetchesBeforeOpening_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("expected");
        // Every user gesture must give this same order: permission is asked, then children are
        // fetched, then the opening is reported.
        const QStringList user{"expandRequested lazy", "fetchChildren lazy", "expanded lazy"};
        QTest::newRow("button") << "button" << user;
        QTest::newRow("double click") << "double click" << user;
        QTest::newRow("right key") << "right key" << user;
        QTest::newRow("plus key") << "plus key" << user;
        QTest::newRow("assistive technology") << "assistive technology" << user;
        QTest::newRow("drag hover") << "drag hover" << user;
        // The one signal a change made by code raises.
        QTest::newRow("code") << "code" << QStringList{"fetchChildren lazy"};
    }
    // Runs one way of opening from request to opened node, then closes and reopens it to show that
    // the fetch happened once.
    void fetchesBeforeOpening() {
        QFETCH(QString, how);
        QFETCH(QStringList, expected);
        Fixture f;
        QVERIFY(!f.tree->partRect(f.lazy, TreeView::HitButton).isEmpty());
        QVERIFY(f.tree->partRect(f.leaf, TreeView::HitButton).isEmpty());
        // The children exist when the node opens: the handler sees it still closed.
        f.onFetch = [&f, inner = f.onFetch](const Node& n) {
            QVERIFY(!n.isExpanded());
            inner(n);
        };
        f.Open(how, f.lazy);
        // Compares the whole list, so a doubled or misplaced signal fails as well as a missing
        // one.
        QTRY_COMPARE(f.log, expected);
        QVERIFY(f.lazy.isExpanded());
        // The fetch used up the mark, which is why reopening below asks for nothing.
        QVERIFY(!f.lazy.childrenOnDemand());
        // Four rows: "lazy", its two fetched children and "leaf".
        QCOMPARE(f.tree->rowCount(), 4);
        QCOMPARE(f.tree->nodeAtRow(1).key(), QStringLiteral("lazy1"));
        // Loaded once: collapsing and opening again fetches nothing more.
        f.log.clear();
        QVERIFY(f.lazy.setExpanded(false));
        QVERIFY(f.lazy.setExpanded(true));
        // Expanding by code raises neither expandRequested nor expanded, so the empty log speaks
        // for fetchChildren alone.
        QVERIFY(f.log.isEmpty());
        QCOMPARE(f.lazy.childCount(), 2);
    }

    void handlerOutcomes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("rows");
        // The row counts follow from the two top-level nodes: both stay here and in the last case,
        // while removing "lazy" leaves only "leaf".
        QTest::newRow("adds none: a leaf without a button")
            << "none" << QStringList{"expandRequested lazy", "fetchChildren lazy"} << 2;
        QTest::newRow("removes the node: the expansion ends silently")
            << "remove" << QStringList{"expandRequested lazy", "fetchChildren lazy"} << 1;
        QTest::newRow("marks it again: it opens empty")
            << "again" << QStringList{"expandRequested lazy", "fetchChildren lazy", "expanded lazy"} << 2;
    }
    void handlerOutcomes() {
        QFETCH(QString, outcome);
        QFETCH(QStringList, expected);
        QFETCH(int, rows);
        Fixture f;
        // The "none" outcome matches neither branch, so the handler returns without touching the
        // node.
        f.onFetch = [&](const Node& n) {
            if (outcome == "remove")
                n.remove();
            else if (outcome == "again")
                n.setChildrenOnDemand(true);
        };
        f.Open("button", f.lazy);
        QCOMPARE(f.log, expected);
        QCOMPARE(f.tree->rowCount(), rows);
        if (outcome == "none") {
            QVERIFY(!f.lazy.isExpanded());
            QCoreApplication::processEvents();
            QVERIFY(f.tree->partRect(f.lazy, TreeView::HitButton).isEmpty());
        } else if (outcome == "again") {
            // Children added later show at once under the open node.
            QVERIFY(f.lazy.isExpanded());
            // Three rows now: "lazy", the late child and "leaf". No further expand call is needed,
            // since the node was already open while empty.
            f.tree->addNode(f.lazy, QString(), QStringLiteral("Late"));
            QCOMPARE(f.tree->rowCount(), 3);
        }
    }

    // A refused request ends before the fetch and leaves the mark in place, so a later opening can
    // still load the children.
    void vetoKeepsTheMark() {
        Fixture f;
        f.veto = true;
        f.Open("button", f.lazy);
        QCOMPARE(f.log, QStringList{"expandRequested lazy"});
        QVERIFY(!f.lazy.isExpanded());
        QVERIFY(f.lazy.childrenOnDemand());
    }

    void expandAllFetchesNothing() {
        Fixture f;
        // "lazy" loaded with a marked child, and a loaded grandchild under another child.
        f.lazy.setChildrenOnDemand(false);
        // Builds "lazy" with "marked" and "loaded", and "deep" under "loaded". The asterisk key
        // must open the loaded branch at both levels and stop at the marked one.
        const Node marked = f.tree->addNode(f.lazy, QStringLiteral("marked"), QStringLiteral("Marked"));
        marked.setChildrenOnDemand(true);
        const Node loaded = f.tree->addNode(f.lazy, QStringLiteral("loaded"), QStringLiteral("Loaded"));
        f.tree->addNode(loaded, QStringLiteral("deep"), QStringLiteral("Deep"));
        f.lazy.setSelected(true);
        QTest::keyClick(f.tree, Qt::Key_Asterisk);
        QVERIFY(f.lazy.isExpanded());
        QVERIFY(loaded.isExpanded());
        QVERIFY(!marked.isExpanded());
        QVERIFY(marked.childrenOnDemand());
        // Looks for this one entry only, as the key may log other expansion signals for the nodes
        // it does open.
        QVERIFY(!f.log.contains("fetchChildren marked"));
    }

    void handlerMayDestroyTheTree() {
        Fixture f;
        // Turns null when the tree is deleted, so the test can tell that the handler really
        // destroyed it during the call.
        QPointer<TreeView> tree(f.tree);
        f.onFetch = [&](const Node&) {
            delete f.tree.data();
        };
        QVERIFY(!f.lazy.setExpanded(true)); // by code; the node left with its tree
        QVERIFY(!tree);
        QVERIFY(f.lazy.isRemoved());
    }

    // The mark can be neither set nor read as set on a removed node, and a null handle refuses it
    // in the same way.
    void markOnARemovedNodeFails() {
        Fixture f;
        QVERIFY(f.leaf.remove());
        QVERIFY(!f.leaf.setChildrenOnDemand(true));
        QVERIFY(!f.leaf.childrenOnDemand());
        QVERIFY(!Node().setChildrenOnDemand(true));
    }
};

QTEST_MAIN(TestCoreOnDemand)
#include "tst_coreondemand.moc"
