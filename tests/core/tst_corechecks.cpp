// Check states in the core's tree view: three states per node, and under LinkedChecks parents that
// follow their children and toggles that set whole subtrees, by code and by the user; nodes added
// under checked and partly checked parents, removed, moved, loaded on demand and virtual rows; the
// signals a toggle raises and a handler that destroys the tree while it hears them.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/tablesource.h"
#include "ondotreeview/childlist.h"
#include "ondotreeview/nodedata.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>
#include <functional>

using namespace OndoTreeView;

namespace {

char Mark(Qt::CheckState s) {
    return s == Qt::Checked ? '+' : s == Qt::PartiallyChecked ? '~' : '-';
}

Qt::CheckState StateOf(QChar c) {
    return c == '+' ? Qt::Checked : c == '~' ? Qt::PartiallyChecked : Qt::Unchecked;
}

// A shown tree with check boxes, built from a shape: captions separated by blanks, a node's
// children in parentheses after it, "+" after them for an expanded node; keys are the captions in
// lower case.
struct Fixture : coretreetest::TreeWindow<> {
    QStringList signals_; // "key+" for each checkStateChanged()
    std::function<void(const Node&, Qt::CheckState)> onChange;

    explicit Fixture(const QString& shape = QStringLiteral("A(a1(x y)+ a2(z)+)+ B"))
        : TreeWindow({240, 300}) {
        tree->setCheckBoxes(true);
        tree->setCheckMode(TreeView::LinkedChecks);
        Build(shape);
        QObject::connect(tree, &TreeView::checkStateChanged, tree, [this](const Node& n, Qt::CheckState s) {
            signals_ << n.key() + QLatin1Char(Mark(s));
            if (onChange)
                onChange(n, s);
        });
    }
    void Build(const QString& shape, Node under = {}) {
        std::vector<Node> parents{under};
        Node last;
        QString word;
        const auto flush = [&] {
            if (!word.isEmpty())
                last = tree->addNode(parents.back(), word.toLower(), word);
            word.clear();
        };
        for (const QChar c : shape) {
            if (c == ' ' || c == '(' || c == ')' || c == '+')
                flush();
            if (c == '(')
                parents.push_back(last);
            else if (c == ')')
                last = parents.back(), parents.pop_back();
            else if (c == '+')
                last.setExpanded(true);
            else if (c != ' ')
                word += c;
        }
        flush();
    }
    Node N(const QString& key) const { return tree->findNode(key); }
    // Every node in display order by key with its state: "a~ a1+ x+ ...", rows of virtual branches too.
    QString States() const {
        QStringList out;
        std::function<void(const Node&)> walk = [&](const Node& parent) {
            const int n = parent.isNull() ? tree->topLevelNodeCount() : parent.childCount();
            for (int i = 0; i < n; ++i) {
                const Node c = parent.isNull() ? tree->topLevelNode(i) : parent.child(i);
                out << c.key() + QLatin1Char(Mark(c.checkState()));
                walk(c);
            }
        };
        walk(Node());
        return out.join(' ');
    }
    // Applies "key=+" steps (=+ checked, =- unchecked, =~ partly), each answering the call's result.
    QString Apply(const QStringList& steps) {
        QString results;
        for (const QString& step : steps) {
            signals_.clear();
            const QStringList sides = step.split('=');
            results += N(sides[0]).setCheckState(StateOf(sides[1].at(0))) ? 'y' : 'n';
        }
        return results;
    }
};

} // namespace

class CoreChecks : public QObject {
    Q_OBJECT

private slots:
    // Setting a node by code at each level: the states of the whole tree after the steps, and the
    // signals of the last step.
    void setByCode_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("results");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QStringList>("raised");
        QTest::newRow("a leaf") << true << QStringList{"x=+"} << "y"
                                << "a~ a1~ x+ y- a2- z- b-" << QStringList{"x+", "a1~", "a~"};
        QTest::newRow("a middle node") << true << QStringList{"a1=+"} << "y"
                                       << "a~ a1+ x+ y+ a2- z- b-" << QStringList{"a1+", "a~"};
        QTest::newRow("the top node") << true << QStringList{"a=+"} << "y"
                                      << "a+ a1+ x+ y+ a2+ z+ b-" << QStringList{"a+"};
        QTest::newRow("a leaf under a checked top")
            << true << QStringList{"a=+", "y=-"} << "yy"
            << "a~ a1~ x+ y- a2+ z+ b-" << QStringList{"y-", "a1~", "a~"};
        QTest::newRow("the top again over a leaf set later")
            << true << QStringList{"a=+", "y=-", "a=-"} << "yyy"
            << "a- a1- x- y- a2- z- b-" << QStringList{"a-"};
        QTest::newRow("the second leaf completes its parent")
            << true << QStringList{"x=+", "y=+"} << "yy"
            << "a~ a1+ x+ y+ a2- z- b-" << QStringList{"y+", "a1+"};
        QTest::newRow("every leaf checks the top")
            << true << QStringList{"x=+", "y=+", "z=+"} << "yyy"
            << "a+ a1+ x+ y+ a2+ z+ b-" << QStringList{"z+", "a2+", "a+"};
        QTest::newRow("a partly checked leaf") << true << QStringList{"x=~"} << "y"
                                               << "a~ a1~ x~ y- a2- z- b-" << QStringList{"x~", "a1~", "a~"};
        QTest::newRow("partial over a partly checked leaf")
            << true << QStringList{"a=+", "x=~", "y=-"} << "yyy"
            << "a~ a1~ x~ y- a2+ z+ b-" << QStringList{"y-"};
        QTest::newRow("a parent refuses partial") << true << QStringList{"a1=~"} << "n"
                                                  << "a- a1- x- y- a2- z- b-" << QStringList{};
        QTest::newRow("the same state again") << true << QStringList{"a=+", "a=+"} << "yy"
                                              << "a+ a1+ x+ y+ a2+ z+ b-" << QStringList{};
        QTest::newRow("independent: each node its own") << false << QStringList{"a=+", "x=~"} << "yy"
                                                        << "a+ a1- x~ y- a2- z- b-" << QStringList{"x~"};
        QTest::newRow("independent: a parent takes partial")
            << false << QStringList{"a1=~"} << "y"
            << "a- a1~ x- y- a2- z- b-" << QStringList{"a1~"};
    }
    void setByCode() {
        QFETCH(bool, linked);
        QFETCH(QStringList, steps);
        Fixture f;
        if (!linked)
            f.tree->setCheckMode(TreeView::IndependentChecks);
        QFETCH(QString, results);
        QCOMPARE(f.Apply(steps), results);
        QFETCH(QString, states);
        QCOMPARE(f.States(), states);
        QFETCH(QStringList, raised);
        QCOMPARE(f.signals_, raised);
    }

    // The user's toggle, by a click on the box and by Space: Unchecked <-> Checked, a partly
    // checked node to Checked, in either mode; the signals in order.
    void toggleByUser_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("bySpace");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QStringList>("raised");
        for (const bool space : {false, true}) {
            const char* how = space ? "Space" : "click";
            QTest::addRow("%s: a partly checked parent", how)
                << true << space << QStringList{"x=+"} << "a1"
                << "a~ a1+ x+ y+ a2- z- b-" << QStringList{"a1+", "toggled a1"};
            QTest::addRow("%s: a checked top", how)
                << true << space << QStringList{"a=+"} << "a"
                << "a- a1- x- y- a2- z- b-" << QStringList{"a-", "toggled a"};
            QTest::addRow("%s: a leaf", how)
                << true << space << QStringList{} << "z"
                << "a~ a1- x- y- a2+ z+ b-" << QStringList{"z+", "a2+", "a~", "toggled z"};
            QTest::addRow("%s: independent, a partly checked node", how)
                << false << space << QStringList{"a1=~"} << "a1"
                << "a- a1+ x- y- a2- z- b-" << QStringList{"a1+", "toggled a1"};
        }
    }
    void toggleByUser() {
        QFETCH(bool, linked);
        QFETCH(QString, key);
        Fixture f;
        if (!linked)
            f.tree->setCheckMode(TreeView::IndependentChecks);
        QFETCH(QStringList, before);
        f.Apply(before);
        QVERIFY(f.Show());
        f.signals_.clear();
        QObject::connect(f.tree, &TreeView::nodeCheckToggled, f.tree,
                         [&f](const Node& n) { f.signals_ << "toggled " + n.key(); });
        QFETCH(bool, bySpace);
        if (bySpace) {
            f.tree->setCurrentNode(f.N(key));
            f.signals_.clear();
            QTest::keyClick(f.tree, Qt::Key_Space);
        } else {
            QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, f.At(f.N(key), TreeView::HitCheckBox));
        }
        QFETCH(QString, states);
        QCOMPARE(f.States(), states);
        QFETCH(QStringList, raised);
        QCOMPARE(f.signals_, raised);
    }

    // Nodes added under a checked or partly checked parent keep their own state, unchecked, and
    // the parent follows; children loaded on demand take the parent's state.
    void addUnder_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<bool>("onDemand");
        QTest::addColumn<QString>("states");
        QTest::newRow("under a checked parent")
            << QStringList{"a1=+"} << "a1" << false << "a~ a1~ x+ y+ n1- n2- a2- z- b-";
        QTest::newRow("under a partly checked parent")
            << QStringList{"x=+"} << "a1" << false << "a~ a1~ x+ y- n1- n2- a2- z- b-";
        QTest::newRow("under a checked leaf")
            << QStringList{"b=+"} << "b" << false << "a- a1- x- y- a2- z- b- n1- n2-";
        QTest::newRow("under a checked top, two levels down")
            << QStringList{"a=+"} << "x" << false << "a~ a1~ x- n1- n2- y+ a2+ z+ b-";
        QTest::newRow("on demand under a checked node")
            << QStringList{"b=+"} << "b" << true << "a- a1- x- y- a2- z- b+ n1+ n2+";
        QTest::newRow("on demand under a checked top")
            << QStringList{"a=+"} << "x" << true << "a+ a1+ x+ n1+ n2+ y+ a2+ z+ b-";
        QTest::newRow("on demand under an unchecked node")
            << QStringList{} << "b" << true << "a- a1- x- y- a2- z- b- n1- n2-";
    }
    void addUnder() {
        QFETCH(QString, parent);
        Fixture f;
        QFETCH(QStringList, before);
        f.Apply(before);
        const Node p = f.N(parent);
        QFETCH(bool, onDemand);
        if (onDemand) {
            QVERIFY(f.Show());
            QObject::connect(f.tree, &TreeView::fetchChildren, f.tree,
                             [&f](const Node& n) { f.Build(QStringLiteral("N1 N2"), n); });
            p.setChildrenOnDemand(true);
            QVERIFY(p.ensureVisible());
            QTest::mouseClick(f.Viewport(), Qt::LeftButton, {}, f.At(p, TreeView::HitButton));
            QTRY_VERIFY(p.isExpanded());
        } else {
            f.Build(QStringLiteral("N1 N2"), p);
        }
        QFETCH(QString, states);
        QCOMPARE(f.States(), states);
    }

    // Removal and moves recompute the old and the new parents up the path; a moved subtree keeps
    // its states under a parent toggled before.
    void removeAndMove_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<std::function<void(Fixture&)>>("change");
        QTest::addColumn<QString>("states");
        using F = std::function<void(Fixture&)>;
        QTest::newRow("remove the unchecked leaf")
            << QStringList{"x=+"} << F([](Fixture& f) { QVERIFY(f.N("y").remove()); }) << "a~ a1+ x+ a2- z-";
        QTest::newRow("remove the checked leaf")
            << QStringList{"x=+"} << F([](Fixture& f) { QVERIFY(f.N("x").remove()); }) << "a- a1- y- a2- z-";
        QTest::newRow("remove the last child: the parent keeps its state")
            << QStringList{"z=+"} << F([](Fixture& f) { QVERIFY(f.N("z").remove()); }) << "a~ a1- x- y- a2+";
        QTest::newRow("remove a whole subtree")
            << QStringList{"a2=+"} << F([](Fixture& f) { QVERIFY(f.N("a1").remove()); }) << "a+ a2+ z+";
        QTest::newRow("move a checked leaf to an unchecked parent")
            << QStringList{"x=+"} << F([](Fixture& f) { QVERIFY(f.N("x").moveTo(f.N("a2"))); })
            << "a~ a1- y- a2~ z- x+";
        QTest::newRow("move an unchecked subtree under a checked parent")
            << QStringList{"a2=+"} << F([](Fixture& f) { QVERIFY(f.N("a1").moveTo(f.N("a2"))); })
            << "a~ a2~ z+ a1- x- y-";
        QTest::newRow("move a checked subtree to the top level")
            << QStringList{"a=+"} << F([](Fixture& f) { QVERIFY(f.N("a1").moveTo(Node())); })
            << "a+ a2+ z+ b- a1+ x+ y+";
        QTest::newRow("a moved subtree under a top toggled before, then toggled with it")
            << QStringList{"b=+", "a=+"} << F([](Fixture& f) {
                   QVERIFY(f.N("a1").moveTo(f.N("b")));
                   QCOMPARE(f.States(), QStringLiteral("a+ a2+ z+ b+ a1+ x+ y+"));
                   QVERIFY(f.N("y").setChecked(false));
                   QVERIFY(f.N("b").setChecked(false));
               })
            << "a+ a2+ z+ b- a1- x- y-";
        QTest::newRow("a moved subtree keeps a leaf set inside it")
            << QStringList{"a=+", "x=-"} << F([](Fixture& f) { QVERIFY(f.N("a1").moveTo(f.N("b"))); })
            << "a+ a2+ z+ b~ a1~ x- y+";
        QTest::newRow("move within the same parent")
            << QStringList{"x=+"} << F([](Fixture& f) { QVERIFY(f.N("y").moveTo(f.N("a1"), 0)); })
            << "a~ a1~ y- x+ a2- z- b-";
    }
    void removeAndMove() {
        Fixture f;
        QFETCH(QStringList, before);
        f.Apply(before);
        QFETCH(std::function<void(Fixture&)>, change);
        change(f);
        if (QTest::currentTestFailed())
            return;
        QFETCH(QString, states);
        QVERIFY(f.States().startsWith(states));
    }

    // A virtual branch: its parent follows the source's answers, a toggle of the parent shows on
    // every row without records being made, a row a later toggle covers shows it, and a row the
    // user toggles joins the counts.
    void virtualRows() {
        Fixture f(QStringLiteral("V B"));
        coretreetest::TableSource source({"r0", "r1", "r2", "r3"});
        source.rows[1].checkState = Qt::Checked;
        const Node v = f.N("v");
        QVERIFY(f.tree->setVirtualChildren(v, &source, 4));
        QCOMPARE(v.checkState(), Qt::PartiallyChecked);
        QVERIFY(v.setExpanded(true));
        QVERIFY(f.Show());
        QCOMPARE(f.States(), QStringLiteral("v~ r0- r1+ r2- r3- b-"));
        // One large branch: the toggle asks the source nothing and makes no record.
        QVERIFY(f.tree->setVirtualChildren(v, &source, 0));
        for (int i = 4; i < 100000; ++i)
            source.rows.push_back(coretreetest::TableSource::Make(QStringLiteral("r%1").arg(i)));
        QVERIFY(f.tree->setVirtualChildren(v, &source, 100000));
        QCOMPARE(v.checkState(), Qt::PartiallyChecked);
        source.answers = 0;
        QVERIFY(v.setChecked(true));
        QCOMPARE(source.answers, 0);
        QCOMPARE(v.data_ptr()->children->Records(), std::size_t{0});
        QCOMPARE(f.tree->nodeAtRow(5000).checkState(), Qt::Checked);
        // A row the user toggles leaves the parent partly checked.
        QTest::mouseClick(f.Viewport(), Qt::LeftButton, {},
                          f.At(f.tree->nodeAtRow(2), TreeView::HitCheckBox));
        QCOMPARE(f.tree->nodeAtRow(2).checkState(), Qt::Unchecked);
        QCOMPARE(v.checkState(), Qt::PartiallyChecked);
        QVERIFY(f.tree->nodeAtRow(2).setChecked(true));
        QCOMPARE(v.checkState(), Qt::Checked);
        // The source answers anew: its answers show.
        source.rows.resize(3);
        source.rows[1].checkState = Qt::Unchecked;
        QVERIFY(f.tree->resetVirtualRows(v, 3));
        QCOMPARE(v.checkState(), Qt::Unchecked);
        source.rows[0].checkState = Qt::Checked;
        QVERIFY(f.tree->changeVirtualRows(v, 0, 1));
        QCOMPARE(v.checkState(), Qt::PartiallyChecked);
        source.rows.resize(1);
        QVERIFY(f.tree->removeVirtualRows(v, 1, 2));
        QCOMPARE(v.checkState(), Qt::Checked);
    }

    // A branch given to a source below a parent: the parent counts the branch's state once.
    void virtualBranchBelowAParent() {
        Fixture f(QStringLiteral("A(V W)"));
        coretreetest::TableSource source({"r0", "r1"});
        for (auto& row : source.rows)
            row.checkState = Qt::Checked;
        QVERIFY(f.N("w").setChecked(true));
        QVERIFY(f.tree->setVirtualChildren(f.N("v"), &source, 2));
        QCOMPARE(f.States(), QStringLiteral("a+ v+ r0+ r1+ w+"));
        QVERIFY(f.N("w").setChecked(false));
        QCOMPARE(f.N("a").checkState(), Qt::PartiallyChecked);
        QVERIFY(f.tree->setVirtualChildren(f.N("v"), &source, 0));
        QVERIFY(f.N("v").setChecked(false));
        QCOMPARE(f.N("a").checkState(), Qt::Unchecked);
    }

    // Switching the mode keeps what each node shows.
    void switchMode() {
        Fixture f;
        f.tree->setCheckMode(TreeView::IndependentChecks);
        f.Apply({"x=+", "y=+", "a2=+"});
        f.tree->setCheckMode(TreeView::LinkedChecks);
        QCOMPARE(f.States(), QStringLiteral("a~ a1+ x+ y+ a2- z- b-"));
        f.Apply({"a=+", "x=-"});
        f.tree->setCheckMode(TreeView::IndependentChecks);
        QCOMPARE(f.States(), QStringLiteral("a~ a1~ x- y+ a2+ z+ b-"));
        f.Apply({"a=+"});
        QCOMPARE(f.States(), QStringLiteral("a+ a1~ x- y+ a2+ z+ b-"));
    }

    // A handler of checkStateChanged() that destroys the tree or removes nodes ends the toggle
    // quietly: no later signal, no nodeCheckToggled().
    void handlerEndsToggle_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("destroys the tree") << true;
        QTest::newRow("removes the nodes") << false;
    }
    void handlerEndsToggle() {
        QFETCH(bool, destroy);
        Fixture f;
        QVERIFY(f.Show());
        bool toggled = false;
        QObject::connect(f.tree, &TreeView::nodeCheckToggled, f.tree, [&toggled] { toggled = true; });
        f.onChange = [&f, destroy](const Node&, Qt::CheckState) {
            if (destroy)
                delete f.tree.data();
            else
                f.N("a").remove();
        };
        f.Click(f.At(f.N("x"), TreeView::HitCheckBox));
        QCOMPARE(f.signals_, QStringList{"x+"});
        QVERIFY(!toggled);
        QCOMPARE(f.tree.isNull(), destroy);
        if (!destroy)
            QCOMPARE(f.States(), QStringLiteral("b-"));
    }

    // The three states paint three different boxes: the style's (State_NoChange for partial) and
    // the tree's own, left to right and right to left.
    void paintsThreeStates_data() {
        QTest::addColumn<bool>("ownColours");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("style") << false << false;
        QTest::newRow("style, right to left") << false << true;
        QTest::newRow("own colours") << true << false;
        QTest::newRow("own colours, right to left") << true << true;
    }
    void paintsThreeStates() {
        QFETCH(bool, ownColours);
        QFETCH(bool, rightToLeft);
        Fixture f(QStringLiteral("Leaf"));
        f.tree->setCheckMode(TreeView::IndependentChecks);
        if (ownColours)
            f.tree->setButtonColor(QColor(0x20, 0x40, 0xa0));
        if (rightToLeft)
            f.tree->setLayoutDirection(Qt::RightToLeft);
        QVERIFY(f.Show());
        const Node leaf = f.N("leaf");
        QList<QImage> boxes;
        for (const Qt::CheckState s : {Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked}) {
            QVERIFY(leaf.setCheckState(s));
            const QRect box = f.tree->partRect(leaf, TreeView::HitCheckBox);
            QVERIFY(!box.isEmpty());
            boxes << f.Viewport()->grab(box).toImage();
        }
        QVERIFY(boxes[0] != boxes[1]);
        QVERIFY(boxes[1] != boxes[2]);
        QVERIFY(boxes[0] != boxes[2]);
    }

    // A model shown through the adapter: partial states show as partial, and Space steps an item's
    // state as QTreeView does over the same model: through all three states with
    // Qt::ItemIsUserTristate, else between Checked and Unchecked (a partly checked item to
    // Checked). LinkedChecks does not link a model's rows.
    void modelStatesAsQTreeView() {
        const auto makeModel = [](QStandardItemModel& m) {
            const Qt::CheckState states[] = {Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked,
                                             Qt::PartiallyChecked};
            for (int i = 0; i < 4; ++i) {
                auto* item = new QStandardItem(QStringLiteral("Item %1").arg(i));
                item->setCheckable(true);
                item->setUserTristate(i < 2);
                item->setCheckState(states[i]);
                m.appendRow(item);
            }
            m.item(0)->appendRow(new QStandardItem(QStringLiteral("Child")));
        };
        QStandardItemModel ours;
        QStandardItemModel theirs;
        makeModel(ours);
        makeModel(theirs);
        Fixture f(QString{});
        f.tree->setModel(&ours);
        QVERIFY(f.Show());
        QCOMPARE(f.tree->nodeAtRow(1).checkState(), Qt::PartiallyChecked);
        QCOMPARE(f.tree->nodeAtRow(3).checkState(), Qt::PartiallyChecked);
        QTreeView view;
        view.setModel(&theirs);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const auto states = [](const QStandardItemModel& m, int row) {
            return m.item(row)->checkState();
        };
        for (int row = 0; row < 4; ++row) {
            f.tree->setCurrentNode(f.tree->nodeAtRow(row));
            view.setCurrentIndex(theirs.index(row, 0));
            for (int press = 0; press < 3; ++press) {
                QTest::keyClick(f.tree, Qt::Key_Space);
                QTest::keyClick(&view, Qt::Key_Space);
                QCOMPARE(states(ours, row), states(theirs, row));
                QCOMPARE(f.tree->nodeAtRow(row).checkState(), states(theirs, row));
            }
        }
        // The parent row keeps the model's state whatever its child's.
        QCOMPARE(f.tree->nodeAtRow(0).checkState(), states(theirs, 0));
    }
};

QTEST_MAIN(CoreChecks)
#include "tst_corechecks.moc"
