// The model fuzzer's steps: edits of the well-behaved models, the user's input on the view (real
// mouse and key events), changes of the selection model, paints and the view's settings.

#include "modelfuzzer.h"

#include "hostilemodel.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QWheelEvent>
#include <cstdio>

using namespace OndoTreeView;

namespace modelfuzz {

namespace {

// Delivers an event as the window system would, and answers whether its target survived it.
bool Deliver(QWidget* target, QEvent& event) {
    // Handlers run by the event may delete the target. The QPointer then turns null, which a plain
    // pointer could not show.
    const QPointer<QWidget> guard(target);
    QApplication::sendEvent(target, &event);
    return !guard.isNull();
}

ulong NextTimestamp() {
    // Far apart, so that no two presses ever make a double click of Qt's own.
    static ulong now = 0;
    // Timestamps are in milliseconds, so events lie ten seconds apart: 10000, 20000 and so on.
    // Click() sends its double clicks as explicit events instead.
    now += 10000;
    return now;
}

// `buttons` is the state after the event: the left button for a press, none for a release. The
// button that caused the event is the left one in both cases.
bool Mouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
    event.setTimestamp(NextTimestamp());
    return Deliver(target, event);
}

// Lists the items in the order a fully open tree shows them, without the invisible root. Children
// are pushed last to first so that the first is popped next: a with children b and c, then d,
// gives a, b, c, d. A fixed order lets the same dice pick the same item again.
std::vector<QStandardItem*> ItemsOf(QStandardItemModel& model) {
    std::vector<QStandardItem*> items;
    std::vector<QStandardItem*> todo{model.invisibleRootItem()};
    while (!todo.empty()) {
        QStandardItem* item = todo.back();
        todo.pop_back();
        if (item != model.invisibleRootItem())
            items.push_back(item);
        for (int r = item->rowCount() - 1; r >= 0; --r)
            if (QStandardItem* child = item->child(r))
                todo.push_back(child);
    }
    return items;
}

// The same walk over the strict model. The rows own their items, so the pointers hold until an
// item is removed, and the list has to be taken afresh for each step.
std::vector<HostileModel::Item*> ItemsOf(HostileModel& model) {
    std::vector<HostileModel::Item*> items;
    std::vector<HostileModel::Item*> todo{model.Root()};
    while (!todo.empty()) {
        HostileModel::Item* item = todo.back();
        todo.pop_back();
        if (item != model.Root())
            items.push_back(item);
        for (auto it = item->rows.rbegin(); it != item->rows.rend(); ++it)
            todo.push_back(it->get());
    }
    return items;
}

QString NodeName(const Node& node) {
    return node.isNull() ? QStringLiteral("nothing") : QStringLiteral("'%1'").arg(node.text());
}

// Callers pass null for the invisible root, so that the trail names it as the top.
QString Name(const QStandardItem* item) {
    return item ? QStringLiteral("'%1'").arg(item->text()) : QStringLiteral("the top");
}

} // namespace

void ModelFuzzer::Say(const QString& what) {
    // Steps call this before they act, so the trail already names the step if acting on it crashes
    // or fails.
    m_trail.Step(m_step, what);
    if (m_options.trace)
        std::fprintf(stderr, "step %d: %s\n", m_step, qPrintable(what));
}

void ModelFuzzer::Step() {
    // The step before may have deleted the view, or a reaction may have, so one is made first
    // where possible. The steps below rely on m_tree being set when they start.
    EnsureView();
    if (!m_tree)
        return;
    // Out of 100 picks, 45 edit the model, 35 act as the user, 10 go to the selection model and 10
    // to the view.
    const int pick = m_dice.Below(100);
    if (pick < 45) {
        switch (m_kind) {
        case Kind::Standard:
            StandardStep(false);
            break;
        case Kind::Proxy:
            ProxyStep();
            break;
        case Kind::Strict:
            StrictStep();
            break;
        case Kind::Lying:
            LyingStep();
            break;
        }
    } else if (pick < 80) {
        UserStep();
    } else if (pick < 90) {
        SelectionStep();
    } else {
        ViewStep();
    }
}

// Null comes back just when the root is not allowed and the model has no items. With orRoot the
// result can be used without a test: an empty model gives the root, and so does a quarter of the
// other draws.
QStandardItem* ModelFuzzer::RandomItem(bool orRoot) {
    const std::vector<QStandardItem*> items = ItemsOf(*m_standard);
    if (items.empty() || (orRoot && m_dice.Chance(0.25)))
        return orRoot ? m_standard->invisibleRootItem() : nullptr;
    return items[static_cast<std::size_t>(m_dice.Below(static_cast<int>(items.size())))];
}

// The node is null when there is no view or no row; Click() takes such a node and does nothing.
Node ModelFuzzer::RandomNode() {
    const int rows = m_tree ? m_tree->rowCount() : 0;
    return rows == 0 ? Node() : m_tree->nodeAtRow(m_dice.Below(rows));
}

// --- The well-behaved models ---------------------------------------------------------------------

void ModelFuzzer::StandardStep(bool layoutOnly) {
    QStandardItemModel& model = *m_standard;
    // With layoutOnly the pick falls in 80 to 99, which leaves the sort (80 to 91) and the empty
    // layout change (92 to 99). ProxyStep() uses this to move the source's layout under the proxy.
    const int pick = layoutOnly ? 80 + m_dice.Below(20) : m_dice.Below(100);
    // Counts on through all calls, so inserted rows get captions of their own (n1001, n1002 and so
    // on) and a node showing the wrong row is caught by its text.
    static int serial = 1000;
    if (pick < 20) {
        QStandardItem* parent = RandomItem(true);
        const int row = m_dice.Between(0, parent->rowCount());
        const int count = m_dice.Between(1, 3);
        Say(QStringLiteral("insert %1 rows at %2 under %3")
                .arg(count)
                .arg(row)
                .arg(Name(parent == model.invisibleRootItem() ? nullptr : parent)));
        // Each item gets its child and check state before it goes in, so the tree meets a finished
        // branch in one insertion instead of following separate changes. The parent then owns the
        // item, and row + i keeps the new rows in order.
        for (int i = 0; i < count; ++i) {
            QStandardItem* item = new QStandardItem(QStringLiteral("n%1").arg(++serial));
            if (m_dice.Chance(0.3))
                item->appendRow(new QStandardItem(QStringLiteral("n%1").arg(++serial)));
            if (m_dice.Chance(0.3)) {
                item->setCheckable(true);
                item->setCheckState(Qt::Checked);
            }
            parent->insertRow(row + i, item);
        }
    } else if (pick < 35) {
        QStandardItem* parent = RandomItem(true);
        // Nothing to remove, so the step ends without a note in the trail.
        if (parent->rowCount() == 0)
            return;
        const int row = m_dice.Below(parent->rowCount());
        // Keeps the range inside the branch: from row 4 of 5, a count of 3 is cut to 1.
        const int count = std::min(m_dice.Between(1, 3), parent->rowCount() - row);
        Say(QStringLiteral("remove %1 rows at %2 under %3")
                .arg(count)
                .arg(row)
                .arg(Name(parent == model.invisibleRootItem() ? nullptr : parent)));
        parent->removeRows(row, count);
    } else if (pick < 45) {
        // A row taken out and put back elsewhere, its branch with it.
        QStandardItem* item = RandomItem(false);
        if (!item)
            return;
        // parent() is null for a top-level item, whose row has to be taken from the invisible
        // root.
        QStandardItem* from = item->parent() ? item->parent() : model.invisibleRootItem();
        Say(QStringLiteral("move %1 elsewhere").arg(Name(item)));
        // The row is taken out before the destination is drawn, so RandomItem() cannot pick the
        // item itself or something inside its branch. Until insertRow() below, the taken items
        // belong to no model.
        const QList<QStandardItem*> taken = from->takeRow(item->row());
        QStandardItem* to = RandomItem(true);
        to->insertRow(m_dice.Between(0, to->rowCount()), taken);
    } else if (pick < 65) {
        QStandardItem* item = RandomItem(false);
        if (!item)
            return;
        switch (m_dice.Below(5)) {
        case 0:
            Say(QStringLiteral("rename %1").arg(Name(item)));
            // The new caption starts with a letter from a to f, such as c1017, which changes the
            // row's place in a sort and whether the proxy's filters match it.
            item->setText(QStringLiteral("%1%2").arg(QChar(u'a' + m_dice.Below(6))).arg(++serial));
            break;
        case 1:
            Say(QStringLiteral("check state of %1").arg(Name(item)));
            item->setCheckable(true);
            item->setCheckState(m_dice.Chance(0.5) ? Qt::Checked : Qt::Unchecked);
            break;
        case 2:
            Say(QStringLiteral("check box off for %1").arg(Name(item)));
            // An invalid value takes the check state away altogether, which differs from
            // unchecked: CheckBranch() then expects the node's box to be hidden.
            item->setData(QVariant(), Qt::CheckStateRole);
            break;
        case 3:
            Say(QStringLiteral("colour of %1").arg(Name(item)));
            item->setForeground(m_dice.Chance(0.5) ? QBrush(Qt::darkGreen) : QBrush());
            break;
        default:
            Say(QStringLiteral("check %1 through setData()").arg(Name(item)));
            // Sets the state by index without making the item checkable. The role then has a
            // value, so CheckBranch() expects a checked box all the same.
            model.setData(item->index(), Qt::Checked, Qt::CheckStateRole);
            break;
        }
    } else if (pick < 80) {
        Say(QStringLiteral("reset: cleared and grown again"));
        // The tree first hears a reset and then one insertion for each new row; with no rows
        // drawn, it has to stay empty.
        model.clear();
        const int rows = m_dice.Between(0, 6);
        for (int i = 0; i < rows; ++i)
            model.appendRow(new QStandardItem(QStringLiteral("z%1").arg(++serial)));
    } else if (pick < 92) {
        const bool ascending = m_dice.Chance(0.5);
        Say(QStringLiteral("sort %1").arg(ascending ? "ascending" : "descending"));
        // Marks the step so that CheckAll() also compares which nodes were open.
        m_layoutStep = true;
        model.sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else {
        Say(QStringLiteral("layoutChanged() with nothing moved"));
        m_layoutStep = true;
        // The pair is sent although no row moves, so the tree must come out as it was, with its
        // open nodes still open.
        emit model.layoutAboutToBeChanged();
        emit model.layoutChanged();
    }
}

void ModelFuzzer::ProxyStep() {
    QSortFilterProxyModel& proxy = *m_proxy;
    // Half of the steps edit the source model, and the tree sees the edits as the proxy passes
    // them on.
    if (m_dice.Chance(0.5)) {
        StandardStep(false);
        return;
    }
    // Set for every change of the proxy below, filters included. Rows that a filter takes away do
    // not fail the check, as CheckExpansionKept() skips indexes that have become invalid.
    m_layoutStep = true;
    // The letters match captions made by StandardStep(): n for inserted rows, a to c for some
    // renamed ones, and the digits for serial numbers. The draw below must stay within the number
    // of entries here.
    static const char* const kFilters[] = {"", "a", "b", "c", "1", "2", "n"};
    switch (m_dice.Below(5)) {
    case 0: {
        const QString filter = QString::fromLatin1(kFilters[m_dice.Below(7)]);
        Say(QStringLiteral("filter '%1'").arg(filter));
        proxy.setFilterFixedString(filter);
        break;
    }
    case 1:
        Say(QStringLiteral("recursive filtering toggled"));
        // With recursive filtering a row that does not match stays if a row below it does, so
        // whole chains of parents come and go.
        proxy.setRecursiveFilteringEnabled(!proxy.isRecursiveFilteringEnabled());
        break;
    case 2: {
        // Column -1 ends the proxy's sorting and brings back the source's order.
        const int column = m_dice.Chance(0.2) ? -1 : 0;
        const bool ascending = m_dice.Chance(0.5);
        Say(QStringLiteral("proxy sort %1 %2").arg(column).arg(ascending ? "ascending" : "descending"));
        proxy.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        break;
    }
    case 3:
        Say(QStringLiteral("proxy invalidated"));
        proxy.invalidate();
        break;
    default:
        StandardStep(true);
        break;
    }
}

void ModelFuzzer::StrictStep() {
    HostileModel& model = *m_strict;
    // Taken once for the step. The draws below all happen before the model is edited, so the
    // pointers are still good when they are used.
    const std::vector<HostileModel::Item*> items = ItemsOf(model);
    // Null comes back just when the root is not allowed and there are no items, as with
    // RandomItem().
    auto any = [&](bool orRoot) -> HostileModel::Item* {
        if (items.empty() || (orRoot && m_dice.Chance(0.25)))
            return orRoot ? model.Root() : nullptr;
        return items[static_cast<std::size_t>(m_dice.Below(static_cast<int>(items.size())))];
    };
    static int serial = 0;
    const int pick = m_dice.Below(100);
    if (pick < 25) {
        HostileModel::Item* parent = any(true);
        const int row = m_dice.Between(0, static_cast<int>(parent->rows.size()));
        std::vector<QString> lazy;
        // Rows still to be fetched are given out only in runs that set m_strictLazy, and then to
        // about three in ten of the inserted rows.
        if (m_strictLazy && m_dice.Chance(0.3))
            lazy = {QStringLiteral("lazy%1").arg(++serial)};
        Say(QStringLiteral("strict: insert at %1 under '%2'%3")
                .arg(row)
                .arg(parent->text)
                .arg(lazy.empty() ? "" : ", with rows to fetch"));
        model.Insert(parent, row, QStringLiteral("s%1").arg(++serial), std::move(lazy));
    } else if (pick < 40) {
        HostileModel::Item* parent = any(true);
        if (parent->rows.empty())
            return;
        const int row = m_dice.Below(static_cast<int>(parent->rows.size()));
        Say(QStringLiteral("strict: remove row %1 of '%2'").arg(row).arg(parent->text));
        model.Remove(parent, row);
    } else if (pick < 55) {
        HostileModel::Item* item = any(false);
        HostileModel::Item* to = any(true);
        if (!item || !to)
            return;
        // Climbs from the destination to the root. Meeting the item on the way means the
        // destination lies in its own branch, and Qt allows no such move.
        for (const HostileModel::Item* up = to; up; up = up->parent)
            if (up == item)
                return; // not into itself
        HostileModel::Item* from = item->parent;
        int row = 0;
        // The search needs no bound, as the item is among its parent's rows.
        while (from->rows[static_cast<std::size_t>(row)].get() != item)
            ++row;
        const int destination = m_dice.Between(0, static_cast<int>(to->rows.size()));
        // The destination counts rows as they are before the move. For row 2 of the same parent,
        // both 2 and 3 leave it where it is, and beginMoveRows() turns these down.
        if (from == to && (destination == row || destination == row + 1))
            return; // a move Qt refuses
        Say(QStringLiteral("strict: move '%1' to %2 of '%3'").arg(item->text).arg(destination).arg(to->text));
        model.Move(from, row, to, destination);
    } else if (pick < 70) {
        HostileModel::Item* item = any(false);
        if (!item)
            return;
        Say(QStringLiteral("strict: rename '%1'").arg(item->text));
        model.Rename(item, QStringLiteral("r%1").arg(++serial));
    } else if (pick < 80) {
        HostileModel::Item* item = any(false);
        if (!item)
            return;
        // Drawn anew at each check step and kept until the next one, so the user's clicks on check
        // boxes in between meet a refusing model too.
        model.refuseChecks = m_dice.Chance(0.3);
        Say(QStringLiteral("strict: check '%1'%2")
                .arg(item->text)
                .arg(model.refuseChecks ? ", checks refused" : ""));
        // Asks for the opposite of the current state. If the model refuses, the node still has to
        // show the state the model kept, since CheckBranch() compares with the model and not with
        // the request.
        model.setData(model.IndexOf(item), item->check == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                      Qt::CheckStateRole);
    } else if (pick < 95) {
        HostileModel::Item* parent = any(true);
        Say(QStringLiteral("strict: sort the rows of '%1'").arg(parent->text));
        // The rows of one branch change places, and nodes that were open must stay open in their
        // new places.
        m_layoutStep = true;
        model.SortDescending(parent);
    } else {
        const int rows = m_dice.Between(0, 6);
        Say(QStringLiteral("strict: reset, then %1 rows inserted").arg(rows));
        // The reset and the insertions are told apart, so the tree is emptied and then grows row
        // by row.
        model.Reset();
        for (int i = 0; i < rows; ++i)
            model.Insert(model.Root(), i, QStringLiteral("t%1").arg(++serial));
    }
}

// --- The user ------------------------------------------------------------------------------------

void ModelFuzzer::Click(const Node& node, TreeView::HitPart part, bool twice) {
    if (!m_tree || node.isNull() || node.isRemoved())
        return;
    QCoreApplication::processEvents(); // the deferred layout, so the parts are where they show
    // Processing events can run handlers that delete the view or remove the node, so what was
    // tested above is tested again.
    if (!m_tree || node.isRemoved())
        return;
    const QRect rect = m_tree->partRect(node, part);
    // A part that is not there, such as the box of a node without one, has no area to click.
    if (rect.isEmpty())
        return;
    QWidget* viewport = m_tree->viewport();
    const QPoint at = rect.center();
    // Each event may destroy the viewport, after which the raw pointer must not be used. `alive`
    // stops the sequence there. A double click goes out as press, release, double click, release,
    // with the double click taking the place of the second press.
    bool alive = Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
    alive = alive && Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
    if (twice && alive && Mouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton))
        Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void ModelFuzzer::Key(int key, const QString& text) {
    if (!m_tree)
        return;
    // Keys go where the focus is: the tree, or its label editor.
    QWidget* target = QApplication::focusWidget();
    if (!target || (target != m_tree && !m_tree->isAncestorOf(target)))
        target = m_tree;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    press.setTimestamp(NextTimestamp());
    // If the press destroyed its target, there is nothing left to send the release to.
    if (!Deliver(target, press))
        return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    release.setTimestamp(NextTimestamp());
    Deliver(target, release);
}

// Needs a view on entry, which Step() has made sure of. Each key sent may delete it, so m_tree is
// tested again after the first one, and Key() does nothing without a view.
void ModelFuzzer::EditLabel() {
    // The selected node, selected as the user selects (a selection set by code would leave the
    // selection model behind).
    if (m_tree->selectedNode().isNull())
        Key(Qt::Key_Down);
    if (!m_tree)
        return;
    // Still null when the tree has no row to select or the key selected none.
    const Node node = m_tree->selectedNode();
    if (node.isNull())
        return;
    // Only in hostile phases is a new caption taken: well-behaved ones compare captions with the
    // model, which the adapter does not write them back to.
    const bool commit = !WellBehaved() && m_dice.Chance(0.6);
    Say(QStringLiteral("label edit of '%1', %2").arg(node.text(), commit ? "committed" : "abandoned"));
    // Label editing is on for this step alone, so the F2 key opens the editor here and other steps
    // run without it.
    m_tree->setLabelEditing(true);
    Key(Qt::Key_F2);
    if (commit)
        Key(Qt::Key_X, QStringLiteral("x"));
    // Return takes the changed caption and Escape drops it. Both go to the editor if it has the
    // focus, as Key() looks the target up each time.
    Key(commit ? Qt::Key_Return : Qt::Key_Escape);
    if (m_tree)
        m_tree->setLabelEditing(false);
}

void ModelFuzzer::UserStep() {
    const int pick = m_dice.Below(100);
    if (pick < 20) {
        const Node node = RandomNode();
        // The node is named before the click, which may remove it.
        Say(QStringLiteral("click %1").arg(NodeName(node)));
        Click(node, TreeView::HitLabel, false);
    } else if (pick < 40) {
        const Node node = RandomNode();
        Say(QStringLiteral("click the button of %1").arg(NodeName(node)));
        Click(node, TreeView::HitButton, false);
    } else if (pick < 50) {
        const Node node = RandomNode();
        Say(QStringLiteral("click the check box of %1").arg(NodeName(node)));
        Click(node, TreeView::HitCheckBox, false);
    } else if (pick < 55) {
        const Node node = RandomNode();
        Say(QStringLiteral("double-click %1").arg(NodeName(node)));
        Click(node, TreeView::HitLabel, true);
    } else if (pick < 92) {
        // Left and Right are listed twice, so each comes up in 2 of 16 draws. The bound of the
        // draw must match the number of entries.
        static const int kKeys[] = {Qt::Key_Up,    Qt::Key_Down,  Qt::Key_Home,     Qt::Key_End,
                                    Qt::Key_Left,  Qt::Key_Right, Qt::Key_PageDown, Qt::Key_PageUp,
                                    Qt::Key_Plus,  Qt::Key_Minus, Qt::Key_Asterisk, Qt::Key_Space,
                                    Qt::Key_Right, Qt::Key_Left,  Qt::Key_A,        Qt::Key_N};
        const int key = kKeys[m_dice.Below(16)];
        QString text;
        // These keys have the codes of their characters, so QChar(key) is the text they type.
        // Letter keys have capital codes, hence toLower() for what an unshifted key types. The
        // other keys carry no text.
        if (key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Asterisk || key == Qt::Key_Space)
            text = QChar(key);
        else if (key == Qt::Key_A || key == Qt::Key_N)
            text = QChar(key).toLower();
        Say(QStringLiteral("key %1").arg(QKeySequence(key).toString()));
        Key(key, text);
    } else if (pick < 96) {
        EditLabel();
    } else {
        Say(QStringLiteral("wheel"));
        if (m_tree) {
            // A delta of -120 is one notch of an ordinary wheel, turned to scroll down.
            QWheelEvent wheel(QPointF(20, 20), m_tree->mapToGlobal(QPointF(20, 20)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            Deliver(m_tree->viewport(), wheel);
        }
    }
}

// --- The selection model and the view --------------------------------------------------------------

void ModelFuzzer::SelectionStep() {
    QAbstractItemModel* model = Shown();
    if (!m_adapter || !model)
        return;
    const int pick = m_dice.Below(100);
    if (pick < 50) {
        // A row anywhere, loaded or not.
        QModelIndex index;
        {
            // Held while the row is chosen, so that no reaction changes the model between
            // rowCount() and index(). It ends with the block, and setting the index below can set
            // off reactions again.
            const Quiet quiet(m_quiet);
            for (int depth = m_dice.Between(1, 4); depth > 0; --depth) {
                const int rows = model->rowCount(index);
                // A row without children ends the descent early and is itself the choice. In an
                // empty model the index stays invalid, and the current index is set to nothing.
                if (rows == 0)
                    break;
                index = model->index(m_dice.Below(rows), 0, index);
            }
        }
        QItemSelectionModel* selection = m_adapter ? m_adapter->selectionModel() : nullptr;
        if (!selection)
            return;
        Say(QStringLiteral("current index %1").arg(Describe(index)));
        // NoUpdate moves the current index without selecting it. CheckSelection() goes by the
        // current index, so the tree must follow in both cases.
        selection->setCurrentIndex(index, m_dice.Chance(0.5) ? QItemSelectionModel::ClearAndSelect
                                                             : QItemSelectionModel::NoUpdate);
    } else if (pick < 65) {
        Say(QStringLiteral("current index cleared"));
        if (QItemSelectionModel* selection = m_adapter ? m_adapter->selectionModel() : nullptr)
            selection->clearCurrentIndex();
    } else if (pick < 85) {
        const bool given = m_dice.Chance(0.6);
        Say(QStringLiteral("selection model: %1").arg(given ? "one given" : "the adapter's own"));
        if (given && m_adapter) {
            // The given selection model is used again unless it belongs to another model. In three
            // of ten draws it is replaced anyway, so that the adapter also meets a fresh one.
            if (!m_given || m_given->model() != model || m_dice.Chance(0.3)) {
                // The adapter lets go of the old selection model before the assignment below
                // destroys it, as m_given is its owner.
                m_adapter->setSelectionModel(nullptr);
                // Not a child of the model, as the one-argument constructor would make it.
                m_given = std::make_unique<QItemSelectionModel>(model, nullptr);
            }
            // Handlers run by the change above may have deleted the view or shown another model,
            // and a selection model must belong to the model that is shown.
            if (m_adapter && Shown() == model)
                m_adapter->setSelectionModel(m_given.get());
        } else if (m_adapter) {
            m_adapter->setSelectionModel(nullptr);
        }
    } else {
        // A root index: the children of a row, or of the model's root again.
        QModelIndex index;
        {
            const Quiet quiet(m_quiet);
            const int rows = model->rowCount();
            // An empty model, or three draws in ten, leaves the index invalid, which shows the
            // whole model again.
            if (rows > 0 && m_dice.Chance(0.7))
                index = model->index(m_dice.Below(rows), 0);
        }
        Say(QStringLiteral("root index %1").arg(Describe(index)));
        SetRoot(index);
    }
}

// Uses m_tree without a test, as Step() calls it with a view in place.
void ModelFuzzer::ViewStep() {
    const int pick = m_dice.Below(100);
    if (pick < 35) {
        Say(QStringLiteral("paint"));
        // repaint() paints at once, where update() would wait for the event loop, so trouble in
        // painting shows up in the step that caused it.
        m_tree->viewport()->repaint();
    } else if (pick < 45) {
        Say(QStringLiteral("grab"));
        m_tree->viewport()->grab();
    } else if (pick < 55) {
        const QSize size(m_dice.Between(60, 400), m_dice.Between(40, 400));
        Say(QStringLiteral("resize to %1x%2").arg(size.width()).arg(size.height()));
        m_window->resize(size);
        // Handles the resize and the layout that follows from it within this step, not in a later
        // one.
        QCoreApplication::processEvents();
    } else if (pick < 80) {
        switch (m_dice.Below(5)) {
        case 0:
            Say(QStringLiteral("check boxes toggled"));
            // This switches the boxes for the whole view. CheckBranch() holds each node to the
            // model's check state whether they are on or off.
            m_tree->setCheckBoxes(!m_tree->checkBoxes());
            break;
        case 1:
            Say(QStringLiteral("single expand toggled"));
            m_tree->setSingleExpand(!m_tree->singleExpand());
            break;
        case 2:
            Say(QStringLiteral("history style toggled"));
            m_tree->setHistoryStyle(!m_tree->historyStyle());
            break;
        case 3:
            Say(QStringLiteral("full-row selection toggled"));
            m_tree->setFullRowSelect(!m_tree->fullRowSelect());
            break;
        default:
            Say(QStringLiteral("hot tracking toggled"));
            m_tree->setHotTracking(!m_tree->hotTracking());
            break;
        }
    } else if (pick < 90) {
        Say(QStringLiteral("the model shown again"));
        // Shows the model that is already there, so the tree has to end up agreeing with it once
        // more.
        Show(Shown());
    } else {
        Say(QStringLiteral("the view destroyed and made again"));
        // The new view is built in the same step from a model that has been edited many times, so
        // it is loaded from the model's present state and not from signals it heard.
        delete m_tree.data();
        EnsureView();
    }
}

} // namespace modelfuzz
