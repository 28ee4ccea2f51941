// Records in virtual branches across the changes that empty a branch and fill it again, and a row
// source owned by its tree.

#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/treeview.h>

#include <QPointer>
#include <QtTest>

using namespace OndoTreeView;

namespace {

// Rows named by their position.
class Numbered : public RowSource {
public:
    void row(const Node&, int position, Row& row) const override { row.text = QString::number(position); }
};

} // namespace

class TestVirtualRecords : public QObject {
    Q_OBJECT

private slots:
    void aRefilledBranchKeepsItsRecordsPlaces_data() {
        QTest::addColumn<QString>("emptying");
        QTest::newRow("rows removed") << "remove";
        QTest::newRow("rows reset") << "reset";
    }
    void aRefilledBranchKeepsItsRecordsPlaces() {
        // A branch emptied and filled again numbers its chunks afresh; a record made then must be
        // found where it is.
        QFETCH(QString, emptying);
        TreeView tree;
        Numbered source;
        QVERIFY(tree.setVirtualChildren(Node(), &source, 1));
        QCOMPARE(tree.topLevelNode(0).position(), 0); // the row becomes a record
        if (emptying == "remove")
            QVERIFY(tree.removeVirtualRows(Node(), 0, 1));
        else
            QVERIFY(tree.resetVirtualRows(Node(), 0));
        QVERIFY(tree.insertVirtualRows(Node(), 0, 3));
        const Node second = tree.topLevelNode(1);
        QVERIFY(tree.insertVirtualRows(Node(), 0, 2));
        QCOMPARE(second.position(), 3);
        QCOMPARE(tree.topLevelNode(3), second);
    }

    void aSourceMayDestroyTheTreeWhileItsRowsAreReadAgain() {
        // changeVirtualRows() reads the records again; a source that destroys the tree there ends
        // the call with nothing of the tree touched.
        QPointer<TreeView> tree = new TreeView;
        struct Destroying : Numbered {
            QPointer<TreeView>* tree = nullptr;
            bool armed = false;
            void row(const Node& parent, int position, Row& row) const override {
                Numbered::row(parent, position, row);
                if (armed)
                    delete tree->data();
            }
        } source;
        source.tree = &tree;
        QVERIFY(tree->setVirtualChildren(Node(), &source, 3));
        const Node record = tree->topLevelNode(1);
        source.armed = true;
        QVERIFY(tree->changeVirtualRows(Node(), 0, 3));
        QVERIFY(tree.isNull());
        QVERIFY(record.isRemoved()); // the tree let go of its nodes as it went
    }

    void aSourceOwnedByItsTreeGoesWithIt() {
        // The tree destroys its children after its own data: the source's end must find nothing
        // of the tree to tell.
        auto* tree = new TreeView;
        struct Owned : QObject, Numbered {
            using QObject::QObject;
        };
        auto* source = new Owned(tree);
        QVERIFY(tree->setVirtualChildren(Node(), source, 5));
        QVERIFY(tree->topLevelNode(2).setSelected(true));
        const QPointer<QObject> watched(source);
        delete tree;
        QVERIFY(watched.isNull());
    }
};

QTEST_MAIN(TestVirtualRecords)
#include "tst_virtualrecords.moc"
