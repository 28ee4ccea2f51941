// The fuzzer's run: the table of operations, the loop that draws them, the views it makes and
// replaces when one is deleted, and the reporting of a disagreement.

#include "treefuzzer.h"

#include <QApplication>
#include <QStyleHints>
#include <QTest>
#include <cstdio>

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

using OpRun = void (TreeFuzzer::*)();
struct OpInfo {
    const char* name;
    double weight;
    OpRun run;
};

// Every operation with its default weight. The names are those of FUZZ_WEIGHTS and of the trail.
const OpInfo kOps[] = {
    // The node store through the public API.
    {"insert", 8, &TreeFuzzer::OpInsert},
    {"add", 8, &TreeFuzzer::OpAdd},
    {"remove", 3, &TreeFuzzer::OpRemove},
    {"removeChildren", 1.2, &TreeFuzzer::OpRemoveChildren},
    {"clear", 0.25, &TreeFuzzer::OpClear},
    {"setText", 2, &TreeFuzzer::OpSetText},
    {"setExpanded", 6, &TreeFuzzer::OpSetExpanded},
    {"setChildrenOnDemand", 3, &TreeFuzzer::OpSetOnDemand},
    {"setSelected", 3, &TreeFuzzer::OpSetSelected},
    {"setSelectionMode", 1.5, &TreeFuzzer::OpSelectionMode},
    {"select", 3, &TreeFuzzer::OpSelect},
    {"selectRanges", 2, &TreeFuzzer::OpSelectRanges},
    {"setCurrentNode", 2, &TreeFuzzer::OpSetCurrent},
    {"selectAll", 0.7, &TreeFuzzer::OpSelectAll},
    {"clearSelection", 0.7, &TreeFuzzer::OpClearSelection},
    {"saveRestore", 1, &TreeFuzzer::OpSaveRestore},
    {"damagedState", 0.7, &TreeFuzzer::OpDamagedState},
    {"setChecked", 1.5, &TreeFuzzer::OpSetChecked},
    {"checkStates", 2, &TreeFuzzer::OpCheckStates},
    {"ensureVisible", 2, &TreeFuzzer::OpEnsureVisible},
    {"format", 3, &TreeFuzzer::OpFormat},
    {"setting", 5, &TreeFuzzer::OpSetting},
    {"imageSource", 1.5, &TreeFuzzer::OpImageSource},
    {"find", 1, &TreeFuzzer::OpFind},
    {"probe", 2, &TreeFuzzer::OpProbe},
    {"resize", 1, &TreeFuzzer::OpResize},
    {"paint", 3, &TreeFuzzer::OpPaint},
    {"processEvents", 4, &TreeFuzzer::OpProcessEvents},
    {"replaceView", 0.1, &TreeFuzzer::OpReplaceView},
    {"otherTree", 1, &TreeFuzzer::OpOtherTree},
    // The calls of Qt's tree views, and the layout direction.
    {"edit", 2, &TreeFuzzer::OpEdit},
    {"expandAll", 1, &TreeFuzzer::OpExpandAll},
    {"collapseAll", 0.5, &TreeFuzzer::OpCollapseAll},
    {"expandRecursively", 2, &TreeFuzzer::OpExpandRecursively},
    {"expandToDepth", 1, &TreeFuzzer::OpExpandToDepth},
    {"scrollTo", 3, &TreeFuzzer::OpScrollTo},
    {"keyboardSearch", 2, &TreeFuzzer::OpKeyboardSearch},
    {"findNext", 2, &TreeFuzzer::OpFindNext},
    {"layoutDirection", 1.5, &TreeFuzzer::OpLayoutDirection},
    // Input as the user gives it.
    {"click", 12, &TreeFuzzer::OpClick},
    {"pressOrRelease", 2, &TreeFuzzer::OpPressOrRelease},
    {"doubleClick", 4, &TreeFuzzer::OpDoubleClick},
    {"move", 5, &TreeFuzzer::OpMove},
    {"dragGesture", 3, &TreeFuzzer::OpDragGesture},
    {"wheel", 3, &TreeFuzzer::OpWheel},
    {"key", 12, &TreeFuzzer::OpKey},
    {"typeAhead", 3, &TreeFuzzer::OpTypeAhead},
    {"labelEdit", 8, &TreeFuzzer::OpLabelEdit},
    {"focus", 3, &TreeFuzzer::OpFocus},
    {"scroll", 2, &TreeFuzzer::OpScroll},
    {"toolTip", 1, &TreeFuzzer::OpToolTip},
    {"contextMenu", 1, &TreeFuzzer::OpContextMenu},
    {"externalDrag", 2, &TreeFuzzer::OpExternalDrag},
    {"accessibility", 1.5, &TreeFuzzer::OpAccessibility},
    {"filter", 2, &TreeFuzzer::OpFilter},
};

// The operations whose effect on the selection is the tree's to decide: the user's gestures, and
// the calls that act as they do. After them the reference takes the tree's selection.
bool LeavesSelectionToTree(const char* name) {
    static const char* const kNames[] = {
        "click",       "pressOrRelease", "doubleClick",   "move",           "dragGesture", "wheel",
        "key",         "typeAhead",      "labelEdit",     "focus",          "scroll",      "toolTip",
        "contextMenu", "externalDrag",   "accessibility", "keyboardSearch", "edit",        "checkStates"};
    for (const char* n : kNames)
        if (qstrcmp(n, name) == 0)
            return true;
    return false;
}

const int kLabelEditOp = [] {
    for (int i = 0; i < int(std::size(kOps)); ++i)
        if (qstrcmp(kOps[i].name, "labelEdit") == 0)
            return i;
    return 0;
}();

} // namespace

QString FuzzStats::Describe() const {
    return QStringLiteral(
               "%1 ops, %2 checks (%3 right to left), %4 signals, %5 reactions, %6 nodes added, %7 "
               "drags, %8 label editors, %9 calls made by code, %10 activations, %11 views deleted "
               "(%12 inside handlers)")
        .arg(ops)
        .arg(checks)
        .arg(rightToLeftChecks)
        .arg(signalsRaised)
        .arg(reactions)
        .arg(nodesAdded)
        .arg(drags)
        .arg(labelEdits)
        .arg(codeCalls)
        .arg(activations)
        .arg(viewsDeleted)
        .arg(viewsDeletedInHandlers);
}

std::vector<WeightTable::Entry> TreeFuzzer::DefaultOpWeights() {
    std::vector<WeightTable::Entry> entries;
    for (const OpInfo& op : kOps)
        entries.push_back({QString::fromLatin1(op.name), op.weight});
    return entries;
}

bool TreeFuzzer::ValidateWeights(const FuzzOptions& options, QString* error) {
    WeightTable ops(DefaultOpWeights());
    WeightTable reactions(DefaultReactionWeights());
    return ops.Override(options.opWeights, error) && reactions.Override(options.reactionWeights, error);
}

TreeFuzzer::TreeFuzzer(const FuzzOptions& options)
    : m_options(options), m_dice(options.seed), m_ops(DefaultOpWeights()),
      m_reactions(DefaultReactionWeights()) {
    QString error;
    m_ops.Override(options.opWeights, &error);
    m_reactions.Override(options.reactionWeights, &error);
    if (!options.deleteInHandlers)
        m_reactions.Set(QStringLiteral("deleteView"), 0);

    // Timers that run on the wall clock would make a replay depend on the machine's speed: the
    // second click's label edit starts at the next turn of the event loop, and type-ahead either
    // always or never extends its prefix, as the seed decides.
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(0);
    QGuiApplication::styleHints()->setKeyboardInputInterval(m_dice.Chance(0.5) ? 0 : 1 << 30);

    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("fuzzWindow"));
    m_window->resize(660, 480);
    m_otherWidget = new QLineEdit(m_window.get());
    m_otherWidget->setObjectName(QStringLiteral("otherWidget"));
    m_otherWidget->setGeometry(440, 10, 200, 28);
    m_otherTree = new TreeView(m_window.get());
    m_otherTree->setObjectName(QStringLiteral("otherTree"));
    m_otherTree->setGeometry(440, 50, 200, 200);
    // The user never reaches it: it has no handlers to follow what input would do to it.
    m_otherTree->setFocusPolicy(Qt::NoFocus);
    // Its only signal the fuzzer causes: a fetch, which clears the node's mark.
    QObject::connect(m_otherTree, &TreeView::fetchChildren, m_otherTree,
                     [this](Node node) { m_otherRef.SetOnDemand(node, false); });
}

TreeFuzzer::~TreeFuzzer() {
    m_closing = true;
    // The trees go before the image sources they may still use.
    m_window.reset();
    m_sources.clear();
}

void TreeFuzzer::Say(const QString& text) {
    m_trail.Append(text, m_options.trace);
}

bool TreeFuzzer::Expect(bool ok, int line, const QString& what) {
    if (!ok && m_failure.isEmpty())
        m_failure = QStringLiteral("treefuzzer line %1: %2").arg(line).arg(what);
    return ok;
}

QString TreeFuzzer::Label(const Node& node) const {
    if (node.isNull())
        return QStringLiteral("null");
    if (const ReferenceTree::Entry* e = m_ref.Find(node))
        return QStringLiteral("#%1").arg(e->serial);
    if (const ReferenceTree::Entry* e = m_otherRef.Find(node))
        return QStringLiteral("other#%1").arg(e->serial);
    if (const ReferenceTree::Removed* r = m_ref.FindRemoved(node))
        return QStringLiteral("removed#%1").arg(r->serial);
    if (const ReferenceTree::Removed* r = m_otherRef.FindRemoved(node))
        return QStringLiteral("removed-other#%1").arg(r->serial);
    return QStringLiteral("unknown");
}

QLineEdit* TreeFuzzer::Editor() const {
    if (!Alive())
        return nullptr;
    for (QLineEdit* e : m_view->viewport()->findChildren<QLineEdit*>(
             QStringLiteral("ondoTreeViewLabelEditor"), Qt::FindDirectChildrenOnly))
        if (e->isVisible())
            return e;
    return nullptr;
}

void TreeFuzzer::CreateView() {
    auto* view =
        new FuzzTree(m_window.get(), [this](QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred) {
            return ScriptedDrag(drag, actions, preferred);
        });
    view->setObjectName(QStringLiteral("fuzzTree"));
    view->setGeometry(0, 0, m_dice.Between(120, 420), m_dice.Between(60, 460));
    m_view = view;
    // A new view starts from a random state, set before its handlers listen.
    for (int i = m_dice.Below(6); i > 0; --i)
        ApplyRandomSetting();
    if (!m_sources.empty() && m_dice.Chance(0.5))
        view->setImageSource(m_dice.Pick(m_sources).get());
    for (int i = m_dice.Below(40); i > 0; --i)
        AddRandomNode(m_dice.Chance(0.3) ? Node() : PickLive(), m_dice.Chance(0.3));
    // Half the views select as the user chooses, from the start.
    const auto mode = m_dice.Chance(0.5) ? TreeView::SingleSelection : PickMode();
    view->setSelectionMode(mode);
    m_ref.SetMode(mode);
    Connect(view);
    view->show();
    if (m_dice.Chance(0.7))
        view->setFocus();
    Say(QStringLiteral("new view %1x%2 with %3 nodes")
            .arg(view->width())
            .arg(view->height())
            .arg(m_ref.Size()));
}

void TreeFuzzer::AfterViewGone() {
    // Every node of the destroyed tree is removed, and keeps what it had.
    for (const ReferenceTree::Entry* e : m_ref.Nodes()) {
        const Node& n = e->handle;
        if (!FUZZ_EXPECT(n.isRemoved() && n.tree() == nullptr && n.parent().isNull() && n.childCount() == 0,
                         QStringLiteral("node %1 of a destroyed tree is not removed").arg(Label(n))))
            return;
        if (!FUZZ_EXPECT(n.text() == e->text && n.key() == e->key,
                         QStringLiteral("node %1 of a destroyed tree lost its text or key").arg(Label(n))))
            return;
    }
    m_ref.Clear();
    m_ref.SetMode(TreeView::SingleSelection);
    m_ref.SetLinked(false);          // a new view starts with independent checks
    m_filterKind = FilterKind::None; // a new view has no filter
    m_filterMode = TreeView::FilterKeepAncestors;
    m_deletionPending = false;
    m_buttons = Qt::NoButton; // the window system's view of the buttons starts over with the new view
}

bool TreeFuzzer::Run() {
    m_trail.Begin(m_options.seed, m_options.ops);
    std::printf("tst_fuzztree: seed %u, %d ops%s\n", m_options.seed, m_options.ops,
                m_options.deleteInHandlers ? "" : ", no view deletion in handlers");
    if (m_options.trace)
        std::printf("  ops: %s\n  reactions: %s\n", qPrintable(m_ops.Describe()),
                    qPrintable(m_reactions.Describe()));
    std::fflush(stdout);

    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return Expect(false, __LINE__, QStringLiteral("the window was never exposed"));
    m_trail.Note(-1, QStringLiteral("setup"), m_options.trace);
    for (int i = 0; i < 8; ++i)
        m_otherRef.Insert(
            m_otherTree->addNode(Node(), QStringLiteral("o%1").arg(i), QStringLiteral("Other %1").arg(i)),
            Node(), -1, QStringLiteral("o%1").arg(i), QStringLiteral("Other %1").arg(i));
    CreateView();
    if (m_selectionUncertain)
        AdoptSelection();

    for (int i = 0; i < m_options.ops && m_failure.isEmpty(); ++i) {
        // An open label editor draws the operations on it half the time, so that each way of
        // ending an edit is taken often, not only the ones other operations take by chance.
        const int op = Editor() && m_dice.Chance(0.5) ? kLabelEditOp : m_ops.Draw(m_dice);
        if (op < 0)
            return Expect(false, __LINE__, QStringLiteral("every operation's weight is 0"));
        m_trail.Note(i, QString::fromLatin1(kOps[op].name), m_options.trace);
        m_selectionUncertain = LeavesSelectionToTree(kOps[op].name);
        (this->*kOps[op].run)();
        ++m_stats.ops;
        if (!m_failure.isEmpty())
            break;
        if (!Alive()) {
            ++m_stats.viewsDeleted;
            AfterViewGone();
            if (!m_failure.isEmpty())
                break;
            CreateView();
        }
        // A new view's focus handlers may have made such a call too.
        if (m_selectionUncertain)
            AdoptSelection();
        if (!m_failure.isEmpty())
            break;
        if (i % std::max(1, m_options.checkEvery) == 0 || i + 1 == m_options.ops)
            CheckAll();
    }
    if (!m_failure.isEmpty()) {
        m_trail.Print("check failed");
        std::fprintf(stderr, "%s\n", qPrintable(m_failure));
        return false;
    }
    std::printf("tst_fuzztree: seed %u passed: %s\n", m_options.seed, qPrintable(m_stats.Describe()));
    std::fflush(stdout);
    return true;
}

} // namespace fuzz
