// The input operations: clicks, double clicks, presses and releases alone, moves, drags (the
// tree's own, scripted through execDrag(), and drags from outside), wheel turns, keys, type-ahead,
// label edits and their ends, focus changes, scrolling, tool tips, context-menu events and the
// actions of assistive technology. Points come from the rows' parts as partRect() gives them, so
// presses land on buttons, check boxes, images and captions as often as between them; those boxes
// are where the rows show, mirrored right to left, so every gesture runs in either direction.

#include "fuzzinput.h"
#include "treefuzzer.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QUrl>

using OndoTreeView::Node;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

// A drag over a collapsed node with dragAutoExpand opens it after a hover of this long.
constexpr int kHoverMs = 700;
// A hover blocks the whole run for kHoverMs, so it stays rare: a drag of four moves pauses about
// once in four or five drags.
constexpr double kHoverChance = 0.06;
// Typing into the editor costs a press and a release per character, so a long caption is cut to
// this length, which is 80 key events at most.
constexpr int kMaxTypedChars = 40;

// There is no default case, so a compiler that checks switches over enums can point out a new
// HitPart; the "?" is for a value outside the enumerators.
QString PartName(TreeView::HitPart part) {
    switch (part) {
    case TreeView::HitNowhere:
        return QStringLiteral("nowhere");
    case TreeView::HitImage:
        return QStringLiteral("image");
    case TreeView::HitLabel:
        return QStringLiteral("label");
    case TreeView::HitIndent:
        return QStringLiteral("indent");
    case TreeView::HitButton:
        return QStringLiteral("button");
    case TreeView::HitRight:
        return QStringLiteral("right");
    case TreeView::HitCheckBox:
        return QStringLiteral("check box");
    }
    return QStringLiteral("?");
}

// Whatever is neither left nor right reads as middle, which fits the three buttons the gestures
// pick from.
QString ButtonName(Qt::MouseButton button) {
    return button == Qt::LeftButton    ? QStringLiteral("left")
           : button == Qt::RightButton ? QStringLiteral("right")
                                       : QStringLiteral("middle");
}

// The key code a typed character comes with: its letter or digit key, else none in particular.
int KeyOf(QChar c) {
    // toLatin1() gives 0 for a character outside Latin-1, which fails each test below and ends as
    // Key_unknown; the event's text still carries the character. 'G' becomes 'g' and gives Key_A +
    // 6, which is Key_G.
    const char l = c.toLower().toLatin1();
    if (l >= 'a' && l <= 'z')
        return Qt::Key_A + (l - 'a');
    if (l >= '0' && l <= '9')
        return Qt::Key_0 + (l - '0');
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    return Qt::Key_unknown;
}

} // namespace

// --- Points and the primitive gestures ---------------------------------------------------------

QPoint TreeFuzzer::PickPoint(QString* what) {
    // The view is used at once, so a caller must know that it is alive. The point returned is in
    // viewport coordinates.
    TreeView* v = View();
    const QRect area = v->viewport()->rect();
    // At least 1, so that Below() has a value to choose from even when the viewport has no size
    // yet.
    const int w = std::max(1, area.width());
    const int h = std::max(1, area.height());
    auto say = [what](const QString& s) {
        if (what)
            *what = s;
    };
    // One roll decides the kind of place: 0 to 71 a row, 72 to 81 below the rows, 82 to 94
    // anywhere, 95 to 99 outside. A kind that is not to be had falls through to the next: with no
    // rows, a roll of 10 fails the first branch but still passes the test for below the rows.
    const int r = m_dice.Below(100);
    if (r < 72) {
        // One of the rows in view: from the row at the top, as many as fit.
        Node node;
        const Node top = v->nodeAt(QPoint(w / 2, 0));
        if (!top.isNull() && v->rowHeight() > 0) {
            const int first = v->rowOf(top);
            // The division rounds up, so a row cut off at the bottom counts: a height of 100 with
            // rows of 30 gives (100 + 29) / 30 = 4. The rows left from the first one on limit it
            // when the tree ends sooner.
            const int shown = std::min(v->rowCount() - first, (h + v->rowHeight() - 1) / v->rowHeight());
            node = v->nodeAtRow(first + m_dice.Below(shown));
        }
        if (!node.isNull()) {
            // Repeated entries are weights: of nine, three are the label and two the button, with
            // one for each other part.
            const auto part = m_dice.Pick(std::vector<TreeView::HitPart>{
                TreeView::HitButton, TreeView::HitButton, TreeView::HitCheckBox, TreeView::HitImage,
                TreeView::HitLabel, TreeView::HitLabel, TreeView::HitLabel, TreeView::HitIndent,
                TreeView::HitRight});
            const QRect row = v->partRect(node, TreeView::HitIndent);
            const QRect label = v->partRect(node, TreeView::HitLabel);
            // The indent and right parts take their points from the row and label boxes below;
            // this box serves the other parts.
            QRect box = v->partRect(node, part);
            say(QStringLiteral("%1 of %2").arg(PartName(part), Label(node)));
            // The indentation and the rest of the row lie before and after the caption: left and
            // right of it left to right, the other way round right to left.
            const bool rtl = v->layoutDirection() == Qt::RightToLeft;
            const int before = rtl ? row.right() - label.right() : label.left() - row.left();
            // QRect::right() is the last pixel inside, hence the -1: with w = 200 and a caption
            // ending at pixel 99, the 100 pixels from 100 to 199 lie after it. Right to left, the
            // pixels 0 to label.left() - 1 do, which is label.left() of them.
            const int after = rtl ? label.left() : w - label.right() - 1;
            if (part == TreeView::HitIndent) {
                // Counted from the row's leading edge. With no indentation, dx is 0 and the point
                // is the row's first pixel.
                const int dx = m_dice.Below(std::max(1, before));
                return {rtl ? row.right() - dx : row.left() + dx,
                        row.top() + m_dice.Below(std::max(1, row.height()))};
            }
            if (part == TreeView::HitRight) {
                // When the caption reaches the viewport's edge or runs past it, dx is 0 and the
                // point lies one pixel beyond the caption, which may be outside the viewport.
                const int dx = m_dice.Below(std::max(1, after));
                return {rtl ? label.left() - 1 - dx : label.right() + 1 + dx, label.center().y()};
            }
            // A row may lack the part, such as a check box, and then has an empty box for it; the
            // press goes to the caption instead.
            if (box.isEmpty())
                box = label;
            // Six in ten points are the centre, three in ten are anywhere in the box, and the rest
            // are two opposite corners, the outermost pixels that still belong to the part.
            const int how = m_dice.Below(10);
            if (how < 6)
                return box.center();
            if (how < 9)
                return {box.left() + m_dice.Below(std::max(1, box.width())),
                        box.top() + m_dice.Below(std::max(1, box.height()))};
            return m_dice.Chance(0.5) ? box.topLeft() : box.bottomRight();
        }
    }
    if (r < 82) {
        const QRect last = v->partRect(v->nodeAtRow(v->rowCount() - 1), TreeView::HitIndent);
        // Without a last row the whole viewport counts as below the rows. A last row that ends
        // past the bottom edge, or is scrolled off above the top, fails the range test and the
        // roll goes on to "anywhere".
        const int top = last.isEmpty() ? 0 : last.bottom() + 1;
        if (top >= 0 && top < h) {
            say(QStringLiteral("below the rows"));
            return {m_dice.Below(w), top + m_dice.Below(h - top)};
        }
    }
    if (r < 95) {
        say(QStringLiteral("anywhere"));
        return {m_dice.Below(w), m_dice.Below(h)};
    }
    say(QStringLiteral("outside"));
    // The last pixel inside is (w - 1, h - 1), so (w, h) and (-1, -1) lie just past two corners,
    // while the others lie a few pixels off each side.
    return m_dice.Pick(
        std::vector<QPoint>{{-5, h / 2}, {w + 5, h / 2}, {w / 2, -3}, {w / 2, h + 10}, {-1, -1}, {w, h}});
}

// The result tells whether the tree is still alive, not whether it took the press. After a false
// the button may still be marked as held, so a caller must follow with Release(), which clears the
// mark or does nothing if there is none.
bool TreeFuzzer::Press(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos, bool doubleClick) {
    if (!Alive())
        return false;
    // Marked before the event goes out, because a press event in Qt lists its own button among
    // those held.
    m_buttons |= button;
    m_pointer = pos;
    Input::Mouse(View()->viewport(), doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress,
                 button, m_buttons, mods, pos);
    return Alive();
}

// A second call for the same button sends nothing, since the first has cleared its bit. Callers
// rely on this and release on every early exit without asking how far the gesture came.
bool TreeFuzzer::Release(Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint pos) {
    // A drag took the release: the tree never sees it.
    if (!(m_buttons & button))
        return Alive();
    // Cleared before the event goes out, because a release event in Qt no longer lists its own
    // button among those held.
    m_buttons &= ~Qt::MouseButtons(button);
    m_pointer = pos;
    // Without the view, the release lands on the window under the pointer.
    QWidget* target = Alive() ? View()->viewport() : m_window.get();
    Input::Mouse(target, QEvent::MouseButtonRelease, button, m_buttons, mods, pos);
    return Alive();
}

bool TreeFuzzer::MoveTo(QPoint pos, Qt::KeyboardModifiers mods) {
    if (!Alive())
        return false;
    // Stored before the event goes out: the move may start the tree's drag, and ScriptedDrag()
    // begins at m_pointer.
    m_pointer = pos;
    // Hover events stand in for some moves, but not while a button is held, where the tree needs
    // real mouse moves to see a drag.
    if (m_buttons == Qt::NoButton && m_dice.Chance(0.3)) {
        Input::Hover(View()->viewport(), pos);
        return Alive();
    }
    Input::Mouse(View()->viewport(), QEvent::MouseMove, Qt::NoButton, m_buttons, mods, pos);
    return Alive();
}

// The focus may be in the tree, in its editor or in the other widget. isAncestorOf() is false for
// the window itself, so focus on the window, outside it or nowhere falls back to the tree, or to
// null once the tree is gone.
QWidget* TreeFuzzer::KeyTarget() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus && m_window->isAncestorOf(focus))
        return focus;
    return Alive() ? View() : nullptr;
}

// A null "to" means follow the focus. An Enter that closes the editor can thus send its press to
// the editor and its release to the tree.
bool TreeFuzzer::KeyClick(int key, Qt::KeyboardModifiers mods, const QString& text, QWidget* to) {
    // Each event goes to the focus widget of its moment, as the window system sends it; any of
    // them may move the focus or destroy the tree.
    const QPointer<QWidget> fixed(to);
    auto target = [&]() -> QWidget* {
        // "to" is only compared with null here; the widget itself comes from the QPointer, which
        // turns null if an earlier event destroyed it.
        return to ? fixed.data() : KeyTarget();
    };
    // Some shifted keys come wrapped in the Shift key's own events. Its press carries no modifier,
    // as Shift was not yet down, and its release still carries Shift.
    const bool shift = (mods & Qt::ShiftModifier) && m_dice.Chance(0.3);
    if (shift)
        Input::Key(target(), QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, {});
    Input::Key(target(), QEvent::KeyPress, key, mods, text);
    Input::Key(target(), QEvent::KeyRelease, key, mods, text);
    if (shift)
        Input::Key(target(), QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, {});
    return Alive();
}

// --- Mouse ------------------------------------------------------------------------------------

void TreeFuzzer::OpClick() {
    QString where;
    const QPoint pos = PickPoint(&where);
    // Seven in ten clicks are left, two right and one middle.
    const Qt::MouseButton button = m_dice.Pick(std::vector<Qt::MouseButton>{
        Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::LeftButton, Qt::LeftButton,
        Qt::LeftButton, Qt::RightButton, Qt::RightButton, Qt::MiddleButton});
    const Qt::KeyboardModifiers mods = PickModifiers();
    Say(QStringLiteral("%1 click on %2 at %3,%4 mods %5")
            .arg(ButtonName(button), where)
            .arg(pos.x())
            .arg(pos.y())
            .arg(int(mods)));
    // The press may have run a handler that deleted the tree. The release is still needed, or
    // m_buttons would report the button as held in every later gesture.
    if (!Press(button, mods, pos, false)) {
        Release(button, mods, pos);
        return;
    }
    // Lets queued work run between press and release, which may also delete the tree; hence the
    // second check.
    if (m_dice.Chance(0.1))
        QCoreApplication::processEvents();
    if (!Alive()) {
        Release(button, mods, pos);
        return;
    }
    QPoint end = pos;
    if (m_dice.Chance(0.12)) {
        end = PickPoint(&where);
        Say(QStringLiteral("released on %1").arg(where));
    }
    // A pointer cannot come up elsewhere without travelling there, so a new end point needs a move
    // first. Now and then a move without any distance is sent too.
    if ((end != pos || m_dice.Chance(0.1)) && !MoveTo(end, mods)) {
        Release(button, mods, end);
        return;
    }
    Release(button, mods, end);
}

void TreeFuzzer::OpPressOrRelease() {
    QString where;
    const QPoint pos = PickPoint(&where);
    const Qt::MouseButton button = m_dice.Pick(
        std::vector<Qt::MouseButton>{Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton});
    const Qt::KeyboardModifiers mods = PickModifiers();
    if (m_dice.Chance(0.5)) {
        Say(QStringLiteral("%1 press alone on %2").arg(ButtonName(button), where));
        // The button stays marked in m_buttons after this operation, so later moves carry it and
        // act as a drag until some release clears it.
        Press(button, mods, pos, false);
        return;
    }
    // A release the tree saw no press for, as after a press outside the window.
    Say(QStringLiteral("%1 release alone on %2").arg(ButtonName(button), where));
    // Sent past Release(), which would send nothing for a button that is not marked as held.
    // Clearing the bit also ends a press left over from an earlier operation.
    m_buttons &= ~Qt::MouseButtons(button);
    Input::Mouse(View()->viewport(), QEvent::MouseButtonRelease, button, m_buttons, mods, pos);
}

void TreeFuzzer::OpDoubleClick() {
    QString where;
    const QPoint pos = PickPoint(&where);
    const Qt::MouseButton button = m_dice.Chance(0.85) ? Qt::LeftButton : Qt::RightButton;
    const Qt::KeyboardModifiers mods = PickModifiers();
    // Qt delivers the second press of a double click both as a press and a double click, or (on
    // some platforms) as the double click alone.
    const bool bothPresses = m_dice.Chance(0.5);
    Say(QStringLiteral("%1 double click on %2%3")
            .arg(ButtonName(button), where, bothPresses ? "" : " (one event)"));
    // If the press fails, the release in this condition is skipped and the one below makes up for
    // it; if the release fails, the bit is already clear and the one below does nothing.
    if (!Press(button, mods, pos, false) || !Release(button, mods, pos)) {
        Release(button, mods, pos);
        return;
    }
    // Both forms of the second press set the same button bit, so the single release at the end is
    // enough for either.
    if ((bothPresses && !Press(button, mods, pos, false)) || !Press(button, mods, pos, true)) {
        Release(button, mods, pos);
        return;
    }
    Release(button, mods, pos);
}

void TreeFuzzer::OpMove() {
    for (int i = m_dice.Between(1, 4); i > 0; --i) {
        QString where;
        const QPoint pos = PickPoint(&where);
        // Buttons left held by an earlier lone press show up here and turn the moves into a drag.
        Say(QStringLiteral("move to %1 with buttons %2").arg(where).arg(int(m_buttons)));
        if (!MoveTo(pos, PickModifiers()))
            return;
    }
}

void TreeFuzzer::OpDragGesture() {
    // Some gestures keep another drag mode, so that the same moves also run where the tree is not
    // set to start drags by itself.
    if (View()->dragMode() != TreeView::ManualDrag && m_dice.Chance(0.6)) {
        Say(QStringLiteral("setDragMode(ManualDrag)"));
        View()->setDragMode(TreeView::ManualDrag);
        if (!Alive())
            return;
    }
    QString where;
    const QPoint from = PickPoint(&where);
    const Qt::KeyboardModifiers mods = m_dice.Chance(0.8) ? Qt::NoModifier : PickModifiers();
    Say(QStringLiteral("drag gesture from %1").arg(where));
    if (!Press(Qt::LeftButton, mods, from, false)) {
        Release(Qt::LeftButton, mods, from);
        return;
    }
    const int distance = QApplication::startDragDistance();
    QPoint p = from;
    for (int i = m_dice.Between(1, 3); i > 0; --i) {
        // Each axis moves by up to twice the start distance, so some steps stay below the drag
        // threshold and others cross it at once.
        p += QPoint(m_dice.Between(-2 * distance, 2 * distance), m_dice.Between(-2 * distance, 2 * distance));
        if (i == 1 && (p - from).manhattanLength() < distance)
            p += QPoint(distance, 0);
        if (!MoveTo(p, mods))
            break;
    }
    // If a move started the tree's drag, ScriptedDrag() has already cleared the left button and
    // this sends nothing. Otherwise it is an ordinary release at the last point reached.
    Release(Qt::LeftButton, mods, p);
}

Qt::DropAction TreeFuzzer::ScriptedDrag(QDrag* drag, Qt::DropActions actions, Qt::DropAction preferred) {
    ++m_stats.drags;
    Say(QStringLiteral("the tree's drag runs with actions %1").arg(int(actions)));
    // The drag ends with the button's release, which the tree never sees.
    m_buttons &= ~Qt::MouseButtons(Qt::LeftButton);
    // A QDrag owns its mime data, so watching the drag also tells whether the data can still be
    // read.
    const QPointer<QObject> guard(drag);
    if (!DragOver(drag->mimeData(), actions, m_pointer, guard))
        Say(QStringLiteral("the drag's view or data went away"));
    // Picked without regard to how the drag went, so the tree must cope with a move reported after
    // a refusal and with a drop reported as ignored. Nothing here touches the view, which may be
    // gone.
    return m_dice.Pick(
        std::vector<Qt::DropAction>{Qt::IgnoreAction, Qt::CopyAction, Qt::MoveAction, preferred});
}

// False means that the view or the data's owner went away; a refused drag is a normal end and
// returns true. The owner is the object whose life the data depends on.
bool TreeFuzzer::DragOver(const QMimeData* data, Qt::DropActions actions, QPoint pos,
                          const QPointer<QObject>& owner) {
    // Asked after every event and wait, since handlers may delete either one, and the next step
    // needs both the view and the data.
    auto gone = [&] {
        return !Alive() || owner.isNull();
    };
    if (gone())
        return false;
    const Qt::KeyboardModifiers mods = m_dice.Chance(0.8) ? Qt::NoModifier : PickModifiers();
    bool accepted = false;
    Input::Drag(View()->viewport(), QEvent::DragEnter, pos, actions, data, mods, &accepted);
    if (gone())
        return false;
    // A widget that refuses the enter gets no moves, drop or leave from Qt, so the script stops
    // here.
    if (!accepted) {
        Say(QStringLiteral("the drag was refused"));
        return true;
    }
    // There may be no move at all; the drop then depends on the answer to the enter.
    for (int i = m_dice.Below(5); i > 0; --i) {
        QString where;
        pos = PickPoint(&where);
        Say(QStringLiteral("drag over %1").arg(where));
        Input::Drag(View()->viewport(), QEvent::DragMove, pos, actions, data, mods, &accepted);
        if (gone())
            return false;
        if (View()->dragAutoExpand() && m_dice.Chance(kHoverChance)) {
            Say(QStringLiteral("hover"));
            // Unavoidable: the rest is the gesture itself. The control opens a row under a drag that
            // stays still this long; there is no condition to wait for, since a rest that opens
            // nothing (a leaf, a refused drop) is as valid a case as one that opens a row.
            QTest::qWait(kHoverMs);
            if (gone())
                return false;
        }
    }
    // "accepted" holds the answer to the latest event, so a drag refused at its last point leaves
    // instead of dropping there.
    const bool drop = accepted && m_dice.Chance(0.7);
    Say(drop ? QStringLiteral("drop") : QStringLiteral("leave"));
    Input::Drag(View()->viewport(), drop ? QEvent::Drop : QEvent::DragLeave, pos, actions, data, mods,
                nullptr);
    return !gone();
}

void TreeFuzzer::OpExternalDrag() {
    auto data = std::make_unique<QMimeData>();
    // Each format is added independently, so the data may hold several at once or, in about a
    // fifth of the drags, none.
    if (m_dice.Chance(0.6))
        data->setText(PickCaption());
    if (m_dice.Chance(0.4))
        data->setData(QStringLiteral("application/x-ondo-treeview-node"), PickAny().key().toUtf8());
    if (m_dice.Chance(0.1))
        data->setUrls({QUrl(QStringLiteral("file:///tmp/dropped"))});
    const Qt::DropActions actions = m_dice.Pick(std::vector<Qt::DropActions>{
        Qt::CopyAction, Qt::MoveAction, Qt::CopyAction | Qt::MoveAction, Qt::LinkAction, Qt::IgnoreAction});
    QString where;
    const QPoint pos = PickPoint(&where);
    Say(QStringLiteral("a drag from outside enters at %1 with actions %2").arg(where).arg(int(actions)));
    // No QDrag exists here, so the data stands as its own owner. It lives until this method
    // returns, which leaves the view as the one thing that can go away.
    const QPointer<QObject> guard(data.get());
    DragOver(data.get(), actions, pos, guard);
}

void TreeFuzzer::OpWheel() {
    QString where;
    const QPoint pos = PickPoint(&where);
    // Qt counts 120 for one notch of a common wheel: 15 is an eighth of a notch, as fine-grained
    // devices send, and 1200 is ten notches at once.
    const int angle = m_dice.Pick(std::vector<int>{120, -120, 240, -360, 15, -15, 1200, -1200});
    const bool horizontal = m_dice.Chance(0.15);
    Say(QStringLiteral("wheel %1%2 at %3").arg(angle).arg(horizontal ? " horizontally" : "", where));
    Input::Wheel(View()->viewport(), pos, angle, horizontal, m_buttons, PickModifiers());
}

// --- Keys -------------------------------------------------------------------------------------

void TreeFuzzer::OpKey() {
    struct KeyChoice {
        int key;
        const char* text;
    };
    // Keys listed twice are picked twice as often. The text is what the key would type, and is
    // empty for keys that type nothing.
    static const std::vector<KeyChoice> keys = {
        {Qt::Key_Up, ""},      {Qt::Key_Down, ""},        {Qt::Key_Up, ""},         {Qt::Key_Down, ""},
        {Qt::Key_Home, ""},    {Qt::Key_End, ""},         {Qt::Key_PageUp, ""},     {Qt::Key_PageDown, ""},
        {Qt::Key_Left, ""},    {Qt::Key_Right, ""},       {Qt::Key_Left, ""},       {Qt::Key_Right, ""},
        {Qt::Key_Plus, "+"},   {Qt::Key_Minus, "-"},      {Qt::Key_Asterisk, "*"},  {Qt::Key_Space, " "},
        {Qt::Key_Space, " "},  {Qt::Key_F2, ""},          {Qt::Key_F2, ""},         {Qt::Key_Menu, ""},
        {Qt::Key_F10, ""},     {Qt::Key_Return, "\r"},    {Qt::Key_Enter, "\r"},    {Qt::Key_Escape, "\x1b"},
        {Qt::Key_Tab, "\t"},   {Qt::Key_Backspace, "\b"}, {Qt::Key_Delete, "\x7f"}, {Qt::Key_A, "a"},
        {Qt::Key_B, "b"},      {Qt::Key_G, "g"},          {Qt::Key_1, "1"},         {Qt::Key_Shift, ""},
        {Qt::Key_Control, ""},
    };
    const KeyChoice& k = m_dice.Pick(keys);
    Qt::KeyboardModifiers mods = PickModifiers();
    // Shift+F10 is the usual keyboard way to a context menu, and random modifiers would seldom hit
    // it.
    if (k.key == Qt::Key_F10 && m_dice.Chance(0.6))
        mods = Qt::ShiftModifier;
    QString text = QString::fromLatin1(k.text);
    // Control turns a letter into its control character: 'g' gives 103 - 97 + 1 = 7. It is tested
    // first, so Control and Shift together also give the control character.
    if (text.size() == 1 && text[0].isLetter()) {
        if (mods & Qt::ControlModifier)
            text = QChar(text[0].unicode() - 'a' + 1);
        else if (mods & Qt::ShiftModifier)
            text = text.toUpper();
    }
    Say(QStringLiteral("key %1 mods %2 to %3")
            .arg(QKeySequence(k.key).toString())
            .arg(int(mods))
            .arg(KeyTarget() ? KeyTarget()->objectName() : QStringLiteral("nothing")));
    KeyClick(k.key, mods, text);
}

void TreeFuzzer::OpTypeAhead() {
    QString typed;
    const Node node = PickLive();
    // The start of a real caption gives the search something to find, while random letters may
    // match nothing. A node with an empty caption types nothing.
    if (!node.isNull() && m_dice.Chance(0.7))
        typed = node.text().left(m_dice.Between(1, 3));
    else
        for (int i = m_dice.Between(1, 3); i > 0; --i)
            typed += QChar('a' + m_dice.Below(26));
    Say(QStringLiteral("type '%1'").arg(typed));
    // Each character is a full key click whose handlers may delete the tree, so typing stops at
    // the first false.
    for (QChar c : typed)
        if (!KeyClick(KeyOf(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c)))
            return;
}

// --- Label editing ----------------------------------------------------------------------------

void TreeFuzzer::OpLabelEdit() {
    // Without an open editor this tries to open one, and the rest of the method is skipped; with
    // one open it types, commits or abandons. A full edit therefore spans several operations, with
    // others possibly in between.
    QLineEdit* editor = Editor();
    if (!editor) {
        if (!View()->labelEditing()) {
            if (m_dice.Chance(0.3))
                return;
            Say(QStringLiteral("setLabelEditing(true)"));
            View()->setLabelEditing(true);
            if (!Alive())
                return;
        }
        // A selected node is used half the time; otherwise, or with nothing selected, any live
        // node will do.
        const Node selected = View()->selectedNode();
        const Node node = !selected.isNull() && m_dice.Chance(0.5) ? selected : PickLive();
        if (node.isNull())
            return;
        const int way = m_dice.Below(3);
        Say(QStringLiteral("edit %1 by %2")
                .arg(Label(node), way == 0   ? "F2"
                                  : way == 1 ? "a click on it selected"
                                             : "two clicks"));
        // The node alone selected and current, in every selection mode; the selection's signals
        // run handlers that may remove it or delete the view.
        auto select = [&] {
            View()->setCurrentNode(node, QItemSelectionModel::ClearAndSelect);
            return Alive() && m_ref.Contains(node);
        };
        if (way == 0) {
            if (!select())
                return;
            // KeyClick() follows the focus, so without this F2 could go to the other widget.
            if (!View()->hasFocus())
                View()->setFocus();
            KeyClick(Qt::Key_F2, Qt::NoModifier, {});
            return;
        }
        // A single click edits a node that is selected beforehand. With two clicks the first does
        // the selecting, so nothing is prepared.
        if (way == 1 && !select())
            return;
        node.ensureVisible();
        QCoreApplication::processEvents(); // the layout, so the caption is where it is drawn
        // The selection, the scrolling and the queued events may all have run handlers, so both
        // view and node are checked again before partRect() is asked.
        if (!Alive() || !m_ref.Contains(node))
            return;
        const QPoint p = View()->partRect(node, TreeView::HitLabel).center();
        for (int click = way == 1 ? 1 : 2; click > 0; --click) {
            // The result is kept rather than tested at once, so that the release runs even after a
            // failed press and the button does not stay marked.
            const bool pressed = Press(Qt::LeftButton, {}, p, false);
            if (!Release(Qt::LeftButton, {}, p) || !pressed)
                return;
        }
        // The edit starts at the next turn of the event loop, unless a double click came first.
        QCoreApplication::processEvents();
        return;
    }
    // A key or a handler may close the editor while the tree lives on, so Alive() alone is not
    // enough below.
    const QPointer<QLineEdit> guard(editor);
    // Of twelve values, four type, two press Enter, and each other way of ending the edit has one.
    switch (m_dice.Below(12)) {
    case 0:
    case 1:
    case 2:
    case 3: {
        const QString text = PickCaption().left(kMaxTypedChars);
        const bool replace = m_dice.Chance(0.5);
        Say(QStringLiteral("type '%1' into the editor%2").arg(text, replace ? " over its text" : ""));
        // Selects the whole text, so the first character typed replaces it. With an empty caption
        // nothing is typed and the selection stays.
        if (replace)
            KeyClick(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        for (QChar c : text)
            if (!guard || !KeyClick(KeyOf(c), Qt::NoModifier, QString(c)))
                return;
        if (guard && m_dice.Chance(0.2))
            KeyClick(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        break;
    }
    case 4:
    case 5:
        Say(QStringLiteral("commit the edit by Enter"));
        KeyClick(m_dice.Chance(0.5) ? Qt::Key_Return : Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
        break;
    case 6:
        Say(QStringLiteral("abandon the edit by Escape"));
        KeyClick(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
        break;
    case 7:
        if (m_dice.Chance(0.5)) {
            Say(QStringLiteral("commit the edit by focus moving to the other widget"));
            m_otherWidget->setFocus(Qt::MouseFocusReason);
        } else {
            Say(QStringLiteral("commit the edit by a click on the other widget"));
            // Sent straight through Input, since m_buttons tracks the buttons of the tree's
            // gestures and must not change for a click elsewhere.
            if (Input::Mouse(m_otherWidget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {},
                             {5, 5}))
                Input::Mouse(m_otherWidget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {},
                             {5, 5});
        }
        break;
    case 8:
        Say(QStringLiteral("commit the edit by a press in the tree"));
        // The click picks its own point and button, and logs them itself.
        OpClick();
        break;
    case 9:
        Say(QStringLiteral("commit the edit by a wheel turn"));
        OpWheel();
        break;
    case 10:
        Say(QStringLiteral("commit the edit by a scroll"));
        OpScroll();
        break;
    default:
        Say(QStringLiteral("commit the edit by Tab"));
        KeyClick(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        break;
    }
}

// --- Focus, scrolling and the rest --------------------------------------------------------------

void TreeFuzzer::OpFocus() {
    switch (m_dice.Below(7)) {
    case 0:
        Say(QStringLiteral("focus to the other widget"));
        m_otherWidget->setFocus(Qt::MouseFocusReason);
        break;
    case 1:
        Say(QStringLiteral("focus to the tree"));
        View()->setFocus(Qt::OtherFocusReason);
        break;
    case 2:
        Say(QStringLiteral("click on the other widget"));
        if (Input::Mouse(m_otherWidget, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, {5, 5}))
            Input::Mouse(m_otherWidget, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, {5, 5});
        break;
    case 3:
        Say(QStringLiteral("Tab"));
        KeyClick(m_dice.Chance(0.7) ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier, QStringLiteral("\t"));
        break;
    case 4:
        Say(QStringLiteral("the window loses activation"));
        QApplication::setActiveWindow(nullptr);
        // Otherwise the window stays inactive for the operations that follow. With no focus widget
        // in the application, KeyTarget() then sends keys to the tree.
        if (m_dice.Chance(0.6)) {
            Say(QStringLiteral("and gets it back"));
            QApplication::setActiveWindow(m_window.get());
        }
        break;
    case 5:
        Say(QStringLiteral("the window is activated, the tree focused"));
        QApplication::setActiveWindow(m_window.get());
        // Activation may run handlers that delete the view, so it is looked at again before use.
        if (Alive())
            View()->setFocus(Qt::ActiveWindowFocusReason);
        break;
    default:
        Say(QStringLiteral("the tree's focus is cleared"));
        View()->clearFocus();
        break;
    }
}

void TreeFuzzer::OpScroll() {
    // OpLabelEdit() calls this as well, so it checks for itself that there is a view.
    if (!Alive())
        return;
    // Scrolling may run handlers that delete the view and its bars with it; the QPointer then
    // turns null.
    QPointer<QScrollBar> bar =
        m_dice.Chance(0.75) ? View()->verticalScrollBar() : View()->horizontalScrollBar();
    const bool vertical = bar->orientation() == Qt::Vertical;
    switch (m_dice.Below(3)) {
    case 0: {
        // Reaches two past either end, where the bar clamps the value: with a range of 0 to 50, a
        // pick of 52 becomes 50.
        const int value = m_dice.Between(bar->minimum() - 2, bar->maximum() + 2);
        Say(QStringLiteral("%1 scroll bar to %2 of %3")
                .arg(vertical ? "vertical" : "horizontal")
                .arg(value)
                .arg(bar->maximum()));
        bar->setValue(value);
        break;
    }
    case 1: {
        const auto action = m_dice.Pick(std::vector<QAbstractSlider::SliderAction>{
            QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
            QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub,
            QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum});
        Say(QStringLiteral("%1 scroll bar action %2").arg(vertical ? "vertical" : "horizontal").arg(action));
        // Takes the path of a user's step, with the actionTriggered signal, which setValue() does
        // not send.
        bar->triggerAction(action);
        break;
    }
    default: {
        const QPoint p(m_dice.Below(std::max(1, bar->width())), m_dice.Below(std::max(1, bar->height())));
        Say(QStringLiteral("click on the %1 scroll bar at %2,%3")
                .arg(vertical ? "vertical" : "horizontal")
                .arg(p.x())
                .arg(p.y()));
        // The bar is tested after the press, because the press itself may have destroyed it.
        if (Input::Mouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {}, p) && bar)
            Input::Mouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {}, p);
        break;
    }
    }
}

void TreeFuzzer::OpToolTip() {
    QString where;
    const QPoint pos = PickPoint(&where);
    Say(QStringLiteral("tool tip over %1").arg(where));
    QWidget* viewport = View()->viewport();
    // Sent directly instead of waiting for the pointer to rest. The event carries the point twice,
    // in viewport and in screen coordinates.
    QHelpEvent event(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QCoreApplication::sendEvent(viewport, &event);
    // A static call that needs no view, so it may follow an event that deleted the tree.
    if (m_dice.Chance(0.3))
        QToolTip::hideText();
}

void TreeFuzzer::OpContextMenu() {
    QString where;
    const QPoint pos = PickPoint(&where);
    const auto reason = m_dice.Chance(0.5) ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard;
    // The event goes either to the viewport, as from a mouse, or to the view itself, where the
    // focus is; either reason is combined with either target.
    QWidget* target = m_dice.Chance(0.7) ? View()->viewport() : static_cast<QWidget*>(View());
    Say(QStringLiteral("context-menu event (%1) at %2")
            .arg(reason == QContextMenuEvent::Mouse ? "mouse" : "keyboard", where));
    QContextMenuEvent event(reason, pos, target->mapToGlobal(pos), PickModifiers());
    QCoreApplication::sendEvent(target, &event);
}

void TreeFuzzer::OpAccessibility() {
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(View());
    // An empty tree has no child to pick, and Below() needs at least one choice.
    if (!tree || tree->childCount() == 0)
        return;
    const int index = m_dice.Below(tree->childCount());
    // Qt's accessibility cache owns the interfaces, so nothing is deleted here.
    QAccessibleInterface* item = tree->child(index);
    if (!item)
        return;
    (void)item->text(QAccessible::Name);
    (void)item->state();
    QAccessibleActionInterface* actions = item->actionInterface();
    if (!actions)
        return;
    const QStringList names = actions->actionNames();
    if (names.isEmpty())
        return;
    const QString name = names[m_dice.Below(static_cast<int>(names.size()))];
    Say(QStringLiteral("assistive technology: %1 on item %2").arg(name).arg(index));
    // Comes last, because the action may change or delete the tree and leave the interfaces above
    // invalid.
    actions->doAction(name);
}

} // namespace fuzz
