#pragma once
// The tree view's fuzzer: a seeded run of operations drawn from a weighted table, over the tree's
// whole public API and over real input to its viewport, while hostile handlers on every signal
// remove nodes, clear the tree, delete the view, add nodes, veto, change events, run nested event
// loops and change settings. A reference record (ReferenceTree) follows every change the fuzzer
// makes, and after each operation the tree must agree with it.

#include "fuzzdice.h"
#include "fuzztrail.h"
#include "referencetree.h"

#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/treeview.h>

#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fuzz {

struct SavedRoundTrip; // treefuzzer_state.cpp

// A tree whose drags are scripted by the fuzzer instead of run by the window system.
class FuzzTree : public OndoTreeView::TreeView {
public:
    using DragScript = std::function<Qt::DropAction(QDrag*, Qt::DropActions, Qt::DropAction)>;
    explicit FuzzTree(QWidget* parent, DragScript script) : TreeView(parent), m_script(std::move(script)) {}

protected:
    Qt::DropAction execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred) override {
        return m_script(drag, actions, preferred);
    }

private:
    DragScript m_script;
};

struct FuzzOptions {
    std::uint32_t seed = 0;
    int ops = 3000;
    bool trace = false;           // print every operation and reaction
    bool deleteInHandlers = true; // whether a handler may delete the view
    // Whether focusGained() and focusLost() handlers delete the view at once. Qt's own focus change
    // (QWidget::setFocus(), QApplication::setActiveWindow()) goes on with the widget after its
    // focus event, so there they delete it later by default.
    bool deleteInFocusHandlers = false;
    QStringList noDeleteIn;  // signals whose handlers never delete the view
    double hostility = 0.3;  // the chance that a handler reacts at all
    int maxNodes = 300;      // past it, adding turns into removing
    int checkEvery = 1;      // operations between two full comparisons with the reference
    QString opWeights;       // "name=weight,..." over the operations' defaults
    QString reactionWeights; // "name=weight,..." over the reactions' defaults
};

struct FuzzStats {
    int ops = 0;
    int checks = 0;
    int signalsRaised = 0;
    int reactions = 0;
    int viewsDeleted = 0;
    int viewsDeletedInHandlers = 0;
    int drags = 0;
    int labelEdits = 0; // editors seen open
    int nodesAdded = 0;
    int codeCalls = 0;         // calls made by code, each in a CodeCall scope
    int activations = 0;       // activated() raised
    int rightToLeftChecks = 0; // full comparisons made with the tree right to left
    QString Describe() const;
};

class TreeFuzzer {
public:
    explicit TreeFuzzer(const FuzzOptions& options);
    ~TreeFuzzer();
    TreeFuzzer(const TreeFuzzer&) = delete;
    TreeFuzzer& operator=(const TreeFuzzer&) = delete;

    // Checks the weight overrides; false with `error` set for a bad one.
    static bool ValidateWeights(const FuzzOptions& options, QString* error);

    // Runs every operation; false at the first disagreement, which Failure() describes (the trail
    // has been printed by then).
    bool Run();
    QString Failure() const { return m_failure; }
    const FuzzStats& Stats() const { return m_stats; }

    // The operations (treefuzzer_ops.cpp) and the input operations (treefuzzer_input.cpp).
    void OpInsert();
    void OpAdd();
    void OpRemove();
    void OpRemoveChildren();
    void OpClear();
    void OpSetText();
    void OpSetExpanded();
    void OpSetOnDemand();
    void OpSetSelected();
    // findNext() and findPrevious() (treefuzzer_find.cpp).
    void OpFindNext();
    void OpSetChecked();
    // Check states (treefuzzer_checkstates.cpp): setCheckState() at any level, the check mode, and
    // moves of nodes; the user's toggles come through the input operations.
    void OpCheckStates();
    void OpEnsureVisible();
    void OpFormat();
    void OpSetting();
    void OpImageSource();
    void OpFind();
    void OpProbe();
    void OpResize();
    void OpPaint();
    void OpProcessEvents();
    void OpReplaceView();
    void OpOtherTree();
    void OpClick();
    void OpPressOrRelease();
    void OpDoubleClick();
    void OpMove();
    void OpDragGesture();
    void OpWheel();
    void OpKey();
    void OpTypeAhead();
    void OpLabelEdit();
    void OpFocus();
    void OpScroll();
    void OpToolTip();
    void OpContextMenu();
    void OpExternalDrag();
    void OpAccessibility();
    // Filters (treefuzzer_filter.cpp): a text or a predicate set, cleared, tested again, or the
    // mode changed.
    void OpFilter();
    // The calls of Qt's tree views (treefuzzer_calls.cpp).
    void OpEdit();
    void OpExpandAll();
    void OpCollapseAll();
    void OpExpandRecursively();
    void OpExpandToDepth();
    void OpScrollTo();
    void OpKeyboardSearch();
    void OpLayoutDirection();
    // The selection calls (treefuzzer_selection.cpp).
    void OpSelectionMode();
    void OpSelect();
    void OpSelectRanges();
    void OpSetCurrent();
    void OpSelectAll();
    void OpClearSelection();
    // Saved states (treefuzzer_state.cpp).
    void OpSaveRestore();
    void OpDamagedState();

private:
    static std::vector<WeightTable::Entry> DefaultOpWeights();
    static std::vector<WeightTable::Entry> DefaultReactionWeights();

    // The view and the reference (treefuzzer.cpp).
    void CreateView();
    void Connect(FuzzTree* view);
    void AfterViewGone();
    bool Alive() const { return !m_view.isNull(); }
    OndoTreeView::TreeView* View() const { return m_view.data(); }
    QLineEdit* Editor() const;

    // Signals and reactions (treefuzzer_handlers.cpp).
    struct Signal {
        Signal(const char* signalName, OndoTreeView::Node signalNode = {},
               OndoTreeView::TreeViewEvent* treeEvent = nullptr,
               OndoTreeView::LabelEditEvent* editEvent = nullptr,
               OndoTreeView::DragStartEvent* dragEvent = nullptr)
            : name(signalName), node(std::move(signalNode)), event(treeEvent), edit(editEvent),
              drag(dragEvent) {}
        const char* name;
        OndoTreeView::Node node;
        OndoTreeView::TreeViewEvent* event;
        OndoTreeView::LabelEditEvent* edit; // labelEditRequested() and labelEdited()
        OndoTreeView::DragStartEvent* drag; // dragStarting()
    };
    void OnSignal(Signal s);
    void CheckSignal(const Signal& s);
    void React(Signal& s);
    void DeleteViewInHandler(const Signal& s);

    // Actions shared by operations and reactions: each keeps the reference in step.
    OndoTreeView::Node AddRandomNode(const OndoTreeView::Node& parent, bool atRandomPosition);
    void Insert(bool viaAdd);
    bool RemoveNode(const OndoTreeView::Node& node);
    bool RemoveChildrenOf(const OndoTreeView::Node& parent);
    void ClearTree();
    void ApplyRandomSetting();
    // Sets or unsets the layout direction of the tree or of its window at random.
    void FlipDirection();
    // One of the calls of Qt's tree views, as a handler makes it: nothing is checked but the
    // signals it raises.
    void RandomViewCall();
    bool SettingsChangedSince(int mark) const { return m_settingChanges != mark; }

    // The selection calls, each made on the reference first and then on the tree, as operations
    // and reactions make them (treefuzzer_selection.cpp). Each answers what the tree answered.
    bool SelectNode(const OndoTreeView::Node& node, QItemSelectionModel::SelectionFlags command);
    bool SelectRanges(QItemSelectionModel::SelectionFlags command); // random ranges
    bool SetCurrent(const OndoTreeView::Node& node, QItemSelectionModel::SelectionFlags command);
    bool SetSelected(const OndoTreeView::Node& node, bool selected);
    void SetMode(OndoTreeView::TreeView::SelectionMode mode);
    void SelectAll();
    void ClearSelection();
    void RandomSelectionCall();
    QItemSelectionModel::SelectionFlags PickFlags();
    OndoTreeView::TreeView::SelectionMode PickMode();
    // The mirror of the selection, kept from selectionChanged() and currentNodeChanged() alone.
    void ConnectMirror(FuzzTree* view);
    void MirrorSelection(const OndoTreeView::NodeSelection& selected,
                         const OndoTreeView::NodeSelection& deselected);
    void MirrorCurrent(const OndoTreeView::Node& current, const OndoTreeView::Node& previous);
    void PruneMirror();
    // The tree's selection agrees with itself (isSelected(), selectionCount(), selection(),
    // selectedNodes(), the current node) and with the mirror; CheckSelection() compares it with the
    // reference too; AdoptSelection() gives the reference the tree's selection once it agrees with
    // itself, after an operation whose effect on the selection is the tree's to decide.
    bool CheckSelectionAlone();
    bool CheckSelection();
    // While a filter stands: the nodes it hides, as the reference works them out; the selection
    // and current node the tree moved off them taken into the reference where the rule says so.
    bool ReconcileFilter();
    void AdoptSelection();

    // Choices (treefuzzer_ops.cpp).
    OndoTreeView::Node PickLive();
    OndoTreeView::Node PickRemoved();
    OndoTreeView::Node PickForeign();
    OndoTreeView::Node PickAny();    // mostly live, also null, removed and another tree's
    OndoTreeView::Node PickParent(); // null (the root level) often
    QString PickCaption();
    QString PickKey();
    OndoTreeView::Color PickColour();
    OndoTreeView::RowState PickState();
    Qt::KeyboardModifiers PickModifiers();
    QString Label(const OndoTreeView::Node& node) const;

    // Points of the viewport (treefuzzer_input.cpp).
    QPoint PickPoint(QString* what);
    bool Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos, bool doubleClick);
    bool Release(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos);
    bool MoveTo(QPoint pos, Qt::KeyboardModifiers mods);
    bool KeyClick(int key, Qt::KeyboardModifiers mods, const QString& text, QWidget* to = nullptr);
    QWidget* KeyTarget() const;
    Qt::DropAction ScriptedDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred);
    // Drags over the viewport from `pos`: moves, maybe a hover, then a drop or a leave. False when
    // the view or the drag's data went away.
    bool DragOver(const QMimeData* data, Qt::DropActions actions, QPoint pos, const QPointer<QObject>& owner);

    // While a call made by code runs, each signal it raises itself (not one a handler's reaction
    // raises) must be fetchChildren(); focusGained() too where the call may move the focus into
    // the tree. Scopes nest, as calls made inside handlers do.
    class CodeCall {
    public:
        // `selects`: the call changes the selection, so it raises selectionChanged() and
        // currentNodeChanged() as well.
        CodeCall(TreeFuzzer& fuzzer, const char* name, bool focusMayCome = false, bool selects = false);
        ~CodeCall();
        CodeCall(const CodeCall&) = delete;
        CodeCall& operator=(const CodeCall&) = delete;

    private:
        TreeFuzzer& m_fuzzer;
        const char* m_name;
        int m_depth;
        bool m_focusMayCome;
        bool m_selects;
    };
    // Runs `call` in a CodeCall scope and answers what it answers.
    // While a filter stands, a change may hide selected nodes or the current one: the call then
    // raises the selection's signals as it moves them.
    template <class Call> auto ByCode(const char* name, Call&& call, bool focusMayCome = false) {
        const CodeCall scope(*this, name, focusMayCome, m_filterKind != FilterKind::None);
        return call();
    }
    template <class Call> auto BySelectionCall(const char* name, Call&& call) {
        const CodeCall scope(*this, name, false, true);
        return call();
    }
    // Each node of the tree with what a call may change: its expansion, its mark and its level.
    struct NodeState {
        OndoTreeView::Node handle;
        bool expanded = false;
        bool onDemand = false;
        int level = 0;
    };
    std::vector<NodeState> Snapshot() const;
    // The nodes shown as rows, as the reference walks them with each node's expansion as the tree
    // tells it.
    std::vector<const ReferenceTree::Entry*> ShownRows() const;
    // The filter the fuzzer set: its kind, text and flags, or the predicate's divisor, and mode.
    enum class FilterKind { None, Text, Predicate };
    FilterKind m_filterKind = FilterKind::None;
    QString m_filterText;
    Qt::MatchFlags m_filterFlags = Qt::MatchContains;
    int m_filterDivisor = 2;
    OndoTreeView::TreeView::FilterMode m_filterMode = OndoTreeView::TreeView::FilterKeepAncestors;
    // Whether the reference's caption of a node matches the filter, worked out naively.
    bool FilterMatches(const ReferenceTree::Entry* e) const;
    // The nodes the filter hides (with their subtrees); empty while none stands.
    std::unordered_set<const ReferenceTree::Entry*> FilterHidden() const;
    // Where a filter leaves the current node `current`: itself when it shows.
    const ReferenceTree::Entry* FilterTarget(const ReferenceTree::Entry* current) const;
    // A filter stood or changed since the last comparison.
    bool m_filterTouched = false;
    // After an expanding call with no reaction: each node of `before` that `opened` says the call
    // reached has opened if it has children, and was fetched if it was closed on demand; every
    // other node kept its expansion and mark, or is closed where `closesOthers`. False at the
    // first disagreement.
    bool CheckExpansion(const char* call, const std::vector<NodeState>& before,
                        const std::function<bool(const NodeState&)>& opened, bool closesOthers, int fetches);

    // Comparison with the reference (treefuzzer_checks.cpp).
    bool CheckAll();
    // Every node's check state against the reference's (treefuzzer_checkstates.cpp).
    bool CheckCheckStates();
    // checkStateChanged(): the reference follows a change it did not make (the user's toggles),
    // and the calls that record them (m_checkSignals) see it.
    void OnCheckStateChanged(const OndoTreeView::Node& node, Qt::CheckState state);
    bool CheckStructure(OndoTreeView::TreeView* view, const ReferenceTree& ref, const char* which);
    bool CheckRows();
    bool CheckFind();
    // findNodes() against a walk of the reference (treefuzzer_find.cpp).
    bool CheckFindNodes();
    // A search text: a piece of a caption mostly, or a letter; and flags of every kind findNodes()
    // takes (a wildcard pattern made of the text).
    QString PickFindText();
    Qt::MatchFlags PickMatchFlags(QString& text, bool wrapOften);
    bool CheckRemovedHandles();
    bool CheckGeometry();
    bool CheckPartOrder(const OndoTreeView::Node& node);
    bool CheckVisibleNodes();
    // Records the first disagreement; handlers call it too, so the run stops after the operation.
    bool Expect(bool ok, int line, const QString& what);

    void Say(const QString& text);

    FuzzOptions m_options;
    Dice m_dice;
    Trail m_trail;
    WeightTable m_ops;
    WeightTable m_reactions;
    FuzzStats m_stats;
    QString m_failure;

    std::unique_ptr<QWidget> m_window; // owns the views, the second widget and the other tree
    QPointer<FuzzTree> m_view;
    QLineEdit* m_otherWidget = nullptr;            // a second focusable widget in the window
    OndoTreeView::TreeView* m_otherTree = nullptr; // a tree without handlers, for foreign nodes
    ReferenceTree m_ref;
    ReferenceTree m_otherRef;
    // The state OpSaveRestore() saved, with the shape of the tree then; null for none.
    std::shared_ptr<SavedRoundTrip> m_savedState;
    std::vector<std::unique_ptr<OndoTreeView::IconImageSource>> m_sources;

    Qt::MouseButtons m_buttons;     // held, as far as the fuzzer's input goes
    QPoint m_pointer;               // the last mouse position in the viewport
    int m_depth = 0;                // reactions under way, nested
    int m_focusHandlers = 0;        // reactions of focusGained() and focusLost() among them
    bool m_deletionPending = false; // a focus handler deleted the view later
    bool m_closing = false;         // the fuzzer's window is being destroyed
    int m_settingChanges = 0;       // settings changed by reactions
    int m_keySerial = 0;
    QPointer<QLineEdit> m_lastEditor; // the label editor last seen open, to count editors
    const char* m_call = nullptr;     // the call made by code under way (see CodeCall)
    int m_callDepth = 0;              // the reactions' depth it was made at
    bool m_callFocusMayCome = false;
    bool m_callSelects = false;
    // The selection as the signals told it: the selected nodes by record, and the current node.
    std::unordered_map<const void*, OndoTreeView::Node> m_mirror;
    OndoTreeView::Node m_mirrorCurrent;
    // The operation under way leaves the selection to the tree (a gesture of the user): the
    // reference takes the tree's selection after it.
    bool m_selectionUncertain = false;
    int m_fetches = 0; // fetchChildren() raised so far
    // checkStateChanged() as raised while a call records them.
    std::vector<std::pair<OndoTreeView::Node, Qt::CheckState>> m_checkSignals;
    bool m_recordChecks = false;
};

} // namespace fuzz

// Checks `cond`; on failure records `message` (built only then) with the line, and yields false.
#define FUZZ_EXPECT(cond, message) ((cond) ? true : Expect(false, __LINE__, (message)))
