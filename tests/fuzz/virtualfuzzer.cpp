// The virtual branches' fuzzer (virtualfuzzer.h): the hostile source, the operations and the
// comparison of the tree with the source's table.

#include "virtualfuzzer.h"

#include "ondotreeview/nodedata.h"
#include "ondotreeview/treemodel.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

using OndoTreeView::Node;
using OndoTreeView::RowSource;
using OndoTreeView::TreeView;

namespace fuzz {

// Answers from the fuzzer's table while it is the branch's source; a source replaced answers
// empty rows until the tree lets go of it.
class VirtualFuzzer::HostileSource : public RowSource {
public:
    explicit HostileSource(VirtualFuzzer& fuzzer) : m_fuzzer(fuzzer) {}
    void row(const Node&, int position, Row& row) const override {
        if (current)
            m_fuzzer.Answer(position, row);
    }
    int positionOfKey(const Node& parent, const QString& key) const override {
        return current ? m_fuzzer.KeyAnswer(key) : RowSource::positionOfKey(parent, key);
    }
    int findPrefix(const Node& parent, const QString& prefix, int from) const override {
        return current ? m_fuzzer.PrefixAnswer(prefix, from) : RowSource::findPrefix(parent, prefix, from);
    }
    bool current = true;

private:
    VirtualFuzzer& m_fuzzer;
};

VirtualFuzzer::VirtualFuzzer(const VirtualFuzzOptions& options) : m_options(options), m_dice(options.seed) {}

VirtualFuzzer::~VirtualFuzzer() {
    m_held.clear();
    m_branch = Node();
    m_window.reset();
}

QString VirtualFuzzer::Describe() const {
    return QStringLiteral("%1 ops, %2 checks, %3 answers, %4 hostile, %5 views deleted, %6 sources destroyed")
        .arg(m_op)
        .arg(m_checks)
        .arg(m_answers)
        .arg(m_hostile)
        .arg(m_viewsDeleted)
        .arg(m_sourcesDestroyed);
}

void VirtualFuzzer::Say(const QString& text) {
    const QString line = QStringLiteral("%1: %2").arg(m_op).arg(text);
    if (m_options.trace)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    m_trail << line;
    if (m_trail.size() > 40)
        m_trail.removeFirst();
}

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
    ++m_serial;
    r.key = QStringLiteral("v%1").arg(m_serial);
    r.text = QStringLiteral("%1 %2").arg(QString::fromLatin1(kWords[m_dice.Below(7)])).arg(m_serial);
    r.hasChildren = m_dice.Chance(0.3);
    r.enabled = !m_dice.Chance(0.1);
    r.selectable = !m_dice.Chance(0.1);
    return r;
}

void VirtualFuzzer::CreateView() {
    m_held.clear();
    m_branch = Node();
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_view = new TreeView;
    layout->addWidget(m_view);
    m_window->resize(200 + m_dice.Below(200), 120 + m_dice.Below(300));
    TreeView* v = m_view;
    v->setCheckBoxes(m_dice.Chance(0.5));
    v->setLabelEditing(false);
    for (int i = 0; i < 3; ++i)
        v->addNode(Node(), QStringLiteral("s%1").arg(i), QStringLiteral("Stored %1").arg(i));
    m_branch = v->insertNode(Node(), 1 + m_dice.Below(3), QStringLiteral("branch"), QStringLiteral("Branch"));
    NewSource(m_dice.Below(80));
    m_branch.setExpanded(true);
    // A row that opens gets two stored children.
    QObject::connect(v, &TreeView::fetchChildren, v, [v](const Node& n) {
        v->addNode(n, QString(), n.text() + " one");
        v->addNode(n, QString(), n.text() + " two");
    });
    m_window->show();
    v->setFocus();
    QCoreApplication::processEvents();
}

void VirtualFuzzer::NewSource(int count) {
    auto source = std::make_shared<HostileSource>(*this);
    Table rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(MakeRow());
    const auto takeOver = [this, source, rows] {
        if (m_source) {
            m_source->current = false;
            m_spent.push_back(m_source);
        }
        m_source = source;
        m_rows = rows;
        m_pending = false;
    };
    const bool inAnswer = m_pending;
    if (inAnswer) {
        source->current = false; // until it takes over
        QTimer::singleShot(0, m_view.data(), [takeOver, source] {
            takeOver();
            source->current = true;
        });
    } else {
        takeOver();
    }
    Expect(m_view->setVirtualChildren(m_branch, source.get(), count),
           QStringLiteral("setVirtualChildren refused"));
}

// --- The source -------------------------------------------------------------------------------

void VirtualFuzzer::Answer(int position, RowSource::Row& row) {
    ++m_answers;
    if (position >= 0 && position < static_cast<int>(m_rows.size())) {
        const Row& r = m_rows[static_cast<std::size_t>(position)];
        row.text = r.text;
        row.key = r.key;
        row.hasChildren = r.hasChildren;
        row.enabled = r.enabled;
        row.selectable = r.selectable;
        row.checkable = true;
        row.checkState = (m_serial + position) % 3 == 0 ? Qt::Checked : Qt::Unchecked;
    }
    Hostile();
}

int VirtualFuzzer::KeyAnswer(const QString& key) {
    ++m_answers;
    Hostile();
    if (m_dice.Chance(0.2))
        return -2; // a source that does not find keys, now and then
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int VirtualFuzzer::PrefixAnswer(const QString& prefix, int from) {
    ++m_answers;
    Hostile();
    if (m_dice.Chance(0.2))
        return -2;
    const int n = static_cast<int>(m_rows.size());
    for (int i = 0; i < n; ++i) {
        const int p = (from + i) % n;
        if (m_rows[static_cast<std::size_t>(p)].text.startsWith(prefix, Qt::CaseInsensitive))
            return p;
    }
    return -1;
}

void VirtualFuzzer::Hostile() {
    if (m_calm || m_pending || !Alive() || !m_dice.Chance(m_options.hostility))
        return;
    ++m_hostile;
    // One change a turn: the next one is made once the tree applied this one, as a caller that
    // tells the tree of every change in order does.
    m_pending = true;
    const int what = m_dice.Below(10);
    if (what == 0) {
        Say(QStringLiteral("  answer: deleteLater the view"));
        ++m_viewsDeleted;
        m_view->deleteLater();
    } else if (what == 1) {
        Say(QStringLiteral("  answer: a new source"));
        NewSource(m_dice.Below(40));
    } else {
        Say(QStringLiteral("  answer: change the rows"));
        auto next = std::make_shared<Table>(m_rows);
        QTimer::singleShot(0, m_view.data(), [this, next] {
            m_rows = *next;
            m_pending = false;
        });
        RandomChange(*next);
    }
}

void VirtualFuzzer::Insert(Table& table, int position, int count) {
    Say(QStringLiteral("insert %1 rows at %2").arg(count).arg(position));
    std::vector<Row> made;
    for (int i = 0; i < count; ++i)
        made.push_back(MakeRow());
    table.insert(table.begin() + position, made.begin(), made.end());
    Expect(m_view->insertVirtualRows(m_branch, position, count), QStringLiteral("insertVirtualRows refused"));
}

void VirtualFuzzer::Remove(Table& table, int position, int count) {
    Say(QStringLiteral("remove %1 rows at %2").arg(count).arg(position));
    table.erase(table.begin() + position, table.begin() + position + count);
    Expect(m_view->removeVirtualRows(m_branch, position, count), QStringLiteral("removeVirtualRows refused"));
}

void VirtualFuzzer::Move(Table& table, int position, int count, int destination) {
    Say(QStringLiteral("move %1 rows at %2 to %3").arg(count).arg(position).arg(destination));
    std::vector<Row> moving(table.begin() + position, table.begin() + position + count);
    table.erase(table.begin() + position, table.begin() + position + count);
    const int at = destination > position ? std::max(position, destination - count) : destination;
    table.insert(table.begin() + at, moving.begin(), moving.end());
    Expect(m_view->moveVirtualRows(m_branch, position, count, m_branch, destination),
           QStringLiteral("moveVirtualRows refused"));
}

void VirtualFuzzer::Change(Table& table, int position, int count) {
    Say(QStringLiteral("change %1 rows at %2").arg(count).arg(position));
    for (int i = position; i < position + count; ++i) {
        Row& r = table[static_cast<std::size_t>(i)];
        r.text = QStringLiteral("changed %1").arg(++m_serial);
        r.enabled = !m_dice.Chance(0.1);
        r.selectable = !m_dice.Chance(0.1);
    }
    Expect(m_view->changeVirtualRows(m_branch, position, count), QStringLiteral("changeVirtualRows refused"));
}

void VirtualFuzzer::Reset(Table& table, int count) {
    Say(QStringLiteral("reset to %1 rows").arg(count));
    table.clear();
    for (int i = 0; i < count; ++i)
        table.push_back(MakeRow());
    Expect(m_view->resetVirtualRows(m_branch, count), QStringLiteral("resetVirtualRows refused"));
}

void VirtualFuzzer::RandomChange(Table& table) {
    const int n = static_cast<int>(table.size());
    const int what = m_dice.Below(n == 0 ? 1 : 9);
    if (what == 0 || (n > 300 && what < 3)) {
        if (n > 300)
            Remove(table, 0, n / 2);
        else
            Insert(table, m_dice.Between(0, n), m_dice.Between(1, 30));
    } else if (what <= 2) {
        Insert(table, m_dice.Between(0, n), m_dice.Between(0, 12));
    } else if (what <= 4) {
        const int p = m_dice.Below(n);
        Remove(table, p, m_dice.Between(0, std::min(n - p, 8)));
    } else if (what <= 6) {
        const int p = m_dice.Below(n);
        const int c = m_dice.Between(1, std::min(n - p, 10));
        int d = m_dice.Between(0, n);
        if (d > p && d < p + c)
            d = p + c; // a destination inside the moved rows leaves them where they are
        Move(table, p, c, d);
    } else if (what == 7) {
        const int p = m_dice.Below(n);
        Change(table, p, m_dice.Between(1, std::min(n - p, 6)));
    } else {
        Reset(table, m_dice.Below(60));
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
        const QPoint p(m_dice.Below(std::max(1, vp->width())), m_dice.Below(std::max(1, vp->height())));
        Say(QStringLiteral("%1 at %2,%3").arg(what == 2 ? "click" : "double click").arg(p.x()).arg(p.y()));
        if (what == 2)
            QTest::mouseClick(vp, Qt::LeftButton, {}, p);
        else
            QTest::mouseDClick(vp, Qt::LeftButton, {}, p);
    }
}

void VirtualFuzzer::OpPaint() {
    Say(QStringLiteral("paint"));
    m_view->viewport()->repaint();
}

void VirtualFuzzer::OpFind() {
    const bool known = !m_rows.empty() && m_dice.Chance(0.8);
    const QString key =
        known ? m_rows[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_rows.size())))].key : "none";
    Say(QStringLiteral("findNode %1").arg(key));
    const Node found = m_view->findNode(key);
    if (!found.isNull() && Alive() && !m_pending)
        Expect(found.key() == key, QStringLiteral("findNode(%1) found %2").arg(key, found.key()));
}

void VirtualFuzzer::OpAccessibility() {
    Say(QStringLiteral("accessibility"));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(m_view);
    const int count = a ? a->childCount() : 0;
    for (int k = 0; k < 3 && count > 0 && Alive(); ++k)
        if (QAccessibleInterface* row = a->child(m_dice.Below(count)))
            static_cast<void>(row->text(QAccessible::Name));
}

void VirtualFuzzer::OpHold() {
    if (!m_held.empty() && (m_held.size() > 20 || m_dice.Chance(0.3))) {
        m_held.erase(m_held.begin() + m_dice.Below(static_cast<int>(m_held.size())));
        return;
    }
    const int n = m_branch.childCount();
    if (n == 0)
        return;
    const int p = m_dice.Below(n);
    Say(QStringLiteral("hold row %1").arg(p));
    m_held.push_back(m_branch.child(p));
}

void VirtualFuzzer::OpActOnHeld() {
    if (m_held.empty())
        return;
    const Node n = m_held[static_cast<std::size_t>(m_dice.Below(static_cast<int>(m_held.size())))];
    const int what = m_dice.Below(5);
    Say(QStringLiteral("act %1 on %2").arg(what).arg(n.key()));
    if (what == 0)
        n.setExpanded(!n.isExpanded());
    else if (what == 1)
        n.setSelected(true);
    else if (what == 2)
        n.setChecked(!n.isChecked());
    else if (what == 3)
        n.ensureVisible();
    else
        Expect(!n.remove() || n.isRemoved(), QStringLiteral("remove() of a virtual row answered true"));
}

void VirtualFuzzer::OpChangeRows() {
    // As the caller: outside an answer, told at once. The selection and every held row that stays
    // keep their state.
    Settle();
    if (!Alive())
        return;
    m_calm = true;
    const Node selected = m_view->selectedNode();
    std::vector<bool> expanded;
    for (const Node& h : m_held)
        expanded.push_back(h.isExpanded());
    RandomChange(m_rows);
    for (std::size_t i = 0; i < m_held.size(); ++i)
        if (!m_held[i].isRemoved())
            Expect(m_held[i].isExpanded() == expanded[i],
                   QStringLiteral("%1 changed its expansion").arg(m_held[i].key()));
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
    Expect(!n.moveTo(Node(), 0) && !m_view->moveNodes({n}, Node(), 0) &&
               (stored == m_branch || !stored.moveTo(m_branch, 0)),
           QStringLiteral("a move to or from the virtual branch answered true"));
}

void VirtualFuzzer::OpDestroySource() {
    Settle();
    if (!Alive())
        return;
    Say(QStringLiteral("destroy the source"));
    ++m_sourcesDestroyed;
    m_source.reset();
    Expect(m_branch.childCount() == 0 && !m_view->virtualSource(m_branch),
           QStringLiteral("the branch kept rows of a destroyed source"));
    for (const Node& h : m_held)
        Expect(h.isRemoved(), QStringLiteral("%1 outlived its source").arg(h.key()));
    m_held.clear();
    NewSource(m_dice.Below(80));
    m_branch.setExpanded(true);
}

void VirtualFuzzer::OpResize() {
    Say(QStringLiteral("resize"));
    m_window->resize(120 + m_dice.Below(300), 80 + m_dice.Below(400));
    QCoreApplication::processEvents();
}

// --- Checks -----------------------------------------------------------------------------------

void VirtualFuzzer::Settle() {
    m_calm = true;
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_pending = false; // a view deleted with a change queued never applies it
    m_calm = false;
}

bool VirtualFuzzer::Check() {
    Settle();
    if (!Alive())
        return true;
    m_calm = true;
    ++m_checks;
    TreeView* v = m_view;
    const int n = static_cast<int>(m_rows.size());
    bool ok =
        Expect(!m_branch.isRemoved() && m_branch.childCount() == n,
               QStringLiteral("the branch has %1 rows, the source %2").arg(m_branch.childCount()).arg(n));
    // The rows held: on the row whose key they have, or removed once it went.
    for (std::size_t i = 0; ok && i < m_held.size(); ++i) {
        const Node& h = m_held[i];
        const auto it =
            std::find_if(m_rows.begin(), m_rows.end(), [&h](const Row& r) { return r.key == h.key(); });
        if (it == m_rows.end()) {
            ok = Expect(h.isRemoved() && h.position() == -1 && !h.isSelected(),
                        QStringLiteral("%1 stays after its row went").arg(h.key()));
            continue;
        }
        const int at = static_cast<int>(it - m_rows.begin());
        ok = Expect(!h.isRemoved() && h.parent() == m_branch && h.position() == at && h.text() == it->text,
                    QStringLiteral("%1 is at %2 reading '%3', %4 '%5' expected")
                        .arg(h.key())
                        .arg(h.position())
                        .arg(h.text(), QString::number(at), it->text)) &&
             Expect(v->findNode(h.key()) == h, QStringLiteral("findNode(%1) is not its node").arg(h.key())) &&
             Expect(v->rowOf(h) < 0 || v->nodeAtRow(v->rowOf(h)) == h,
                    QStringLiteral("row %1 of %2 shows another node").arg(v->rowOf(h)).arg(h.key()));
    }
    // A few rows through the branch, and the store's sums.
    for (int k = 0; ok && k < 4 && n > 0; ++k) {
        const int p = m_dice.Below(n);
        const Node c = m_branch.child(p);
        const Row& r = m_rows[static_cast<std::size_t>(p)];
        ok = Expect(c.key() == r.key && c.text() == r.text,
                    QStringLiteral("row %1 reads %2 '%3', %4 '%5' expected")
                        .arg(p)
                        .arg(c.key(), c.text(), r.key, r.text));
    }
    const Node selected = v->selectedNode();
    ok = ok && Expect(selected.isNull() || (!selected.isRemoved() && selected.tree() == v),
                      QStringLiteral("the selection is not in the tree"));
    OndoTreeView::TreeModel* model = OndoTreeView::TreeModel::ModelOf(m_branch.data_ptr());
    ok = ok &&
         Expect(model && model->CheckIndex(), QStringLiteral("the store's sums disagree with a recount"));
    m_calm = false;
    return ok;
}

bool VirtualFuzzer::Run() {
    CreateView();
    for (m_op = 0; m_op < m_options.ops && m_failure.isEmpty(); ++m_op) {
        if (!Alive()) {
            m_held.clear();
            m_branch = Node();
            m_window.reset();
            m_source.reset();
            m_spent.clear();
            CreateView();
        }
        const int what = m_dice.Below(100);
        if (what < 35)
            OpInput();
        else if (what < 45)
            OpPaint();
        else if (what < 52)
            OpFind();
        else if (what < 57)
            OpAccessibility();
        else if (what < 70)
            OpHold();
        else if (what < 78)
            OpActOnHeld();
        else if (what < 90)
            OpChangeRows();
        else if (what < 93)
            OpRefusedMoves();
        else if (what < 95)
            OpDestroySource();
        else if (what < 97)
            OpResize();
        else
            Settle();
        if (!Check())
            break;
        if (!m_pending)
            m_spent.clear();
    }
    return m_failure.isEmpty();
}

} // namespace fuzz
