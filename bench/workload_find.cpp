// Finding captions across a whole collapsed tree: findNodes() over 10^6 nodes (100 roots of 100
// children of 100 children, every branch collapsed), 1 % of the captions holding the word searched
// for, the whole range read, against the floor: plain records of the same tree, linked to their first
// child, next sibling and parent, walked in display order, their captions kept as the control
// keeps them (one byte a character), each compared with the same comparison (QLatin1StringView::contains() of
// the word as Latin-1, ignoring case), no QString made per node. Every run checks that both found every
// match.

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

// The floor: plain records in one vector, each with its first child, next sibling and parent, their
// captions one byte a character in one block, walked in display order by the links.
class FloorCaptions {
public:
    using Id = std::int32_t; // -1: none

    Id Add(Id parent, const QString& caption) {
        const QByteArray latin1 = caption.toLatin1();
        const Id id = static_cast<Id>(m_recs.size());
        m_recs.push_back({-1, -1, parent, static_cast<std::uint32_t>(m_chars.size()),
                          static_cast<std::uint32_t>(latin1.size())});
        m_chars.insert(m_chars.end(), latin1.begin(), latin1.end());
        Id& last = parent < 0 ? m_lastRoot : m_lastChild[static_cast<std::size_t>(parent)];
        if (last >= 0)
            m_recs[static_cast<std::size_t>(last)].next = id;
        else if (parent >= 0)
            m_recs[static_cast<std::size_t>(parent)].first = id;
        last = id;
        m_lastChild.push_back(-1);
        return id;
    }
    std::int64_t Count(QLatin1StringView word) const {
        std::int64_t found = 0;
        Id id = m_recs.empty() ? -1 : 0;
        while (id >= 0) {
            const Rec& r = m_recs[static_cast<std::size_t>(id)];
            found += QLatin1StringView(m_chars.data() + r.offset, r.size).contains(word, Qt::CaseInsensitive)
                         ? 1
                         : 0;
            if (r.first >= 0) {
                id = r.first;
                continue;
            }
            // The next sibling of the record or of its nearest ancestor that has one.
            Id up = id;
            while (up >= 0 && m_recs[static_cast<std::size_t>(up)].next < 0)
                up = m_recs[static_cast<std::size_t>(up)].parent;
            id = up >= 0 ? m_recs[static_cast<std::size_t>(up)].next : -1;
        }
        return found;
    }

private:
    struct Rec {
        Id first, next, parent;
        std::uint32_t offset, size;
    };
    std::vector<Rec> m_recs;
    std::vector<char> m_chars;
    std::vector<Id> m_lastChild; // per record, its last child while building
    Id m_lastRoot = -1;
};

} // namespace

void RunFind(Figures& figures, const Options& options) {
    // Both subjects are built once, in the same display order, before any run.
    TreeView tree;
    FloorCaptions floor;
    std::int64_t expected = 0;
    int n = 0;
    const auto add = [&](const Node& parent, FloorCaptions::Id floorParent, FloorCaptions::Id& floorId) {
        const QString caption = Caption(n++);
        expected += caption.contains(kWord, Qt::CaseInsensitive) ? 1 : 0;
        floorId = floor.Add(floorParent, caption);
        return tree.addNode(parent, QString(), caption);
    };
    for (int r = 0; r < kFanOut; ++r) {
        FloorCaptions::Id rootId = -1;
        const Node root = add(Node(), -1, rootId);
        for (int c = 0; c < kFanOut; ++c) {
            FloorCaptions::Id childId = -1;
            const Node child = add(root, rootId, childId);
            for (int g = 0; g < kFanOut; ++g) {
                FloorCaptions::Id leafId = -1;
                add(child, childId, leafId);
            }
        }
    }
    const QByteArray word = kWord.toLatin1();
    figures.Begin(
        {kFind1e6,
         QStringLiteral("findNodes() read to its end over %1 collapsed nodes (%2 x %2 x %2), "
                        "1 % of the captions matching (floor: plain linked records of the same captions)")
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
