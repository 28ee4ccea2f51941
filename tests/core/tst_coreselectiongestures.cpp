// The mouse and keyboard selection gestures of the modes that select many nodes, run with real
// input on a shown tree. Where the tree follows Qt's item views, each script runs on a QTreeView
// over a QStandardItemModel of the same shape too, and after every step the selected rows and the
// current row must be the same in both; the tree's selectionChanged(), currentNodeChanged() and
// selectedNodeChanged() must tell exactly the changes each step made. Then what the tree does of
// its own (check boxes, single expand, history style, label editing, drags of many nodes), and
// handlers that destroy the tree, remove nodes or run a nested loop from the selection's signals.

#include <OndoTreeView/treeview.h>

#include "core/coretreetest.h"
#include "core/tablesource.h"
#include <QDrag>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

#include <QtTest>
#include <functional>
#include <set>

using namespace OndoTreeView;
using coretreetest::TreeWindow;

namespace {

using Rows = std::set<int>;

// A tree whose drags end at once, as if dropped nowhere; it writes down what each drag carried.
class DragTree : public TreeView {
public:
    int drags = 0;

protected:
    Qt::DropAction execDrag(QDrag*, Qt::DropActions, Qt::DropAction) override {
        ++drags;
        return Qt::IgnoreAction;
    }
};

// The shape both views show: Alpha (open: Apple, Apricot), Beta (closed: Banana), Gamma, Delta,
// Epsilon; shown rows 0 to 6.
struct Shape {
    const char* key;
    const char* text;
    const char* parent;
};
constexpr Shape kShape[] = {{"a", "Alpha", nullptr}, {"a1", "Apple", "a"},     {"a2", "Apricot", "a"},
                            {"b", "Beta", nullptr},  {"b1", "Banana", "b"},    {"c", "Gamma", nullptr},
                            {"d", "Delta", nullptr}, {"e", "Epsilon", nullptr}};
constexpr int kRows = 7;
const QSize kSize(300, 300);

// One step of a script, as written in the tables: an optional modifier prefix ("C-" Ctrl, "S-"
// Shift, "CS-" both), then "click N", "click below", "press N", "press below", "release N",
// "sweep N M ..." (the pointer moves over those rows with the button held), "key K" (Down, Up,
// Home, End, PgUp, PgDn, Left, Right, Space, A) or "type X".
struct Step {
    QString op;
    Qt::KeyboardModifiers modifiers;
    QStringList args;
};

QList<Step> Parse(const QString& script) {
    QList<Step> steps;
    for (const QString& part : script.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Step step;
        QString op = words.takeFirst();
        const qsizetype dash = op.indexOf(QLatin1Char('-'));
        if (dash > 0) {
            const QString mods = op.left(dash);
            if (mods.contains(QLatin1Char('C')))
                step.modifiers |= Qt::ControlModifier;
            if (mods.contains(QLatin1Char('S')))
                step.modifiers |= Qt::ShiftModifier;
            op = op.mid(dash + 1);
        }
        step.op = op;
        step.args = words;
        steps << step;
    }
    return steps;
}

Qt::Key KeyNamed(const QString& name) {
    static const QHash<QString, Qt::Key> keys{{"Down", Qt::Key_Down},   {"Up", Qt::Key_Up},
                                              {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
                                              {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown},
                                              {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},
                                              {"Space", Qt::Key_Space}, {"A", Qt::Key_A}};
    return keys.value(name, Qt::Key_unknown);
}

// Sends one step to a view: `at` gives a row's point in the viewport (a row past the last: below
// the rows), `alive` whether the view is still there.
void Send(const Step& step, QWidget* view, QWidget* viewport, const std::function<QPoint(int)>& at,
          const std::function<bool()>& alive) {
    const auto row = [&](const QString& arg) {
        return arg == QLatin1String("below") ? kRows : arg.toInt();
    };
    if (step.op == QLatin1String("click")) {
        // A press and a release, the release only while the view is there.
        QTest::mousePress(viewport, Qt::LeftButton, step.modifiers, at(row(step.args.value(0))));
        if (alive())
            QTest::mouseRelease(viewport, Qt::LeftButton, step.modifiers, at(row(step.args.value(0))));
    } else if (step.op == QLatin1String("press")) {
        QTest::mousePress(viewport, Qt::LeftButton, step.modifiers, at(row(step.args.value(0))));
    } else if (step.op == QLatin1String("release")) {
        QTest::mouseRelease(viewport, Qt::LeftButton, step.modifiers, at(row(step.args.value(0))));
    } else if (step.op == QLatin1String("sweep")) {
        for (const QString& arg : step.args) {
            if (!alive())
                return;
            const QPoint pos = at(row(arg));
            QMouseEvent move(QEvent::MouseMove, pos, viewport->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                             step.modifiers);
            QCoreApplication::sendEvent(viewport, &move);
        }
    } else if (step.op == QLatin1String("key")) {
        QTest::keyClick(view, KeyNamed(step.args.value(0)), step.modifiers);
    } else if (step.op == QLatin1String("type")) {
        QTest::keyClick(view, step.args.value(0).at(0).toLatin1(), step.modifiers);
    } else {
        QFAIL(qPrintable("unknown step " + step.op));
    }
}

// The Qt side: a QTreeView of the same shape and size, uniform row heights, no header.
struct QtSide {
    QStandardItemModel model;
    QTreeView view;

    QtSide(QAbstractItemView::SelectionMode mode, bool drag) {
        QHash<QString, QStandardItem*> items;
        for (const Shape& s : kShape) {
            auto* item = new QStandardItem(QString::fromLatin1(s.text));
            items.insert(QString::fromLatin1(s.key), item);
            if (s.parent)
                items.value(QString::fromLatin1(s.parent))->appendRow(item);
            else
                model.appendRow(item);
        }
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setSelectionMode(mode);
        view.setDragEnabled(drag);
        view.expand(model.index(0, 0));
        view.resize(kSize);
    }
    QModelIndex Index(int row) const {
        QModelIndex i = model.index(0, 0);
        for (int r = 0; r < row && i.isValid(); ++r)
            i = view.indexBelow(i);
        return i;
    }
    int RowOf(const QModelIndex& index) const {
        for (int r = 0; r < kRows; ++r)
            if (Index(r) == index)
                return r;
        return -1;
    }
    QPoint At(int row) const {
        if (row >= kRows)
            return {view.viewport()->width() / 2, view.viewport()->height() - 3};
        return view.visualRect(Index(row)).center();
    }
    Rows Selected() const {
        Rows rows;
        for (int r = 0; r < kRows; ++r)
            if (view.selectionModel()->isSelected(Index(r)))
                rows.insert(r);
        return rows;
    }
    int Current() const { return RowOf(view.currentIndex()); }
};

// The tree side, with the record of its selection signals since the last Take().
struct TreeSide : TreeWindow<DragTree> {
    QList<Node> nodes; // in the order of kShape
    // Each selectionChanged() as the rows it selected and deselected; each currentNodeChanged() as
    // the current and previous rows; each selectedNodeChanged() as its row.
    QList<std::pair<Rows, Rows>> changes;
    QList<std::pair<int, int>> currents;
    QList<int> userCurrents;

    explicit TreeSide(TreeView::SelectionMode mode, bool drag = false) : TreeWindow(kSize) {
        for (const Shape& s : kShape)
            nodes << tree->addNode(s.parent ? Find(QString::fromLatin1(s.parent)) : Node(),
                                   QString::fromLatin1(s.key), QString::fromLatin1(s.text));
        Find("a").setExpanded(true);
        tree->setSelectionMode(mode);
        if (drag)
            tree->setDragMode(TreeView::ManualDrag);
        QObject::connect(tree, &TreeView::selectionChanged, tree,
                         [this](const NodeSelection& selected, const NodeSelection& deselected) {
                             changes.append({RowsOf(selected), RowsOf(deselected)});
                         });
        QObject::connect(tree, &TreeView::currentNodeChanged, tree,
                         [this](const Node& now, const Node& before) {
                             currents.append({RowOf(now), RowOf(before)});
                         });
        QObject::connect(tree, &TreeView::selectedNodeChanged, tree,
                         [this](const Node& n) { userCurrents.append(RowOf(n)); });
    }
    Node Find(const QString& key) const {
        for (const Node& n : nodes)
            if (n.key() == key)
                return n;
        return {};
    }
    // A row's node; -1 (and "hidden") for a node not shown, -2 for none.
    int RowOf(const Node& n) const {
        if (n.isNull())
            return -2;
        for (int r = 0; r < kRows; ++r)
            if (tree->nodeAtRow(r) == n)
                return r;
        return -1;
    }
    Rows RowsOf(const NodeSelection& ranges) const {
        Rows rows;
        for (const NodeRange& range : ranges)
            for (int p = range.first; p <= range.last; ++p)
                rows.insert(RowOf(range.parent.isNull() ? tree->topLevelNode(p) : range.parent.child(p)));
        return rows;
    }
    QPoint At(int row) const {
        if (row >= kRows)
            return {Viewport()->width() / 2, Viewport()->height() - 3};
        return coretreetest::Centre(*tree, tree->nodeAtRow(row));
    }
    Rows Selected() const {
        Rows rows;
        for (const Node& n : nodes)
            if (tree->isSelected(n))
                rows.insert(RowOf(n));
        return rows;
    }
    int Current() const {
        const Node n = tree->currentNode();
        return n.isNull() ? -2 : RowOf(n);
    }
    void Forget() {
        changes.clear();
        currents.clear();
        userCurrents.clear();
    }
};

// Whether the signals the tree raised during one step tell the change from `before` (selected
// rows, current row) to the tree's state now; says what is wrong otherwise.
QString SignalsTell(const TreeSide& t, Rows selected, int current) {
    for (const auto& [added, removed] : t.changes) {
        for (int r : added)
            if (!selected.insert(r).second)
                return QStringLiteral("row %1 reported selected twice").arg(r);
        for (int r : removed)
            if (!selected.erase(r))
                return QStringLiteral("row %1 reported deselected while not selected").arg(r);
    }
    if (selected != t.Selected())
        return QStringLiteral("the reported changes do not add up to the selection");
    for (const auto& [now, before] : t.currents) {
        if (before != current)
            return QStringLiteral("currentNodeChanged() from %1, but %2 was current")
                .arg(before)
                .arg(current);
        current = now;
    }
    if (current != t.Current())
        return QStringLiteral("the current node changed unreported");
    if (t.userCurrents.size() != t.currents.size() ||
        (!t.userCurrents.isEmpty() && t.userCurrents.last() != t.Current()))
        return QStringLiteral("selectedNodeChanged() does not follow the user's moves");
    return {};
}

QString Describe(const Rows& rows) {
    QStringList out;
    for (int r : rows)
        out << QString::number(r);
    return out.join(QLatin1Char(' '));
}

const char* ModeName(TreeView::SelectionMode mode) {
    switch (mode) {
    case TreeView::NoSelection:
        return "none";
    case TreeView::SingleSelection:
        return "single";
    case TreeView::MultiSelection:
        return "multi";
    case TreeView::ExtendedSelection:
        return "extended";
    case TreeView::ContiguousSelection:
        return "contiguous";
    }
    return "?";
}

// What a hostile handler of the selection's signals does, once.
enum class Hostile { DeleteTree, RemoveNodes, ClearTree, NestedLoop };

} // namespace

class TestCoreSelectionGestures : public QObject {
    Q_OBJECT

private slots:
    // Every gesture, in each mode that selects many, against QTreeView.
    void likeQTreeView_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QString>("script");
        const QList<std::tuple<const char*, bool, const char*>> scripts{
            {"shift+click across levels", false, "click 1, S-click 4, S-click 2, S-click 0"},
            {"ctrl+click toggles and moves the anchor", false,
             "click 1, C-click 4, S-click 6, S-click 5, C-click 1, S-click 2, C-click 2"},
            {"ctrl+shift+click adds a range", false, "click 1, CS-click 3, C-click 5, CS-click 6"},
            {"shift+click without an anchor", false, "S-click 2"},
            {"shift and ctrl with the arrows", false,
             "click 1, S-key Down, S-key Down, S-key Up, C-key Down, C-key Down, S-key Down, CS-key Down, "
             "S-key Up"},
            {"ctrl+space and space", false,
             "click 1, C-key Down, C-key Space, S-key Down, C-key Down, C-key Space, C-key Space"},
            {"home, end and pages", false,
             "click 2, key Down, key End, S-key PgUp, S-key End, key Home, S-key PgDn"},
            {"left and right", false, "click 2, S-key Left, key Down, S-key Right, C-key Left"},
            {"ctrl+a, then a click below the rows", false, "click 2, C-key A, click below, click 3, C-key A"},
            {"type-ahead", false, "click 1, C-click 3, type d, S-click 6"},
            {"type-ahead among the selected", false, "click 1, C-click 4, type g"},
            {"a press on one of several selected", false,
             "click 1, C-click 3, C-click 5, press 3, release 3"},
            {"a press on one of several selected, dragging on", true,
             "click 1, C-click 3, C-click 5, press 3, release 3"},
            {"a sweep", false,
             "click 0, press 1, sweep 2 3 4, sweep 2, release 2, C-press 5, C-sweep 6, C-release 6"},
            {"a sweep from below the rows, dragging on", true,
             "click 0, press below, sweep 6 5 4, release 4"},
            {"a sweep from below the rows", false, "click 0, C-click 2, press below, sweep 5 4, release 4"},
            {"shift after ctrl+a replaces it", false, "C-key A, S-click 3, S-key Down"},
            {"a ctrl sweep from a selected node", false,
             "click 1, C-click 5, C-press 3, C-sweep 4 5, C-release 5, S-click 6"},
            {"a range over a branch opened by Right", false,
             "click 3, key Right, S-key Down, S-key Down, click 2, S-click 5"},
            {"a range over a collapsed branch", false,
             "click 0, key Left, S-click 3, C-key Right, S-key Down"},
        };
        for (const TreeView::SelectionMode mode : {TreeView::ExtendedSelection, TreeView::MultiSelection,
                                                   TreeView::ContiguousSelection, TreeView::NoSelection})
            for (const auto& [name, drag, script] : scripts)
                QTest::addRow("%s: %s", ModeName(mode), name)
                    << int(mode) << drag << QString::fromLatin1(script);
    }

    void likeQTreeView() {
        QFETCH(int, mode);
        QFETCH(bool, drag);
        QFETCH(QString, script);
        QtSide qt(QAbstractItemView::SelectionMode(mode), drag);
        qt.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qt.view));
        TreeSide t(TreeView::SelectionMode(mode), drag);
        QVERIFY(t.Show());
        // Qt's view makes its first row current when it takes the focus; the tree starts there too.
        qt.view.selectionModel()->setCurrentIndex(qt.Index(0), QItemSelectionModel::NoUpdate);
        t.tree->setCurrentNode(t.tree->nodeAtRow(0));
        for (const Step& step : Parse(script)) {
            const QString what = step.op + QLatin1Char(' ') + step.args.join(QLatin1Char(' '));
            const Rows before = t.Selected();
            const int current = t.Current();
            t.Forget();
            Send(
                step, &qt.view, qt.view.viewport(), [&](int r) { return qt.At(r); }, [] { return true; });
            Send(
                step, t.tree, t.Viewport(), [&](int r) { return t.At(r); }, [&] { return !t.tree.isNull(); });
            QCoreApplication::processEvents();
            QVERIFY2(t.Selected() == qt.Selected(),
                     qPrintable(QStringLiteral("after %1: selected %2, QTreeView %3")
                                    .arg(what, Describe(t.Selected()), Describe(qt.Selected()))));
            QVERIFY2(t.Current() == qt.Current(),
                     qPrintable(QStringLiteral("after %1: current %2, QTreeView %3")
                                    .arg(what)
                                    .arg(t.Current())
                                    .arg(qt.Current())));
            const QString wrong = SignalsTell(t, before, current);
            QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("after %1: %2").arg(what, wrong)));
        }
    }

    // What the tree does of its own in the modes that select many.
    void ownGestures_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<std::function<void(TreeSide&)>>("setUp");
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::function<void(TreeSide&)>>("check");
        const auto none = [](TreeSide&) {
        };
        // Space toggles a check box in every mode; Ctrl+Space then still toggles the selection.
        QTest::newRow("space on a check box")
            << int(TreeView::ExtendedSelection)
            << std::function<void(TreeSide&)>([](TreeSide& t) { t.tree->setCheckBoxes(true); })
            << QString("click 3, key Space, C-key Down, C-key Space")
            << std::function<void(TreeSide&)>([](TreeSide& t) {
                   QVERIFY(t.Find("b").isChecked());
                   QVERIFY(!t.Find("c").isChecked());
                   QCOMPARE(t.Selected(), (Rows{3, 4}));
               });
        QTest::newRow("space on a check box, multi")
            << int(TreeView::MultiSelection)
            << std::function<void(TreeSide&)>([](TreeSide& t) { t.tree->setCheckBoxes(true); })
            << QString("click 3, key Space") << std::function<void(TreeSide&)>([](TreeSide& t) {
                   QVERIFY(t.Find("b").isChecked());
                   QCOMPARE(t.Selected(), (Rows{3}));
               });
        // Single expand follows the node clicked, whatever the click selects.
        QTest::newRow("single expand acts on the node ctrl+clicked")
            << int(TreeView::ExtendedSelection)
            << std::function<void(TreeSide&)>([](TreeSide& t) { t.tree->setSingleExpand(true); })
            << QString("click 1, C-click 3") << std::function<void(TreeSide&)>([](TreeSide& t) {
                   QVERIFY(t.Find("b").isExpanded());
                   QVERIFY(!t.Find("a").isExpanded());
                   QVERIFY(
                       t.tree->isSelected(t.Find("a1"))); // hidden in the collapsed branch, still selected
                   QVERIFY(t.tree->isSelected(t.Find("b")));
                   QCOMPARE(t.tree->selectionCount(), 2);
               });
        QTest::newRow("history style toggles the node clicked")
            << int(TreeView::MultiSelection)
            << std::function<void(TreeSide&)>([](TreeSide& t) { t.tree->setHistoryStyle(true); })
            << QString("click 5, click 0") << std::function<void(TreeSide&)>([](TreeSide& t) {
                   QVERIFY(!t.Find("a").isExpanded());
                   QCOMPARE(t.Selected(), (Rows{0, 3}));
                   QCOMPARE(t.tree->currentNode(), t.Find("a"));
               });
        // The second click edits the caption only when its node is the only one selected.
        const auto editing = [](TreeSide& t) {
            t.tree->setLabelEditing(true);
        };
        const auto editor = [](TreeSide& t) {
            return t.tree->findChild<QLineEdit*>("ondoTreeViewLabelEditor");
        };
        QTest::newRow("second click, one node selected")
            << int(TreeView::ExtendedSelection) << std::function<void(TreeSide&)>(editing)
            << QString("click 3, click 3")
            << std::function<void(TreeSide&)>([=](TreeSide& t) { QTRY_VERIFY(editor(t)); });
        QTest::newRow("second click, several selected")
            << int(TreeView::ExtendedSelection) << std::function<void(TreeSide&)>(editing)
            << QString("click 1, C-click 3, click 3") << std::function<void(TreeSide&)>([=](TreeSide& t) {
                   QCOMPARE(t.Selected(), (Rows{3}));
                   // The timer of a second click would have run out by the time a double click is over.
                   QSignalSpy spy(t.tree.data(), &TreeView::labelEditRequested);
                   QVERIFY(!spy.wait(QApplication::doubleClickInterval() * 2));
                   QVERIFY(!editor(t));
               });
        // Collapsing keeps the selection below, and the collapsed node becomes current.
        QTest::newRow("collapsing a branch with selected nodes")
            << int(TreeView::ExtendedSelection) << std::function<void(TreeSide&)>(none)
            << QString("click 1, S-click 2, C-key Left, C-key Left")
            << std::function<void(TreeSide&)>([](TreeSide& t) {
                   QVERIFY(!t.Find("a").isExpanded());
                   QCOMPARE(t.tree->currentNode(), t.Find("a"));
                   QCOMPARE(t.tree->selectionCount(), 2);
                   QVERIFY(t.tree->isSelected(t.Find("a2")));
               });
    }

    void ownGestures() {
        QFETCH(int, mode);
        QFETCH(std::function<void(TreeSide&)>, setUp);
        QFETCH(QString, script);
        QFETCH(std::function<void(TreeSide&)>, check);
        TreeSide t{TreeView::SelectionMode(mode)};
        setUp(t);
        QVERIFY(t.Show());
        for (const Step& step : Parse(script))
            Send(
                step, t.tree, t.Viewport(), [&](int r) { return t.At(r); }, [&] { return !t.tree.isNull(); });
        check(t);
    }

    // The gestures over a virtual branch: ranges of its rows, however long, are ranges of
    // positions, and a sweep, Shift+End and Ctrl+A reach every row.
    void virtualRows() {
        constexpr int kCount = 100000;
        QStringList captions;
        for (int i = 0; i < kCount; ++i)
            captions << QStringLiteral("Row %1").arg(i);
        coretreetest::TableSource source(captions);
        TreeWindow<> w(kSize);
        const Node top = w.tree->addNode(Node(), "top", "Top");
        const Node after = w.tree->addNode(Node(), "after", "After");
        QVERIFY(w.tree->setVirtualChildren(top, &source, kCount));
        top.setExpanded(true);
        w.tree->setSelectionMode(TreeView::ExtendedSelection);
        QVERIFY(w.Show());
        const auto at = [&](int row) {
            return coretreetest::Centre(*w.tree, w.tree->nodeAtRow(row));
        };
        QTest::mouseClick(w.Viewport(), Qt::LeftButton, {}, at(2));
        QTest::mouseClick(w.Viewport(), Qt::LeftButton, Qt::ShiftModifier, at(5));
        QCOMPARE(w.tree->selection(), (NodeSelection{{top, 1, 4}}));
        QTest::mousePress(w.Viewport(), Qt::LeftButton, {}, at(1));
        w.Move(at(0), Qt::LeftButton);
        QTest::mouseRelease(w.Viewport(), Qt::LeftButton, {}, at(0));
        QCOMPARE(w.tree->selection(), (NodeSelection{{Node(), 0, 0}, {top, 0, 0}}));
        w.Key(w.tree, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(w.tree->currentNode(), after);
        // From the anchor, the row pressed: the sweep's own range gives way to the new one.
        QCOMPARE(w.tree->selectionCount(), kCount + 1);
        QCOMPARE(w.tree->selection(), (NodeSelection{{top, 0, kCount - 1}, {Node(), 1, 1}}));
        w.Key(w.tree, Qt::Key_Home);
        w.Key(w.tree, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w.tree->selectionCount(), kCount + 2);
        // Every row is asked for only as it is shown: the selection asked for none of the others.
        QVERIFY(source.answers < 1000);
    }

    // A drag takes every selected node in display order when it starts on one of them, else the
    // pressed node alone; its data holds them all, a line each.
    void dragsCarryTheSelection_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("extended, three selected")
            << int(TreeView::ExtendedSelection) << QString("click 5, C-click 1, C-click 6") << 5
            << QStringList{"a1", "d", "e"};
        QTest::newRow("multi, across levels")
            << int(TreeView::MultiSelection) << QString("click 2, click 0") << 2 << QStringList{"a", "a2"};
        QTest::newRow("extended, a press on an unselected node selects it alone")
            << int(TreeView::ExtendedSelection) << QString("click 1, C-click 2, C-click 4, C-click 4") << 4
            << QStringList{"c"};
        QTest::newRow("single") << int(TreeView::SingleSelection) << QString("click 3") << 5
                                << QStringList{"d"};
    }

    void dragsCarryTheSelection() {
        QFETCH(int, mode);
        QFETCH(QString, script);
        QFETCH(int, from);
        QFETCH(QStringList, keys);
        TreeSide t(TreeView::SelectionMode(mode), true);
        QVERIFY(t.Show());
        for (const Step& step : Parse(script))
            Send(
                step, t.tree, t.Viewport(), [&](int r) { return t.At(r); }, [&] { return true; });
        QStringList carried;
        QString pressed;
        QString text;
        QByteArray data;
        QObject::connect(t.tree, &TreeView::dragStarting, t.tree, [&](DragStartEvent* e) {
            for (const Node& n : e->nodes())
                carried << n.key();
            pressed = e->node().key();
            text = e->mimeData()->text();
            data = e->mimeData()->data("application/x-ondo-treeview-node");
        });
        const QPoint at = t.At(from);
        QTest::mousePress(t.Viewport(), Qt::LeftButton, {}, at);
        t.Move(at + QPoint(0, QApplication::startDragDistance() + 2), Qt::LeftButton);
        QTest::mouseRelease(t.Viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(t.tree->drags, 1);
        QCOMPARE(carried, keys);
        QCOMPARE(pressed, t.tree->nodeAtRow(from).key());
        QStringList captions;
        for (const QString& key : keys)
            captions << t.Find(key).text();
        QCOMPARE(text, captions.join('\n'));
        QCOMPARE(QString::fromUtf8(data), keys.join('\n'));
    }

    // A handler of the selection's signals that destroys the tree, removes nodes or runs a nested
    // loop (in which the button comes up) ends the gesture quietly; a tree that is left holds no
    // removed node.
    void hostileHandlers_data() {
        QTest::addColumn<int>("hostile");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("gesture");
        const QList<std::pair<const char*, Hostile>> hostiles{{"delete the tree", Hostile::DeleteTree},
                                                              {"remove the nodes", Hostile::RemoveNodes},
                                                              {"clear the tree", Hostile::ClearTree},
                                                              {"nested loop", Hostile::NestedLoop}};
        // Each gesture, and whether it moves the current node (and so raises all three signals).
        const QList<std::tuple<const char*, const char*, const char*, bool>> gestures{
            {"shift+click", "click 1", "S-click 4", true},
            {"ctrl+click", "click 1", "C-click 4", true},
            {"shift+down", "click 1", "S-key Down", true},
            {"ctrl+space", "click 1, C-key Down", "C-key Space", false},
            {"ctrl+a", "click 1", "C-key A", false},
            {"sweep", "click 1", "press 2, sweep 3 4, release 4", true},
            {"release on one of several", "click 1, C-click 3, C-key Up", "press 3, release 3", true},
            {"type-ahead", "click 1", "type d", true},
        };
        const char* signalNames[] = {"selectionChanged", "currentNodeChanged", "selectedNodeChanged"};
        for (const auto& [hostileName, hostile] : hostiles)
            for (int signal = 0; signal < 3; ++signal)
                for (const auto& [name, setUp, gesture, movesCurrent] : gestures)
                    if (signal == 0 || movesCurrent)
                        QTest::addRow("%s in %s: %s", hostileName, signalNames[signal], name)
                            << int(hostile) << signal << QString(setUp) << QString(gesture);
    }

    void hostileHandlers() {
        QFETCH(int, hostile);
        QFETCH(int, signal);
        QFETCH(QString, setUp);
        QFETCH(QString, gesture);
        TreeSide t(TreeView::ExtendedSelection);
        QVERIFY(t.Show());
        const auto send = [&](const QString& script) {
            for (const Step& step : Parse(script)) {
                if (t.tree.isNull())
                    return;
                Send(
                    step, t.tree, t.Viewport(), [&](int r) { return t.At(r); },
                    [&] { return !t.tree.isNull(); });
            }
        };
        send(setUp);
        bool ran = false;
        QWidget* viewport = t.Viewport();
        const QPoint at = t.At(4);
        const auto handler = [&] {
            if (std::exchange(ran, true))
                return;
            switch (Hostile(hostile)) {
            case Hostile::DeleteTree:
                delete t.tree.data();
                break;
            case Hostile::RemoveNodes:
                for (const char* key : {"a1", "a2", "b", "c"})
                    t.Find(key).remove();
                break;
            case Hostile::ClearTree:
                t.tree->clear();
                break;
            case Hostile::NestedLoop: {
                QEventLoop loop;
                QMouseEvent* up = new QMouseEvent(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at),
                                                  Qt::LeftButton, Qt::NoButton, {});
                QCoreApplication::postEvent(viewport, up);
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                loop.exec();
                break;
            }
            }
        };
        if (signal == 0)
            QObject::connect(t.tree, &TreeView::selectionChanged, t.tree, handler);
        else if (signal == 1)
            QObject::connect(t.tree, &TreeView::currentNodeChanged, t.tree, handler);
        else
            QObject::connect(t.tree, &TreeView::selectedNodeChanged, t.tree, handler);
        send(gesture);
        QCoreApplication::processEvents();
        QVERIFY(ran);
        if (Hostile(hostile) == Hostile::DeleteTree) {
            QVERIFY(t.tree.isNull());
            return;
        }
        QVERIFY(!t.tree.isNull());
        for (const Node& n : t.tree->selectedNodes())
            QVERIFY(!n.isRemoved());
        QVERIFY(!t.tree->currentNode().isRemoved());
        // The tree still takes gestures.
        if (t.tree->topLevelNodeCount() > 0) {
            QTest::mouseClick(t.Viewport(), Qt::LeftButton, {}, t.At(0));
            QCOMPARE(t.tree->selectionCount(), 1);
            QCOMPARE(t.tree->currentNode(), t.tree->nodeAtRow(0));
        }
    }
};

QTEST_MAIN(TestCoreSelectionGestures)
#include "tst_coreselectiongestures.moc"
