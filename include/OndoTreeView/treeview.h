#pragma once
// OndoTreeView::TreeView: a tree of nodes drawn by the widget itself over a node store that keeps,
// per node, the count of its shown descendants, so that appending, selecting and scrolling a node
// into view cost O(depth * log n) and painting costs O(visible rows) at millions of nodes.

#include <OndoTreeView/color.h>
#include <OndoTreeView/find.h>
#include <OndoTreeView/imagesource.h>
#include <OndoTreeView/node.h>
#include <OndoTreeView/ondotreeview_export.h>
#include <OndoTreeView/rowsource.h>
#include <OndoTreeView/selection.h>
#include <OndoTreeView/treeevents.h>

#include <QAbstractScrollArea>
#include <QColor>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QList>
#include <QModelIndex>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>

class QAbstractItemModel;
class QDrag;
class QMimeData;

namespace OndoTreeView {

class ModelAdapter;

/// A filter's test of a node (TreeView::setFilter()): true when the node matches.
using NodeFilter = std::function<bool(const OndoTreeView::Node&)>;

class TreeViewPrivate;

/// A tree view for large trees: nodes are values handed out as Node handles, each with a caption,
/// an optional key (tree-wide, for finding it again), images from an ImageSource, a check box and
/// its own colors and font.
///
/// Signals are raised for what the user does (and assistive technology, which acts as the user's
/// keys); a change made by code raises none, with two exceptions: fetchChildren(), raised whenever a
/// node marked as having children on demand opens, by code too, because its children must exist
/// before it opens; and selectionChanged() and currentNodeChanged(), raised for every change of the
/// selection and the current node, so that a selection model can follow them.
///
/// What a handler may do, for every signal: add, remove or clear nodes (the signal's own node
/// too), change settings, run a modal loop (a menu, a dialog), or destroy the tree (`delete`, not
/// only deleteLater()). After every signal the tree checks what is left, and the rest of the
/// gesture follows from that:
/// - The tree destroyed: nothing more is raised for the gesture, and nothing of the tree is read.
///   The Node handles the caller holds stay valid and answer as removed nodes.
/// - The signal's node removed: the steps that act on that node are left out (no expansion after
///   expandRequested(), fetchChildren() or a single-expand selection; no label editor after
///   labelEditRequested(); no caption change after labelEdited(); no drag after dragStarting()),
///   and the signals that close the gesture (clicked(), mouseReleased()) still come.
/// - A modal loop that took input, or a release the tree never saw, drops the followed press: its
///   release raises neither nodeClicked() nor clicked(), and no drag or label edit follows it.
/// - An event object's veto (ignore()) stops what its signal names, and only that.
/// - focusGained() and focusLost(), and labelEdited() when the focus leaving the editor commits
///   the edit, are raised inside Qt's change of the focus, which goes on with the widgets concerned
///   afterwards: their handlers, and what those handlers raise, destroy the tree with
///   deleteLater() only.
/// Closing the label editor because the tree scrolled raises its labelEdited() from the event loop
/// right after, and so does a focus change that takes the focus from the editor back to the tree
/// by code; everything else is raised inside the input that caused it.
///
/// The signals of one gesture, in order:
/// - Left press on a node's row, outside its expand button and check box: mousePressed(); the
///   node becomes the selection: selectedNodeChanged() (only if it changed); with singleExpand the
///   previous selection's branch collapses and the node expands (collapseRequested(), collapsed()
///   ... expandRequested(), expanded()); with historyStyle the press toggles the node instead
///   (expandRequested(), the expanded siblings' collapseRequested() and collapsed(), then
///   expanded() - or collapseRequested(), collapsed()). Release: nodeClicked() when released over
///   the same node (then activated() where the style activates on a single click), clicked(),
///   mouseReleased(). A press on the caption of the node that was
///   already selected, with labelEditing, opens the label editor after the double-click interval
///   unless a double click came first.
/// - Left press on an expand button: mousePressed(), then the expand or collapse pair; release:
///   clicked(), mouseReleased() (no nodeClicked()). Collapsing a branch that holds the selection
///   moves the selection to the collapsed node, after collapsed(): selectedNodeChanged().
/// - Left press on a check box: mousePressed(), the box toggles, nodeCheckToggled(); release:
///   clicked(), mouseReleased().
/// - Left press on empty space: mousePressed(); release: clicked(), mouseReleased().
/// - Double click (the second press of a left double click): mousePressed(), nodeDoubleClicked()
///   when on a node's row, doubleClicked(), activated() for that node (unless the style activates
///   on a single click), then the node expands or collapses with its pair;
///   release: mouseReleased(). On a button or check box the second press acts as a press.
/// - Left press on a pinned ancestor's row (stickyAncestors): mousePressed(); the tree scrolls so
///   that the node's own row shows at the top, below the rows pinned then, which puts it under the
///   pointer; then everything as for a left press on that row, on the part of the pinned row
///   pressed (selectedNodeChanged() and the rest, or the button's or check box's pair). Release:
///   as on the row (nodeClicked(), clicked(), mouseReleased()), a release on the same place of the
///   viewport counting as one over the same node even where the row did not land under the pointer.
///   Right and middle presses on a pinned row scroll nothing and act on its node as on its row.
/// - Right press: mousePressed() (the selection does not move); release over the same node:
///   nodeRightClicked() with reason Mouse, then mouseReleased(). A handler may run a modal pop-up
///   menu there.
/// - Middle press: mousePressed(); release: mouseReleased().
/// - Mouse movement over the tree, with or without a button held: mouseMoved(). With dragMode
///   ManualDrag, moving a pressed node past the drag distance raises dragStarting() and starts the
///   drag; no nodeClicked() or clicked() follows.
/// - Key press: keyPressed(); then, for a key that types characters, characterTyped(); then the
///   key's own effect (navigation: selectedNodeChanged(); +, -, *, Left and Right: the expand and
///   collapse pairs; Space toggles the check box: nodeCheckToggled(); F2 starts the label editor:
///   labelEditRequested(); Enter and Return raise activated() for the selection and go on to the
///   tree's parents, as in Qt's item views; the Menu key and Shift+F10 scroll the selection into
///   view and raise
///   nodeRightClicked() for it with reason Keyboard (nothing without a selection); any other
///   printable character, without Ctrl or Alt, searches the shown captions by type-ahead (with
///   TypeAheadAllNodes every loaded node's, the found node's branch opening with no expand
///   signals) and selects as the user: selectedNodeChanged()). Ignoring either key event swallows the key.
///   The keyboard context-menu event the window system also sends for the Menu key raises nothing. While the
///   label editor is open, keys go to the editor alone and raise nothing.
/// - Focus: focusGained() and focusLost() follow every focus change of the tree (its label editor
///   counts as the tree). A click on an unfocused tree raises focusGained() before
///   mousePressed(). A pop-up menu's focus change is none of the tree's.
/// - Label editing: labelEditRequested(); Enter or focus loss: labelEdited(), and the caption takes
///   the event's text unless the event was ignored; Escape raises nothing more.
/// - The pointer resting on a row shows the node's tool tip, or with captionToolTips (or
///   hotTracking) a cut-off caption in full; moving onto a row with a status tip, and off it again,
///   sends the tree a QStatusTipEvent (a main window's status bar shows it).
/// - Dragging over the tree shows the node under the pointer in its DropTarget colors (with
///   dragAutoExpand, a collapsed node expands after a short hover: the expand pair); a drop raises
///   dropRequested(). Nothing moves by itself.
///
/// Children on demand (Node::setChildrenOnDemand()): a node marked so shows its expand button
/// before it has children. When it is about to open - by the user, assistive technology, a drag's
/// hover or Node::setExpanded() - the mark is cleared and fetchChildren() is raised, after
/// expandRequested() (raised for the user and assistive technology only, and able to veto) and
/// before the node opens; the handler adds the children. A handler that adds none leaves a leaf
/// without a button and no expanded() follows; one that removes the node ends the expansion
/// silently; one whose children arrive later marks the node again, which then opens empty and
/// fills as they are added. Expanding all ('*') opens loaded nodes only and fetches nothing.
///
/// Sticky ancestors (stickyAncestors): the ancestors of the node on the top row (and that node
/// itself, unless it is a root node) stay pinned over the top of the viewport, one row each,
/// outermost first, each drawn as its own row is (selection, hot tracking, drop target, lines,
/// button, check box, image, right to left), with a thin line in the color an unset LineColor
/// draws closing the band. The band takes at most 40 % of the viewport's height: beyond that the
/// innermost ancestors are left out, so the band always starts at a root node. An ancestor stays
/// pinned while the first row below the band is still inside its branch; as the next branch
/// scrolls up, its pinned row is replaced, not pushed up, since the view scrolls by whole rows.
/// The rows under the band are hidden: ensureVisible(), scrollTo() with every hint, the keys,
/// type-ahead and keyboardSearch() bring the current node's row out below the band, and PageUp
/// and PageDown move by the rows below it. nodeAt(), hitPart(), hot tracking and drops on a
/// pinned row act on its node; partRect() and visualRect() keep giving the node's own row.
/// Assistive technology sees every node once, as its own row: a pinned node's extent is its
/// pinned row, and the rows under the band are off screen.
///
/// Selection (selectionMode): the current node is the one the keyboard acts on, drawn with the
/// focus frame; the selection is any set of nodes, drawn as the style draws selected rows. In
/// SingleSelection (the default) the current node is the selection, and nothing but another node
/// takes it. The other modes follow Qt's item views:
/// - ExtendedSelection: a click selects the node alone and makes it current and the anchor;
///   Ctrl+click toggles it and moves the anchor there; Shift+click (and Ctrl+Shift+click) selects
///   the shown rows from the anchor to the node, across levels, in place of what the last click,
///   key or Shift+click selected: what earlier Ctrl+clicks selected stays. Up, Down, Left and Right
///   (to the parent or the first child), PageUp, PageDown, Home and End select the row they reach
///   alone; with Shift they extend from the anchor as Shift+click does; with Ctrl (and Ctrl+Shift)
///   they move the current node and the anchor without selecting. Space selects the current node,
///   Ctrl+Space toggles it; Ctrl+A selects all shown rows; type-ahead selects as a click does. A
///   press on one of several selected nodes keeps them (a drag takes them all); its release without
///   a drag selects that node alone. A press that moves sweeps the rows it passes (from the pressed
///   row, or from the last row for a press below the rows; with Ctrl the rows take the pressed
///   node's new state) when dragNodes is off, or from below the last row when it is on. A click
///   below the rows clears the selection.
/// - MultiSelection: a click toggles a node, with Shift or Ctrl as well, and a sweep gives the rows
///   it passes the pressed node's new state; with dragNodes on, a press on a selected node keeps it
///   for a drag and its release deselects it. Space and Ctrl+Space toggle the current node,
///   type-ahead toggles the node found, the keys move the current node only, Ctrl+A selects all
///   shown rows, and a click below the rows changes nothing.
/// - ContiguousSelection: as ExtendedSelection, but what would toggle or add (Ctrl+click, Space,
///   Ctrl+Space, a sweep with Ctrl) extends from the anchor instead, and a key with Ctrl selects as
///   the key alone: one range at a time.
/// - NoSelection: clicks, sweeps, keys and type-ahead move the current node and select nothing.
/// Space on a node with a check box (checkBoxes) toggles the box in every mode (Ctrl+Space still
/// selects as above). With several nodes selected, singleExpand and historyStyle act on the node
/// clicked, and a second click opens the label editor only when that node is the only one
/// selected. Expanding a node inside a selected range does not select its children, nodes
/// inserted are not selected, and a collapsed branch keeps its selected descendants selected;
/// selecting rows of a virtual branch makes no record for them. Collapsing a branch that holds the
/// current node makes the collapsed node current.
///
/// Saved state (saveState(), restoreState()): what the user opened and selected, kept across a
/// restart or a rebuild of the tree. A state holds the expanded nodes, the selection (the runs of
/// selected siblings, in every mode), the current node, and the scroll position (the top row's node
/// and the horizontal offset; the view scrolls by whole rows, so no pixel offset into the top row).
/// A node is named by its key where no other node of the tree had the same key, else by the way
/// down to it: each step the node's position among its siblings and its caption, which must both
/// match. The model adapter finds the expanded rows again after its model's reset by the same
/// rule. The bytes carry a marker, a version, their length and a checksum, and hold only the
/// nodes that carry something, nested under their parents.
/// - restoreState() with bytes that fail a check (another program's bytes, another version, cut
///   short, damaged) answers false and changes nothing. Otherwise it answers true and makes the
///   state the tree's as far as its nodes are there: nodes not named are collapsed and deselected,
///   named nodes expand as code expands them (no signal, and no fetchChildren(): nothing is loaded
///   for a state), the selection and the current node change as any change by code does
///   (selectionChanged(), currentNodeChanged()), and the top row's node scrolls to the top, or
///   its nearest ancestor found until it is there. In SingleSelection and NoSelection only the
///   current node is restored.
/// - What is not there yet waits and applies to nodes as they arrive: children on demand once a
///   fetch handler (or code) adds them, nodes appended later, rows of a virtual branch as its
///   source gives them (found by their step, or by their key through RowSource::positionOfKey()),
///   and the model adapter's rows as it reads them. The selection that waits applies by position
///   as the parent's children arrive; its report comes from the event loop.
/// - What waits for a node goes once the user expands or collapses that node (a collapse takes what
///   waits inside the branch too), on clear(), and on another restoreState(). A tree with nothing
///   waiting pays nothing for it.
/// Find: findNodes() reads every loaded node whose caption matches a text, collapsed branches
/// included, in display order and lazily (find.h says what the match flags mean); with
/// LoadOnDemand it loads the nodes marked as having children on demand that it reaches, raising
/// fetchChildren() for each without opening it. findNext() and findPrevious() walk the same order
/// from the node after (before) the current node, wrapping with Qt::MatchWrap, and make the match
/// current and alone selected as setCurrentNode(node, ClearAndSelect) does: its ancestors open (as
/// code opens them: no expand signals), its row scrolls into view, and selectionChanged() and
/// currentNodeChanged() are raised as for any change by code. Nothing matching, they change nothing.
/// With typeAheadScope TypeAheadAllNodes, type-ahead and keyboardSearch() reach collapsed nodes
/// too and open the ancestors of the node found in the same way. All three pass over nodes a
/// filter hides from the user. Rows of a virtual branch are searched by its source
/// (RowSource::findRow()).
///
/// Filters (setFilterText(), setFilter()): a filter tests every node and, by filterMode, shows
/// - FilterKeepAncestors (the default): the matches and their ancestors;
/// - FilterKeepSubtrees: the matches with their whole subtrees, and their ancestors;
/// - FilterMarkMatches: every node, the matches drawn emphasised (bold).
/// The rows a filter hides leave the rows: rowCount(), nodeAtRow(), the keys, page moves,
/// hit-testing, the scroll range, the tree lines (a last shown child draws its line as the last)
/// and assistive technology see only the shown rows; Node::isFilteredOut() tells a hidden node,
/// matchesFilter() a match. While a filter stands the ancestors of its matches show open. The
/// expansion from before the filter is saved when a filter starts (not when its text changes) and
/// comes back when it is cleared, with the current node's ancestors open and its row scrolled into
/// view. Expanding or collapsing a node while a filter stands, by the user or by code, counts as
/// the user's choice for after the filter, and shows at once; the next change of the filter opens
/// the ancestors of its matches again. Nodes added while a filter stands, and nodes whose caption
/// changes, are tested as they change, in O(depth); children on demand are tested as they load.
/// Selected nodes the filter hides are deselected (selectionChanged()), and a current node it hides
/// moves to its nearest shown ancestor, else to the next shown row, else to the previous one
/// (currentNodeChanged()); setting, changing and clearing a filter raises these two signals alone,
/// and no expand signals, as other changes by code. Text filters (setFilterText()) match captions
/// as QAbstractItemModel::match() matches with the same Qt::MatchFlags; with filterHighlight (the
/// default) the matched characters are drawn bold. A predicate (setFilter()) is called for every
/// node, as a row source is: it must not change the tree (its changes are refused) and may destroy
/// the tree, which ends the filtering; it may read the node and its ancestors. The tree never reads
/// a whole virtual branch (setVirtualChildren()) from its source: a text filter asks the source
/// which rows match (RowSource::filterRows(), once per branch as the filter starts or changes, and
/// as the branch's rows are set, inserted, removed, moved or reset), and the branch shows those as
/// the matches; the rows of a source that cannot answer, and every virtual row under a predicate,
/// show unfiltered, as do the branches below virtual rows. ensureVisible() and scrollTo() of a node the
/// filter hides open its ancestors and scroll nowhere: the node stays hidden.
///
/// What the settings decide:
/// - displayParts: which of images, expand buttons and tree lines show (all by default). Images
///   show only with an image source whose images have a size. lineStyle RootLines (the default)
///   gives root nodes lines and a button too. historyStyle shows neither lines nor buttons, fills
///   the whole row of the selection, underlines the row under the pointer, lets a click toggle a
///   node and keeps one branch of each level open.
/// - Right to left (the widget's layoutDirection, which it follows as it changes), every row is
///   the left-to-right row mirrored: indentation, lines and buttons from the right edge, the style's
///   arrows pointing the other way, the caption a right-to-left paragraph under Qt's bidirectional
///   rules; positions in signals and the boxes of partRect() and visualRect() are where things show.
/// - alternatingRowColors draws every other row, where the row shows the tree's back color, in the
///   palette's AlternateBase.
/// - Rows have one height per tree: the tree font's line height, the image height when images
///   show, the check box when boxes show, plus two pixels.
/// - Captions are drawn as plain text on one line (line breaks and other control characters show
///   as blanks); at most 4,096 UTF-16 units of a caption are drawn and measured, the node keeps
///   the whole text. The horizontal extent is that of the widest row drawn so far.
/// - A key may be empty: the node then cannot be found by one. A key given twice is accepted, and
///   findNode() sees the earliest-added node still in the tree.
/// - Removing the selected node (or its branch) leaves no selection and raises nothing.
/// - ensureVisible() expands the node's ancestors (as code does: no signals) and scrolls the
///   fewest rows that bring it into view.
/// - A right click and a click on a check box do not move the selection. hotTracking follows the
///   whole row under the pointer and shows a cut-off caption in full as a tool tip.
/// - A drag carries the node's caption as text and its key under the type
///   "application/x-ondo-treeview-node"; the label editor accepts text of any length.
/// - Colors: ButtonColor draws check-box frames and expand buttons, CheckMarkColor check
///   marks, ItemNumberColor item numbers. A node's state colors: Hot (default: the node's own
///   back color, link-colored text), SelectedFocused (default: the tree's selected colors),
///   SelectedUnfocused (default: button colors, or the tree's selected colors once those were
///   set), DropTarget (default: the tree's selected colors). Without nodeFormatting the nodes'
///   own colors, fonts and bold option are ignored.
/// - Indicators: until ButtonColor is set (isColorSet(), even to its default), expand buttons
///   are the style's branch indicators; while neither ButtonColor nor CheckMarkColor is set,
///   check boxes are the style's item check boxes; while a selected caption's color is the
///   tree's default (SelectedForegroundColor unset, no state color of the node's own), the focus frame
///   is the style's, shown when the style shows it in item views (Fusion: once the keyboard moved
///   the focus). Tree lines are the tree's own: an unset LineColor is drawn in the palette's Mid,
///   or Mid blended towards Text or Base, so that it keeps 3:1 against the back color.
/// - Under a dark palette (Window darker than WindowText), a caption whose color is a palette
///   color on a fixed back color, and that contrasts less than 4.5:1 with it, is drawn in the
///   palette's Text or Base, whichever contrasts more; fixed caption colors are always kept.
///
/// Check states (checkBoxes, checkMode): a node is Qt::Checked, Qt::Unchecked or
/// Qt::PartiallyChecked, drawn by the style (QStyle::State_NoChange for partial) or in the tree's
/// own colors, and told to assistive technology as checked, unchecked or mixed.
/// - IndependentChecks (the default): each node keeps its own state. A click on the box or Space
///   toggles Unchecked <-> Checked (a partly checked node becomes Checked); code may set any state.
/// - LinkedChecks: a node with children is Checked when all its children are, Unchecked when none
///   is checked or partly checked, else PartiallyChecked. Setting a node (user or code) sets its
///   whole subtree to that state; PartiallyChecked can be set on a node without children only. A
///   toggle costs O(depth) whatever the subtree's size: the subtree takes the state lazily, and
///   rows of a virtual branch under it show the state without records being made. Reading a
///   state costs O(depth).
/// - While a filter stands, setting a node under LinkedChecks sets only the nodes shown below it
///   (an action never reaches what the user cannot see); a shown node whose children the filter
///   all hides is a leaf to the user and takes the state with its subtree. That toggle costs
///   O(shown subtree).
/// - Under LinkedChecks, a node inserted by code keeps its own state (unchecked), so that under
///   a Checked parent the parent becomes partly checked: an installer adds an option unchosen. The
///   children a node loads on demand (fetchChildren()) take the node's state instead: choosing a
///   folder chooses what it turns out to hold. A row of a virtual branch shows its source's answer
///   until a later toggle of an ancestor covers it; rows a source inserts under a toggled parent
///   take the toggle's state, and a source set or reset anew (setVirtualChildren(),
///   resetVirtualRows()) shows its answers. A node removed or moved leaves its old parent's
///   and new parent's states recomputed up the path; a moved subtree keeps its states. A node that
///   loses its last child keeps the state it showed. Telling the source of a changed row (it
///   answers anew) costs O(rows of the branch) under LinkedChecks.
/// - Signals: checkStateChanged() for the node set (its subtree took the state: no signal per
///   descendant), then one for each ancestor whose state changed, innermost first; then, for a
///   user's toggle, nodeCheckToggled(). States that follow from inserting, removing or moving
///   nodes raise nothing. A handler that removes nodes, changes a state still to be reported (by
///   adding children, say) or destroys the tree ends the reports, and a user's toggle then raises
///   no nodeCheckToggled() when nodes went or the tree did.
/// - Switching checkMode keeps what each node shows: to LinkedChecks parents take the states
///   their children give them, to IndependentChecks every node keeps the state it showed (rows of
///   a virtual branch without a record show their answers); O(n) once.
class ONDOTREEVIEW_EXPORT TreeView : public QAbstractScrollArea {
    Q_OBJECT
    /// Which of images, expand buttons and tree lines the rows show (all by default).
    Q_PROPERTY(DisplayParts displayParts READ displayParts WRITE setDisplayParts NOTIFY displayPartsChanged)
    /// Whether root nodes have lines and buttons too (RootLines by default).
    Q_PROPERTY(LineStyle lineStyle READ lineStyle WRITE setLineStyle NOTIFY lineStyleChanged)
    /// The tree's frame (SunkenBorder by default).
    Q_PROPERTY(BorderStyle borderStyle READ borderStyle WRITE setBorderStyle NOTIFY borderStyleChanged)
    /// Every node without its own opt-out shows a check box (off by default).
    Q_PROPERTY(bool checkBoxes READ checkBoxes WRITE setCheckBoxes NOTIFY checkBoxesChanged)
    /// Whether a parent's check state follows its children's (IndependentChecks by default); see
    /// "Check states" with the class.
    Q_PROPERTY(CheckMode checkMode READ checkMode WRITE setCheckMode NOTIFY checkModeChanged)
    /// How many nodes the user may select and how clicks and keys select them, as in Qt's item views
    /// (SingleSelection by default); see "Selection" with the class.
    Q_PROPERTY(
        SelectionMode selectionMode READ selectionMode WRITE setSelectionMode NOTIFY selectionModeChanged)
    /// The selection fills its whole row (off by default).
    Q_PROPERTY(bool fullRowSelect READ fullRowSelect WRITE setFullRowSelect NOTIFY fullRowSelectChanged)
    /// The user may edit captions: F2, or a second click on the selection (off by default).
    Q_PROPERTY(bool labelEditing READ labelEditing WRITE setLabelEditing NOTIFY labelEditingChanged)
    /// Selecting a node expands it and collapses the previous selection's branch (off by default).
    Q_PROPERTY(bool singleExpand READ singleExpand WRITE setSingleExpand NOTIFY singleExpandChanged)
    /// The history look and behaviour described with the class (off by default).
    Q_PROPERTY(bool historyStyle READ historyStyle WRITE setHistoryStyle NOTIFY historyStyleChanged)
    /// The row under the pointer is drawn hot, and a cut-off caption shows as a tool tip (off by default).
    Q_PROPERTY(bool hotTracking READ hotTracking WRITE setHotTracking NOTIFY hotTrackingChanged)
    /// Nodes show their item numbers after the caption (off by default).
    Q_PROPERTY(bool itemNumbers READ itemNumbers WRITE setItemNumbers NOTIFY itemNumbersChanged)
    /// Nodes' own colors, fonts and bold option apply (on by default).
    Q_PROPERTY(bool nodeFormatting READ nodeFormatting WRITE setNodeFormatting NOTIFY nodeFormattingChanged)
    /// Whether the user can drag nodes and drop on the tree (NoDrag by default).
    Q_PROPERTY(DragMode dragMode READ dragMode WRITE setDragMode NOTIFY dragModeChanged)
    /// A collapsed node hovered in a drag expands after a short delay (off by default).
    Q_PROPERTY(bool dragAutoExpand READ dragAutoExpand WRITE setDragAutoExpand NOTIFY dragAutoExpandChanged)
    /// Every other row is drawn on the palette's AlternateBase (off by default).
    Q_PROPERTY(bool alternatingRowColors READ alternatingRowColors WRITE setAlternatingRowColors NOTIFY
                   alternatingRowColorsChanged)
    /// A caption cut off by the viewport's edge shows in full as the row's tool tip, without hot
    /// tracking too (off by default).
    Q_PROPERTY(
        bool captionToolTips READ captionToolTips WRITE setCaptionToolTips NOTIFY captionToolTipsChanged)
    /// The ancestors of the top row stay pinned at the top of the viewport (off by default); see
    /// "Sticky ancestors" with the class.
    Q_PROPERTY(
        bool stickyAncestors READ stickyAncestors WRITE setStickyAncestors NOTIFY stickyAncestorsChanged)
    /// Which nodes type-ahead and keyboardSearch() reach: the shown rows (TypeAheadShownRows, the
    /// default) or every loaded node, collapsed branches included (TypeAheadAllNodes).
    Q_PROPERTY(TypeAheadScope typeAheadScope READ typeAheadScope WRITE setTypeAheadScope NOTIFY
                   typeAheadScopeChanged)
    /// The rows' background; see ColorRole BackgroundColor.
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor RESET resetBackgroundColor
                   NOTIFY colorsChanged)
    /// The captions; see ColorRole ForegroundColor.
    Q_PROPERTY(QColor foregroundColor READ foregroundColor WRITE setForegroundColor RESET resetForegroundColor
                   NOTIFY colorsChanged)
    /// Tree lines; see ColorRole LineColor.
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor RESET resetLineColor NOTIFY colorsChanged)
    /// The selection's background; see ColorRole SelectedBackgroundColor.
    Q_PROPERTY(QColor selectedBackgroundColor READ selectedBackgroundColor WRITE setSelectedBackgroundColor
                   RESET resetSelectedBackgroundColor NOTIFY colorsChanged)
    /// The selection's caption; see ColorRole SelectedForegroundColor.
    Q_PROPERTY(QColor selectedForegroundColor READ selectedForegroundColor WRITE setSelectedForegroundColor
                   RESET resetSelectedForegroundColor NOTIFY colorsChanged)
    /// Expand buttons and check-box frames; see ColorRole ButtonColor.
    Q_PROPERTY(
        QColor buttonColor READ buttonColor WRITE setButtonColor RESET resetButtonColor NOTIFY colorsChanged)
    /// Check marks; see ColorRole CheckMarkColor.
    Q_PROPERTY(QColor checkMarkColor READ checkMarkColor WRITE setCheckMarkColor RESET resetCheckMarkColor
                   NOTIFY colorsChanged)
    /// Item numbers; see ColorRole ItemNumberColor.
    Q_PROPERTY(QColor itemNumberColor READ itemNumberColor WRITE setItemNumberColor RESET resetItemNumberColor
                   NOTIFY colorsChanged)

    /// What a filter shows (see "Filters" with the class).
    Q_PROPERTY(FilterMode filterMode READ filterMode WRITE setFilterMode NOTIFY filterModeChanged)
    /// Whether a text filter's matched characters are drawn bold (on by default).
    Q_PROPERTY(
        bool filterHighlight READ filterHighlight WRITE setFilterHighlight NOTIFY filterHighlightChanged)

public:
    /// What a filter shows (see "Filters" with the class).
    enum FilterMode {
        FilterKeepAncestors, ///< the matches and their ancestors (the default)
        FilterKeepSubtrees,  ///< the matches with their subtrees, and their ancestors
        FilterMarkMatches,   ///< every node, the matches drawn emphasised
    };
    Q_ENUM(FilterMode)

    /// The parts a row shows besides its caption.
    enum DisplayPart {
        Images = 0x1,  ///< the node's image from the image source
        Buttons = 0x2, ///< expand buttons on nodes with children
        Lines = 0x4,   ///< dotted tree lines
    };
    Q_DECLARE_FLAGS(DisplayParts, DisplayPart)
    Q_FLAG(DisplayParts)

    /// Whether root nodes have lines and buttons too.
    enum LineStyle {
        TreeLines, ///< only nodes below the root level
        RootLines, ///< root nodes as well (the default)
    };
    Q_ENUM(LineStyle)

    /// The tree's frame.
    enum BorderStyle {
        NoBorder,     ///< none
        SunkenBorder, ///< a sunken panel (the default)
    };
    Q_ENUM(BorderStyle)

    /// Whether the user can drag nodes.
    enum DragMode {
        NoDrag,     ///< no drag starts, no drop is taken (the default)
        ManualDrag, ///< pressed nodes can be dragged, and drops are reported by dropRequested()
    };
    Q_ENUM(DragMode)

    /// How the user selects, as QAbstractItemView::SelectionMode (the same values).
    enum SelectionMode {
        NoSelection,         ///< the user selects nothing; the current node still moves
        SingleSelection,     ///< one node, the current one (the default)
        MultiSelection,      ///< a click toggles a node, as in Qt's views
        ExtendedSelection,   ///< a click selects one; Ctrl toggles, Shift selects a range
        ContiguousSelection, ///< as ExtendedSelection, but always one range of shown rows
    };
    Q_ENUM(SelectionMode)

    /// How check states of parents and children relate; see "Check states" with the class.
    enum CheckMode {
        IndependentChecks, ///< each node keeps its own state (the default)
        LinkedChecks,      ///< a parent follows its children, setting a node sets its subtree
    };
    Q_ENUM(CheckMode)

    /// The tree-wide colors. Each is unset until assigned (even to its default value): an unset
    /// color follows the palette.
    enum ColorRole {
        BackgroundColor,         ///< the rows' background (default: the palette's Base)
        ForegroundColor,         ///< the captions (default: Text)
        LineColor,               ///< tree lines (default: Mid)
        SelectedBackgroundColor, ///< the selection's background (default: Highlight)
        SelectedForegroundColor, ///< the selection's caption (default: HighlightedText)
        ButtonColor,             ///< expand buttons and check-box frames (default: Mid)
        CheckMarkColor,          ///< check marks (default: Text)
        ItemNumberColor,         ///< item numbers (default: disabled Text)
    };
    Q_ENUM(ColorRole)

    /// Where scrollTo() places a node's row, as in Qt's item views.
    enum ScrollHint {
        EnsureVisible,    ///< scrolls the fewest rows that bring the row into view
        PositionAtTop,    ///< the row at the top of the viewport
        PositionAtBottom, ///< the row at the bottom of the viewport
        PositionAtCenter, ///< the row in the middle of the viewport
    };
    Q_ENUM(ScrollHint)

    /// The part of a row a point falls on; the values are flags, as drops report them.
    enum HitPart {
        HitNowhere = 1,  ///< below the last row, or no row
        HitImage = 2,    ///< the node's image
        HitLabel = 4,    ///< the caption or item number
        HitIndent = 8,   ///< the indentation left of the node
        HitButton = 16,  ///< the expand button
        HitRight = 32,   ///< right of the caption
        HitCheckBox = 64 ///< the check box
    };
    Q_ENUM(HitPart)

    /// Which nodes type-ahead and keyboardSearch() reach.
    enum TypeAheadScope {
        TypeAheadShownRows, ///< the shown rows (the default)
        TypeAheadAllNodes,  ///< every loaded node; the ancestors of the node found open
    };
    Q_ENUM(TypeAheadScope)

    /// An empty tree.
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // Nodes
    /// Inserts a node as the child of `parent` (null: a root node) at `position` among its
    /// children (-1 or the child count: at the end). Returns the new node, or a null node when
    /// `parent` is removed or of another tree or `position` is out of range.
    Node insertNode(const Node& parent, int position, const QString& key, const QString& text, int image = -1,
                    int selectedImage = -1);
    /// Appends a node to `parent`'s children (null: a root node); see insertNode().
    Node addNode(const Node& parent, const QString& key, const QString& text, int image = -1,
                 int selectedImage = -1);
    /// The number of root nodes.
    int topLevelNodeCount() const;
    /// The root node at `position`; null when out of range.
    Node topLevelNode(int position) const;
    /// The earliest-added node still in the tree with `key`; null when none has it.
    Node findNode(const QString& key) const;
    /// Removes every node of the tree.
    void clear();
    /// Removes every child of `parent` (null: every root node) with its subtree; false when
    /// `parent` is removed or of another tree. A virtual branch loses its rows and its source.
    bool removeChildren(const Node& parent);
    /// The current node (see "Selection" with the class); null when there is none. In
    /// SingleSelection it is the selection.
    Node selectedNode() const;

    // Selection (see "Selection" with the class). Every change below raises selectionChanged() and
    // currentNodeChanged() as it changes them, and no other signal.
    SelectionMode selectionMode() const; ///< see selectionMode
    /// Sets the mode; leaving a mode that selects many keeps the current node alone selected (in
    /// SingleSelection) or none (in NoSelection).
    void setSelectionMode(SelectionMode mode);
    /// The node the keyboard acts on, drawn with the focus frame; null when there is none.
    Node currentNode() const;
    /// Makes `node` current (its ancestors expanded, its row scrolled into view) and applies
    /// `command` to it as QItemSelectionModel::setCurrentIndex() does (NoUpdate: the selection
    /// stays). A null node leaves no current node. False when the node is not in this tree.
    bool setCurrentNode(const Node& node,
                        QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate);
    /// Whether the node is selected; a collapsed branch keeps its selected descendants selected.
    bool isSelected(const Node& node) const;
    /// The number of selected nodes.
    qint64 selectionCount() const;
    /// The selection as ranges of siblings, in display order.
    NodeSelection selection() const;
    /// The selected nodes in display order, read lazily.
    SelectedNodes selectedNodes() const;
    /// Applies `command` to the node as QItemSelectionModel::select() does (Clear, Select,
    /// Deselect, Toggle; Rows and Columns mean nothing here). In SingleSelection selecting a node
    /// makes it current and the selection. False when the node is not in this tree.
    bool select(const Node& node, QItemSelectionModel::SelectionFlags command);
    /// Applies `command` to every node of the ranges (positions past a parent's children are left
    /// out). False when a range's parent is not in this tree.
    bool select(const NodeSelection& ranges, QItemSelectionModel::SelectionFlags command);
    /// Selects every shown row, in the modes that select many; one range per open branch, at any
    /// size.
    void selectAll();
    /// Deselects every node; the current node stays.
    void clearSelection();

    // Calls of Qt's tree views. Each is a change made by code: it raises no signal but
    // fetchChildren() for a node with children on demand that it opens.
    /// Opens the label editor on `node` (its ancestors expanded, its row scrolled into view), as F2
    /// does, whether or not labelEditing is on; raises no labelEditRequested(). The user's commit
    /// raises labelEdited(). False when the node is not in this tree, a filter hides it or an
    /// editor is open.
    bool edit(const Node& node);
    /// Expands every node that has children; fetches nothing: a node with children on demand stays
    /// closed, since expanding all could read a whole file system.
    void expandAll();
    /// Collapses every node.
    void collapseAll();
    /// Expands `node` and its descendants down to `depth` levels below it (-1: all, 0: the node
    /// alone), fetching the children on demand of the nodes it opens. False when the node is not in
    /// this tree, or a fetch handler removed it.
    bool expandRecursively(const Node& node, int depth = -1);
    /// Expands the nodes of levels 0 to `depth` (0: the root nodes), fetching the children on
    /// demand of the nodes it opens, and collapses every deeper node, as QTreeView::expandToDepth().
    void expandToDepth(int depth);
    /// Expands the node's ancestors and scrolls its row to where `hint` says. False when the node is
    /// not in this tree.
    bool scrollTo(const Node& node, ScrollHint hint = EnsureVisible);
    /// Searches the shown captions as typed characters do (type-ahead: `search` adds to the prefix
    /// typed within the keyboard input interval) and selects the node found; raises no
    /// selectedNodeChanged().
    void keyboardSearch(const QString& search);

    // Find (see "Find" with the class)
    /// The loaded nodes whose captions match `text` as `flags` say, in display order from `from`
    /// (itself included; null: the first node), collapsed branches included, read lazily; with
    /// Qt::MatchWrap, on from the first node up to `from`. With `scope` LoadOnDemand, nodes with
    /// children on demand that the walk reaches are loaded (fetchChildren()) and searched too.
    NodeMatches findNodes(const QString& text, Qt::MatchFlags flags = Qt::MatchContains,
                          const Node& from = {}, FindScope scope = LoadedNodes) const;
    /// Makes the next loaded node after the current node (from the first node without one) whose
    /// caption matches current and alone selected, opening its ancestors and scrolling it into
    /// view; with Qt::MatchWrap the search goes on from the first node up to the current node.
    /// Returns it; null, changing nothing, when none matches.
    Node findNext(const QString& text, Qt::MatchFlags flags = Qt::MatchContains | Qt::MatchWrap);
    /// As findNext(), backward in display order: the match before the current node (from the last
    /// node without one).
    Node findPrevious(const QString& text, Qt::MatchFlags flags = Qt::MatchContains | Qt::MatchWrap);
    TypeAheadScope typeAheadScope() const;        ///< see the typeAheadScope property
    void setTypeAheadScope(TypeAheadScope scope); ///< see the typeAheadScope property

    /// The node of the top row of the viewport; null when the tree shows no row.
    Node firstVisibleNode() const;
    /// The node of the last row the viewport shows, even in part; null when the tree shows no row.
    Node lastVisibleNode() const;

    // Filters (see "Filters" with the class). Each raises selectionChanged() and
    // currentNodeChanged() as it moves them, and no other signal.
    /// Shows the nodes whose caption matches `text` as QAbstractItemModel::match() matches with
    /// `flags` (the match type and Qt::MatchCaseSensitive; the other flags mean nothing here),
    /// replacing the filter that stands; an empty text clears the filter.
    void setFilterText(const QString& text, Qt::MatchFlags flags = Qt::MatchContains);
    /// Shows the nodes for which `filter` answers true, replacing the filter that stands; an empty
    /// function clears the filter. See "Filters" for what the function may do.
    void setFilter(NodeFilter filter);
    /// Drops the filter: every node shows again, with the expansion from before it.
    void clearFilter();
    /// Tests every node again with the filter that stands (after changes the tree cannot see, such
    /// as what a predicate reads elsewhere).
    void invalidateFilter();
    /// Whether a filter stands.
    bool isFilterActive() const;
    /// Whether the node matched the filter that stands when it last tested it; false while none
    /// stands.
    bool matchesFilter(const Node& node) const;
    FilterMode filterMode() const;       ///< see filterMode
    void setFilterMode(FilterMode mode); ///< see filterMode; applies to the filter that stands
    bool filterHighlight() const;        ///< see filterHighlight
    void setFilterHighlight(bool on);    ///< see filterHighlight

    // Rows
    /// The number of shown rows (nodes whose ancestors are all expanded).
    int rowCount() const;
    /// The node shown on `row` (0 = the first); null when out of range.
    Node nodeAtRow(int row) const;
    /// The row showing `node`; -1 when it is not shown or not in this tree.
    int rowOf(const Node& node) const;
    /// The height of every row, in pixels.
    int rowHeight() const;
    /// The node at a point of the viewport; null when none.
    Node nodeAt(const QPoint& viewportPos) const;
    /// The part of its row that a point of the viewport falls on.
    HitPart hitPart(const QPoint& viewportPos) const;
    /// The box of `node`'s caption in viewport pixels; empty when it is not shown.
    QRect visualRect(const Node& node) const;
    /// The box of one part of `node`'s row in viewport pixels (HitLabel: the caption, HitIndent:
    /// the whole row); empty when the node is not shown or its row has no such part.
    QRect partRect(const Node& node, HitPart part) const;

    // Moves
    /// Moves `nodes`, each with its subtree, to `position` among `parent`'s children (null: the
    /// root nodes; -1: the end), keeping their order; a node whose ancestor is among them moves
    /// with it. Handles, keys, the selection, check marks and expansion stay. False, changing
    /// nothing, when a node or `parent` is not in this tree, when `parent` is one of the nodes or
    /// below one, or when `parent`'s children or a node are rows of a virtual branch (those move
    /// by moveVirtualRows()).
    bool moveNodes(const QList<Node>& nodes, const Node& parent, int position = -1);

    // Saved state (see "Saved state" with the class)
    /// The expanded nodes, the selection, the current node and the scroll position, as bytes for
    /// restoreState(), in this tree or a tree built the same way, now or after a restart.
    QByteArray saveState() const;
    /// Applies a state saveState() made: at once to the nodes there, and to those still to load
    /// as they arrive. False, changing nothing, for bytes that fail the state's checks.
    bool restoreState(const QByteArray& state);

    // Virtual rows
    /// Gives `parent`'s children (null: the root nodes) to `source`: the branch shows `count` rows
    /// that the source describes, asked for only as they are shown (rowsource.h). The branch's
    /// nodes are removed first. A null source leaves the branch without children. The tree does not
    /// own the source; a source destroyed takes its rows with it. False when `parent` is not in this
    /// tree or `count` is negative.
    bool setVirtualChildren(const Node& parent, RowSource* source, int count);
    /// The source of `parent`'s children (null: the root nodes); null when they are nodes.
    RowSource* virtualSource(const Node& parent) const;
    /// Tells the tree that `count` rows were inserted into the source's rows of `parent` at
    /// `position`. Like the calls below, false when `parent`'s children are not virtual or the
    /// rows are out of range, and, when called inside one of the source's answers, applied once
    /// that answer is done and control is back in the event loop.
    bool insertVirtualRows(const Node& parent, int position, int count);
    /// Tells the tree that `count` rows from `position` of `parent`'s virtual children went; the
    /// nodes among them are removed.
    bool removeVirtualRows(const Node& parent, int position, int count);
    /// Tells the tree that `count` rows from `position` of `parent`'s virtual children moved to
    /// `destination` of `destinationParent`'s (a position counted before the move, as in
    /// QAbstractItemModel::beginMoveRows()); the nodes among them move with their subtrees.
    bool moveVirtualRows(const Node& parent, int position, int count, const Node& destinationParent,
                         int destination);
    /// Tells the tree that what `count` rows from `position` of `parent`'s virtual children show
    /// changed: the nodes among them read their rows again, and the rows repaint.
    bool changeVirtualRows(const Node& parent, int position, int count);
    /// Tells the tree that `parent`'s virtual children are now `count` other rows: the nodes among
    /// them are removed.
    bool resetVirtualRows(const Node& parent, int count);

    // A model shown as in Qt's item views
    /// Shows `model` (null: nothing) in place of every node of the tree, column 0 as nodes, through
    /// a ModelAdapter the tree makes on the first call and owns (modelAdapter(); modeladapter.h says
    /// what it reads and follows). Each opened branch is a virtual branch: the tree reads the
    /// number of its rows, and the rows themselves only as it shows them. The tree does not own
    /// the model.
    void setModel(QAbstractItemModel* model);
    /// The shown model; null for none.
    QAbstractItemModel* model() const;
    /// The adapter that shows the model; null until setModel() was first called.
    ModelAdapter* modelAdapter() const;
    /// The selection model kept in step with the tree's selection and current node, both ways, in
    /// every selection mode; null without a model. The tree's changes (the user's and code's) select
    /// and deselect whole rows of it, one range for each range of siblings, and move its current
    /// index; its changes (by code or by another view on it) select the same ranges in the tree,
    /// making no node of the rows they cover, and move the current node. After the model's layout
    /// changes (a sort) and resets, the tree's selection is read again from it. In SingleSelection
    /// the tree follows its current index alone, and a change of the tree's current node leaves
    /// that node's row the only one selected in it.
    QItemSelectionModel* selectionModel() const;
    /// Keeps the tree in step with `selectionModel` (over the shown model) from now on, showing the
    /// selection and current index it holds already (the current index alone in SingleSelection);
    /// null: the adapter's own again. The tree does not own it.
    void setSelectionModel(QItemSelectionModel* selectionModel);
    /// The index whose children are the top-level rows; invalid for the model's root.
    QModelIndex rootIndex() const;
    /// Shows the children of `index` (of the shown model) as the top-level rows.
    void setRootIndex(const QModelIndex& index);
    /// The index of the current node (the selection model's current index); invalid for none.
    QModelIndex currentIndex() const;
    /// Makes `index` the current index, opening the branches down to it and scrolling its row into
    /// view. As in Qt's views, in SingleSelection, ExtendedSelection and ContiguousSelection its row
    /// becomes the only one selected (an invalid index clears the selection), and in MultiSelection
    /// and NoSelection the selection stays. Of the tree's signals, raises selectionChanged() and
    /// currentNodeChanged() alone.
    void setCurrentIndex(const QModelIndex& index);
    /// The index (column 0) of the row at a point of the viewport; invalid for none.
    QModelIndex indexAt(const QPoint& viewportPos) const;
    /// Expands the row of `index`, reading the branches down to it first, as code does (no signal
    /// but fetchChildren()).
    void expand(const QModelIndex& index);
    /// Collapses the row of `index`.
    void collapse(const QModelIndex& index);
    /// True when the row of `index` shows its children. Asking makes a row of a read branch a
    /// node, as a Node handle on it does.
    bool isExpanded(const QModelIndex& index) const;
    /// Opens the branches down to the row of `index` and scrolls it to where `hint` says. False
    /// when the index is not below the root index.
    bool scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible);

    // Images
    /// The source of the nodes' images; null for none. The tree does not own it.
    ImageSource* imageSource() const;
    /// Sets the image source (null: none). Call it again after the source's size changed.
    void setImageSource(ImageSource* source);

    // Settings
    DisplayParts displayParts() const;        ///< see the displayParts property
    void setDisplayParts(DisplayParts parts); ///< see the displayParts property
    LineStyle lineStyle() const;              ///< see the lineStyle property
    void setLineStyle(LineStyle style);       ///< see the lineStyle property
    BorderStyle borderStyle() const;          ///< see the borderStyle property
    void setBorderStyle(BorderStyle style);   ///< see the borderStyle property
    bool checkBoxes() const;                  ///< every node without its own opt-out has a check box
    void setCheckBoxes(bool on);              ///< see checkBoxes()
    CheckMode checkMode() const;              ///< see the checkMode property
    void setCheckMode(CheckMode mode);        ///< see the checkMode property; O(n)
    bool fullRowSelect() const;               ///< the selection fills its whole row
    void setFullRowSelect(bool on);           ///< see fullRowSelect()
    bool labelEditing() const;                ///< the user may edit captions (F2, a second click)
    void setLabelEditing(bool on);            ///< see labelEditing()
    bool singleExpand() const;                ///< selecting expands, the previous branch collapses
    void setSingleExpand(bool on);            ///< see singleExpand()
    bool historyStyle() const;                ///< the history look and behaviour (see the class)
    void setHistoryStyle(bool on);            ///< see historyStyle()
    bool hotTracking() const;                 ///< the row under the pointer is drawn hot
    void setHotTracking(bool on);             ///< see hotTracking()
    bool itemNumbers() const;                 ///< nodes show their item numbers
    void setItemNumbers(bool on);             ///< see itemNumbers()
    bool nodeFormatting() const;              ///< nodes' own colors and fonts apply (default)
    void setNodeFormatting(bool on);          ///< see nodeFormatting()
    DragMode dragMode() const;                ///< see the dragMode property
    void setDragMode(DragMode mode);          ///< see the dragMode property
    bool dragAutoExpand() const;              ///< a hovered collapsed node expands in a drag
    void setDragAutoExpand(bool on);          ///< see dragAutoExpand()
    bool alternatingRowColors() const;        ///< every other row on the palette's AlternateBase
    void setAlternatingRowColors(bool on);    ///< see alternatingRowColors()
    bool captionToolTips() const;             ///< cut-off captions show in full as tool tips
    void setCaptionToolTips(bool on);         ///< see captionToolTips()
    bool stickyAncestors() const;             ///< the top row's ancestors stay pinned at the top
    void setStickyAncestors(bool on);         ///< see stickyAncestors()

    // Colors
    /// The color of a role as set, with its tag; the palette slot of its default when unset.
    Color color(ColorRole role) const;
    /// True once the role's color was assigned, even its default value.
    bool isColorSet(ColorRole role) const;
    /// Sets the role's color; a palette color follows the palette, a none color draws the
    /// default while counting as set.
    void setColor(ColorRole role, const Color& color);
    /// Makes the role's color unset again.
    void resetColor(ColorRole role);
    /// The role's color as drawn in the current palette.
    QColor resolvedColor(ColorRole role) const;

    QColor backgroundColor() const { return resolvedColor(BackgroundColor); }       ///< BackgroundColor
    void setBackgroundColor(const QColor& c) { setFixedColor(BackgroundColor, c); } ///< BackgroundColor
    void resetBackgroundColor() { resetColor(BackgroundColor); }                    ///< BackgroundColor
    QColor foregroundColor() const { return resolvedColor(ForegroundColor); }       ///< ForegroundColor
    void setForegroundColor(const QColor& c) { setFixedColor(ForegroundColor, c); } ///< ForegroundColor
    void resetForegroundColor() { resetColor(ForegroundColor); }                    ///< ForegroundColor
    QColor lineColor() const { return resolvedColor(LineColor); }                   ///< LineColor
    void setLineColor(const QColor& c) { setFixedColor(LineColor, c); }             ///< LineColor
    void resetLineColor() { resetColor(LineColor); }                                ///< LineColor
    QColor selectedBackgroundColor() const {
        return resolvedColor(SelectedBackgroundColor);
    } ///< SelectedBackgroundColor
    void setSelectedBackgroundColor(const QColor& c) {
        setFixedColor(SelectedBackgroundColor, c);
    }                                                                            ///< SelectedBackgroundColor
    void resetSelectedBackgroundColor() { resetColor(SelectedBackgroundColor); } ///< SelectedBackgroundColor
    QColor selectedForegroundColor() const {
        return resolvedColor(SelectedForegroundColor);
    } ///< SelectedForegroundColor
    void setSelectedForegroundColor(const QColor& c) {
        setFixedColor(SelectedForegroundColor, c);
    }                                                                             ///< SelectedForegroundColor
    void resetSelectedForegroundColor() { resetColor(SelectedForegroundColor); }  ///< SelectedForegroundColor
    QColor buttonColor() const { return resolvedColor(ButtonColor); }             ///< ButtonColor
    void setButtonColor(const QColor& c) { setFixedColor(ButtonColor, c); }       ///< ButtonColor
    void resetButtonColor() { resetColor(ButtonColor); }                          ///< ButtonColor
    QColor checkMarkColor() const { return resolvedColor(CheckMarkColor); }       ///< CheckMarkColor
    void setCheckMarkColor(const QColor& c) { setFixedColor(CheckMarkColor, c); } ///< CheckMarkColor
    void resetCheckMarkColor() { resetColor(CheckMarkColor); }                    ///< CheckMarkColor
    QColor itemNumberColor() const { return resolvedColor(ItemNumberColor); }     ///< ItemNumberColor
    void setItemNumberColor(const QColor& c) { setFixedColor(ItemNumberColor, c); } ///< ItemNumberColor
    void resetItemNumberColor() { resetColor(ItemNumberColor); }                    ///< ItemNumberColor

    // Accessibility
    /// The name assistive technology reads when accessibleName() is empty: by default the text of
    /// a QLabel whose buddy is this tree, else objectName().
    virtual QString accessibleNameFallback() const;
    /// The label that names the tree for assistive technology; by default a QLabel whose buddy is
    /// this tree, else null.
    virtual QWidget* accessibleLabel() const;

signals:
    void displayPartsChanged(OndoTreeView::TreeView::DisplayParts parts); ///< displayParts changed
    void lineStyleChanged(OndoTreeView::TreeView::LineStyle style);       ///< lineStyle changed
    void borderStyleChanged(OndoTreeView::TreeView::BorderStyle style);   ///< borderStyle changed
    void checkBoxesChanged(bool on);                                      ///< checkBoxes changed
    void checkModeChanged(OndoTreeView::TreeView::CheckMode mode);        ///< checkMode changed
    void fullRowSelectChanged(bool on);                                   ///< fullRowSelect changed
    void labelEditingChanged(bool on);                                    ///< labelEditing changed
    void singleExpandChanged(bool on);                                    ///< singleExpand changed
    void historyStyleChanged(bool on);                                    ///< historyStyle changed
    void hotTrackingChanged(bool on);                                     ///< hotTracking changed
    void itemNumbersChanged(bool on);                                     ///< itemNumbers changed
    void nodeFormattingChanged(bool on);                                  ///< nodeFormatting changed
    void dragModeChanged(OndoTreeView::TreeView::DragMode mode);          ///< dragMode changed
    void dragAutoExpandChanged(bool on);                                  ///< dragAutoExpand changed
    void alternatingRowColorsChanged(bool on);                            ///< alternatingRowColors changed
    void captionToolTipsChanged(bool on);                                 ///< captionToolTips changed
    void stickyAncestorsChanged(bool on);                                 ///< stickyAncestors changed
    void typeAheadScopeChanged(OndoTreeView::TreeView::TypeAheadScope scope); ///< typeAheadScope changed
    void filterModeChanged(OndoTreeView::TreeView::FilterMode mode);          ///< filterMode changed
    void filterHighlightChanged(bool on);                                     ///< filterHighlight changed
    /// A tree-wide color was set or reset.
    void colorsChanged(OndoTreeView::TreeView::ColorRole role);

    /// A mouse button went down over the tree, at `pos` in viewport pixels.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    /// A mouse button went up.
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    /// The pointer moved over the tree, with `buttons` held.
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    /// A left click ended, on a node or not.
    void clicked();
    /// A left double click, on a node or not.
    void doubleClicked();
    /// A left click on a node's row (not its button or check box) ended over the same node.
    void nodeClicked(OndoTreeView::Node node);
    /// A left double click on a node's row.
    void nodeDoubleClicked(OndoTreeView::Node node);
    /// The user activated a node: Enter or Return on the selected node, a double click on its row,
    /// or a single click where the style activates on a single click
    /// (QStyle::SH_ItemView_ActivateItemOnSingleClick), as in Qt's item views.
    void activated(OndoTreeView::Node node);
    /// nodeClicked() for a row of the shown model, with its index. The tree's clicked(),
    /// doubleClicked() and activated() keep their own arguments (none, and the Node), so that the
    /// index signals have names of their own rather than overloads that would make every
    /// `&TreeView::clicked` ambiguous.
    void indexClicked(const QModelIndex& index);
    /// nodeDoubleClicked() for a row of the shown model, with its index.
    void indexDoubleClicked(const QModelIndex& index);
    /// activated() for a row of the shown model, with its index (Enter, a double click, or a
    /// single click where the style activates on one).
    void indexActivated(const QModelIndex& index);
    /// A right click on a node's row ended over the same node (`reason` Mouse), or the Menu key or
    /// Shift+F10 was pressed on the selected node (`reason` Keyboard); a handler may open the
    /// node's menu there, at the pointer for Mouse and at the node's row for Keyboard.
    void nodeRightClicked(OndoTreeView::Node node,
                          QContextMenuEvent::Reason reason = QContextMenuEvent::Mouse);
    /// The user toggled a node's check box.
    void nodeCheckToggled(OndoTreeView::Node node);
    /// A node's check state changed, by the user or by code (setCheckState(), setChecked()): the
    /// node set, then each ancestor that follows it under LinkedChecks, innermost first. See "Check
    /// states" with the class.
    void checkStateChanged(OndoTreeView::Node node, Qt::CheckState state);
    /// The user is about to expand a node; ignoring the event keeps it collapsed.
    void expandRequested(OndoTreeView::NodeEvent* event);
    /// A node marked as having children on demand is about to open, by the user or by code: add
    /// its children now. See "Children on demand" above.
    void fetchChildren(OndoTreeView::Node node);
    /// A node was expanded by the user.
    void expanded(OndoTreeView::Node node);
    /// The user is about to collapse a node; ignoring the event keeps it expanded.
    void collapseRequested(OndoTreeView::NodeEvent* event);
    /// A node was collapsed by the user.
    void collapsed(OndoTreeView::Node node);
    /// The user made another node current (null: none); in SingleSelection, the user selected
    /// another node. Code's changes raise currentNodeChanged() alone.
    void selectedNodeChanged(OndoTreeView::Node node);
    /// Nodes were selected and deselected, by the user or by code; the ranges name positions as
    /// they are once the change is made. Nodes leaving the tree leave the selection without it.
    void selectionChanged(const OndoTreeView::NodeSelection& selected,
                          const OndoTreeView::NodeSelection& deselected);
    /// The current node changed, by the user or by code (either may be null). Raised after
    /// selectionChanged() when one change does both. Removing the current node leaves none
    /// without it.
    void currentNodeChanged(OndoTreeView::Node current, OndoTreeView::Node previous);
    /// The selection mode changed.
    void selectionModeChanged(OndoTreeView::TreeView::SelectionMode mode);
    /// A key was pressed; ignoring the event swallows it.
    void keyPressed(OndoTreeView::KeyEvent* event);
    /// A pressed key types characters; ignoring the event keeps them from the tree.
    void characterTyped(OndoTreeView::KeyEvent* event);
    /// The tree (or its label editor) gained the focus.
    void focusGained();
    /// The focus left the tree and its label editor.
    void focusLost();
    /// The label editor is about to open; ignoring the event keeps it closed.
    void labelEditRequested(OndoTreeView::LabelEditEvent* event);
    /// The user finished an edit; the node takes the event's text unless it is ignored.
    void labelEdited(OndoTreeView::LabelEditEvent* event);
    /// A drag of a node is about to start (see DragStartEvent).
    void dragStarting(OndoTreeView::DragStartEvent* event);
    /// Something was dropped on the tree: over `node` (null: below the rows), in its upper half
    /// when `above`, on the row's `part`.
    void dropRequested(const QMimeData* data, OndoTreeView::Node node, bool above,
                       OndoTreeView::TreeView::HitPart part);

protected:
    /// Runs a drag the tree started; by default QDrag::exec(). A subclass may script it.
    virtual Qt::DropAction execDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred);

    bool viewportEvent(QEvent* event) override;                 ///< reimplemented
    void paintEvent(QPaintEvent* event) override;               ///< reimplemented
    void resizeEvent(QResizeEvent* event) override;             ///< reimplemented
    void scrollContentsBy(int dx, int dy) override;             ///< reimplemented
    void mousePressEvent(QMouseEvent* event) override;          ///< reimplemented
    void mouseReleaseEvent(QMouseEvent* event) override;        ///< reimplemented
    void mouseDoubleClickEvent(QMouseEvent* event) override;    ///< reimplemented
    void mouseMoveEvent(QMouseEvent* event) override;           ///< reimplemented
    void wheelEvent(QWheelEvent* event) override;               ///< reimplemented
    void keyPressEvent(QKeyEvent* event) override;              ///< reimplemented
    void contextMenuEvent(QContextMenuEvent* event) override;   ///< reimplemented
    void focusInEvent(QFocusEvent* event) override;             ///< reimplemented
    void focusOutEvent(QFocusEvent* event) override;            ///< reimplemented
    void changeEvent(QEvent* event) override;                   ///< reimplemented
    void dragEnterEvent(QDragEnterEvent* event) override;       ///< reimplemented
    void dragMoveEvent(QDragMoveEvent* event) override;         ///< reimplemented
    void dragLeaveEvent(QDragLeaveEvent* event) override;       ///< reimplemented
    void dropEvent(QDropEvent* event) override;                 ///< reimplemented
    bool eventFilter(QObject* watched, QEvent* event) override; ///< reimplemented

private:
    void setFixedColor(ColorRole role, const QColor& color);

    friend class TreeViewPrivate;
    std::unique_ptr<TreeViewPrivate> d;
};

} // namespace OndoTreeView

Q_DECLARE_OPERATORS_FOR_FLAGS(OndoTreeView::TreeView::DisplayParts)
