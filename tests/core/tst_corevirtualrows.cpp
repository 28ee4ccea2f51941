// Virtual branches in the core's tree view: a branch of rows a source answers looks and behaves as
// the same branch of stored nodes under every kind of input; the rows that became nodes keep their
// place, selection and expansion as the source's rows change around them; and a source that
// changes its rows, or destroys the tree, inside an answer.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/tablesource.h"
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <QtTest>
#include <memory>

using namespace OndoTreeView;
using coretreetest::Centre;
using coretreetest::TableSource;

namespace {

// A tree whose drags end at once, as a drop nowhere.
class DragTree : public TreeView {
protected:
    Qt::DropAction execDrag(QDrag*, Qt::DropActions, Qt::DropAction) override { return Qt::IgnoreAction; }
};

const QStringList kCaptions{"Alpha", "Bravo", "Charlie", "Delta",  "Echo", "Foxtrot",
                            "Golf",  "Hotel", "India",   "Juliet", "Kilo", "Lima"};
constexpr int kCharlie = 2; // has children, loaded when it opens
constexpr int kDelta = 3;   // checked

// One tree with a root "Top" whose children are kCaptions, stored as nodes or answered by a
// source; both load Charlie's two children when it opens.
struct Branch : coretreetest::TreeWindow<DragTree> {
    TableSource source{kCaptions};
    Node top;
    coretreetest::SignalLog* log = nullptr;

    explicit Branch(bool virtualRows) : TreeWindow({220, 170}) {
        tree->setCheckBoxes(true);
        top = tree->addNode(Node(), QStringLiteral("top"), QStringLiteral("Top"));
        if (virtualRows) {
            source.rows[kCharlie].hasChildren = true;
            source.rows[kDelta].checkState = Qt::Checked;
            tree->setVirtualChildren(top, &source, static_cast<int>(kCaptions.size()));
        } else {
            for (const QString& c : kCaptions)
                tree->addNode(top, c.toLower(), c);
            top.child(kCharlie).setChildrenOnDemand(true);
            top.child(kDelta).setChecked(true);
        }
        top.setExpanded(true);
        QObject::connect(tree, &TreeView::fetchChildren, tree, [this](const Node& n) {
            tree->addNode(n, n.key() + "1", n.text() + " one");
            tree->addNode(n, n.key() + "2", n.text() + " two");
        });
        log = new coretreetest::SignalLog(tree);
    }
    // Where a part of a row shows, from `places`: measured on stored nodes, so that input aimed at
    // a virtual row does not make a node of it first. An invalid point where the row has no such
    // part.
    QPoint AtRow(int row, TreeView::HitPart part = TreeView::HitLabel) const {
        return places->value({row, part}, QPoint(-1, -1));
    }
    // The middle of each part of each row of a tree as Branch makes it, shown.
    static QMap<std::pair<int, int>, QPoint> Measure() {
        QMap<std::pair<int, int>, QPoint> out;
        Branch b(false);
        if (!b.Show())
            return out;
        for (int r = 0; r < b.tree->rowCount(); ++r)
            for (const auto part : {TreeView::HitButton, TreeView::HitCheckBox, TreeView::HitLabel})
                if (const QRect box = b.tree->partRect(b.tree->nodeAtRow(r), part); !box.isEmpty())
                    out[{r, part}] = box.center();
        return out;
    }
    const QMap<std::pair<int, int>, QPoint>* places = nullptr;
    QImage Picture() const {
        return tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Every row as text, key, check mark, expansion and selection; made after the picture, since it
    // holds every row as a node.
    QStringList Rows() const {
        QStringList out;
        for (int r = 0; r < tree->rowCount(); ++r) {
            const Node n = tree->nodeAtRow(r);
            out << QStringLiteral("%1 %2 %3%4%5")
                       .arg(n.text(), n.key())
                       .arg(n.isChecked() ? "c" : "-")
                       .arg(n.isExpanded() ? "e" : "-")
                       .arg(n.isSelected() ? "s" : "-");
        }
        return out;
    }
};

// Runs `op` on `b` with real input; `seen` gets what it read of the tree besides the signals.
void Perform(Branch& b, const QString& op, QStringList& seen) {
    TreeView* t = b.tree;
    QWidget* vp = b.Viewport();
    if (op == "hit-test") {
        for (int r = 0; r < t->rowCount(); ++r)
            for (const auto part : {TreeView::HitButton, TreeView::HitCheckBox, TreeView::HitLabel}) {
                const QPoint p = b.AtRow(r, part);
                if (p.x() < 0)
                    continue;
                // The part first: reading the node makes a node of a virtual row.
                const int hit = t->hitPart(p);
                seen << QStringLiteral("%1 %2 %3").arg(r).arg(hit).arg(t->nodeAt(p).key());
            }
        seen << QString::number(t->hitPart(QPoint(5, vp->height() - 2)));
    } else if (op == "down" || op == "up" || op == "page down" || op == "end" || op == "home") {
        const Qt::Key key = op == "down"        ? Qt::Key_Down
                            : op == "up"        ? Qt::Key_Up
                            : op == "page down" ? Qt::Key_PageDown
                            : op == "end"       ? Qt::Key_End
                                                : Qt::Key_Home;
        if (op == "up" || op == "home")
            QTest::keyClick(t, Qt::Key_End);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(t, key);
    } else if (op == "expand and collapse") {
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(1 + kCharlie));
        QTest::keyClick(t, Qt::Key_Right);
        QTest::keyClick(t, Qt::Key_Right);
        QTest::keyClick(t, Qt::Key_Left);
        QTest::keyClick(t, Qt::Key_Left);
        QTest::keyClick(t, Qt::Key_Right);
    } else if (op == "expand button") {
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(1 + kCharlie, TreeView::HitButton));
    } else if (op == "type-ahead") {
        QTest::keyClicks(t, QStringLiteral("go"));
        seen << t->selectedNode().key();
        QTest::keyClick(t, Qt::Key_Home);
        QTest::keyClicks(t, QStringLiteral("ki"));
    } else if (op == "click") {
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(2));
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(5));
        QTest::mouseClick(vp, Qt::RightButton, {}, b.AtRow(4));
    } else if (op == "check toggle") {
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(2));
        QTest::keyClick(t, Qt::Key_Space);
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(1 + kDelta, TreeView::HitCheckBox));
    } else if (op == "label edit" || op == "edit call") {
        t->setLabelEditing(true);
        QTest::mouseClick(vp, Qt::LeftButton, {}, b.AtRow(6));
        if (op == "label edit")
            QTest::keyClick(t, Qt::Key_F2);
        else
            seen << QString::number(t->edit(t->nodeAtRow(6))); // the label's row, made a node by the click
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QLineEdit* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        seen << editor->text();
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Zulu"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(t->hasFocus());
    } else if (op == "drag start") {
        t->setDragMode(TreeView::ManualDrag);
        const QPoint from = b.AtRow(4);
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        b.Move(from + QPoint(QApplication::startDragDistance() + 5, 12), Qt::LeftButton);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() + 5, 12));
    } else if (op == "accessibility") {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(t);
        seen << QString::number(a->childCount());
        for (int i = 0; i < a->childCount(); ++i) {
            QAccessibleInterface* row = a->child(i);
            seen << row->text(QAccessible::Name) + " " + row->text(QAccessible::Description) +
                        (row->state().checked ? " checked" : "");
        }
    }
}

// The table of rows holding R0 ... R9, with `count` more rows made at `position`.
std::vector<RowSource::Row> Numbered(int n, const QString& prefix = QStringLiteral("R")) {
    std::vector<RowSource::Row> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(TableSource::Make(prefix + QString::number(i)));
    return rows;
}

// A shown tree whose top level is ten virtual rows R0 ... R9 (keys r0 ... r9); R5 can open.
struct TopLevel : coretreetest::TreeWindow<> {
    std::unique_ptr<TableSource> source = std::make_unique<TableSource>();

    TopLevel() : TreeWindow({220, 300}) {
        source->rows = Numbered(10);
        source->rows[5].hasChildren = true;
        tree->setVirtualChildren(Node(), source.get(), 10);
        QObject::connect(tree, &TreeView::fetchChildren, tree,
                         [this](const Node& n) { tree->addNode(n, n.key() + "c", n.text() + " child"); });
    }
    void Insert(int position, int count) {
        const auto made = Numbered(count, QStringLiteral("N"));
        source->rows.insert(source->rows.begin() + position, made.begin(), made.end());
        QVERIFY(tree->insertVirtualRows(Node(), position, count));
    }
    void Remove(int position, int count) {
        source->rows.erase(source->rows.begin() + position, source->rows.begin() + position + count);
        QVERIFY(tree->removeVirtualRows(Node(), position, count));
    }
    // `count` rows from `position` to before the row at `destination` (counted before the move).
    void Move(int position, int count, int destination) {
        auto& rows = source->rows;
        std::vector<RowSource::Row> moving(rows.begin() + position, rows.begin() + position + count);
        rows.erase(rows.begin() + position, rows.begin() + position + count);
        const int at = destination > position ? destination - count : destination;
        rows.insert(rows.begin() + at, moving.begin(), moving.end());
        QVERIFY(tree->moveVirtualRows(Node(), position, count, Node(), destination));
    }
    QImage Shown() const {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage Fresh() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The shown pixels become those of a paint from scratch once the pending paints are done.
    bool ShowsFreshPaint() {
        return QTest::qWaitFor([this] { return Shown() == Fresh(); }, 2000);
    }
    // Every top-level row's caption as the tree shows it, against the source's table.
    bool RowsMatchSource() const {
        if (tree->topLevelNodeCount() != static_cast<int>(source->rows.size()))
            return false;
        for (int i = 0; i < tree->topLevelNodeCount(); ++i)
            if (tree->topLevelNode(i).text() != source->rows[static_cast<std::size_t>(i)].text)
                return false;
        return true;
    }
};

} // namespace

class TestCoreVirtualRows : public QObject {
    Q_OBJECT
private slots:
    // The same input on a branch of stored nodes and on an equal virtual branch: the same
    // pictures, the same signals in the same order, the same rows read back.
    void virtualBranchActsAsStoredNodes_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("raisesSignals");
        QTest::newRow("paint") << QString() << false;
        QTest::newRow("hit-test") << "hit-test" << false;
        QTest::newRow("down") << "down" << true;
        QTest::newRow("up") << "up" << true;
        QTest::newRow("page down") << "page down" << true;
        QTest::newRow("end") << "end" << true;
        QTest::newRow("home") << "home" << true;
        QTest::newRow("right and left") << "expand and collapse" << true;
        QTest::newRow("expand button") << "expand button" << true;
        QTest::newRow("type-ahead") << "type-ahead" << true;
        QTest::newRow("click") << "click" << true;
        QTest::newRow("check toggle") << "check toggle" << true;
        QTest::newRow("label edit") << "label edit" << true;
        QTest::newRow("edit call") << "edit call" << true;
        QTest::newRow("drag start") << "drag start" << true;
        QTest::newRow("accessibility") << "accessibility" << false;
    }
    void virtualBranchActsAsStoredNodes() {
        QFETCH(QString, op);
        QFETCH(bool, raisesSignals);
        struct Outcome {
            QImage picture;
            QStringList raised, seen, rows;
        };
        const auto places = Branch::Measure();
        QVERIFY(!places.isEmpty());
        const auto run = [&op, &places](bool virtualRows) {
            Outcome o;
            Branch b(virtualRows);
            b.places = &places;
            if (!b.Show())
                return o;
            Perform(b, op, o.seen);
            QCoreApplication::processEvents();
            o.picture = b.Picture();
            o.raised = b.log->lines;
            o.rows = b.Rows();
            return o;
        };
        const Outcome stored = run(false);
        const Outcome virt = run(true);
        QVERIFY(!stored.picture.isNull() && !virt.picture.isNull());
        QCOMPARE(virt.raised, stored.raised);
        QCOMPARE(virt.seen, stored.seen);
        QCOMPARE(virt.rows, stored.rows);
        QVERIFY(virt.picture == stored.picture);
        QCOMPARE(!stored.raised
                      .filter(QRegularExpression("^(selected|expanded|nodeCheckToggled|labelEdited|"
                                                 "dragStarting|collapsed)"))
                      .isEmpty(),
                 raisesSignals);
    }

    // A row that became a node keeps its place, its selection, its expansion and its subtree as
    // the source's rows are inserted, removed and moved around it.
    void nodeKeepsItsPlace_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("expected"); // R5's position after
        QTest::newRow("insert before") << "insert" << 1 << 3 << 0 << 8;
        QTest::newRow("insert at it") << "insert" << 5 << 1 << 0 << 6;
        QTest::newRow("insert after") << "insert" << 6 << 2 << 0 << 5;
        QTest::newRow("insert at the end") << "insert" << 10 << 2 << 0 << 5;
        QTest::newRow("remove before") << "remove" << 0 << 2 << 0 << 3;
        QTest::newRow("remove after") << "remove" << 6 << 4 << 0 << 5;
        QTest::newRow("move from before to after") << "move" << 0 << 2 << 9 << 3;
        QTest::newRow("move from after to before") << "move" << 7 << 2 << 0 << 7;
        QTest::newRow("move past it to the end") << "move" << 1 << 3 << 10 << 2;
        QTest::newRow("move with it") << "move" << 4 << 3 << 10 << 8;
        QTest::newRow("move with it to the front") << "move" << 5 << 2 << 0 << 0;
    }
    void nodeKeepsItsPlace() {
        QFETCH(QString, op);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(int, destination);
        QFETCH(int, expected);
        TopLevel w;
        QVERIFY(w.Show());
        const Node held = w.tree->findNode(QStringLiteral("r5"));
        QCOMPARE(held.text(), QStringLiteral("R5"));
        QVERIFY(held.setExpanded(true));
        QVERIFY(held.setSelected(true));
        const Node child = held.child(0);
        QCOMPARE(child.text(), QStringLiteral("R5 child"));
        const Node other = w.tree->topLevelNode(8); // held too, a second node among the rows
        if (op == "insert")
            w.Insert(position, count);
        else if (op == "remove")
            w.Remove(position, count);
        else
            w.Move(position, count, destination);
        QCOMPARE(held.position(), expected);
        QCOMPARE(held.text(), QStringLiteral("R5"));
        QVERIFY(!held.isRemoved());
        QCOMPARE(w.tree->selectedNode(), held);
        QVERIFY(held.isExpanded());
        QCOMPARE(held.childCount(), 1);
        QCOMPARE(held.child(0), child);
        QCOMPARE(w.tree->nodeAtRow(w.tree->rowOf(held)), held);
        QCOMPARE(w.tree->nodeAtRow(w.tree->rowOf(held) + 1), child);
        QCOMPARE(w.tree->findNode(QStringLiteral("r5")), held);
        if (!other.isRemoved())
            QCOMPARE(w.tree->topLevelNode(other.position()), other);
        QVERIFY(w.ShowsFreshPaint());
        QCOMPARE(w.tree->rowCount(), static_cast<int>(w.source->rows.size()) + 1);
        QVERIFY(w.RowsMatchSource());
    }

    // Rows made nodes one after another along a long branch: each cuts the run of rows after it,
    // filling chunk after chunk of the branch's list; every row keeps its place and caption.
    void manyRowsBecomeNodes_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("backwards");
        QTest::newRow("every other row") << 2 << false;
        QTest::newRow("every third row") << 3 << false;
        QTest::newRow("every other row, from the end") << 2 << true;
        QTest::newRow("every row") << 1 << false;
    }
    void manyRowsBecomeNodes() {
        QFETCH(int, step);
        QFETCH(bool, backwards);
        constexpr int kRows = 400;
        TreeView tree;
        TableSource source;
        source.rows = Numbered(kRows);
        QVERIFY(tree.setVirtualChildren(Node(), &source, kRows));
        std::vector<Node> held;
        for (int i = 0; i < kRows; i += step)
            held.push_back(tree.topLevelNode(backwards ? kRows - 1 - i : i));
        for (const Node& n : held)
            QCOMPARE(n.text(), QStringLiteral("R%1").arg(n.position()));
        QCOMPARE(tree.topLevelNodeCount(), kRows);
        QCOMPARE(tree.rowCount(), kRows);
        for (int i = 0; i < kRows; ++i) {
            QCOMPARE(tree.nodeAtRow(i).text(), QStringLiteral("R%1").arg(i));
            QCOMPARE(tree.rowOf(tree.topLevelNode(i)), i);
        }
    }

    // A viewport showing more virtual rows than the tree keeps records for between paints: the
    // picture is that of stored nodes, and clicks on the first and last rows find their rows.
    void paintsMoreRowsThanItKeeps() {
        constexpr int kRows = 700;
        const auto picture = [](bool virtualRows, QString* first, QString* last) {
            coretreetest::TreeWindow<> w({200, 100});
            QFont small = w.tree->font();
            small.setPixelSize(4);
            w.tree->setFont(small);
            TableSource source;
            source.rows = Numbered(kRows);
            if (virtualRows) {
                w.tree->setVirtualChildren(Node(), &source, kRows);
            } else {
                for (const auto& r : source.rows)
                    w.tree->addNode(Node(), r.key, r.text);
            }
            w.window.resize(200, kRows * w.tree->rowHeight() + 40);
            // Every row shows: one paint lays out all of them.
            if (!w.Show() || w.tree->lastVisibleNode().text() != QStringLiteral("R%1").arg(kRows - 1))
                return QImage();
            const QImage shot = w.tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int h = w.tree->rowHeight();
            for (const int row : {2, kRows - 2}) {
                QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, QPoint(30, row * h + h / 2));
                *(row == 2 ? first : last) = w.tree->selectedNode().text();
            }
            return shot;
        };
        QString storedFirst, storedLast, virtualFirst, virtualLast;
        const QImage stored = picture(false, &storedFirst, &storedLast);
        const QImage virt = picture(true, &virtualFirst, &virtualLast);
        QVERIFY(!stored.isNull());
        QVERIFY(stored == virt);
        QCOMPARE(storedFirst, QStringLiteral("R2"));
        QCOMPARE(storedLast, QStringLiteral("R%1").arg(kRows - 2));
        QCOMPARE(virtualFirst, storedFirst);
        QCOMPARE(virtualLast, storedLast);
    }

    // Rows moved from one virtual branch to another take their nodes with them, subtree and
    // selection too; a move into a moved row's own subtree is refused and changes nothing.
    void rowsMoveAcrossBranches() {
        coretreetest::TreeWindow<> w({220, 400});
        TableSource first(QStringList{"P0", "P1", "P2", "P3", "P4"});
        TableSource second(QStringList{"Q0", "Q1"});
        TableSource inner(QStringList{"I0", "I1"});
        const Node p = w.tree->addNode(Node(), "p", "P");
        const Node q = w.tree->addNode(Node(), "q", "Q");
        QVERIFY(w.tree->setVirtualChildren(p, &first, 5));
        QVERIFY(w.tree->setVirtualChildren(q, &second, 2));
        QVERIFY(p.setExpanded(true));
        QVERIFY(q.setExpanded(true));
        const Node held = p.child(2);
        QVERIFY(w.tree->setVirtualChildren(held, &inner, 2));
        QVERIFY(held.setExpanded(true));
        const Node innerRow = held.child(1);
        QVERIFY(innerRow.setSelected(true));
        QVERIFY(w.Show());
        QCOMPARE(w.tree->rowCount(), 2 + 5 + 2 + 2);
        // Into its own subtree, or past the end: refused.
        QVERIFY(!w.tree->moveVirtualRows(p, 1, 3, held, 0));
        QVERIFY(!w.tree->moveVirtualRows(p, 1, 3, q, 3));
        QVERIFY(!w.tree->moveVirtualRows(p, 4, 2, q, 0));
        QCOMPARE(held.parent(), p);
        // P1 P2 P3 to the front of Q's rows.
        std::vector<coretreetest::TableSource::Row> moving(first.rows.begin() + 1, first.rows.begin() + 4);
        first.rows.erase(first.rows.begin() + 1, first.rows.begin() + 4);
        second.rows.insert(second.rows.begin(), moving.begin(), moving.end());
        QVERIFY(w.tree->moveVirtualRows(p, 1, 3, q, 0));
        QCOMPARE(p.childCount(), 2);
        QCOMPARE(q.childCount(), 5);
        QCOMPARE(held.parent(), q);
        QCOMPARE(held.position(), 1);
        QCOMPARE(innerRow.parent(), held);
        QCOMPARE(w.tree->selectedNode(), innerRow);
        QCOMPARE(w.tree->rowCount(), 2 + 2 + 5 + 2);
        QStringList shown;
        for (int r = 0; r < w.tree->rowCount(); ++r)
            shown << w.tree->nodeAtRow(r).text();
        QCOMPARE(shown, QStringList({"P", "P0", "P4", "Q", "P1", "P2", "I0", "I1", "P3", "Q0", "Q1"}));
        QCOMPARE(w.tree->rowOf(innerRow), 7);
        // And the source that goes takes its moved rows with it.
        QVERIFY(w.tree->setVirtualChildren(q, nullptr, 0));
        QVERIFY(held.isRemoved() && innerRow.isRemoved());
        QVERIFY(w.tree->selectedNode().isNull());
        QCOMPARE(w.tree->rowCount(), 4);
    }

    // Removing the rows that hold a node removes it with its subtree and leaves no selection; the
    // keyboard then starts again from the top.
    void removingItsRowsRemovesTheNode_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("remove") << "remove";
        QTest::newRow("reset") << "reset";
        QTest::newRow("source destroyed") << "source destroyed";
        QTest::newRow("other source") << "other source";
    }
    void removingItsRowsRemovesTheNode() {
        QFETCH(QString, how);
        TopLevel w;
        QVERIFY(w.Show());
        const Node held = w.tree->topLevelNode(5);
        QVERIFY(held.setExpanded(true));
        QVERIFY(held.setSelected(true));
        const Node child = held.child(0);
        TableSource other(QStringList{"X", "Y"});
        int left = 0;
        if (how == "remove") {
            w.Remove(4, 3);
            left = 7;
        } else if (how == "reset") {
            w.source->rows = Numbered(3, QStringLiteral("S"));
            QVERIFY(w.tree->resetVirtualRows(Node(), 3));
            left = 3;
        } else if (how == "source destroyed") {
            w.source.reset();
            QVERIFY(!w.tree->virtualSource(Node()));
        } else {
            QVERIFY(w.tree->setVirtualChildren(Node(), &other, 2));
            QCOMPARE(w.tree->virtualSource(Node()), &other);
            left = 2;
        }
        QVERIFY(held.isRemoved());
        QVERIFY(child.isRemoved());
        QCOMPARE(held.text(), QStringLiteral("R5"));
        QCOMPARE(held.position(), -1);
        QVERIFY(w.tree->selectedNode().isNull());
        QVERIFY(w.tree->findNode(QStringLiteral("r5c")).isNull());
        QCOMPARE(w.tree->rowCount(), left);
        QVERIFY(w.ShowsFreshPaint());
        QTest::keyClick(w.tree, Qt::Key_Down);
        QCOMPARE(w.tree->selectedNode(), left ? w.tree->nodeAtRow(0) : Node());
        if (how != "source destroyed" && how != "other source")
            QVERIFY(w.RowsMatchSource());
    }

    // A row held as a node is its source's to remove: remove() refuses it, and so it refuses any
    // node while a source answers.
    void removeRefusesRowsOfASource() {
        TopLevel w;
        const Node held = w.tree->topLevelNode(4);
        QVERIFY(!held.remove());
        QVERIFY(!held.isRemoved());
        QCOMPARE(w.tree->topLevelNodeCount(), 10);
        coretreetest::TreeWindow<> other({100, 100});
        const Node stored = other.tree->addNode(Node(), "s", "Stored");
        TableSource inner(QStringList{"In"});
        const Node branch = other.tree->addNode(Node(), "b", "Branch");
        QVERIFY(other.tree->setVirtualChildren(branch, &inner, 1));
        bool refused = false;
        inner.onAnswer = [&](const Node&, int) {
            refused = !stored.remove() && !stored.isRemoved();
        };
        QVERIFY(!branch.child(0).isNull());
        QVERIFY(refused);
    }

    // A change of rows: the nodes among them read their rows again, the other rows show the new
    // answer, and the viewport repaints.
    void changedRowsShowTheNewAnswer() {
        TopLevel w;
        QVERIFY(w.Show());
        const Node held = w.tree->topLevelNode(3);
        QVERIFY(w.ShowsFreshPaint());
        const QImage before = w.Shown();
        for (int i = 2; i < 5; ++i)
            w.source->rows[static_cast<std::size_t>(i)].text = QStringLiteral("Changed %1").arg(i);
        w.source->rows[3].checkState = Qt::Checked;
        QVERIFY(w.tree->changeVirtualRows(Node(), 2, 3));
        QCOMPARE(held.text(), QStringLiteral("Changed 3"));
        QVERIFY(held.isChecked());
        QVERIFY(w.ShowsFreshPaint());
        QVERIFY(w.Shown() != before);
        QVERIFY(w.RowsMatchSource());
        // Out of range, or on a branch that is not virtual: refused.
        QVERIFY(!w.tree->changeVirtualRows(Node(), 8, 3));
        QVERIFY(!w.tree->changeVirtualRows(held, 0, 0));
        QVERIFY(!w.tree->insertVirtualRows(Node(), 11, 1));
        QVERIFY(!w.tree->removeVirtualRows(Node(), -1, 1));
    }

    // Reset keeps no node and shows the new count; the nodes made afterwards are the new rows.
    void resetShowsTheNewRows() {
        TopLevel w;
        QVERIFY(w.Show());
        const Node held = w.tree->topLevelNode(2);
        w.source->rows = Numbered(14, QStringLiteral("T"));
        QVERIFY(w.tree->resetVirtualRows(Node(), 14));
        QVERIFY(held.isRemoved());
        QCOMPARE(w.tree->rowCount(), 14);
        QCOMPARE(w.tree->findNode(QStringLiteral("t13")).text(), QStringLiteral("T13"));
        QVERIFY(w.ShowsFreshPaint());
        QVERIFY(w.RowsMatchSource());
    }

    // findNode() asks the source for a row that is not a node; without that answer it finds the
    // rows that became nodes alone.
    void findNodeThroughTheSource_data() {
        QTest::addColumn<bool>("findsKeys");
        QTest::newRow("source finds keys") << true;
        QTest::newRow("source does not") << false;
    }
    void findNodeThroughTheSource() {
        QFETCH(bool, findsKeys);
        TopLevel w;
        w.source->findsKeys = findsKeys;
        const Node found = w.tree->findNode(QStringLiteral("r7"));
        QCOMPARE(found.isNull(), !findsKeys);
        if (findsKeys) {
            QCOMPARE(found.text(), QStringLiteral("R7"));
            QCOMPARE(found.position(), 7);
        }
        QVERIFY(w.tree->findNode(QStringLiteral("nothing")).isNull());
        const Node made = w.tree->topLevelNode(4);
        QCOMPARE(w.tree->findNode(QStringLiteral("r4")), made);
        QCOMPARE(w.source->keyAnswers > 0, findsKeys);
    }

    // Type-ahead asks the source to search its rows; a source that does not search has its rows
    // passed over, but for those that are nodes.
    void typeAheadThroughTheSource_data() {
        QTest::addColumn<bool>("searches");
        QTest::addColumn<QString>("expected");
        QTest::newRow("source searches") << true << "Date";
        QTest::newRow("source does not") << false << "Dill";
    }
    void typeAheadThroughTheSource() {
        QFETCH(bool, searches);
        QFETCH(QString, expected);
        coretreetest::TreeWindow<> w({220, 300});
        coretreetest::TypeAheadPauses clock;
        TableSource source(QStringList{"Apple", "Banana", "Cherry", "Date", "Elder", "Fig", "Dill", "Grape"});
        source.searches = searches;
        w.tree->setVirtualChildren(Node(), &source, 8);
        QVERIFY(w.Show());
        const Node dill = w.tree->topLevelNode(6);
        w.tree->topLevelNode(1).setSelected(true);
        QTest::keyClick(w.tree, Qt::Key_D);
        QCOMPARE(w.tree->selectedNode().text(), expected);
        QCOMPARE(source.prefixAnswers > 0, searches);
        // On from there, around the end.
        clock.Pause();
        QTest::keyClick(w.tree, Qt::Key_D);
        QCOMPARE(w.tree->selectedNode().text(), QStringLiteral("Dill"));
    }

    // A source that changes its rows inside an answer: the change is applied once the answer is
    // done, and the tree shows it.
    void changeInsideAnAnswerIsDeferred_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::newRow("remove") << "remove" << 8;
        QTest::newRow("insert") << "insert" << 12;
        QTest::newRow("move") << "move" << 10;
        QTest::newRow("reset") << "reset" << 4;
        QTest::newRow("change") << "change" << 10;
        QTest::newRow("other source") << "other source" << 3;
    }
    void changeInsideAnAnswerIsDeferred() {
        QFETCH(QString, change);
        QFETCH(int, rows);
        TopLevel w;
        QVERIFY(w.Show());
        TableSource other(QStringList{"X", "Y", "Z"});
        bool done = false;
        w.source->onAnswer = [&](const Node&, int) {
            if (std::exchange(done, true))
                return;
            if (change == "remove") {
                w.Remove(0, 2);
            } else if (change == "insert") {
                w.Insert(3, 2);
            } else if (change == "move") {
                w.Move(0, 3, 10);
            } else if (change == "reset") {
                w.source->rows = Numbered(4, QStringLiteral("Q"));
                QVERIFY(w.tree->resetVirtualRows(Node(), 4));
            } else if (change == "change") {
                w.source->rows[1].text = QStringLiteral("Changed");
                QVERIFY(w.tree->changeVirtualRows(Node(), 0, 3));
            } else {
                QVERIFY(w.tree->setVirtualChildren(Node(), &other, 3));
            }
        };
        QVERIFY(w.tree->changeVirtualRows(Node(), 0, 10)); // forgets the rows painted
        QTest::keyClick(w.tree, Qt::Key_End);              // asks for the last row
        QVERIFY(done);
        QTRY_COMPARE(w.tree->rowCount(), rows);
        QVERIFY(w.ShowsFreshPaint());
        if (change != "other source")
            QVERIFY(w.RowsMatchSource());
        else
            QCOMPARE(w.tree->topLevelNode(2).text(), QStringLiteral("Z"));
    }

    // A signal's handler may delete the tree outright, as for stored nodes, when the signal is
    // about a virtual row that the gesture just made a node.
    void handlerDeletesTheTreeOnAVirtualRow_data() {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("input");
        QTest::newRow("selected by key") << "selected"
                                         << "down";
        QTest::newRow("selected by click") << "selected"
                                           << "click";
        QTest::newRow("clicked") << "nodeClicked"
                                 << "click";
        QTest::newRow("expand requested") << "expandRequested"
                                          << "right";
        QTest::newRow("fetch") << "fetchChildren"
                               << "right";
        QTest::newRow("check toggled") << "nodeCheckToggled"
                                       << "space";
        QTest::newRow("type-ahead") << "selected"
                                    << "type";
        QTest::newRow("edit requested") << "labelEditRequested"
                                        << "f2";
    }
    void handlerDeletesTheTreeOnAVirtualRow() {
        QFETCH(QString, signal);
        QFETCH(QString, input);
        auto w = std::make_unique<TopLevel>();
        w->tree->setCheckBoxes(true);
        w->tree->setLabelEditing(true);
        for (auto& r : w->source->rows)
            r.hasChildren = true;
        QVERIFY(w->Show());
        QPointer<TreeView> tree = w->tree.data();
        const QPoint first = Centre(*w->tree, w->tree->topLevelNode(0));
        QVERIFY(w->tree->topLevelNode(0).setSelected(true));
        bool deleted = false;
        QObject::connect(w->tree, &TreeView::selectedNodeChanged, w->tree, [&] {
            if (signal == "selected" && !std::exchange(deleted, true))
                delete tree.data();
        });
        const auto deleteIn = [&](const QString& name) {
            if (signal == name && !std::exchange(deleted, true))
                delete tree.data();
        };
        QObject::connect(w->tree, &TreeView::nodeClicked, w->tree, [&] { deleteIn("nodeClicked"); });
        QObject::connect(w->tree, &TreeView::expandRequested, w->tree, [&] { deleteIn("expandRequested"); });
        QObject::connect(w->tree, &TreeView::fetchChildren, w->tree, [&] { deleteIn("fetchChildren"); });
        QObject::connect(w->tree, &TreeView::nodeCheckToggled, w->tree,
                         [&] { deleteIn("nodeCheckToggled"); });
        QObject::connect(w->tree, &TreeView::labelEditRequested, w->tree,
                         [&] { deleteIn("labelEditRequested"); });
        QVERIFY(w->tree->changeVirtualRows(Node(), 0, 10)); // the rows painted are forgotten
        if (input == "down")
            w->Key(w->tree, Qt::Key_Down);
        else if (input == "click")
            w->Click(first + QPoint(0, 4 * w->tree->rowHeight()));
        else if (input == "right")
            w->Key(w->tree, Qt::Key_Right);
        else if (input == "space")
            w->Key(w->tree, Qt::Key_Space);
        else if (input == "type")
            w->Key(w->tree, Qt::Key_R);
        else
            w->Key(w->tree, Qt::Key_F2);
        QVERIFY(deleted);
        QVERIFY(tree.isNull());
    }

    // A source that destroys the tree with deleteLater() inside an answer: the step that asked
    // goes on, and the tree goes once control is back in the event loop.
    void treeDestroyedLaterInsideAnAnswer_data() {
        QTest::addColumn<QString>("asker");
        for (const char* asker : {"paint", "key", "click", "find", "type-ahead", "accessibility", "handle"})
            QTest::newRow(asker) << asker;
    }
    void treeDestroyedLaterInsideAnAnswer() {
        QFETCH(QString, asker);
        auto w = std::make_unique<TopLevel>();
        QVERIFY(w->Show());
        QPointer<TreeView> tree = w->tree.data();
        QWidget* vp = w->Viewport();
        // Row 6's caption, found without making a node of it: below row 0's, six rows down.
        const Node kept = w->tree->topLevelNode(0);
        const QPoint row6 = Centre(*w->tree, kept) + QPoint(0, 6 * w->tree->rowHeight());
        bool armed = false;
        const auto destroy = [&] {
            if (std::exchange(armed, false))
                tree->deleteLater();
        };
        w->source->onAnswer = [&](const Node&, int) {
            destroy();
        };
        w->source->onKey = destroy;
        QVERIFY(w->tree->changeVirtualRows(Node(), 0, 10)); // forgets the rows painted
        armed = true;
        if (asker == "paint") {
            QVERIFY(!w->Fresh().isNull());
        } else if (asker == "key") {
            QTest::keyClick(w->tree, Qt::Key_End);
            QCOMPARE(w->tree->selectedNode().text(), QStringLiteral("R9"));
        } else if (asker == "click") {
            QTest::mouseClick(vp, Qt::LeftButton, {}, row6);
            QCOMPARE(w->tree->selectedNode().text(), QStringLiteral("R6"));
        } else if (asker == "find") {
            QCOMPARE(w->tree->findNode(QStringLiteral("r6")).text(), QStringLiteral("R6"));
        } else if (asker == "type-ahead") {
            w->source->rows[8].text = QStringLiteral("Zeta");
            QTest::keyClick(w->tree, Qt::Key_Z);
            QCOMPARE(w->tree->selectedNode().text(), QStringLiteral("Zeta"));
        } else if (asker == "accessibility") {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w->tree);
            QCOMPARE(a->child(6)->text(QAccessible::Name), QStringLiteral("R6"));
        } else {
            QCOMPARE(w->tree->nodeAtRow(7).text(), QStringLiteral("R7"));
        }
        QVERIFY(!armed);
        QVERIFY(tree);
        QTRY_VERIFY(tree.isNull());
        QVERIFY(kept.isRemoved());
        QCOMPARE(kept.text(), QStringLiteral("R0"));
    }
};

QTEST_MAIN(TestCoreVirtualRows)
#include "tst_corevirtualrows.moc"
