// A live log: 10^6 entries appended to the tree view in batches, one batch per turn of the event
// loop so that the window keeps painting and taking input, each batch selecting and scrolling to
// its newest entry. It prints the time taken and the longest tick (one turn of the loop, painting
// included), and exits with code 0 once the last entry is selected and shown, 1 otherwise.
#include <OndoTreeView/treeview.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kEntries = 1'000'000;
constexpr int kBatch = 2'000;

class LiveLog : public QObject {
public:
    explicit LiveLog(OndoTreeView::TreeView* tree) : m_tree(tree) {}

    // Starts the chain of ticks; each tick queues the next behind the events that arrived meanwhile.
    void start() {
        m_total.start();
        m_tick.start();
        QTimer::singleShot(0, this, &LiveLog::tick);
    }

private:
    void tick() {
        m_longest = std::max(m_longest, m_tick.restart());
        OndoTreeView::Node newest;
        for (int i = 0; i < kBatch && m_count < kEntries; ++i)
            newest = m_tree->addNode({}, {}, QStringLiteral("Entry %1: tick %2").arg(++m_count).arg(m_ticks));
        ++m_ticks;
        newest.setSelected(true);
        newest.ensureVisible();
        m_last = newest;
        // After the last batch, one more turn lets its painting count towards the longest tick.
        QTimer::singleShot(0, this, m_count < kEntries ? &LiveLog::tick : &LiveLog::finish);
    }

    void finish() {
        m_longest = std::max(m_longest, m_tick.elapsed());
        const bool shown = m_tree->viewport()->rect().intersects(m_tree->visualRect(m_last));
        const bool ok = m_tree->selectedNode() == m_last && shown;
        std::printf("eventlog: %d entries in %d ticks: %lld ms, longest tick %lld ms\n", m_count, m_ticks,
                    static_cast<long long>(m_total.elapsed()), static_cast<long long>(m_longest));
        std::printf("eventlog: selected \"%s\"%s\n", qPrintable(m_tree->selectedNode().text()),
                    ok ? ", the last entry, shown" : ", NOT the last entry shown");
        std::fflush(stdout);
        QCoreApplication::exit(ok ? 0 : 1);
    }

    OndoTreeView::TreeView* m_tree;
    OndoTreeView::Node m_last;
    QElapsedTimer m_total;
    QElapsedTimer m_tick;
    qint64 m_longest = 0;
    int m_count = 0;
    int m_ticks = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    OndoTreeView::TreeView tree;
    tree.setWindowTitle(QStringLiteral("Live Log Example"));
    tree.resize(480, 600);
    tree.show();
    LiveLog log(&tree);
    log.start();
    return app.exec();
}
