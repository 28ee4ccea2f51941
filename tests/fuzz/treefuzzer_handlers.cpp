// The hostile handlers: one on every signal of the view. Each first checks what the signal says
// against the reference (a node it names is in the tree; expanded() comes after the node opened),
// then, at random, reacts as a careless program would: it removes nodes, clears the tree, deletes
// the view, adds nodes, marks a node on demand again, vetoes, changes the event, runs a nested
// event loop, moves the focus, changes a setting or makes one of the calls of Qt's tree views.
// Every reaction keeps the reference in step.

#include "fuzzinput.h"
#include "treefuzzer.h"

#include <QApplication>
#include <QMimeData>
#include <QTimer>

using OndoTreeView::DragStartEvent;
using OndoTreeView::KeyEvent;
using OndoTreeView::LabelEditEvent;
using OndoTreeView::Node;
using OndoTreeView::NodeEvent;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

// Nested reactions deeper than this do nothing, so that a fetch that expands a node that fetches
// ends.
constexpr int kMaxReactionDepth = 3;

enum Reaction {
    kRemoveSignalNode,
    kRemoveOther,
    kRemoveChildren,
    kClearTree,
    kDeleteView,
    kAddNodes,
    kMarkOnDemand,
    kVeto,
    kChangeEvent,
    kNestedLoop,
    kProcessEvents,
    kModalInput,
    kChangeSetting,
    kMoveFocus,
    kExpandNode,
    kSelectNode,
    kEnsureVisible,
    kViewCall,
    kChangeSelection,
};

} // namespace

std::vector<WeightTable::Entry> TreeFuzzer::DefaultReactionWeights() {
    // In the order of Reaction.
    return {
        {QStringLiteral("removeSignalNode"), 3},  {QStringLiteral("removeOther"), 2},
        {QStringLiteral("removeChildren"), 1},    {QStringLiteral("clear"), 0.4},
        {QStringLiteral("deleteView"), 0.25},     {QStringLiteral("addNodes"), 3},
        {QStringLiteral("markOnDemand"), 2},      {QStringLiteral("veto"), 3},
        {QStringLiteral("changeEvent"), 2},       {QStringLiteral("nestedLoop"), 1.5},
        {QStringLiteral("processEvents"), 1.5},   {QStringLiteral("modalInput"), 1},
        {QStringLiteral("changeSetting"), 2},     {QStringLiteral("moveFocus"), 1},
        {QStringLiteral("expandNode"), 2},        {QStringLiteral("selectNode"), 1},
        {QStringLiteral("ensureVisible"), 0.5},   {QStringLiteral("viewCall"), 1},
        {QStringLiteral("changeSelection"), 1.5},
    };
}

void TreeFuzzer::Connect(FuzzTree* view) {
    using TV = TreeView;
    auto plain = [this](const char* name) {
        return [this, name] {
            OnSignal({name});
        };
    };
    auto withNode = [this](const char* name) {
        return [this, name](Node node) {
            OnSignal({name, node});
        };
    };
    auto withEvent = [this](const char* name) {
        return [this, name](OndoTreeView::TreeViewEvent* e) {
            OnSignal({name, e->node(), e});
        };
    };
    // The selection's signals: the mirror first, then the hostile handler.
    ConnectMirror(view);
    // The check states: the reference first, then the hostile handler.
    QObject::connect(view, &TV::checkStateChanged, view, [this](Node node, Qt::CheckState state) {
        OnCheckStateChanged(node, state);
        OnSignal({"checkStateChanged", node});
    });
    // The settings' change signals, raised by code: a handler may still do anything there.
    QObject::connect(view, &TV::displayPartsChanged, view, plain("displayPartsChanged"));
    QObject::connect(view, &TV::lineStyleChanged, view, plain("lineStyleChanged"));
    QObject::connect(view, &TV::borderStyleChanged, view, plain("borderStyleChanged"));
    QObject::connect(view, &TV::checkBoxesChanged, view, plain("checkBoxesChanged"));
    QObject::connect(view, &TV::fullRowSelectChanged, view, plain("fullRowSelectChanged"));
    QObject::connect(view, &TV::labelEditingChanged, view, plain("labelEditingChanged"));
    QObject::connect(view, &TV::singleExpandChanged, view, plain("singleExpandChanged"));
    QObject::connect(view, &TV::historyStyleChanged, view, plain("historyStyleChanged"));
    QObject::connect(view, &TV::hotTrackingChanged, view, plain("hotTrackingChanged"));
    QObject::connect(view, &TV::itemNumbersChanged, view, plain("itemNumbersChanged"));
    QObject::connect(view, &TV::nodeFormattingChanged, view, plain("nodeFormattingChanged"));
    QObject::connect(view, &TV::dragModeChanged, view, plain("dragModeChanged"));
    QObject::connect(view, &TV::dragAutoExpandChanged, view, plain("dragAutoExpandChanged"));
    QObject::connect(view, &TV::alternatingRowColorsChanged, view, plain("alternatingRowColorsChanged"));
    QObject::connect(view, &TV::captionToolTipsChanged, view, plain("captionToolTipsChanged"));
    QObject::connect(view, &TV::colorsChanged, view, plain("colorsChanged"));
    // The user's signals.
    QObject::connect(view, &TV::mousePressed, view, plain("mousePressed"));
    QObject::connect(view, &TV::mouseReleased, view, plain("mouseReleased"));
    QObject::connect(view, &TV::mouseMoved, view, plain("mouseMoved"));
    QObject::connect(view, &TV::clicked, view, plain("clicked"));
    QObject::connect(view, &TV::doubleClicked, view, plain("doubleClicked"));
    QObject::connect(view, &TV::nodeClicked, view, withNode("nodeClicked"));
    QObject::connect(view, &TV::nodeDoubleClicked, view, withNode("nodeDoubleClicked"));
    QObject::connect(view, &TV::activated, view, withNode("activated"));
    QObject::connect(view, &TV::nodeRightClicked, view, [this](Node node) {
        OnSignal({"nodeRightClicked", node});
    });
    QObject::connect(view, &TV::nodeCheckToggled, view, withNode("nodeCheckToggled"));
    QObject::connect(view, &TV::expandRequested, view,
                     [withEvent](NodeEvent* e) { withEvent("expandRequested")(e); });
    QObject::connect(view, &TV::fetchChildren, view, withNode("fetchChildren"));
    QObject::connect(view, &TV::expanded, view, withNode("expanded"));
    QObject::connect(view, &TV::collapseRequested, view,
                     [withEvent](NodeEvent* e) { withEvent("collapseRequested")(e); });
    QObject::connect(view, &TV::collapsed, view, withNode("collapsed"));
    QObject::connect(view, &TV::selectedNodeChanged, view, withNode("selectedNodeChanged"));
    QObject::connect(view, &TV::keyPressed, view, [withEvent](KeyEvent* e) { withEvent("keyPressed")(e); });
    QObject::connect(view, &TV::characterTyped, view,
                     [withEvent](KeyEvent* e) { withEvent("characterTyped")(e); });
    QObject::connect(view, &TV::focusGained, view, plain("focusGained"));
    QObject::connect(view, &TV::focusLost, view, plain("focusLost"));
    QObject::connect(view, &TV::labelEditRequested, view, [this](LabelEditEvent* e) {
        OnSignal({"labelEditRequested", e->node(), e, e});
    });
    QObject::connect(view, &TV::labelEdited, view, [this](LabelEditEvent* e) {
        const Node node = e->node();
        OnSignal({"labelEdited", node, e, e});
        // The tree now gives the node the event's text, unless the event was ignored or the node
        // (or the whole tree) is gone.
        if (Alive() && e->isAccepted() && m_ref.Contains(node))
            m_ref.SetText(node, e->text());
    });
    QObject::connect(view, &TV::dragStarting, view, [this](DragStartEvent* e) {
        OnSignal({"dragStarting", e->node(), e, nullptr, e});
    });
    QObject::connect(view, &TV::dropRequested, view,
                     [this](const QMimeData* data, Node node, bool, TV::HitPart) {
                         FUZZ_EXPECT(data != nullptr, QStringLiteral("dropRequested without data"));
                         OnSignal({"dropRequested", node});
                     });
}

TreeFuzzer::CodeCall::CodeCall(TreeFuzzer& fuzzer, const char* name, bool focusMayCome, bool selects)
    : m_fuzzer(fuzzer), m_name(fuzzer.m_call), m_depth(fuzzer.m_callDepth),
      m_focusMayCome(fuzzer.m_callFocusMayCome), m_selects(fuzzer.m_callSelects) {
    ++fuzzer.m_stats.codeCalls;
    fuzzer.m_call = name;
    fuzzer.m_callDepth = fuzzer.m_depth;
    fuzzer.m_callFocusMayCome = focusMayCome;
    fuzzer.m_callSelects = selects;
}

TreeFuzzer::CodeCall::~CodeCall() {
    m_fuzzer.m_call = m_name;
    m_fuzzer.m_callDepth = m_depth;
    m_fuzzer.m_callFocusMayCome = m_focusMayCome;
    m_fuzzer.m_callSelects = m_selects;
}

void TreeFuzzer::OnSignal(Signal s) {
    ++m_stats.signalsRaised;
    // The window's destruction moves the focus and so raises focusLost(); a reaction then would
    // build on a window half destroyed.
    if (m_closing)
        return;
    const bool fetch = qstrcmp(s.name, "fetchChildren") == 0;
    if (fetch)
        ++m_fetches;
    if (qstrcmp(s.name, "activated") == 0)
        ++m_stats.activations;
    if (!m_failure.isEmpty() || !Alive())
        return;
    // A change made by code raises no signal but the fetches it causes, and a change of the
    // selection its two signals.
    const bool selection =
        qstrcmp(s.name, "selectionChanged") == 0 || qstrcmp(s.name, "currentNodeChanged") == 0;
    // Setting a check state raises checkStateChanged() for each change.
    const bool checks = qstrcmp(s.name, "checkStateChanged") == 0 &&
                        (qstrcmp(m_call, "setChecked") == 0 || qstrcmp(m_call, "setCheckState") == 0);
    if (m_call && m_depth == m_callDepth && !fetch && !checks && !(m_callSelects && selection) &&
        !(m_callFocusMayCome && qstrcmp(s.name, "focusGained") == 0)) {
        Expect(false, __LINE__,
               QStringLiteral("%1(), a call made by code, raised %2(%3)")
                   .arg(QString::fromLatin1(m_call), QString::fromLatin1(s.name), Label(s.node)));
        return;
    }
    if (fetch)
        m_ref.SetOnDemand(s.node, false); // the tree clears the mark before it asks
    CheckSignal(s);
    if (m_depth >= kMaxReactionDepth || !m_dice.Chance(m_options.hostility))
        return;
    const int focus = qstrcmp(s.name, "focusGained") == 0 || qstrcmp(s.name, "focusLost") == 0 ? 1 : 0;
    ++m_depth;
    m_focusHandlers += focus;
    // Under linked checks the children a fetch adds take the fetched node's state.
    ReferenceTree::Entry* const loading = fetch ? m_ref.SetLoading(m_ref.Find(s.node)) : nullptr;
    React(s);
    if (fetch && Alive())
        m_ref.SetLoading(loading);
    m_focusHandlers -= focus;
    --m_depth;
}

void TreeFuzzer::CheckSignal(const Signal& s) {
    const QString name = QString::fromLatin1(s.name);
    static const QStringList kNodeSignals = {
        "nodeClicked",        "nodeDoubleClicked", "activated",   "nodeRightClicked",  "nodeCheckToggled",
        "expandRequested",    "fetchChildren",     "expanded",    "collapseRequested", "collapsed",
        "labelEditRequested", "labelEdited",       "dragStarting"};
    const Node& node = s.node;
    if (kNodeSignals.contains(name))
        FUZZ_EXPECT(m_ref.Contains(node),
                    QStringLiteral("%1 names node %2, which is not in the tree").arg(name, Label(node)));
    if (name == QLatin1String("selectedNodeChanged") || name == QLatin1String("dropRequested") ||
        name == QLatin1String("currentNodeChanged"))
        FUZZ_EXPECT(node.isNull() || m_ref.Contains(node),
                    QStringLiteral("%1 names node %2, which is not in the tree").arg(name, Label(node)));
    if (name == QLatin1String("selectedNodeChanged"))
        FUZZ_EXPECT(View()->selectedNode() == node,
                    QStringLiteral("selectedNodeChanged(%1) while %2 is selected")
                        .arg(Label(node), Label(View()->selectedNode())));
    if (name == QLatin1String("expanded") || name == QLatin1String("collapseRequested"))
        FUZZ_EXPECT(node.isExpanded(),
                    QStringLiteral("%1(%2) while the node is collapsed").arg(name, Label(node)));
    if (name == QLatin1String("collapsed") || name == QLatin1String("expandRequested"))
        FUZZ_EXPECT(!node.isExpanded(),
                    QStringLiteral("%1(%2) while the node is expanded").arg(name, Label(node)));
    if (name == QLatin1String("fetchChildren"))
        FUZZ_EXPECT(!node.childrenOnDemand(),
                    QStringLiteral("fetchChildren(%1) before the node's mark was cleared").arg(Label(node)));
    if (name == QLatin1String("labelEditRequested"))
        FUZZ_EXPECT(s.edit->text() == node.text(),
                    QStringLiteral("labelEditRequested(%1) with text '%2' for caption '%3'")
                        .arg(Label(node), s.edit->text(), node.text()));
    if (name == QLatin1String("keyPressed") || name == QLatin1String("characterTyped"))
        FUZZ_EXPECT(!Editor(), QStringLiteral("%1 raised while the label editor is open").arg(name));
}

void TreeFuzzer::DeleteViewInHandler(const Signal& s) {
    if (m_options.noDeleteIn.contains(QString::fromLatin1(s.name))) {
        Say(QStringLiteral("the view is not deleted in this handler"));
        return;
    }
    // A handler of a signal that a focus handler's reaction raised runs inside Qt's focus change
    // as well.
    if (m_focusHandlers > 0 && !m_options.deleteInFocusHandlers) {
        Say(QStringLiteral("the view is deleted later"));
        m_view->deleteLater();
        m_deletionPending = true;
        return;
    }
    ++m_stats.viewsDeletedInHandlers;
    delete m_view.data();
}

void TreeFuzzer::React(Signal& s) {
    const int reaction = m_reactions.Draw(m_dice);
    if (reaction < 0)
        return;
    ++m_stats.reactions;
    Say(QStringLiteral("%1(%2) -> %3")
            .arg(QString::fromLatin1(s.name), Label(s.node), m_reactions.Name(reaction)));
    // An event loop run inside a focus handler would carry out a deletion of the view that a focus
    // handler asked for with deleteLater(), inside Qt's focus change, as a delete would.
    const bool loop = reaction == kNestedLoop || reaction == kProcessEvents || reaction == kModalInput;
    if (loop && m_focusHandlers > 0 && m_deletionPending) {
        Say(QStringLiteral("no event loop while the view's deletion is pending"));
        return;
    }
    // The signal's node, or a random one of the tree when it names none.
    const Node target = s.node.isNull() || !m_ref.Contains(s.node) ? PickLive() : s.node;
    switch (static_cast<Reaction>(reaction)) {
    case kRemoveSignalNode:
        RemoveNode(target);
        break;
    case kRemoveOther:
        RemoveNode(PickLive());
        break;
    case kRemoveChildren:
        RemoveChildrenOf(m_dice.Chance(0.2) ? Node() : target);
        break;
    case kClearTree:
        ClearTree();
        break;
    case kDeleteView:
        DeleteViewInHandler(s);
        break;
    case kAddNodes:
        for (int i = m_dice.Between(1, 3); i > 0 && Alive(); --i)
            AddRandomNode(m_dice.Chance(0.7) ? target : PickParent(), m_dice.Chance(0.5));
        break;
    case kMarkOnDemand:
        if (m_ref.Contains(target) && target.setChildrenOnDemand(true))
            m_ref.SetOnDemand(target, true);
        break;
    case kVeto:
        if (s.event)
            s.event->ignore();
        break;
    case kChangeEvent:
        if (s.edit)
            s.edit->setText(PickCaption());
        else if (s.drag)
            s.drag->setSupportedActions(
                m_dice.Pick(std::vector<Qt::DropActions>{Qt::IgnoreAction, Qt::CopyAction, Qt::MoveAction,
                                                         Qt::CopyAction | Qt::MoveAction | Qt::LinkAction}));
        else if (s.event)
            s.event->accept();
        break;
    case kNestedLoop:
        Input::NestedLoop();
        break;
    case kProcessEvents:
        QCoreApplication::processEvents();
        break;
    case kModalInput: {
        // A nested loop in which the input goes elsewhere, as in a menu or a dialog: a click on the
        // second widget, which also takes the focus from the tree.
        QEventLoop loop;
        QPointer<QLineEdit> other(m_otherWidget);
        QTimer::singleShot(0, &loop, [&loop, other] {
            if (other &&
                Input::Mouse(other, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, {5, 5}))
                Input::Mouse(other, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, {5, 5});
            loop.quit();
        });
        loop.exec();
        break;
    }
    case kChangeSetting:
        ++m_settingChanges;
        ApplyRandomSetting();
        break;
    case kMoveFocus:
        if (m_dice.Chance(0.5))
            m_otherWidget->setFocus(Qt::OtherFocusReason);
        else
            View()->setFocus(Qt::OtherFocusReason);
        break;
    case kExpandNode: {
        const bool open = m_dice.Chance(0.6);
        const bool wasOnDemand = target.childrenOnDemand();
        if (target.setExpanded(open) && Alive() && m_ref.Contains(target) && !(open && wasOnDemand))
            FUZZ_EXPECT(target.isExpanded() == open,
                        QStringLiteral("setExpanded(%1) in a handler left %2 otherwise")
                            .arg(open)
                            .arg(Label(target)));
        break;
    }
    case kSelectNode:
        if (!target.isNull())
            SetSelected(target, m_dice.Chance(0.8));
        break;
    case kEnsureVisible:
        target.ensureVisible();
        break;
    case kViewCall:
        // keyboardSearch() among them moves the current node as type-ahead does.
        m_selectionUncertain = true;
        RandomViewCall();
        break;
    case kChangeSelection:
        RandomSelectionCall();
        break;
    }
}

} // namespace fuzz
