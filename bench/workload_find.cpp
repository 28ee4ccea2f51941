// Finding captions across a whole collapsed tree: findNodes() over 10^6 nodes (100 roots of 100
// children of 100 children, every branch collapsed), 1 % of the captions holding the word searched
// for, the whole range read, against the floor: a plain loop over the same captions kept as the
// control keeps them (one byte a character, in one block), in display order, each compared with
// the same comparison (QLatin1StringView::contains() of the word as Latin-1, ignoring case), no
// QString made per node. Every run checks that both found every match.

#include "bench/workloads.h"
#include <OndoTreeView/find.h>
#include <OndoTreeView/treeview.h>

#include <QElapsedTimer>
#include <QLatin1StringView>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

using OndoTreeView::Node;
using OndoTreeView::NodeMatches;
using OndoTreeView::TreeView;

constexpr int kFanOut = 100; // roots, children per root, children per child
constexpr int kReads = 5;    // whole-range reads timed per run
const QString kFind1e6 = QStringLiteral("find_1e6");
const QString kWord = QStringLiteral("needle");

// The caption of the n-th node made: every hundredth holds the word.
QString Caption(int n) {
    return n % 100 == 37 ? QStringLiteral("Item %1 NEEDLE %2").arg(n).arg(n % 7)
                         : QStringLiteral("Item %1 hay %2").arg(n).arg(n % 7);
}

// The floor: every caption in display order, its characters one byte each in one block.
class FloorCaptions {
public:
    void Add(const QString& caption) {
        const QByteArray latin1 = caption.toLatin1();
        m_spans.push_back(
            {static_cast<std::uint32_t>(m_chars.size()), static_cast<std::uint32_t>(latin1.size())});
        m_chars.insert(m_chars.end(), latin1.begin(), latin1.end());
    }
    std::int64_t Count(QLatin1StringView word) const {
        std::int64_t found = 0;
        for (const Span& s : m_spans)
            found += QLatin1StringView(m_chars.data() + s.offset, s.size).contains(word, Qt::CaseInsensitive)
                         ? 1
                         : 0;
        return found;
    }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<char> m_chars;
    std::vector<Span> m_spans;
};

} // namespace

void RunFind(Figures& figures, const Options& options) {
    // Both subjects are built once, in the same display order, before any run.
    TreeView tree;
    FloorCaptions floor;
    std::int64_t expected = 0;
    int n = 0;
    const auto add = [&](const Node& parent) {
        const QString caption = Caption(n++);
        expected += caption.contains(kWord, Qt::CaseInsensitive) ? 1 : 0;
        floor.Add(caption);
        return tree.addNode(parent, QString(), caption);
    };
    for (int r = 0; r < kFanOut; ++r) {
        const Node root = add(Node());
        for (int c = 0; c < kFanOut; ++c) {
            const Node child = add(root);
            for (int g = 0; g < kFanOut; ++g)
                add(child);
        }
    }
    const QByteArray word = kWord.toLatin1();
    figures.Begin({kFind1e6,
                   QStringLiteral("findNodes() read to its end over %1 collapsed nodes (%2 x %2 x %2), "
                                  "1 % of the captions matching (floor: a loop over the same captions)")
                       .arg(n)
                       .arg(kFanOut),
                   QStringLiteral("ms per read")});
    figures.SetGoal(kFind1e6, QStringLiteral("floor"), 1.5);

    Alternate({SubjectKind::Control, SubjectKind::Floor}, options.runs, [&](SubjectKind kind) {
        std::int64_t found = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kReads; ++i) {
            if (kind == SubjectKind::Floor) {
                found += floor.Count(QLatin1StringView(word));
            } else {
                const NodeMatches matches = tree.findNodes(kWord);
                for (auto it = matches.begin(); it != matches.end(); ++it)
                    ++found;
            }
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6 / kReads;
        if (found != expected * kReads)
            figures.Flag(kFind1e6, kind,
                         QStringLiteral("found %1 matches, not %2").arg(found / kReads).arg(expected));
        figures.Add(kFind1e6, kind, {ms, false, kReads, kReads});
    });
    figures.Print(kFind1e6);
}

} // namespace bench
