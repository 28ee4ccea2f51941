// Filters on a tree of 100 roots x 100 children x 100 grandchildren (1,010,100 nodes, 1 % of the
// captions holding the word typed, 1 % more each its first one, two and three letters), the roots
// open, in a viewport of 300 x 400:
// - filter_type_1e6: a 4-letter filter typed key by key, the filter set again per key, each key
//   with its paint; per key.
// - filter_clear_1e6: the filter cleared, the expansion from before it restored, with the paint.
// The peer is QTreeView over a QSortFilterProxyModel with recursive filtering over a
// QStandardItemModel, as an expert sets it up: uniform row heights, the model built before the
// proxy and the view are given it, a fixed-string filter per key after which it opens the
// ancestors of every match by walking the match's parent chain with setExpanded() (not expandAll(),
// which would open every branch the proxy keeps); to clear, it drops the filter, collapses and
// expands again the nodes it saved as expanded before the first key.
// - log_filtered_1e6: the events window's log (workload_log.cpp) of 10^6 entries with a paint every
//   100 appends, with a filter standing that half of the entries match ("3", 49 %), against the same log
//   unfiltered (log_unfiltered_1e6, log_paint100_1e6's measurement, alternating with it here).
// Every subject is checked after the last key: the matches show, their ancestors open.

#include "bench/shownview.h"
#include "bench/workloads.h"
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <memory>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::TreeView;

constexpr int kFanOut = 100;
constexpr int kEvery = 100; // one caption in kEvery holds the word
const QString kWord = QStringLiteral("quxz");

const QString kType = QStringLiteral("filter_type_1e6");
const QString kClear = QStringLiteral("filter_clear_1e6");
const QString kLogFiltered = QStringLiteral("log_filtered_1e6");
const QString kLogUnfiltered = QStringLiteral("log_unfiltered_1e6");

// The caption of the n-th node in pre-order: "Item n", with the word in one of kEvery, and its
// first one, two and three letters in one more each, so that every key typed narrows the rows.
QString Caption(int n) {
    QString text = QStringLiteral("Item ") + QString::number(n);
    const int at = n % kEvery;
    if (at == kEvery / 3)
        text += QLatin1Char(' ') + kWord;
    else if (at == 1 || at == 2 || at == 3)
        text += QLatin1Char(' ') + kWord.left(at);
    return text;
}

// One shown view, counting the paints of its viewport.
class FilterSubject : public ShownView {
public:
    // Sets the filter to `text` and opens what it shows.
    virtual void Filter(const QString& text) = 0;
    // Drops the filter and restores the expansion from before it.
    virtual void Clear() = 0;
    // Whether the last caption with the word shows, its ancestors open.
    virtual bool LastMatchShows() const = 0;
};

class ControlSubject final : public FilterSubject {
public:
    ControlSubject() {
        int n = 0;
        for (int r = 0; r < kFanOut; ++r) {
            const Node root = m_tree.addNode(Node(), QString(), Caption(n++));
            for (int c = 0; c < kFanOut; ++c) {
                const Node child = m_tree.addNode(root, QString(), Caption(n++));
                for (int g = 0; g < kFanOut; ++g) {
                    const int at = n++;
                    const Node leaf = m_tree.addNode(child, QString(), Caption(at));
                    if (at % kEvery == kEvery / 3)
                        m_lastMatch = leaf;
                }
            }
            root.setExpanded(true);
        }
        Show(&m_tree);
    }
    void Filter(const QString& text) override { m_tree.setFilterText(text); }
    void Clear() override { m_tree.clearFilter(); }
    bool LastMatchShows() const override { return m_tree.rowOf(m_lastMatch) >= 0; }

private:
    TreeView m_tree;
    Node m_lastMatch;
};

class PeerSubject final : public FilterSubject {
public:
    PeerSubject() {
        // Built detached: the rows go in before the proxy and the view see the model.
        int n = 0;
        QStandardItem* top = m_model.invisibleRootItem();
        for (int r = 0; r < kFanOut; ++r) {
            auto* root = new QStandardItem(Caption(n++));
            for (int c = 0; c < kFanOut; ++c) {
                auto* child = new QStandardItem(Caption(n++));
                QList<QStandardItem*> leaves;
                leaves.reserve(kFanOut);
                for (int g = 0; g < kFanOut; ++g) {
                    const int at = n++;
                    leaves.append(new QStandardItem(Caption(at)));
                    if (at % kEvery == kEvery / 3)
                        m_lastMatch = leaves.back();
                }
                child->appendRows(leaves);
                root->appendRow(child);
            }
            top->appendRow(root);
        }
        m_proxy.setRecursiveFilteringEnabled(true);
        m_proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_proxy.setSourceModel(&m_model);
        m_view.setUniformRowHeights(true);
        m_view.setHeaderHidden(true);
        m_view.setModel(&m_proxy);
        for (int r = 0; r < kFanOut; ++r)
            m_view.setExpanded(m_proxy.index(r, 0), true);
        Show(&m_view);
    }
    void Filter(const QString& text) override {
        if (m_saved.empty())
            SaveExpansion(QModelIndex());
        m_proxy.setFilterFixedString(text);
        m_text = text;
        OpenMatches(QModelIndex());
    }
    void Clear() override {
        m_proxy.setFilterFixedString(QString());
        m_view.collapseAll();
        for (const QPersistentModelIndex& source : m_saved)
            m_view.setExpanded(m_proxy.mapFromSource(source), true);
        m_saved.clear();
    }
    bool LastMatchShows() const override {
        const QModelIndex at = m_proxy.mapFromSource(m_lastMatch->index());
        return at.isValid() && m_view.isExpanded(at.parent()) && m_view.isExpanded(at.parent().parent());
    }

private:
    // The expanded nodes of the source, as persistent indices: what clearing restores.
    void SaveExpansion(const QModelIndex& parent) {
        for (int r = 0, n = m_proxy.rowCount(parent); r < n; ++r) {
            const QModelIndex at = m_proxy.index(r, 0, parent);
            if (m_view.isExpanded(at)) {
                m_saved.emplace_back(m_proxy.mapToSource(at));
                SaveExpansion(at);
            }
        }
    }
    // Every match the proxy keeps opens its parent chain.
    void OpenMatches(const QModelIndex& parent) {
        for (int r = 0, n = m_proxy.rowCount(parent); r < n; ++r) {
            const QModelIndex at = m_proxy.index(r, 0, parent);
            if (at.data().toString().contains(m_text, Qt::CaseInsensitive))
                for (QModelIndex p = at.parent(); p.isValid() && !m_view.isExpanded(p); p = p.parent())
                    m_view.setExpanded(p, true);
            OpenMatches(at);
        }
    }

    QStandardItemModel m_model;
    QSortFilterProxyModel m_proxy;
    QTreeView m_view;
    QStandardItem* m_lastMatch = nullptr;
    QString m_text;
    std::vector<QPersistentModelIndex> m_saved;
};

// Turns the event loop until the change is painted: QTreeView lays its rows out at a timer the
// proxy's change starts, and paints in the turn after. A change that painted nothing in two turns
// is flagged and its viewport painted now, so the figure still holds a frame.
void Paint(Figures& figures, const QString& workload, SubjectKind kind, FilterSubject& subject) {
    const int before = subject.Paints();
    for (int turn = 0; turn < 2 && subject.Paints() == before; ++turn)
        QApplication::processEvents();
    if (subject.Paints() == before) {
        figures.Flag(workload, kind, QStringLiteral("a change scheduled no paint"));
        subject.Widget()->viewport()->repaint();
    }
}

template <class F> double TimedMs(F&& f) {
    QElapsedTimer clock;
    clock.start();
    f();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void RunTyping(Figures& figures, const Options& options) {
    figures.Begin(
        {kType,
         QStringLiteral(
             "a 4-letter filter typed on 100 x 100 x 100 nodes (4, 3, 2, then 1 % match), set per key "
             "with the paint; QTreeView: a recursive QSortFilterProxyModel"),
         QStringLiteral("ms per key")});
    figures.Begin({kClear,
                   QStringLiteral("that filter cleared, the expansion from before restored, with the paint"),
                   QStringLiteral("ms")});
    figures.SetGoal(kType, QStringLiteral("best_peer"), 0.2);
    figures.SetGoal(kClear, QStringLiteral("best_peer"), 0.2);
    // At most 3 runs: the peer takes seconds a key.
    Alternate({SubjectKind::Control, SubjectKind::StandardModel}, std::min(options.runs, 3),
              [&](SubjectKind kind) {
                  std::unique_ptr<FilterSubject> subject;
                  if (kind == SubjectKind::Control)
                      subject = std::make_unique<ControlSubject>();
                  else
                      subject = std::make_unique<PeerSubject>();
                  double typing = 0;
                  for (qsizetype k = 1; k <= kWord.size(); ++k)
                      typing += TimedMs([&] {
                          subject->Filter(kWord.left(k));
                          Paint(figures, kType, kind, *subject);
                      });
                  if (!subject->LastMatchShows())
                      figures.Flag(kType, kind, QStringLiteral("the last match does not show"));
                  const double clearing = TimedMs([&] {
                      subject->Clear();
                      Paint(figures, kClear, kind, *subject);
                  });
                  figures.Add(kType, kind, {typing / static_cast<double>(kWord.size()), false, 4, 4});
                  figures.Add(kClear, kind, {clearing, false, 1, 1});
              });
    figures.Print(kType);
    figures.Print(kClear);
}

void RunFilteredLog(Figures& figures, const Options& options) {
    const int entries = options.quick ? 100000 : 1000000;
    figures.Begin(
        {kLogUnfiltered,
         QStringLiteral("the log of log_paint100_1e6 (the last 10^4 appends timed), here alternating "
                        "with the filtered one below"),
         QStringLiteral("us per append"), true});
    figures.Begin({kLogFiltered,
                   QStringLiteral("the same log with a filter standing that half of the entries match"),
                   QStringLiteral("us per append"), true});
    figures.SetGoal(kLogFiltered, kLogUnfiltered, 1.3);
    // Of the entries' captions ("MouseMove (Button=0,Shift=0,X=x,Y=y)"), 49 % hold a 3 in x or y.
    const auto filter = [](TreeSubject& subject) {
        auto* tree = static_cast<TreeView*>(subject.Widget());
        tree->setFilterText(QStringLiteral("3"));
    };
    for (int run = 0; run < options.runs; ++run) {
        for (int i = 0; i < 2; ++i) {
            if ((run + i) % 2 == 0)
                figures.Add(kLogUnfiltered, SubjectKind::Control,
                            MeasureLogOnce(figures, kLogUnfiltered, SubjectKind::Control, entries, 100));
            else
                figures.Add(
                    kLogFiltered, SubjectKind::Control,
                    MeasureLogOnce(figures, kLogFiltered, SubjectKind::Control, entries, 100, filter));
        }
    }
    figures.Print(kLogUnfiltered);
    figures.Print(kLogFiltered);
    std::printf("  control: an append with a filter standing takes %.2f times one without (goal <= 1.3)\n\n",
                figures.GoalRatio(kLogFiltered));
}

} // namespace

void RunFilter(Figures& figures, const Options& options) {
    RunTyping(figures, options);
    RunFilteredLog(figures, options);
}

} // namespace bench
