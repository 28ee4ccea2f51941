// The operations on the tree's API: the node store, node formatting, the settings, image sources,
// the row and hit queries, sizes and paints; and the random choices they share (nodes, captions,
// keys, colours). Each operation names what it does in the trail before it does it, and checks
// the tree's answers that follow from the call alone; the full comparison comes after it.

#include "core/singleclickstyle.h"
#include "fuzzinput.h"
#include "treefuzzer.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <climits>

using OndoTreeView::Color;
using OndoTreeView::IconImageSource;
using OndoTreeView::Node;
using OndoTreeView::RowState;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

// Cuts the text to 24 characters and swaps every non-printing one for a question mark, so that a
// trail entry stays on one line. "tab\there\nnewline" becomes 'tab?here?newline'. Surrogates do
// not count as printing either, so an emoji shows as two question marks and a cut in the middle of
// a pair leaves no broken half. The closing dots depend on the full length, not on the cut copy.
QString Quoted(const QString& text) {
    QString shown = text.left(24);
    for (QChar& c : shown)
        if (!c.isPrint())
            c = QLatin1Char('?');
    return QLatin1Char('\'') + shown + (text.size() > 24 ? QStringLiteral("...'") : QStringLiteral("'"));
}

// Some icons are null. The others are plain squares or strips whose width and height are drawn
// separately, so their shape need not match the size of the image source that holds them.
QIcon MakeIcon(Dice& dice) {
    if (dice.Chance(0.15))
        return QIcon();
    QPixmap pixmap(dice.Between(1, 32), dice.Between(1, 32));
    pixmap.fill(QColor::fromHsv(dice.Below(360), 200, 200));
    return QIcon(pixmap);
}

// 16x16 is listed twice to make it more likely than the odd sizes, which include an empty one, one
// a single pixel wide and one two pixels high.
QSize PickImageSize(Dice& dice) {
    return dice.Pick(
        std::vector<QSize>{{16, 16}, {16, 16}, {0, 0}, {8, 8}, {24, 16}, {32, 32}, {1, 40}, {48, 2}});
}

// The image sources made here hold at most six icons, so 100, -7 and INT_MAX lie outside all of
// them, while 0 to 5 may be in range or not, depending on the source in use. -1 is listed three
// times to weight it.
int PickImage(Dice& dice) {
    return dice.Pick(std::vector<int>{-1, -1, -1, 0, 1, 2, 3, 5, 100, -7, INT_MAX});
}

QString PickTip(Dice& dice) {
    return dice.Pick(std::vector<QString>{QString(), QString(), QStringLiteral("tip"),
                                          QStringLiteral("<b>rich</b> tip"), QStringLiteral("line\nbreak"),
                                          QString(2000, QLatin1Char('t'))});
}

// A widget does not own the style it is given, and a label editor on its way out may still refer
// to it, so the one single-click style lives as long as the process.
QStyle* SingleClickActivation() {
    static SingleClickStyle* style = new SingleClickStyle;
    return style;
}

} // namespace

// --- Choices ----------------------------------------------------------------------------------

Node TreeFuzzer::PickLive() {
    // The choice is made from the reference's nodes, not by asking the tree under test, so a wrong
    // answer from the tree cannot steer it. An empty tree yields a null handle, which callers must
    // be ready for.
    const auto& nodes = m_ref.Nodes();
    return nodes.empty() ? Node() : m_dice.Pick(nodes)->handle;
}

Node TreeFuzzer::PickRemoved() {
    // The reference keeps the handles of nodes that have left the tree, so that calls on a stale
    // handle can be tried too. Before the first removal there are none and the result is null.
    const auto& removed = m_ref.RemovedHandles();
    if (removed.empty())
        return Node();
    return removed[static_cast<std::size_t>(m_dice.Below(static_cast<int>(removed.size())))].handle;
}

Node TreeFuzzer::PickForeign() {
    // A node of the other tree is neither null nor removed, yet it does not belong to the tree
    // under test. Calls on the node itself should work, while calls that pass it to this tree's
    // view should refuse it.
    const auto& nodes = m_otherRef.Nodes();
    return nodes.empty() ? Node() : m_dice.Pick(nodes)->handle;
}

Node TreeFuzzer::PickAny() {
    // Of a hundred draws, 76 go to a live node, 8 to a null handle, 10 to a removed node and 6 to
    // one of the other tree: 83 still gives null, 84 a removed node. Null comes up more often than
    // that in practice, because the other picks fall back to it when they have nothing to offer.
    const int r = m_dice.Below(100);
    if (r < 76)
        return PickLive();
    if (r < 84)
        return Node();
    if (r < 94)
        return PickRemoved();
    return PickForeign();
}

Node TreeFuzzer::PickParent() {
    // A null parent means the top level, so here null is a proper choice and gets 30 in a hundred.
    // Live nodes get 58, and removed and foreign parents, 6 each, are there to be refused.
    const int r = m_dice.Below(100);
    if (r < 30)
        return Node();
    if (r < 88)
        return PickLive();
    if (r < 94)
        return PickRemoved();
    return PickForeign();
}

QString TreeFuzzer::PickCaption() {
    // The list is built once and shared by all calls. It mixes an empty text, shared first letters
    // in different case, markup, an ampersand, control characters, right-to-left text, characters
    // outside the basic plane, an embedded null character and very long runs. Captions therefore
    // repeat among nodes and cannot be used to tell them apart.
    static const std::vector<QString> captions = {
        QString(),
        QStringLiteral("a"),
        QStringLiteral("Alpha"),
        QStringLiteral("alpha beta"),
        QStringLiteral("apricot"),
        QStringLiteral("Beta"),
        QStringLiteral("banana"),
        QStringLiteral("b2"),
        QStringLiteral("Gamma"),
        QStringLiteral("gamma ray"),
        QStringLiteral(" "),
        QStringLiteral("(x) y"),
        QStringLiteral("<b>bold</b>"),
        QStringLiteral("&Accel"),
        QStringLiteral("tab\there\nnewline"),
        QString::fromUtf8("\xc3\xbc"
                          "mlaut \xe2\x9c\x93"),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"),
        QString::fromUtf8("emoji \xf0\x9f\x98\x80 pair"),
        QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d right to left"),
        QStringLiteral("x") + QChar(0) + QStringLiteral("y"),
        QString(300, QLatin1Char('w')),
        QString(5000, QLatin1Char('m')),
    };
    // One caption in five is numbered out of a thousand, which adds texts that are mostly distinct
    // to the fixed list.
    if (m_dice.Chance(0.2))
        return QStringLiteral("node %1").arg(m_dice.Below(1000));
    return m_dice.Pick(captions);
}

QString TreeFuzzer::PickKey() {
    const int r = m_dice.Below(100);
    if (r < 30)
        return QString();
    // Draws below 30 give an empty key, 30 to 79 a fresh one, and 80 and up a duplicate, unless
    // there is neither a live nor a removed node to copy from. The serial is raised before it is
    // used, so "k" followed by m_keySerial + 1 has not been handed out yet; OpFind() relies on
    // that for a key that must be missing.
    if (r < 80 || (m_ref.Size() == 0 && m_ref.RemovedHandles().empty()))
        return QStringLiteral("k%1").arg(++m_keySerial);
    // A duplicate: of a node in the tree, a removed one, or the other tree's.
    const Node source = r < 90 ? PickLive() : r < 96 ? PickRemoved() : PickForeign();
    return source.key();
}

Color TreeFuzzer::PickColour() {
    // The tag is drawn before the kind, so each call uses up the same first draw, even when the
    // default colour then leaves the tag out.
    const std::uint32_t tag = static_cast<std::uint32_t>(m_dice.Below(5));
    switch (m_dice.Below(4)) {
    case 0:
        return Color();
    case 1:
        return Color::none(tag);
    case 2:
        return Color::fromPalette(m_dice.Chance(0.8) ? QPalette::Active : QPalette::Disabled,
                                  m_dice.Pick(std::vector<QPalette::ColorRole>{
                                      QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::Mid}),
                                  tag);
    default:
        // The draw covers the 24 bits of red, green and blue. QColor::fromRgb() ignores the alpha
        // bits, so the colour is opaque although they are zero here.
        return Color::fixed(QColor::fromRgb(static_cast<QRgb>(m_dice.Below(1 << 24))), tag);
    }
}

RowState TreeFuzzer::PickState() {
    // The cast is unchecked, so the bound of 5 has to follow the enumeration if states are added
    // or taken away.
    return static_cast<RowState>(m_dice.Below(5));
}

Qt::KeyboardModifiers TreeFuzzer::PickModifiers() {
    if (m_dice.Chance(0.75))
        return Qt::NoModifier;
    return m_dice.Pick(std::vector<Qt::KeyboardModifiers>{
        Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::ShiftModifier | Qt::ControlModifier,
        Qt::MetaModifier, Qt::KeypadModifier});
}

// --- Actions shared with the reactions ---------------------------------------------------------

Node TreeFuzzer::AddRandomNode(const Node& parent, bool atRandomPosition) {
    // Reactions call this from inside signal handlers, where the view may already be gone or the
    // tree full; it then gives up with a null node. Unlike Insert(), it passes only parents and
    // positions the tree has to accept, so a null answer from the tree itself is a failure.
    if (!Alive() || static_cast<int>(m_ref.Size()) >= m_options.maxNodes)
        return Node();
    const ReferenceTree::Entry* p = m_ref.Find(parent);
    // For a null parent p stays null, and the reference takes a null entry as the top level. A
    // parent that is not null but unknown to the reference is removed or foreign, and nothing is
    // added under it.
    if (!parent.isNull() && !p)
        return Node();
    const int count = static_cast<int>(m_ref.ChildrenOf(p).size());
    // With three children the draw gives 0 to 3, where 3 puts the node after the last one. -1 is
    // the position that Insert() also records for addNode().
    const int position = atRandomPosition ? m_dice.Below(count + 1) : -1;
    const QString key = PickKey();
    const QString text = PickCaption();
    Say(QStringLiteral("add under %1 at %2 key '%3' text %4")
            .arg(Label(parent))
            .arg(position)
            .arg(key, Quoted(text)));
    const int image = PickImage(m_dice);
    const Node node =
        ByCode("insertNode", [&] { return View()->insertNode(parent, position, key, text, image); });
    if (!FUZZ_EXPECT(!node.isNull(),
                     QStringLiteral("insertNode under %1 at %2 failed").arg(Label(parent)).arg(position)))
        return Node();
    // Here the reference follows the tree, the reverse of a removal, because it needs the handle
    // that only the call could give.
    m_ref.Insert(node, parent, position, key, text);
    ++m_stats.nodesAdded;
    return node;
}

bool TreeFuzzer::RemoveNode(const Node& node) {
    // This must be worked out before the references change, since afterwards neither holds the
    // node. Null and already removed handles give false, and a node of either tree gives true,
    // because the removal goes through the node and not through a view.
    const bool expected = m_ref.Contains(node) || m_otherRef.Contains(node);
    Say(QStringLiteral("remove %1").arg(Label(node)));
    // The reference changes first: a handler that runs inside the removal (ending a label edit may
    // move the focus) sees the tree as it is by then.
    m_ref.Remove(node);
    // Telling both references spares finding out which of the two trees holds the node.
    m_otherRef.Remove(node);
    const bool removed = ByCode("remove", [&] { return node.remove(); });
    FUZZ_EXPECT(removed == expected, QStringLiteral("remove() answered %1").arg(removed));
    return removed;
}

bool TreeFuzzer::RemoveChildrenOf(const Node& parent) {
    if (!Alive())
        return false;
    // A null parent stands for the whole top level and is accepted. A node of the other tree is
    // not: the question goes to this view, so only m_ref counts, in contrast to RemoveNode().
    const bool expected = parent.isNull() || m_ref.Contains(parent);
    Say(QStringLiteral("removeChildren of %1").arg(Label(parent)));
    // When the call is going to be refused, the reference has to stay as it is, or it would lose
    // children that the tree keeps.
    if (expected)
        m_ref.RemoveChildren(parent); // first, as in RemoveNode()
    const bool done = ByCode("removeChildren", [&] { return View()->removeChildren(parent); });
    FUZZ_EXPECT(done == expected, QStringLiteral("removeChildren() answered %1").arg(done));
    return done;
}

void TreeFuzzer::ClearTree() {
    if (!Alive())
        return;
    Say(QStringLiteral("clear"));
    m_ref.Clear(); // first, as in RemoveNode()
    ByCode("clear", [&] { View()->clear(); });
}

void TreeFuzzer::ApplyRandomSetting() {
    if (!Alive())
        return;
    TreeView* v = View();
    // Taken before the setter runs. A handler of the change signal may apply another random
    // setting, and the mark lets readBack see that and skip a comparison that would no longer be
    // fair.
    const int mark = m_settingChanges;
    const bool on = m_dice.Chance(0.5);
    // Each setting is read back unless a handler of its change signal changed settings too.
    auto readBack = [&](bool same, const QString& name) {
        // With the view gone the argument is false through its own Alive() test, and the test here
        // keeps that from counting as a mismatch. The callers still need theirs: the argument
        // reads through v and is evaluated before this body runs, so without it a deleted view
        // would be read.
        if (Alive() && !SettingsChangedSince(mark))
            FUZZ_EXPECT(same, QStringLiteral("%1 does not read back as set").arg(name));
    };
    // Settings with two case labels come up twice as often as the rest: label editing, single
    // expand and drag mode have 2 chances in 24. Only 23 is left for the default branch.
    const int which = m_dice.Below(24);
    switch (which) {
    case 0: {
        const int parts = m_dice.Below(16);
        Say(QStringLiteral("setDisplayParts(%1)").arg(parts));
        v->setDisplayParts(TreeView::DisplayParts(parts));
        // The draw goes up to 15 on purpose, one bit more than the tree is expected to keep.
        // Setting 13, binary 1101, has to read back as 5, binary 101.
        readBack(Alive() && int(v->displayParts()) == (parts & 7), QStringLiteral("displayParts"));
        break;
    }
    case 1: {
        const auto style = on ? TreeView::TreeLines : TreeView::RootLines;
        Say(QStringLiteral("setLineStyle(%1)").arg(style));
        v->setLineStyle(style);
        readBack(Alive() && v->lineStyle() == style, QStringLiteral("lineStyle"));
        break;
    }
    case 2: {
        const auto style = on ? TreeView::NoBorder : TreeView::SunkenBorder;
        Say(QStringLiteral("setBorderStyle(%1)").arg(style));
        v->setBorderStyle(style);
        readBack(Alive() && v->borderStyle() == style, QStringLiteral("borderStyle"));
        break;
    }
    case 3:
        Say(QStringLiteral("setCheckBoxes(%1)").arg(on));
        v->setCheckBoxes(on);
        readBack(Alive() && v->checkBoxes() == on, QStringLiteral("checkBoxes"));
        break;
    case 4:
        Say(QStringLiteral("setFullRowSelect(%1)").arg(on));
        v->setFullRowSelect(on);
        readBack(Alive() && v->fullRowSelect() == on, QStringLiteral("fullRowSelect"));
        break;
    case 5:
    case 6: {
        const bool edit = m_dice.Chance(0.7);
        Say(QStringLiteral("setLabelEditing(%1)").arg(edit));
        v->setLabelEditing(edit);
        readBack(Alive() && v->labelEditing() == edit, QStringLiteral("labelEditing"));
        break;
    }
    case 7:
    case 8:
        Say(QStringLiteral("setSingleExpand(%1)").arg(on));
        v->setSingleExpand(on);
        readBack(Alive() && v->singleExpand() == on, QStringLiteral("singleExpand"));
        break;
    case 9:
        Say(QStringLiteral("setHistoryStyle(%1)").arg(on));
        v->setHistoryStyle(on);
        readBack(Alive() && v->historyStyle() == on, QStringLiteral("historyStyle"));
        break;
    case 10:
        Say(QStringLiteral("setHotTracking(%1)").arg(on));
        v->setHotTracking(on);
        readBack(Alive() && v->hotTracking() == on, QStringLiteral("hotTracking"));
        break;
    case 11:
        Say(QStringLiteral("setItemNumbers(%1)").arg(on));
        v->setItemNumbers(on);
        readBack(Alive() && v->itemNumbers() == on, QStringLiteral("itemNumbers"));
        break;
    case 12:
        Say(QStringLiteral("setNodeFormatting(%1)").arg(on));
        v->setNodeFormatting(on);
        readBack(Alive() && v->nodeFormatting() == on, QStringLiteral("nodeFormatting"));
        break;
    case 13:
    case 14: {
        const auto mode = m_dice.Chance(0.7) ? TreeView::ManualDrag : TreeView::NoDrag;
        Say(QStringLiteral("setDragMode(%1)").arg(mode));
        v->setDragMode(mode);
        readBack(Alive() && v->dragMode() == mode, QStringLiteral("dragMode"));
        break;
    }
    case 15:
        Say(QStringLiteral("setDragAutoExpand(%1)").arg(on));
        v->setDragAutoExpand(on);
        readBack(Alive() && v->dragAutoExpand() == on, QStringLiteral("dragAutoExpand"));
        break;
    case 16: {
        // The cast relies on the eight roles of the inner switch being numbered 0 to 7. A new role
        // needs a larger bound here and a case of its own there.
        const auto role = static_cast<TreeView::ColorRole>(m_dice.Below(8));
        const int how = m_dice.Below(3);
        if (how == 0) {
            Say(QStringLiteral("resetColor(%1)").arg(role));
            v->resetColor(role);
            readBack(Alive() && !v->isColorSet(role), QStringLiteral("a reset colour"));
        } else if (how == 1) {
            const Color c = PickColour();
            Say(QStringLiteral("setColor(%1, kind %2)").arg(role).arg(int(c.kind())));
            v->setColor(role, c);
            // The colour may be of any kind, also none or taken from the palette, so the Color
            // object itself is compared and not what it resolves to.
            readBack(Alive() && v->isColorSet(role) && v->color(role) == c, QStringLiteral("a set colour"));
        } else {
            const QColor c = QColor::fromRgb(static_cast<QRgb>(m_dice.Below(1 << 24)));
            Say(QStringLiteral("set fixed colour %1 for %2").arg(c.name()).arg(role));
            // Each role also has a setter of its own that takes a plain QColor. This switch pairs
            // each role with its setter, so that one wired to the wrong role shows up in the
            // read-back below.
            switch (role) {
            case TreeView::BackgroundColor:
                v->setBackgroundColor(c);
                break;
            case TreeView::ForegroundColor:
                v->setForegroundColor(c);
                break;
            case TreeView::LineColor:
                v->setLineColor(c);
                break;
            case TreeView::SelectedBackgroundColor:
                v->setSelectedBackgroundColor(c);
                break;
            case TreeView::SelectedForegroundColor:
                v->setSelectedForegroundColor(c);
                break;
            case TreeView::ButtonColor:
                v->setButtonColor(c);
                break;
            case TreeView::CheckMarkColor:
                v->setCheckMarkColor(c);
                break;
            case TreeView::ItemNumberColor:
                v->setItemNumberColor(c);
                break;
            }
            // A fixed colour does not depend on the palette, so its resolved value can be compared
            // directly. rgb() leaves alpha out of the comparison.
            readBack(Alive() && v->isColorSet(role) && v->resolvedColor(role).rgb() == c.rgb(),
                     QStringLiteral("a fixed colour"));
        }
        break;
    }
    case 17: {
        QFont font(m_dice.Pick(std::vector<QString>{QStringLiteral("Sans"), QStringLiteral("Serif"),
                                                    QStringLiteral("Monospace"),
                                                    QStringLiteral("Liberation Sans")}));
        // A QFont holds either a point size or a pixel size, and setting one unsets the other, so
        // code that reads only one of them meets -1 in about half the cases.
        if (m_dice.Chance(0.5))
            font.setPointSize(m_dice.Between(1, 36));
        else
            font.setPixelSize(m_dice.Between(1, 60));
        font.setBold(m_dice.Chance(0.3));
        Say(QStringLiteral("setFont(%1)").arg(font.toString()));
        v->setFont(font);
        break;
    }
    case 18: {
        // Starting from the application's palette means that the light choice undoes an earlier
        // dark one. The dark palette changes only these four roles, so the others, such as the
        // highlight, keep the application's colours.
        QPalette palette = QApplication::palette();
        if (on) {
            palette.setColor(QPalette::Window, Qt::black);
            palette.setColor(QPalette::WindowText, Qt::white);
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            palette.setColor(QPalette::Text, Qt::white);
        }
        Say(QStringLiteral("setPalette(%1)").arg(on ? "dark" : "light"));
        v->setPalette(palette);
        break;
    }
    case 19:
        Say(QStringLiteral("setAlternatingRowColors(%1)").arg(on));
        v->setAlternatingRowColors(on);
        readBack(Alive() && v->alternatingRowColors() == on, QStringLiteral("alternatingRowColors"));
        break;
    case 20:
        Say(QStringLiteral("setCaptionToolTips(%1)").arg(on));
        v->setCaptionToolTips(on);
        readBack(Alive() && v->captionToolTips() == on, QStringLiteral("captionToolTips"));
        break;
    case 21:
        Say(QStringLiteral("setStyle(%1)").arg(on ? "activation on a single click" : "the application's"));
        v->setStyle(on ? SingleClickActivation() : nullptr);
        break;
    case 22:
        FlipDirection();
        break;
    default: {
        // The tree is disabled only when both draws agree, about one time in four. A disabled
        // widget takes no mouse or key input, so a run that spent half its time that way would
        // test much less.
        const bool enabled = !on || m_dice.Chance(0.5);
        Say(QStringLiteral("setEnabled(%1)").arg(enabled));
        v->setEnabled(enabled);
        break;
    }
    }
}

void TreeFuzzer::FlipDirection() {
    if (!Alive())
        return;
    // Drawn before the choice of what to set, so it is used up even when the direction is then
    // unset and the value plays no part.
    const Qt::LayoutDirection direction = m_dice.Chance(0.5) ? Qt::RightToLeft : Qt::LeftToRight;
    const char* name = direction == Qt::RightToLeft ? "right to left" : "left to right";
    switch (m_dice.Below(5)) {
    case 0:
    case 1:
        Say(QStringLiteral("the tree's layout direction set %1").arg(name));
        View()->setLayoutDirection(direction);
        if (Alive())
            FUZZ_EXPECT(View()->layoutDirection() == direction,
                        QStringLiteral("the tree's layout direction does not read back"));
        break;
    case 2:
    case 3:
        // The tree follows it unless its own direction was set.
        Say(QStringLiteral("the window's layout direction set %1").arg(name));
        // Qt marks a widget whose own direction was set with the attribute tested below and clears
        // it in unsetLayoutDirection(). Once the tree has been given a direction, the window's
        // changes therefore go unchecked until the default branch has run.
        m_window->setLayoutDirection(direction);
        if (Alive() && !View()->testAttribute(Qt::WA_SetLayoutDirection))
            FUZZ_EXPECT(View()->layoutDirection() == direction,
                        QStringLiteral("the tree does not follow its window's layout direction"));
        break;
    default:
        Say(QStringLiteral("the tree's layout direction unset"));
        View()->unsetLayoutDirection();
        if (Alive())
            FUZZ_EXPECT(View()->layoutDirection() == m_window->layoutDirection(),
                        QStringLiteral("the tree with its direction unset does not follow its window"));
        break;
    }
}

// --- The node store --------------------------------------------------------------------------

void TreeFuzzer::Insert(bool viaAdd) {
    // At the limit the operation removes a live node instead of doing nothing, which makes room,
    // so that a full tree keeps changing for the rest of the run.
    if (static_cast<int>(m_ref.Size()) >= m_options.maxNodes) {
        Say(QStringLiteral("full"));
        RemoveNode(PickLive());
        return;
    }
    const Node parent = PickParent();
    const ReferenceTree::Entry* p = m_ref.Find(parent);
    // The reference counts the children for the top level and for parents in this tree. It knows
    // nothing of this tree's children under a removed or foreign parent, so the handle is asked
    // there, which keeps the positions drawn below plausible for a parent that is to be refused.
    const int count =
        p || parent.isNull() ? static_cast<int>(m_ref.ChildrenOf(p).size()) : parent.childCount();
    // Stays -1 for addNode(), which takes no position; the reference is still given it when the
    // node is recorded, so both calls share the code below.
    int position = -1;
    if (!viaAdd) {
        // Of a hundred draws 45 give -1, 35 a place from 0 to count, 8 exactly count and 12 a
        // position out of range. With three children these are 0 to 3, then 3, then one of -2, 4,
        // 103 and the two ends of int.
        const int r = m_dice.Below(100);
        if (r < 45)
            position = -1;
        else if (r < 80)
            position = m_dice.Below(count + 1);
        else if (r < 88)
            position = count;
        else
            position = m_dice.Pick(std::vector<int>{-2, count + 1, count + 100, INT_MIN, INT_MAX});
    }
    const QString key = PickKey();
    const QString text = PickCaption();
    const int image = PickImage(m_dice);
    const int selectedImage = PickImage(m_dice);
    Say(QStringLiteral("%1 under %2 at %3 key '%4' text %5")
            .arg(viaAdd ? "addNode" : "insertNode", Label(parent))
            .arg(position)
            .arg(key, Quoted(text)));
    const Node node = ByCode(viaAdd ? "addNode" : "insertNode", [&] {
        return viaAdd ? View()->addNode(parent, key, text, image, selectedImage)
                      : View()->insertNode(parent, position, key, text, image, selectedImage);
    });
    // The verdict has to come before m_ref.Insert() below: once the node is in, the parent has one
    // child more and count + 1 would be judged against the wrong number.
    const bool accepted = m_ref.AcceptsInsert(parent, viaAdd ? -1 : position);
    // A node is due exactly when the reference accepts the insertion. On a mismatch the function
    // stops, because a node that only one side knows cannot be recorded sensibly.
    if (!FUZZ_EXPECT(node.isNull() != accepted, QStringLiteral("inserting under %1 at %2 answered %3")
                                                    .arg(Label(parent))
                                                    .arg(position)
                                                    .arg(node.isNull() ? "null" : "a node")))
        return;
    if (node.isNull())
        return;
    FUZZ_EXPECT(
        node.text() == text && node.key() == key && node.parent() == parent && node.image() == image &&
            node.tree() == View() && !node.isRemoved(),
        QStringLiteral("the new node reads back text %1 key '%2' parent %3 image %4 (%5 given) tree %6")
            .arg(Quoted(node.text()), node.key(), Label(node.parent()))
            .arg(node.image())
            .arg(image)
            .arg(node.tree() == View() ? "this" : "another"));
    m_ref.Insert(node, parent, position, key, text);
    ++m_stats.nodesAdded;
}

void TreeFuzzer::OpInsert() {
    Insert(false);
}

void TreeFuzzer::OpAdd() {
    Insert(true);
}

void TreeFuzzer::OpRemove() {
    RemoveNode(PickAny());
}

void TreeFuzzer::OpRemoveChildren() {
    // The extra tenth for a null parent comes on top of the null handles from PickAny(), so at
    // least 17 calls in a hundred empty the whole top level: 0.1 + 0.9 x 0.08.
    RemoveChildrenOf(m_dice.Chance(0.1) ? Node() : PickAny());
}

void TreeFuzzer::OpClear() {
    ClearTree();
}

void TreeFuzzer::OpSetText() {
    const Node node = PickAny();
    const QString text = PickCaption();
    Say(QStringLiteral("setText of %1 to %2").arg(Label(node), Quoted(text)));
    const bool done = ByCode("setText", [&] { return node.setText(text); });
    // Any handle that is not null must take the text, also that of a removed node or one in the
    // other tree. That differs from setExpanded() and setChecked(), which are expected to work
    // only on a node that is in a tree.
    FUZZ_EXPECT(done == !node.isNull(), QStringLiteral("setText answered %1").arg(done));
    if (!done)
        return;
    m_ref.SetText(node, text);
    m_otherRef.SetText(node, text);
    FUZZ_EXPECT(node.text() == text, QStringLiteral("setText does not read back"));
}

void TreeFuzzer::OpSetExpanded() {
    const Node node = PickAny();
    const bool open = m_dice.Chance(0.6);
    const bool live = m_ref.Contains(node) || m_otherRef.Contains(node);
    // Read before the call, because the fetch that the call may start can clear the mark, and the
    // checks below depend on how the node stood at the outset.
    const bool wasOnDemand = node.childrenOnDemand();
    Say(QStringLiteral("setExpanded(%1) of %2%3")
            .arg(open)
            .arg(Label(node), wasOnDemand ? " (on demand)" : ""));
    // A handler that did something raises this count. If it is unchanged after the call, nothing
    // but the call itself touched the node and its state can be checked.
    const int reactions = m_stats.reactions;
    const bool done = ByCode("setExpanded", [&] { return node.setExpanded(open); });
    if (!live) {
        FUZZ_EXPECT(!done, QStringLiteral("setExpanded of a node in no tree answered true"));
        return;
    }
    if (!Alive())
        return;
    if (open && wasOnDemand) {
        // Opening an on-demand node runs a fetch, and its handler may remove that very node. The
        // answer is therefore held against whether the node is still in its tree afterwards, not
        // against live, which is out of date by then.
        FUZZ_EXPECT(done == !node.isRemoved(),
                    QStringLiteral("setExpanded of an on-demand node answered %1").arg(done));
        // Unless a handler of the fetch changed it, the node opens when it has something to show.
        if (!node.isRemoved() && reactions == m_stats.reactions)
            FUZZ_EXPECT(node.isExpanded() == (node.childCount() > 0 || node.childrenOnDemand()),
                        QStringLiteral("after its fetch %1 is %2 with %3 children")
                            .arg(Label(node), node.isExpanded() ? "open" : "closed")
                            .arg(node.childCount()));
        return;
    }
    // For a node in a tree that needs no fetch, true is expected whatever its state was, also when
    // it was already open or closed as asked.
    FUZZ_EXPECT(done, QStringLiteral("setExpanded(%1) answered false").arg(open));
    if (reactions == m_stats.reactions)
        FUZZ_EXPECT(node.isExpanded() == open,
                    QStringLiteral("setExpanded(%1) does not read back").arg(open));
}

void TreeFuzzer::OpSetOnDemand() {
    const Node node = PickAny();
    const bool mark = m_dice.Chance(0.7);
    const bool live = m_ref.Contains(node) || m_otherRef.Contains(node);
    const bool wasMarked = node.childrenOnDemand();
    Say(QStringLiteral("setChildrenOnDemand(%1) of %2").arg(mark).arg(Label(node)));
    const bool done = ByCode("setChildrenOnDemand", [&] { return node.setChildrenOnDemand(mark); });
    if (!FUZZ_EXPECT(done == live, QStringLiteral("setChildrenOnDemand answered %1").arg(done)) || !done)
        return;
    m_ref.SetOnDemand(node, mark);
    m_otherRef.SetOnDemand(node, mark);
    FUZZ_EXPECT(node.childrenOnDemand() == mark, QStringLiteral("setChildrenOnDemand does not read back"));
    // Only a fresh mark on a node without children has to leave it closed, since opening the node
    // is what starts its fetch. A node that was marked before, or that has children to show, may
    // be open.
    if (mark && !wasMarked && node.childCount() == 0)
        FUZZ_EXPECT(!node.isExpanded(), QStringLiteral("marking a childless node left it open"));
}

void TreeFuzzer::OpSetChecked() {
    const Node node = PickAny();
    const bool check = m_dice.Chance(0.5);
    const bool live = m_ref.Contains(node) || m_otherRef.Contains(node);
    Say(QStringLiteral("setChecked(%1) of %2").arg(check).arg(Label(node)));
    const int reactions = m_stats.reactions;
    const bool done = ByCode("setChecked", [&] { return node.setChecked(check); });
    // A handler of checkStateChanged() may have removed the node or changed it again.
    if (FUZZ_EXPECT(done == live, QStringLiteral("setChecked answered %1").arg(done)) && done &&
        m_stats.reactions == reactions)
        FUZZ_EXPECT(node.isChecked() == check, QStringLiteral("setChecked does not read back"));
}

void TreeFuzzer::OpEnsureVisible() {
    const Node node = PickAny();
    const bool live = m_ref.Contains(node) || m_otherRef.Contains(node);
    Say(QStringLiteral("ensureVisible of %1").arg(Label(node)));
    // Scrolling commits a label edit, whose handler may do anything.
    const bool done = ByCode("ensureVisible", [&] { return node.ensureVisible(); });
    if (!FUZZ_EXPECT(done == live, QStringLiteral("ensureVisible answered %1").arg(done)) || !Alive())
        return;
    // The node may belong to the other tree, or a handler may have removed it during the scroll.
    // The checks below concern rows of this view and would not hold for it.
    if (!m_ref.Contains(node))
        return;
    // Walks up to the null parent above the top level. One closed ancestor is enough to leave the
    // node without a row, so each of them has to be open.
    for (Node p = node.parent(); !p.isNull(); p = p.parent())
        if (!FUZZ_EXPECT(p.isExpanded(),
                         QStringLiteral("ensureVisible left ancestor %1 closed").arg(Label(p))))
            return;
    // A node a filter hides stays hidden.
    if (m_ref.Contains(node) && FilterHidden().count(m_ref.Find(node)))
        return;
    FUZZ_EXPECT(View()->rowOf(node) >= 0, QStringLiteral("ensureVisible left the node without a row"));
}

void TreeFuzzer::OpFormat() {
    const Node node = PickAny();
    // The formatting setters are expected to work on any handle that is not null, removed nodes
    // included. Each case only records its answer in done, and the single check after the switch
    // compares it with this.
    const bool handle = !node.isNull();
    const int what = m_dice.Below(10);
    bool done = false;
    switch (what) {
    case 0:
    case 1: {
        const Color c = PickColour();
        const RowState state = PickState();
        const bool back = what == 0;
        Say(QStringLiteral("%1 of %2 for state %3, kind %4")
                .arg(back ? "setBackgroundColor" : "setForegroundColor", Label(node))
                .arg(int(state))
                .arg(int(c.kind())));
        done = back ? node.setBackgroundColor(c, state) : node.setForegroundColor(c, state);
        // A colour of kind none must still count as set for the state, but its value is not
        // compared. Any other kind has to come back equal.
        if (done)
            FUZZ_EXPECT(
                (back ? node.hasBackgroundColor(state) : node.hasForegroundColor(state)) &&
                    (c.isNone() || (back ? node.backgroundColor(state) : node.foregroundColor(state)) == c),
                QStringLiteral("a node's colour does not read back"));
        break;
    }
    case 2: {
        if (m_dice.Chance(0.3)) {
            Say(QStringLiteral("setFont(none) of %1").arg(Label(node)));
            done = node.setFont(nullptr);
            if (done)
                FUZZ_EXPECT(!node.hasFont(), QStringLiteral("a removed font does not read back"));
            break;
        }
        QFont font(m_dice.Pick(std::vector<QString>{QStringLiteral("Sans"), QStringLiteral("Serif"),
                                                    QStringLiteral("Monospace")}));
        font.setPointSize(m_dice.Between(1, 40));
        font.setItalic(m_dice.Chance(0.3));
        // The tag is either null or points to a new int. The read-back compares the pointers and
        // not the numbers behind them, so the node has to return the same object.
        std::shared_ptr<void> tag = m_dice.Chance(0.5) ? std::make_shared<int>(m_dice.Below(9)) : nullptr;
        Say(QStringLiteral("setFont(%1) of %2").arg(font.toString(), Label(node)));
        done = node.setFont(&font, tag);
        if (done)
            FUZZ_EXPECT(node.hasFont() && node.font() == font && node.fontTag() == tag,
                        QStringLiteral("a node's font does not read back"));
        break;
    }
    case 3: {
        const bool bold = m_dice.Chance(0.5);
        Say(QStringLiteral("setBold(%1) of %2").arg(bold).arg(Label(node)));
        done = node.setBold(bold);
        if (done)
            FUZZ_EXPECT(node.isBold() == bold, QStringLiteral("setBold does not read back"));
        break;
    }
    case 4: {
        const bool hidden = m_dice.Chance(0.4);
        Say(QStringLiteral("setCheckBoxHidden(%1) of %2").arg(hidden).arg(Label(node)));
        done = node.setCheckBoxHidden(hidden);
        if (done)
            FUZZ_EXPECT(node.isCheckBoxHidden() == hidden,
                        QStringLiteral("setCheckBoxHidden does not read back"));
        break;
    }
    case 5: {
        const std::int32_t number =
            m_dice.Pick(std::vector<std::int32_t>{0, 1, 7, -1, 42, INT32_MAX, INT32_MIN});
        Say(QStringLiteral("setItemNumber(%1) of %2").arg(number).arg(Label(node)));
        done = node.setItemNumber(number);
        if (done)
            FUZZ_EXPECT(node.itemNumber() == number, QStringLiteral("setItemNumber does not read back"));
        break;
    }
    case 6: {
        const int image = PickImage(m_dice);
        Say(QStringLiteral("setImage(%1) of %2").arg(image).arg(Label(node)));
        done = node.setImage(image);
        if (done)
            FUZZ_EXPECT(node.image() == image, QStringLiteral("setImage does not read back"));
        break;
    }
    case 8:
    case 9: {
        const QString tip = PickTip(m_dice);
        const bool status = what == 9;
        Say(QStringLiteral("%1 %2 of %3")
                .arg(status ? "setStatusTip" : "setToolTip", Quoted(tip), Label(node)));
        done = status ? node.setStatusTip(tip) : node.setToolTip(tip);
        if (done)
            FUZZ_EXPECT((status ? node.statusTip() : node.toolTip()) == tip,
                        QStringLiteral("a node's tip does not read back"));
        break;
    }
    // Only 7 arrives here, as all other values from 0 to 9 have a case.
    default: {
        const int image = PickImage(m_dice);
        Say(QStringLiteral("setSelectedImage(%1) of %2").arg(image).arg(Label(node)));
        done = node.setSelectedImage(image);
        // -1 is left out of the read-back: the setter must accept it, but what selectedImage()
        // answers afterwards is not checked.
        if (done && image != -1)
            FUZZ_EXPECT(node.selectedImage() == image, QStringLiteral("setSelectedImage does not read back"));
        break;
    }
    }
    FUZZ_EXPECT(done == handle, QStringLiteral("a formatting setter answered %1").arg(done));
}

void TreeFuzzer::OpSetting() {
    ApplyRandomSetting();
}

void TreeFuzzer::OpImageSource() {
    const int what = m_dice.Below(5);
    // With no source yet, each draw creates one, because the other cases need one to work on. With
    // four in place, a draw of 0 does nothing.
    if (what == 0 || m_sources.empty()) {
        if (m_sources.size() >= 4)
            return;
        QList<QIcon> icons;
        // Draws 0 to 6 icons, so a source may be empty and nodes may ask for images it does not
        // have.
        for (int i = m_dice.Below(7); i > 0; --i)
            icons << MakeIcon(m_dice);
        const QSize size = PickImageSize(m_dice);
        Say(QStringLiteral("new image source %1 of %2 icons at %3x%4")
                .arg(m_sources.size())
                .arg(icons.size())
                .arg(size.width())
                .arg(size.height()));
        // The sources are owned here and the trees only point to them. When the vector grows, the
        // unique_ptrs move but the sources stay where they are, so the trees' pointers remain
        // valid.
        m_sources.push_back(std::make_unique<IconImageSource>(icons, size));
        return;
    }
    const int index = m_dice.Below(static_cast<int>(m_sources.size()));
    IconImageSource* source = m_sources[static_cast<std::size_t>(index)].get();
    // Setting a source changes the row height, which may scroll and so commit a label edit.
    auto reapply = [&] {
        // Setting the same source again lets a tree take in the change. Now and then this is
        // skipped, so a tree also has to cope with a source that changed without notice. The view
        // comes first: a handler that deletes it here leaves only the other tree to visit.
        for (TreeView* tree : {static_cast<TreeView*>(View()), m_otherTree})
            if (tree && tree->imageSource() == source && m_dice.Chance(0.85))
                tree->setImageSource(source);
    };
    switch (what) {
    case 1: {
        const bool none = m_dice.Chance(0.2);
        TreeView* tree = m_dice.Chance(0.85) ? static_cast<TreeView*>(View()) : m_otherTree;
        Say(QStringLiteral("setImageSource(%1) on %2")
                .arg(none ? QStringLiteral("none") : QString::number(index),
                     tree == m_otherTree ? "the other tree" : "the tree"));
        tree->setImageSource(none ? nullptr : source);
        // The view may have been deleted by a handler during the call, and tree would then dangle.
        // The other tree outlives such handlers and can be read regardless.
        if (Alive() || tree == m_otherTree)
            FUZZ_EXPECT(tree->imageSource() == (none ? nullptr : source),
                        QStringLiteral("imageSource does not read back"));
        break;
    }
    case 2: {
        const QSize size = PickImageSize(m_dice);
        Say(QStringLiteral("image source %1 resized to %2x%3")
                .arg(index)
                .arg(size.width())
                .arg(size.height()));
        source->setSize(size);
        reapply();
        break;
    }
    case 3: {
        QList<QIcon> icons;
        for (int i = m_dice.Below(7); i > 0; --i)
            icons << MakeIcon(m_dice);
        Say(QStringLiteral("image source %1 given %2 icons").arg(index).arg(icons.size()));
        source->setIcons(icons);
        reapply();
        break;
    }
    default: {
        // A source may go only once no tree uses it: each that does is given another, or none.
        Say(QStringLiteral("image source %1 destroyed").arg(index));
        for (TreeView* tree : {static_cast<TreeView*>(View()), m_otherTree}) {
            if (tree && tree->imageSource() == source)
                tree->setImageSource(nullptr);
        }
        // The tree may have gone in a handler meanwhile; the other tree never does.
        if (Alive() && View()->imageSource() == source)
            return;
        // This destroys the source. The ones after it move down a place, so the index in the trail
        // names a position and not a particular source: once 0 of three is destroyed, the former 1
        // is called 0.
        m_sources.erase(m_sources.begin() + index);
        break;
    }
    }
}

void TreeFuzzer::OpFind() {
    const int r = m_dice.Below(10);
    // Half of the keys come from live nodes and the rest from removed ones, the other tree, the
    // empty key and the next serial, which no node has been given. Live keys may be duplicates or
    // empty, so the expected node comes from the reference's FirstWithKey() and not from the node
    // that was picked.
    const QString key = r < 5   ? PickLive().key()
                        : r < 7 ? PickRemoved().key()
                        : r < 8 ? PickForeign().key()
                        : r < 9 ? QString()
                                : QStringLiteral("k%1").arg(m_keySerial + 1);
    Say(QStringLiteral("findNode('%1')").arg(key));
    const Node found = View()->findNode(key);
    FUZZ_EXPECT(found == m_ref.FirstWithKey(key),
                QStringLiteral("findNode('%1') is %2 where %3 is expected")
                    .arg(key, Label(found), Label(m_ref.FirstWithKey(key))));
}

void TreeFuzzer::OpProbe() {
    TreeView* v = View();
    const int rows = v->rowCount();
    const QRect area = v->viewport()->rect();
    switch (m_dice.Below(6)) {
    case 0: {
        // Goes a little past both ends. With ten rows, -3 to -1 and 10 upwards must give a null
        // node, and 0 to 9 a node whose rowOf() leads back to the same row.
        const int row = m_dice.Between(-3, rows + 3);
        Say(QStringLiteral("nodeAtRow(%1) of %2").arg(row).arg(rows));
        const Node n = v->nodeAtRow(row);
        FUZZ_EXPECT(n.isNull() == (row < 0 || row >= rows),
                    QStringLiteral("nodeAtRow(%1) is %2").arg(row).arg(Label(n)));
        if (!n.isNull())
            FUZZ_EXPECT(v->rowOf(n) == row, QStringLiteral("rowOf(nodeAtRow(%1)) differs").arg(row));
        break;
    }
    case 1: {
        const Node n = PickAny();
        Say(QStringLiteral("rowOf(%1)").arg(Label(n)));
        const int row = v->rowOf(n);
        // A node in the tree may also be without a row, for instance below a closed parent, so its
        // answer is not judged here. For a null, removed or foreign node it has to be -1.
        if (!m_ref.Contains(n))
            FUZZ_EXPECT(row == -1,
                        QStringLiteral("rowOf(%1) of a node not in the tree is %2").arg(Label(n)).arg(row));
        break;
    }
    case 2: {
        const QPoint p(m_dice.Between(-50, area.width() + 50), m_dice.Between(-50, area.height() + 50));
        Say(QStringLiteral("nodeAt and hitPart at %1,%2").arg(p.x()).arg(p.y()));
        const Node n = v->nodeAt(p);
        const TreeView::HitPart part = v->hitPart(p);
        FUZZ_EXPECT(n.isNull() || m_ref.Contains(n), QStringLiteral("nodeAt answered %1").arg(Label(n)));
        // The point is drawn up to 50 pixels beyond the viewport on each side. Out there no node
        // may be found, even if a row would reach that far.
        if (!area.contains(p))
            FUZZ_EXPECT(n.isNull(), QStringLiteral("nodeAt outside the viewport answered %1").arg(Label(n)));
        if (n.isNull())
            FUZZ_EXPECT(part == TreeView::HitNowhere,
                        QStringLiteral("hitPart without a node is %1").arg(part));
        break;
    }
    case 3:
    case 4: {
        const Node n = PickAny();
        const auto part = m_dice.Pick(std::vector<TreeView::HitPart>{
            TreeView::HitNowhere, TreeView::HitImage, TreeView::HitLabel, TreeView::HitIndent,
            TreeView::HitButton, TreeView::HitRight, TreeView::HitCheckBox});
        Say(QStringLiteral("partRect(%1, %2)").arg(Label(n)).arg(part));
        const QRect r = v->partRect(n, part);
        // Checked in one direction only: without a row the rectangle must be empty, but a node
        // with a row may also lack the part that was asked for.
        if (!m_ref.Contains(n) || v->rowOf(n) < 0)
            FUZZ_EXPECT(r.isEmpty(), QStringLiteral("partRect of a node without a row is not empty"));
        FUZZ_EXPECT(v->visualRect(n) == v->partRect(n, TreeView::HitLabel),
                    QStringLiteral("visualRect differs from the label's partRect"));
        break;
    }
    default: {
        const int count = v->topLevelNodeCount();
        const int i = m_dice.Between(-2, count + 2);
        const Node n = PickAny();
        const int c = m_dice.Between(-2, n.childCount() + 2);
        Say(QStringLiteral("topLevelNode(%1) of %2, child(%3) of %4").arg(i).arg(count).arg(c).arg(Label(n)));
        FUZZ_EXPECT(v->topLevelNode(i).isNull() == (i < 0 || i >= count),
                    QStringLiteral("topLevelNode out of range"));
        // The node may be null, removed or foreign, so the range comes from its own childCount().
        // Without children, each index from -2 to 2 has to give null.
        FUZZ_EXPECT(n.child(c).isNull() == (c < 0 || c >= n.childCount()),
                    QStringLiteral("child() out of range"));
        break;
    }
    }
}

void TreeFuzzer::OpResize() {
    // Mostly sizes that fit the window; now and then none at all, or far more than the screen.
    const QSize size =
        m_dice.Chance(0.85)
            ? QSize(m_dice.Between(60, 430), m_dice.Between(40, 470))
            : m_dice.Pick(std::vector<QSize>{{0, 0}, {1, 1}, {30, 10}, {800, 2000}, {40, 600}, {600, 40}});
    Say(QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height()));
    View()->resize(size);
}

void TreeFuzzer::OpPaint() {
    const int how = m_dice.Below(3);
    Say(QStringLiteral("paint by %1").arg(how == 0 ? "grab" : how == 1 ? "repaint" : "update"));
    if (how == 0)
        View()->grab();
    else if (how == 1)
        View()->viewport()->repaint();
    else {
        // update() only asks for a paint, and the request is carried out when events run, hence
        // the next line, which also lets any other pending event through. grab() and repaint()
        // paint within the call.
        View()->viewport()->update();
        QCoreApplication::processEvents();
    }
}

void TreeFuzzer::OpProcessEvents() {
    // Deferred deletes have a branch of their own because processEvents(), called outside a
    // running event loop, does not generally carry out deleteLater(). Sending the posted events of
    // that type does.
    const int how = m_dice.Below(10);
    Say(QStringLiteral("events by %1")
            .arg(how < 7   ? "processEvents"
                 : how < 9 ? "a nested loop"
                           : "deferred deletes"));
    if (how < 7)
        QCoreApplication::processEvents();
    else if (how < 9)
        Input::NestedLoop();
    else
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TreeFuzzer::OpReplaceView() {
    Say(QStringLiteral("delete the view between operations"));
    // Only the deletion happens here; no new view is made in this function.
    delete m_view.data();
}

void TreeFuzzer::OpOtherTree() {
    // One draw in three removes a node while more than two are left; otherwise one is added until
    // there are 30. At 30, therefore, two draws in three do nothing.
    const int what = m_dice.Below(3);
    if (what == 0 && m_otherRef.Size() > 2) {
        RemoveNode(PickForeign());
        return;
    }
    if (m_otherRef.Size() >= 30)
        return;
    // An empty other tree makes PickForeign() return null, which puts the node at the top level.
    // The parent is thus either null or live in that tree, and the insertion below has no reason
    // to be refused.
    const Node parent = m_dice.Chance(0.4) ? Node() : PickForeign();
    // Keys of the other tree repeat the tree's at times: a key is looked up per tree.
    const QString key = m_dice.Chance(0.3) ? PickLive().key() : QStringLiteral("o%1").arg(++m_keySerial);
    const QString text = PickCaption();
    Say(QStringLiteral("other tree: add under %1 key '%2'").arg(Label(parent), key));
    const Node node = m_otherTree->addNode(parent, key, text);
    if (FUZZ_EXPECT(!node.isNull(), QStringLiteral("the other tree refused a node")))
        m_otherRef.Insert(node, parent, -1, key, text);
}

} // namespace fuzz
