// The virtual branches' fuzzer (virtualfuzzer.h): the hostile sources, the operations and the
// comparison of the tree with the sources' tables.

#include "virtualfuzzer.h"

#include "ondotreeview/nodedata.h"
#include "ondotreeview/treemodel.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

using OndoTreeView::Node;
using OndoTreeView::RowSource;
using OndoTreeView::TreeView;

namespace fuzz {

namespace {

// Two top branches are made with each view, so this leaves room for at most two more, which
// OpNest() puts inside rows.
constexpr int kMaxBranches = 4;
// OpHold() compares with "greater than", so it gives up a node at random once more than this many
// are held; below that it gives one up with a chance of 0.3 before it takes another.
constexpr int kMaxHeld = 24;

} // namespace

// Answers from its branch's table while it is the branch's source; a source replaced answers
// empty rows until the tree lets go of it.
class VirtualFuzzer::HostileSource : public RowSource {
public:
    // The source is handed its Branch by address. Branches live behind unique_ptr, so the address
    // stays good while m_branches grows or loses other entries.
    HostileSource(VirtualFuzzer& fuzzer, Branch* branch) : m_fuzzer(fuzzer), m_branch(branch) {}
    // The method is const for the tree, yet answering changes the fuzzer: m_fuzzer is a reference,
    // so Answer() may count, roll dice and queue a change of rows from in here.
    void row(const Node&, int position, Row& row) const override {
        if (current)
            m_fuzzer.Answer(*m_branch, position, row);
    }
    // Once replaced, the source leaves lookups to the base class, because m_branch may by then
    // describe another source's rows or be gone altogether.
    int positionOfKey(const Node& parent, const QString& key) const override {
        return current ? m_fuzzer.KeyAnswer(*m_branch, key) : RowSource::positionOfKey(parent, key);
    }
    int findPrefix(const Node& parent, const QString& prefix, int from) const override {
        return current ? m_fuzzer.PrefixAnswer(*m_branch, prefix, from)
                       : RowSource::findPrefix(parent, prefix, from);
    }
    // Cleared before the branch takes another source or is destroyed. It is what keeps a source
    // that outlives its branch from following m_branch, so any new code that drops a branch has to
    // clear it first.
    bool current = true;

private:
    VirtualFuzzer& m_fuzzer;
    Branch* m_branch;
};

// One generator seeded here drives operations, rows and hostile answers alike. An additional roll
// anywhere shifts all that follow, so a seed noted earlier then plays out differently.
VirtualFuzzer::VirtualFuzzer(const VirtualFuzzOptions& options) : m_options(options), m_dice(options.seed) {}

VirtualFuzzer::~VirtualFuzzer() {
    DropView();
}

// The counters run over the whole of Run(), across replaced views. The views counted are those a
// hostile answer deletes, not those CreateView() drops by itself.
QString VirtualFuzzer::Describe() const {
    return QStringLiteral(
               "%1 ops, %2 checks, %3 answers, %4 hostile, %5 moves, %6 label edits, %7 views deleted, "
               "%8 sources destroyed")
        .arg(m_op)
        .arg(m_checks)
        .arg(m_answers)
        .arg(m_hostile)
        .arg(m_moves)
        .arg(m_edits)
        .arg(m_viewsDeleted)
        .arg(m_sourcesDestroyed);
}

void VirtualFuzzer::Say(const QString& text) {
    const QString line = QStringLiteral("%1: %2").arg(m_op).arg(text);
    if (m_options.trace)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    // The trail is kept whether or not tracing is on, since Expect() copies it into the failure.
    // Past 40 lines the oldest goes, so a report shows the last 40 at most.
    m_trail << line;
    if (m_trail.size() > 40)
        m_trail.removeFirst();
}

// Records the first failure and leaves it alone afterwards, as later ones may just follow from it;
// the result still tells the caller to stop. Callers build the message before the call even when
// the check holds, so its arguments must be valid to evaluate in both cases.
bool VirtualFuzzer::Expect(bool ok, const QString& what) {
    if (!ok && m_failure.isEmpty())
        m_failure = QStringLiteral("op %1: %2\n  last operations:\n    %3")
                        .arg(m_op)
                        .arg(what, m_trail.join("\n    "));
    return ok;
}

VirtualFuzzer::Row VirtualFuzzer::MakeRow() {
    static const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "echo", "fig", "golf"};
    Row r;
    // The serial goes up for each row made and for each caption changed, and is not reset with a
    // new view. Keys are therefore unique across branches, which Check() relies on when it finds a
    // held row's table entry by key alone.
    ++m_serial;
    r.key = QStringLiteral("v%1").arg(m_serial);
    // The words begin with letters from a to g, which OpInput() and OpViewCall() type to search by
    // prefix.
    r.text = QStringLiteral("%1 %2").arg(QString::fromLatin1(kWords[m_dice.Below(7)])).arg(m_serial);
    r.hasChildren = m_dice.Chance(0.3);
    r.enabled = !m_dice.Chance(0.1);
    r.selectable = !m_dice.Chance(0.1);
    return r;
}

// Gives -1 for a branch that is not in the list; RandomChange() takes that as nothing to do.
int VirtualFuzzer::IndexOf(const Branch* branch) const {
    for (std::size_t i = 0; i < m_branches.size(); ++i)
        if (m_branches[i].get() == branch)
            return static_cast<int>(i);
    return -1;
}

// Tears down in order: the held nodes, the window with the view in it, then the branches and the
// replaced sources. The tables and sources thus outlive the view, and a request made while it is
// being destroyed still finds them.
void VirtualFuzzer::DropView() {
    m_held.clear();
    m_window.reset();
    for (const auto& b : m_branches)
        if (b->source)
            b->source->current = false;
    m_branches.clear();
    m_spent.clear();
    // The timers that would clear this have the old view as their context and do not fire once it
    // is gone. Left set, it would silence Hostile() for the next view.
    m_pending = false;
}

// Builds a window with three stored nodes and two branches, connects the handlers that check
// signals and keep edits, then shows it. It also serves after a hostile answer deleted the view,
// as DropView() clears what was left of the old one.
void VirtualFuzzer::CreateView() {
    DropView();
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_view = new TreeView;
    layout->addWidget(m_view);
    m_window->resize(200 + m_dice.Below(200), 120 + m_dice.Below(300));
    TreeView* v = m_view;
    v->setCheckBoxes(m_dice.Chance(0.5));
    v->setLabelEditing(true);
    for (int i = 0; i < 3; ++i)
        v->addNode(Node(), QStringLiteral("s%1").arg(i), QStringLiteral("Stored %1").arg(i));
    for (int i = 0; i < 2; ++i) {
        auto branch = std::make_unique<Branch>();
        // The position is drawn among the nodes already there, so a branch may come before,
        // between or after the stored nodes, and the top node at 0 may itself be a branch's owner.
        branch->owner = v->insertNode(Node(), m_dice.Below(v->topLevelNodeCount() + 1),
                                      QStringLiteral("branch%1").arg(i), QStringLiteral("Branch %1").arg(i));
        // The branch joins the list before it gets a source, so that IndexOf() and Tables() know
        // it if the tree asks for rows during the call.
        m_branches.push_back(std::move(branch));
        NewSource(*m_branches.back(), m_dice.Below(80));
        m_branches.back()->owner.setExpanded(m_dice.Chance(0.8));
    }
    // Half the views link their checks; the switch reads every row, calmly, as the view is made.
    if (m_dice.Chance(0.5)) {
        // Without the calm, an answer given during this switch could change rows or delete the
        // view in the middle of building it.
        m_calm = true;
        v->setCheckMode(TreeView::LinkedChecks);
        m_calm = false;
    }
    // A row that opens gets two stored children.
    QObject::connect(v, &TreeView::fetchChildren, v, [v](const Node& n) {
        v->addNode(n, QString(), n.text() + " one");
        v->addNode(n, QString(), n.text() + " two");
    });
    // selectionChanged() names rows as they are once the change is made: the ends of each range
    // selected are selected, those of each range deselected are not.
    QObject::connect(
        v, &TreeView::selectionChanged, v,
        [this, v](const OndoTreeView::NodeSelection& selected,
                  const OndoTreeView::NodeSelection& deselected) {
            for (const auto* ranges : {&selected, &deselected})
                for (const auto& r : *ranges) {
                    // A null parent stands for the top level, whose count comes from the view
                    // instead of a node.
                    const int n = r.parent.isNull() ? v->topLevelNodeCount() : r.parent.childCount();
                    // A range outside the rows ends the handler here, before its ends are used to
                    // fetch nodes.
                    if (!Expect(0 <= r.first && r.first <= r.last && r.last < n,
                                QStringLiteral("selectionChanged names %1..%2 of %3 rows")
                                    .arg(r.first)
                                    .arg(r.last)
                                    .arg(n)))
                        return;
                    for (const int p : {r.first, r.last}) {
                        const Node c = r.parent.isNull() ? v->topLevelNode(p) : r.parent.child(p);
                        // One comparison serves both lists: for the first the right side is true
                        // and the row must be selected, for the second it is false and the row
                        // must not be.
                        Expect(c.isSelected() == (ranges == &selected),
                               QStringLiteral("selectionChanged %1 row %2 of %3, which is %4")
                                   .arg(ranges == &selected ? "selects" : "deselects")
                                   .arg(p)
                                   .arg(r.parent.key(), c.isSelected() ? "selected" : "not selected"));
                    }
                }
        });
    // A committed label edit is the caller's to keep: its table takes the caption, and the tree
    // is told, as a source over the caller's data does.
    QObject::connect(v, &TreeView::labelEdited, v, [this](OndoTreeView::LabelEditEvent* e) {
        ++m_edits;
        for (const auto& b : m_branches)
            for (std::size_t i = 0; i < b->rows.size(); ++i)
                if (b->rows[i].key == e->node().key() && !m_pending) {
                    b->rows[i].text = e->text();
                    Expect(m_view->changeVirtualRows(b->owner, static_cast<int>(i), 1),
                           QStringLiteral("changeVirtualRows refused an edited row"));
                    return;
                }
    });
    m_window->show();
    v->setFocus();
    QCoreApplication::processEvents();
}

// Fills a table and gives the branch a new source over it. Outside an answer the source takes over
// at once, before the tree hears of it; inside one, a queued call does it, so that the tree's
// present rows keep their old answers until then.
void VirtualFuzzer::NewSource(Branch& branch, int count) {
    auto source = std::make_shared<HostileSource>(*this, &branch);
    Table rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(MakeRow());
    Branch* b = &branch;
    // The lambda owns copies of the source and the rows, so both live until the queued call has
    // run, or are freed with it if the view goes first.
    const auto takeOver = [this, b, source, rows] {
        if (b->source) {
            b->source->current = false;
            // A replaced source is kept alive here, answering empty rows, until Run() clears the
            // list after a check, by which time the events have been worked off and the tree has
            // moved to the new source.
            m_spent.push_back(b->source);
        }
        b->source = source;
        b->rows = rows;
        source->current = true;
        m_pending = false;
    };
    if (m_pending) {
        source->current = false; // until it takes over, when the tree does
        // Queued before setVirtualChildren() is called below, so it runs ahead of what the tree
        // queues for itself, and the new table is in place when the tree starts to read it.
        // Swapping the two would let the tree ask for new rows from a source that is not current.
        QTimer::singleShot(0, m_view.data(), takeOver);
    } else {
        takeOver();
    }
    const Telling telling(*this);
    // The tree gets a bare pointer; the shared_ptr in the branch, or in the queued lambda, keeps
    // the source alive. The count has to equal the table's size, which Check() compares later.
    Expect(m_view->setVirtualChildren(branch.owner, source.get(), count),
           QStringLiteral("setVirtualChildren refused"));
}

// --- The sources -----------------------------------------------------------------------------

void VirtualFuzzer::Answer(Branch& branch, int position, RowSource::Row& row) {
    ++m_answers;
    // A position outside the table leaves the row as it was handed in, but still counts as an
    // answer and may still turn hostile.
    if (position >= 0 && position < static_cast<int>(branch.rows.size())) {
        const Row& r = branch.rows[static_cast<std::size_t>(position)];
        row.text = r.text;
        row.key = r.key;
        row.hasChildren = r.hasChildren;
        row.enabled = r.enabled;
        row.selectable = r.selectable;
        row.checkable = true;
        // Positions 0, 3, 6 and so on answer checked, the others unchecked, so a branch of two or
        // more rows mixes both states. The state follows the position, not the row, and no table
        // records it.
        row.checkState = position % 3 == 0 ? Qt::Checked : Qt::Unchecked;
    }
    // The row is filled before the hostile turn, so the answer describes the rows as they were
    // when the tree asked.
    Hostile(branch);
}

int VirtualFuzzer::KeyAnswer(Branch& branch, const QString& key) {
    ++m_answers;
    const Table rows = branch.rows; // the answer is about the rows the tree knows
    Hostile(branch);
    // Rolled after the hostile turn, so both can fall on one lookup. Since a known key may go
    // unfound this way, OpFind() accepts a null node.
    if (m_dice.Chance(0.2))
        return -2; // a source that does not find keys, now and then
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int VirtualFuzzer::PrefixAnswer(Branch& branch, const QString& prefix, int from) {
    ++m_answers;
    const Table rows = branch.rows;
    Hostile(branch);
    if (m_dice.Chance(0.2))
        return -2;
    const int n = static_cast<int>(rows.size());
    for (int i = 0; i < n; ++i) {
        // The search starts at the given position and wraps: with 10 rows and a start of 7 it
        // tries 7, 8, 9, then 0 to 6. An empty table skips the loop, so there is no division by
        // zero.
        const int p = (from + i) % n;
        if (rows[static_cast<std::size_t>(p)].text.startsWith(prefix, Qt::CaseInsensitive))
            return p;
    }
    return -1;
}

// The misbehaviour inside an answer: one time in ten it deletes the view later, one in ten it
// replaces the branch's source, otherwise it changes rows. The tree is told from within its own
// question, while the tables change later through a queued call.
void VirtualFuzzer::Hostile(Branch& branch) {
    // The flags come before the dice, so a silenced call uses up no roll. They cover steps that
    // need exact rows, the time the tree is being told of a change, and a change still on its way.
    if (m_calm || m_telling || m_pending || !m_view || !m_dice.Chance(m_options.hostility))
        return;
    ++m_hostile;
    // One change a turn: the next one is made once the tree applied this one, as a caller that
    // tells the tree of every change in order does.
    m_pending = true;
    const int what = m_dice.Below(10);
    if (what == 0) {
        Say(QStringLiteral("  answer: deleteLater the view"));
        ++m_viewsDeleted;
        // No timer clears m_pending in this case, so no second hostile turn comes before Settle()
        // deletes the view and clears the flag.
        m_view->deleteLater();
    } else if (what == 1) {
        Say(QStringLiteral("  answer: a new source for branch %1").arg(IndexOf(&branch)));
        NewSource(branch, m_dice.Below(40));
    } else {
        // The snapshot is shared with the queued call rather than copied into it: RandomChange()
        // edits it below, after the call is queued, and the call then installs the edited rows.
        auto next = std::make_shared<std::vector<Table>>(Tables());
        // The timer must be started before RandomChange() tells the tree, so that the tables are
        // exchanged before the tree applies the change and reads the rows.
        QTimer::singleShot(0, m_view.data(), [this, next] {
            TakeTables(*next);
            m_pending = false;
        });
        Say(QStringLiteral("  answer: change the rows"));
        RandomChange(*next, IndexOf(&branch));
    }
}

// Copies whole rows, selection flags included, so a change prepared on the copy carries the flags
// along when TakeTables() puts it back.
std::vector<VirtualFuzzer::Table> VirtualFuzzer::Tables() const {
    std::vector<Table> out;
    for (const auto& b : m_branches)
        out.push_back(b->rows);
    return out;
}

void VirtualFuzzer::Publish(const std::vector<Table>& tables) {
    // Outside an answer the tree may ask for the rows while it is told: the tables must be the new
    // ones by then. Inside one, the call queued before the tree's own takes them over.
    if (!m_pending)
        TakeTables(tables);
}

void VirtualFuzzer::TakeTables(const std::vector<Table>& tables) {
    // Bounded by both sizes, as the list may have gained or lost a nested branch since the
    // snapshot was taken.
    for (std::size_t i = 0; i < tables.size() && i < m_branches.size(); ++i)
        m_branches[i]->rows = tables[i];
}

// Changes the copy, publishes it, then tells the tree; Remove(), Move(), Change() and Reset() keep
// the same order. Telling first would let the tree read old rows at new positions. The position
// may equal the table's size, which appends, and a count of 0 is passed on too.
void VirtualFuzzer::Insert(std::vector<Table>& tables, int b, int position, int count) {
    Say(QStringLiteral("insert %1 rows at %2 of branch %3").arg(count).arg(position).arg(b));
    Table& table = tables[static_cast<std::size_t>(b)];
    Table made;
    for (int i = 0; i < count; ++i)
        made.push_back(MakeRow());
    table.insert(table.begin() + position, made.begin(), made.end());
    Publish(tables);
    const Telling telling(*this);
    Expect(m_view->insertVirtualRows(m_branches[static_cast<std::size_t>(b)]->owner, position, count),
           QStringLiteral("insertVirtualRows refused"));
}

void VirtualFuzzer::Remove(std::vector<Table>& tables, int b, int position, int count) {
    Say(QStringLiteral("remove %1 rows at %2 of branch %3").arg(count).arg(position).arg(b));
    Table& table = tables[static_cast<std::size_t>(b)];
    // Position plus count must not exceed the table's size, or the erase runs past its end;
    // RandomChange() draws the count from the rows left after the position.
    table.erase(table.begin() + position, table.begin() + position + count);
    Publish(tables);
    const Telling telling(*this);
    Expect(m_view->removeVirtualRows(m_branches[static_cast<std::size_t>(b)]->owner, position, count),
           QStringLiteral("removeVirtualRows refused"));
}

void VirtualFuzzer::Move(std::vector<Table>& tables, int b, int position, int count, int to,
                         int destination) {
    const Node& from = m_branches[static_cast<std::size_t>(b)]->owner;
    const Node& into = m_branches[static_cast<std::size_t>(to)]->owner;
    // Into a moved row, or below one: refused.
    bool refused = false;
    // Walks from the target branch's owner up to the top. When rows 3 to 5 of a branch move and
    // row 4 owns the target, the first step finds a parent equal to the origin and position 4
    // inside the range, so a refusal is expected and the tables stay untouched.
    for (Node a = into; !a.isNull(); a = a.parent())
        if (a.parent() == from && a.position() >= position && a.position() < position + count)
            refused = true;
    Say(QStringLiteral("move %1 rows at %2 of branch %3 to %4 of branch %5%6")
            .arg(count)
            .arg(position)
            .arg(b)
            .arg(destination)
            .arg(to)
            .arg(refused ? " (refused)" : ""));
    if (refused) {
        // Told inside an answer, the move runs later, and is refused then without a word.
        if (!m_pending)
            Expect(!m_view->moveVirtualRows(from, position, count, into, destination),
                   QStringLiteral("a move into a moved row answered true"));
        return;
    }
    ++m_moves;
    Table& source = tables[static_cast<std::size_t>(b)];
    // Whole rows are carried over, so their key and selection flag travel with them, and the check
    // expects the moved nodes to keep both.
    Table moving(source.begin() + position, source.begin() + position + count);
    source.erase(source.begin() + position, source.begin() + position + count);
    Table& target = tables[static_cast<std::size_t>(to)];
    // The destination counts rows as they stand before the move. Moving 3 rows from 2 to 8 within
    // a branch inserts at 5, because the three rows taken out lay before the target. A destination
    // of 5 gives 2, where the rows were.
    const int at = to == b && destination > position ? std::max(position, destination - count) : destination;
    target.insert(target.begin() + at, moving.begin(), moving.end());
    Publish(tables);
    const Telling telling(*this);
    Expect(m_view->moveVirtualRows(from, position, count, into, destination),
           QStringLiteral("moveVirtualRows refused"));
}

void VirtualFuzzer::Change(std::vector<Table>& tables, int b, int position, int count) {
    Say(QStringLiteral("change %1 rows at %2 of branch %3").arg(count).arg(position).arg(b));
    Table& table = tables[static_cast<std::size_t>(b)];
    for (int i = position; i < position + count; ++i) {
        Row& r = table[static_cast<std::size_t>(i)];
        // The key and the selection flag stay, as the row is still the same one to the tree; just
        // its caption and its two abilities change.
        r.text = QStringLiteral("changed %1").arg(++m_serial);
        r.enabled = !m_dice.Chance(0.1);
        r.selectable = !m_dice.Chance(0.1);
    }
    Publish(tables);
    const Telling telling(*this);
    Expect(m_view->changeVirtualRows(m_branches[static_cast<std::size_t>(b)]->owner, position, count),
           QStringLiteral("changeVirtualRows refused"));
}

void VirtualFuzzer::Reset(std::vector<Table>& tables, int b, int count) {
    Say(QStringLiteral("reset branch %1 to %2 rows").arg(b).arg(count));
    Table& table = tables[static_cast<std::size_t>(b)];
    // All rows are replaced by ones with new keys and clear selection flags, so nodes held on the
    // old rows must afterwards report themselves removed.
    table.clear();
    for (int i = 0; i < count; ++i)
        table.push_back(MakeRow());
    Publish(tables);
    const Telling telling(*this);
    Expect(m_view->resetVirtualRows(m_branches[static_cast<std::size_t>(b)]->owner, count),
           QStringLiteral("resetVirtualRows refused"));
}

// Draws one change for a branch and makes it through the methods above. It works on the tables
// given, which may be a snapshot not yet published, so sizes are read from there and not from the
// branches.
void VirtualFuzzer::RandomChange(std::vector<Table>& tables, int b) {
    if (b < 0)
        return;
    const int n = static_cast<int>(tables[static_cast<std::size_t>(b)].size());
    // An empty branch has nothing to remove, move or change, so it gets an insertion.
    const int what = n == 0 ? 0 : m_dice.Below(10);
    // Keeps the tables from growing without end. With 1200 rows, 600 go from a position below 600,
    // so the range always ends inside the table.
    if (n > 1000) {
        Remove(tables, b, m_dice.Below(n / 2), n / 2);
    } else if (what <= 2) {
        Insert(tables, b, m_dice.Between(0, n), m_dice.Between(0, m_dice.Chance(0.2) ? 200 : 12));
    } else if (what <= 4) {
        const int p = m_dice.Below(n);
        Remove(tables, b, p, m_dice.Between(0, std::min(n - p, 8)));
    } else if (what <= 7) {
        const int p = m_dice.Below(n);
        const int c = m_dice.Between(1, std::min(n - p, m_dice.Chance(0.2) ? 150 : 10));
        const int to = m_dice.Below(static_cast<int>(m_branches.size()));
        int d = m_dice.Between(0, static_cast<int>(tables[static_cast<std::size_t>(to)].size()));
        if (to == b && d > p && d < p + c)
            d = p + c; // a destination inside the moved rows leaves them where they are
        Move(tables, b, p, c, to, d);
    } else if (what == 8) {
        const int p = m_dice.Below(n);
        Change(tables, b, p, m_dice.Between(1, std::min(n - p, 6)));
    } else {
        Reset(tables, b, m_dice.Below(60));
    }
}

// --- Operations -------------------------------------------------------------------------------

void VirtualFuzzer::OpInput() {
    TreeView* v = m_view;
    QWidget* vp = v->viewport();
    const int what = m_dice.Below(4);
    if (what == 0) {
        static const Qt::Key kKeys[] = {Qt::Key_Down,  Qt::Key_Up,   Qt::Key_PageDown, Qt::Key_PageUp,
                                        Qt::Key_Home,  Qt::Key_End,  Qt::Key_Right,    Qt::Key_Left,
                                        Qt::Key_Space, Qt::Key_Plus, Qt::Key_Minus,    Qt::Key_Asterisk};
        const Qt::Key key = kKeys[m_dice.Below(12)];
        Say(QStringLiteral("key %1").arg(key, 0, 16));
        QTest::keyClick(v, key);
    } else if (what == 1) {
        const QString letter(QChar('a' + m_dice.Below(8)));
        Say(QStringLiteral("type %1").arg(letter));
        QTest::keyClicks(v, letter);
    } else {
        // The bounds are held at 1 or more, for a viewport that has no width or height in a small
        // window.
        const QPoint p(m_dice.Below(std::max(1, vp->width())), m_dice.Below(std::max(1, vp->height())));
        Say(QStringLiteral("%1 at %2,%3").arg(what == 2 ? "click" : "double click").arg(p.x()).arg(p.y()));
        if (what == 2)
            QTest::mouseClick(vp, Qt::LeftButton, {}, p);
        else
            QTest::mouseDClick(vp, Qt::LeftButton, {}, p);
    }
}

void VirtualFuzzer::OpLabelEdit() {
    Settle(); // the edit's handler keeps the caption in a table that must be the tree's
    if (!m_view || m_view->selectedNode().isNull())
        return;
    Say(QStringLiteral("label edit of %1").arg(m_view->selectedNode().key()));
    // Set after Settle(), which clears it on its way out. It keeps hostile answers from moving
    // rows or deleting the view while the editor is open.
    m_calm = true;
    QTest::keyClick(m_view, Qt::Key_F2);
    if (QLineEdit* editor = m_view ? m_view->findChild<QLineEdit*>() : nullptr) {
        // The operation's index goes into the text, so edits made in different steps leave
        // different captions.
        QTest::keyClicks(editor, QStringLiteral(" e%1").arg(m_op));
        // Return commits and brings the labelEdited() handler into play; Escape, one time in five,
        // must leave the caption as the table has it.
        QTest::keyClick(editor, m_dice.Chance(0.8) ? Qt::Key_Return : Qt::Key_Escape);
    }
    m_calm = false;
}

void VirtualFuzzer::OpViewCall() {
    TreeView* v = m_view;
    const Branch& b =
        *m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))];
    const Node held = m_held.empty()
                          ? Node()
                          : m_held[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_held.size())))];
    const int what = m_dice.Below(7);
    Say(QStringLiteral("view call %1").arg(what));
    if (what == 0) {
        v->expandAll();
    } else if (what == 1) {
        v->collapseAll();
    } else if (what == 2) {
        v->expandRecursively(b.owner, 1);
    } else if (what == 3) {
        v->expandToDepth(m_dice.Below(3));
    } else if (what == 4) {
        // The node may be null, when nothing is held, or belong to a row already removed; the call
        // has to cope with both.
        v->scrollTo(held, static_cast<TreeView::ScrollHint>(m_dice.Below(4)));
    } else if (what == 5) {
        v->keyboardSearch(QString(QChar('a' + m_dice.Below(8))));
    } else if (!held.isNull()) {
        m_calm = true; // the editor's commit is kept by the labelEdited() handler, outside answers
        if (v->edit(held))
            if (QLineEdit* editor = v->findChild<QLineEdit*>())
                QTest::keyClick(editor, Qt::Key_Escape);
        m_calm = false;
    }
}

void VirtualFuzzer::OpReadAll() {
    // Every row of a branch read as a node: the rows stay nodes, and the branch's list fills
    // chunk after chunk of records between its runs.
    const Branch& b =
        *m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))];
    const int step = 1 + m_dice.Below(3);
    Say(QStringLiteral("read every %1 row of branch %2").arg(step).arg(IndexOf(&b)));
    // With a step of 3 and a start of 1 this reads rows 1, 4, 7 and on. The count is asked anew
    // each turn, because reading a row may bring a hostile answer.
    for (int i = m_dice.Below(step); m_view && i < b.owner.childCount(); i += step)
        static_cast<void>(b.owner.child(i).text());
}

void VirtualFuzzer::OpPaint() {
    Say(QStringLiteral("paint"));
    // repaint() paints before it returns, where update() would wait for the event loop, so the
    // rows are asked for inside the paint event.
    m_view->viewport()->repaint();
}

void VirtualFuzzer::OpFind() {
    const Branch& b =
        *m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))];
    const bool known = !b.rows.empty() && m_dice.Chance(0.8);
    // The key is copied, so it stays the one asked for if an answer changes the table during the
    // search. "none" is the key of no row or node made here and exercises the miss.
    const QString key =
        known ? b.rows[static_cast<std::size_t>(m_dice.Below(static_cast<int>(b.rows.size())))].key : "none";
    Say(QStringLiteral("findNode %1").arg(key));
    const Node found = m_view->findNode(key);
    // Finding nothing is accepted, as a source may decline to search. After a hostile turn the
    // node found is not compared, since its row may be about to change.
    if (!found.isNull() && m_view && !m_pending)
        Expect(found.key() == key, QStringLiteral("findNode(%1) found %2").arg(key, found.key()));
}

void VirtualFuzzer::OpAccessibility() {
    Say(QStringLiteral("accessibility"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(m_view);
    // The count is taken once, while each name read may bring a hostile answer; a child that is
    // not given is passed over.
    const int count = a ? a->childCount() : 0;
    for (int k = 0; k < 3 && count > 0 && m_view; ++k)
        if (QAccessibleInterface* row = a->child(m_dice.Below(count)))
            static_cast<void>(row->text(QAccessible::Name));
}

void VirtualFuzzer::OpHold() {
    if (!m_held.empty() && (m_held.size() > kMaxHeld || m_dice.Chance(0.3))) {
        m_held.erase(m_held.begin() + m_dice.Below(static_cast<int>(m_held.size())));
        return;
    }
    const Branch& b =
        *m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))];
    const int n = b.owner.childCount();
    if (n == 0)
        return;
    const int p = m_dice.Below(n);
    Say(QStringLiteral("hold row %1 of branch %2").arg(p).arg(IndexOf(&b)));
    // From now on Check() follows this node: it must stay on the row with its key through
    // insertions, moves and resets, or report itself removed once no table has that key.
    m_held.push_back(b.owner.child(p));
}

void VirtualFuzzer::OpActOnHeld() {
    if (m_held.empty())
        return;
    // A copy, so the handle stays valid whatever happens to m_held. It may stand for a row already
    // removed, on which these calls run as well.
    const Node n = m_held[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_held.size())))];
    const int what = m_dice.Below(6);
    Say(QStringLiteral("act %1 on %2").arg(what).arg(n.key()));
    if (what == 0)
        n.setExpanded(!n.isExpanded());
    else if (what == 1)
        n.setSelected(true);
    else if (what == 2 && m_dice.Chance(0.5))
        n.setChecked(!n.isChecked());
    else if (what == 2)
        // A branch's owner or a held row: under linked checks the whole branch takes the state.
        (m_dice.Chance(0.5)
             ? n
             : m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))]->owner)
            .setCheckState(m_dice.Chance(0.2)   ? Qt::PartiallyChecked
                           : m_dice.Chance(0.5) ? Qt::Checked
                                                : Qt::Unchecked);
    else if (what == 3)
        n.ensureVisible();
    else if (what == 4)
        n.setData(Qt::UserRole, m_op);
    else
        Expect(!n.remove(), QStringLiteral("remove() of a virtual row answered true"));
}

void VirtualFuzzer::OpChangeRows() {
    // As the caller: outside an answer, told at once. The selection and every held row that stays
    // keep their state.
    Settle();
    if (!m_view)
        return;
    m_calm = true;
    const Node selected = m_view->selectedNode();
    // Parallel to m_held by index, which works because a change of rows does not add or drop held
    // nodes.
    std::vector<bool> expanded;
    for (const Node& h : m_held)
        expanded.push_back(h.isExpanded());
    std::vector<Table> tables = Tables();
    RandomChange(tables, m_dice.Below(static_cast<int>(m_branches.size())));
    for (std::size_t i = 0; i < m_held.size(); ++i)
        if (!m_held[i].isRemoved())
            Expect(m_held[i].isExpanded() == expanded[i],
                   QStringLiteral("%1 changed its expansion").arg(m_held[i].key()));
    // A selected row that survives must still be the selected node, wherever it moved. If it was
    // removed, the selection must be empty and not pass to a neighbour.
    if (!selected.isNull() && !selected.isRemoved())
        Expect(m_view->selectedNode() == selected,
               QStringLiteral("the selection moved off %1").arg(selected.key()));
    else if (!selected.isNull())
        Expect(m_view->selectedNode().isNull(), QStringLiteral("a removed row's selection went elsewhere"));
    m_calm = false;
}

void VirtualFuzzer::OpRefusedMoves() {
    if (m_held.empty())
        return;
    const Node n = m_held.front();
    Say(QStringLiteral("refused moves of %1").arg(n.key()));
    const Node stored = m_view->topLevelNode(0);
    const Node owner = m_branches.front()->owner;
    // Three ways across the border of a virtual branch must be refused: a virtual row to the top
    // level, the same through the list call, and a top node into a branch. The third is left out
    // when that top node is the branch's own owner.
    Expect(!n.moveTo(Node(), 0) && !m_view->moveNodes({n}, Node(), 0) &&
               (stored == owner || !stored.moveTo(owner, 0)),
           QStringLiteral("a move to or from a virtual branch answered true"));
}

void VirtualFuzzer::OpNest() {
    Settle();
    if (!m_view || m_branches.size() >= kMaxBranches || m_held.empty())
        return;
    const Node h = m_held[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_held.size())))];
    // Only in a row of a top branch, so that the branches nest one level deep.
    if (h.isRemoved() || h.parent() != m_branches.front()->owner)
        return;
    for (const auto& b : m_branches)
        if (b->owner == h)
            return;
    Say(QStringLiteral("nest a branch in %1").arg(h.key()));
    auto branch = std::make_unique<Branch>();
    branch->owner = h;
    m_branches.push_back(std::move(branch));
    NewSource(*m_branches.back(), m_dice.Below(30));
}

void VirtualFuzzer::OpDestroySource() {
    Settle();
    if (!m_view)
        return;
    Branch& b = *m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))];
    Say(QStringLiteral("destroy the source of branch %1").arg(IndexOf(&b)));
    ++m_sourcesDestroyed;
    // Settle() has run any queued takeover, so no lambda shares this source and resetting the
    // pointer destroys it. The tree is expected to drop the rows at once, before any event is
    // processed.
    b.source.reset();
    b.rows.clear();
    Expect(b.owner.childCount() == 0 && !m_view->virtualSource(b.owner),
           QStringLiteral("the branch kept rows of a destroyed source"));
    NewSource(b, m_dice.Below(80));
}

void VirtualFuzzer::OpSelect() {
    using F = QItemSelectionModel;
    // Outside answers, so that the tables are the tree's while the flags change.
    Settle();
    if (!m_view)
        return;
    m_calm = true;
    TreeView* v = m_view;
    // The modes to pick from leave out SingleSelection, so after its first visit here a view takes
    // several selected rows for the rest of its life.
    if (v->selectionMode() == TreeView::SingleSelection || m_dice.Chance(0.1)) {
        const auto mode = m_dice.Pick(
            std::vector<TreeView::SelectionMode>{TreeView::MultiSelection, TreeView::ExtendedSelection,
                                                 TreeView::ContiguousSelection, TreeView::NoSelection});
        Say(QStringLiteral("setSelectionMode(%1)").arg(mode));
        v->setSelectionMode(mode);
        // Leaving SingleSelection keeps its one node selected: the tables take it.
        if (!CheckSelection(true)) {
            m_calm = false;
            return;
        }
    }
    const int what = m_dice.Below(10);
    if (what < 7) {
        // Ranges of the branches' rows, by position, past either end too.
        OndoTreeView::NodeSelection ranges;
        std::vector<std::pair<Branch*, int>> named;
        for (int i = m_dice.Between(1, 3); i > 0; --i) {
            Branch& b =
                *m_branches[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_branches.size())))];
            const int n = static_cast<int>(b.rows.size());
            // First may be -1 and last may be the row count, both one past an end. With 5 rows the
            // range -1 to 5 goes to the tree as it is, while the tables take rows 0 to 4.
            const int first = m_dice.Between(-1, n);
            const int last = m_dice.Between(first, std::min(n, first + (m_dice.Chance(0.2) ? n : 8)));
            bool overlaps = false;
            for (const auto& r : ranges)
                overlaps = overlaps || (r.parent == b.owner && r.first <= last && first <= r.last);
            if (overlaps)
                continue;
            ranges.push_back({b.owner, first, last});
            for (int p = std::max(0, first); p <= std::min(last, n - 1); ++p)
                named.emplace_back(&b, p);
        }
        const auto command = m_dice.Pick(
            std::vector<F::SelectionFlags>{F::Select, F::Deselect, F::Toggle, F::ClearAndSelect, F::Clear,
                                           F::Select | F::Deselect, F::Toggle | F::Select});
        Say(QStringLiteral("select %1 ranges, 0x%2").arg(ranges.size()).arg(int(command), 0, 16));
        // As QItemSelectionModel merges a command: Clear, then Deselect, else Toggle, else Select.
        if (command & F::Clear)
            for (const auto& b : m_branches)
                for (Row& r : b->rows)
                    r.selected = false;
        if (command & (F::Select | F::Deselect | F::Toggle))
            for (const auto& [b, p] : named) {
                Row& r = b->rows[static_cast<std::size_t>(p)];
                // Toggle together with Select flips, so a selected row becomes deselected. The
                // selection mode plays no part here: the tables expect an explicit select() to
                // work even under NoSelection.
                r.selected = (command & F::Deselect) ? false : (command & F::Toggle) ? !r.selected : true;
            }
        Expect(v->select(ranges, command), QStringLiteral("select(ranges) refused the branches' rows"));
    } else if (what < 9) {
        // Every shown row: all the rows of a branch whose owner shows open, none of the others.
        Say(QStringLiteral("selectAll"));
        const bool selects = v->selectionMode() != TreeView::NoSelection;
        for (const auto& b : m_branches) {
            bool shown = selects && b->owner.isExpanded();
            // A branch's rows show when its owner and all ancestors of that owner are expanded.
            // For a top branch the parent is null and the owner alone decides.
            for (Node a = b->owner.parent(); shown && !a.isNull(); a = a.parent())
                shown = a.isExpanded();
            if (selects)
                for (Row& r : b->rows)
                    r.selected = shown;
        }
        v->selectAll();
    } else {
        Say(QStringLiteral("clearSelection"));
        for (const auto& b : m_branches)
            for (Row& r : b->rows)
                r.selected = false;
        v->clearSelection();
    }
    // The tables have been set to the exact result expected, so the next Check() compares with
    // them and does not adopt the tree's state.
    m_selectionUncertain = false;
    m_calm = false;
}

void VirtualFuzzer::OpResize() {
    Say(QStringLiteral("resize"));
    m_window->resize(120 + m_dice.Below(300), 80 + m_dice.Below(400));
    Settle();
}

// --- Checks -----------------------------------------------------------------------------------

void VirtualFuzzer::Settle() {
    // Hostile answers are off here, so the rounds work off what is queued instead of adding to it.
    // Several rounds are run because handling one event may post another.
    m_calm = true;
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // processEvents() does not by itself carry out a deleteLater() made outside a running event
    // loop, so those deletions are delivered by name. The view may be gone after this, and callers
    // test m_view again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pending = false; // a view deleted with a change queued never applies it
    // A nested branch goes with the row that held it; the top branches stay.
    for (std::size_t i = m_branches.size(); i-- > 2;)
        if (m_branches[i]->owner.isRemoved()) {
            Say(QStringLiteral("branch %1 went with its row").arg(i));
            if (m_branches[i]->source) {
                m_branches[i]->source->current = false;
                // The source outlives its branch until Run() clears the list. It is marked as not
                // current above, so it no longer touches the Branch that is erased next.
                m_spent.push_back(m_branches[i]->source);
            }
            m_branches.erase(m_branches.begin() + static_cast<std::ptrdiff_t>(i));
        }
    m_calm = false;
}

bool VirtualFuzzer::Check() {
    Settle();
    // A view deleted by a hostile answer is an expected outcome and no failure; Run() builds
    // another before the next operation.
    if (!m_view)
        return true;
    m_calm = true;
    ++m_checks;
    TreeView* v = m_view;
    bool ok = true;
    for (std::size_t b = 0; ok && b < m_branches.size(); ++b) {
        const Branch& br = *m_branches[b];
        const int n = static_cast<int>(br.rows.size());
        // Comes first because the later steps use table positions on the tree: with unequal counts
        // a row index could lie past the end of one of them.
        ok = Expect(
            !br.owner.isRemoved() && br.owner.childCount() == n,
            QStringLiteral("branch %1 has %2 rows, its source %3").arg(b).arg(br.owner.childCount()).arg(n));
        // A few rows through the branch.
        for (int k = 0; ok && k < 3 && n > 0; ++k) {
            // Up to three rows drawn at random stand for the branch, so a check does not read the
            // whole of it and turn all its rows into nodes.
            const int p = m_dice.Below(n);
            const Node c = br.owner.child(p);
            const Row& r = br.rows[static_cast<std::size_t>(p)];
            ok = Expect(c.key() == r.key && c.text() == r.text,
                        QStringLiteral("row %1 of branch %2 reads %3 '%4', %5 '%6' expected")
                            .arg(p)
                            .arg(b)
                            .arg(c.key(), c.text(), r.key, r.text)) &&
                 (m_selectionUncertain ||
                  Expect(c.isSelected() == r.selected && v->isSelected(c) == r.selected,
                         QStringLiteral("row %1 of branch %2 is %3selected")
                             .arg(p)
                             .arg(b)
                             .arg(r.selected ? "not " : "")));
        }
    }
    // The rows held: on the row whose key they have, or removed once it went.
    for (std::size_t i = 0; ok && i < m_held.size(); ++i) {
        const Node& h = m_held[i];
        const Branch* in = nullptr;
        int at = -1;
        for (const auto& br : m_branches)
            for (std::size_t p = 0; p < br->rows.size(); ++p)
                if (br->rows[p].key == h.key()) {
                    in = br.get();
                    at = static_cast<int>(p);
                }
        if (!in) {
            // No table has the key any more, so the node must say so in all three ways: removed,
            // without a position and not selected.
            ok = Expect(h.isRemoved() && h.position() == -1 && !h.isSelected(),
                        QStringLiteral("%1 stays after its row went").arg(h.key()));
            continue;
        }
        const Row& r = in->rows[static_cast<std::size_t>(at)];
        ok = Expect(!h.isRemoved() && h.parent() == in->owner && h.position() == at && h.text() == r.text,
                    QStringLiteral("%1 is at %2 of %3 reading '%4', %5 of %6 '%7' expected")
                        .arg(h.key())
                        .arg(h.position())
                        .arg(h.parent().key(), h.text())
                        .arg(at)
                        .arg(in->owner.key(), r.text)) &&
             Expect(v->findNode(h.key()) == h, QStringLiteral("findNode(%1) is not its node").arg(h.key())) &&
             Expect(v->rowOf(h) < 0 || v->nodeAtRow(v->rowOf(h)) == h,
                    QStringLiteral("row %1 of %2 shows another node").arg(v->rowOf(h)).arg(h.key()));
    }
    const Node selected = v->selectedNode();
    ok = ok && Expect(selected.isNull() || (!selected.isRemoved() && selected.tree() == v),
                      QStringLiteral("the selection is not in the tree"));
    // After an operation that leaves the selection to the tree, the flags are adopted; otherwise
    // they are compared. The sampled rows above skip their selection test in the first case for
    // the same reason.
    ok = ok && CheckSelection(m_selectionUncertain);
    m_selectionUncertain = false;
    ok = ok && CheckLinkedChecks();
    OndoTreeView::TreeModel* model = OndoTreeView::TreeModel::ModelOf(m_branches.front()->owner.data_ptr());
    ok = ok &&
         Expect(model && model->CheckIndex(), QStringLiteral("the store's sums disagree with a recount"));
    // Now and then, the pixels shown: once the pending paints are done, those of a fresh paint.
    if (ok && m_checks % 8 == 0 && m_window->isVisible()) {
        // What the screen holds is compared with the window drawn afresh, both in one pixel format
        // so that equal pixels compare equal. A repaint that was not asked for shows up as a
        // difference that waiting does not cure.
        const auto shown = [this] {
            return m_window->screen()
                ->grabWindow(m_window->winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        const auto fresh = [this] {
            return m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // Pending paints get up to a second to arrive, and the wait ends early once both images
        // match. Events run meanwhile, so the view is tested before each look.
        ok = Expect(QTest::qWaitFor([&] { return !m_view || shown() == fresh(); }, 1000),
                    QStringLiteral("the window shows stale pixels"));
    }
    m_calm = false;
    return ok;
}

bool VirtualFuzzer::CheckLinkedChecks() {
    if (!m_view || m_view->checkMode() != TreeView::LinkedChecks || m_branches.empty())
        return true;
    OndoTreeView::TreeModel* model = OndoTreeView::TreeModel::ModelOf(m_branches.front()->owner.data_ptr());
    if (!model)
        return true;
    // A stack of nodes still to visit, started with the top nodes, so deep trees need no
    // recursion. The root itself is not compared, as it has no state to show.
    std::vector<OndoTreeView::NodeData*> parents;
    for (std::size_t i = 0; i < model->Root()->ChildCount(); ++i)
        parents.push_back(model->ChildAt(model->Root(), i));
    while (!parents.empty()) {
        OndoTreeView::NodeData* p = parents.back();
        parents.pop_back();
        const std::size_t n = p->ChildCount();
        // A node without children keeps a state of its own, so there is nothing to derive it from.
        if (n == 0)
            continue;
        bool all = true;
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            OndoTreeView::NodeData* c = model->ChildAt(p, i);
            if (!Expect(c, QStringLiteral("a child the store does not give")))
                return false;
            const Qt::CheckState s = model->CheckStateOf(c);
            all = all && s == Qt::Checked;
            // A partly checked child clears "all" and sets "any", which makes its parent partly
            // checked too. Checked and unchecked children together give the same; unchecked ones
            // alone give unchecked.
            any = any || s != Qt::Unchecked;
            // A child that carries this flag is compared as part of its parent but not walked
            // into, and its pointer is not kept beyond this turn.
            if (!c->Has(OndoTreeView::kTransient))
                parents.push_back(c);
        }
        const Qt::CheckState expected = all ? Qt::Checked : any ? Qt::PartiallyChecked : Qt::Unchecked;
        const Qt::CheckState shown = model->CheckStateOf(p);
        if (!Expect(shown == expected, QStringLiteral("'%1' shows check state %2, its %3 children give %4")
                                           .arg(Node(p).text())
                                           .arg(int(shown))
                                           .arg(n)
                                           .arg(int(expected))))
            return false;
    }
    return true;
}

// Tests that selection() agrees with itself and with the view's counts, then either copies the
// tree's flags into the tables or compares the two. The consistency tests run in both cases, so
// adopting does not accept a broken selection.
bool VirtualFuzzer::CheckSelection(bool adopt) {
    TreeView* v = m_view;
    const OndoTreeView::NodeSelection ranges = v->selection();
    qint64 count = 0;
    std::vector<std::vector<bool>> named;
    for (const auto& b : m_branches)
        named.emplace_back(b->rows.size(), false);
    for (const auto& r : ranges) {
        // Ranges under stored nodes count towards the total too, although just those of the
        // branches can be compared with a table.
        count += r.count();
        if (!Expect(r.parent.isNull() || (!r.parent.isRemoved() && r.parent.tree() == v),
                    QStringLiteral("selection() names a parent outside the tree")))
            return false;
        const int n = r.parent.isNull() ? v->topLevelNodeCount() : r.parent.childCount();
        if (!Expect(0 <= r.first && r.first <= r.last && r.last < n,
                    QStringLiteral("selection() names %1..%2 of %3 rows").arg(r.first).arg(r.last).arg(n)))
            return false;
        for (std::size_t b = 0; b < m_branches.size(); ++b)
            if (m_branches[b]->owner == r.parent)
                for (int p = r.first; p <= r.last; ++p) {
                    // The position is below the node's child count, tested above. That it also
                    // fits this list rests on the table having as many rows as the branch, which
                    // Check() tests before it comes here.
                    if (!Expect(!named[b][static_cast<std::size_t>(p)],
                                QStringLiteral("selection() names row %1 of branch %2 twice").arg(p).arg(b)))
                        return false;
                    named[b][static_cast<std::size_t>(p)] = true;
                }
    }
    if (!Expect(count == v->selectionCount() && v->selectedNodes().count() == count,
                QStringLiteral("selection() names %1 rows, selectionCount() is %2, selectedNodes() %3")
                    .arg(count)
                    .arg(v->selectionCount())
                    .arg(v->selectedNodes().count())))
        return false;
    for (std::size_t b = 0; b < m_branches.size(); ++b) {
        Table& rows = m_branches[b]->rows;
        for (std::size_t p = 0; p < rows.size(); ++p) {
            // Adopting overwrites each flag, those of unnamed rows included, so rows the tree has
            // deselected are cleared as well.
            if (adopt)
                rows[p].selected = named[b][p];
            else if (!Expect(
                         rows[p].selected == named[b][p],
                         QStringLiteral("row %1 of branch %2 is %3selected, %4 expected")
                             .arg(p)
                             .arg(b)
                             .arg(named[b][p] ? "" : "not ", rows[p].selected ? "selected" : "not selected")))
                return false;
        }
    }
    return true;
}

bool VirtualFuzzer::Run() {
    CreateView();
    // The failure is tested here as well as through Check(), because signal handlers and
    // operations call Expect() too. A run that ends in Check() breaks out before the index goes
    // up, leaving m_op at the failing step.
    for (m_op = 0; m_op < m_options.ops && m_failure.isEmpty(); ++m_op) {
        if (!m_view)
            CreateView();
        // One roll out of 100 picks the operation by the bounds below, each branch's share being
        // the distance to the bound before it: OpInput() has 30, OpLabelEdit() 4, OpChangeRows()
        // 14. Moving a bound means adjusting the ranges of m_selectionUncertain with it.
        const int what = m_dice.Below(100);
        // The user's input, the label edits, the calls on held rows and the calls of Qt's tree
        // views leave the selection to the tree; every other operation keeps the tables' flags.
        m_selectionUncertain = what < 34 || (what >= 64 && what < 72) || (what >= 96 && what < 97);
        if (what < 30)
            OpInput();
        else if (what < 34)
            OpLabelEdit();
        else if (what < 39)
            OpPaint();
        else if (what < 42)
            OpSelect();
        else if (what < 48)
            OpFind();
        else if (what < 52)
            OpAccessibility();
        else if (what < 64)
            OpHold();
        else if (what < 72)
            OpActOnHeld();
        else if (what < 86)
            OpChangeRows();
        else if (what < 89)
            OpRefusedMoves();
        else if (what < 92)
            OpNest();
        else if (what < 94)
            OpDestroySource();
        else if (what < 96)
            OpResize();
        else if (what < 97)
            OpViewCall();
        else if (what < 98)
            OpSelect();
        else if (what < 99)
            OpReadAll();
        else
            Settle();
        if (!Check())
            break;
        // Released after the check and not earlier: Check() has settled the events, so changes
        // queued with these sources have been carried out.
        m_spent.clear();
    }
    return m_failure.isEmpty();
}

} // namespace fuzz
