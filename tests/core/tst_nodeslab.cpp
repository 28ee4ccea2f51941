// The lifetime of the node records' memory: handles held past their node's removal, past the
// tree's clearing and past the tree itself, released in any order, with records spread over
// several chunks and rooms of removed records taken again by new ones. Under AddressSanitizer a
// record freed too early or a chunk kept too long fails here. And a large tree cleared or destroyed
// gives its memory back to the system: the slab's count of chunks returns to where it was, but for
// the chunk a handle holds, and so does the resident set.

#include "ondotreeview/treemodel.h"
#include <OndoTreeView/node.h>

#include <QFile>
#include <QtTest>
#include <memory>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's call that drains its quarantine and gives its free memory back.
extern "C" void __sanitizer_purge_allocator();
#endif

using namespace OndoTreeView;

namespace {

enum class End { DestroyTree, ClearTree, RemoveHeldThenClear };
enum class Order { Forward, Backward, Interleaved };

constexpr int kRoots = 30;
constexpr int kChildren = 100; // 3,030 records of about 100 bytes: several chunks
constexpr int kHeldEvery = 250;

QString KeyOf(int i) {
    return QStringLiteral("k%1").arg(i);
}
QString TextOf(int i, int length) {
    return QString(length, QLatin1Char('x')) + QString::number(i);
}

// The process's resident set, from the kernel.
qint64 ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * 4096 : -1;
}

} // namespace

Q_DECLARE_METATYPE(End)
Q_DECLARE_METATYPE(Order)

class TestNodeSlab : public QObject {
    Q_OBJECT

private slots:
    void heldRecordsOutliveTheirTree_data() {
        QTest::addColumn<End>("end");
        QTest::addColumn<Order>("order");
        QTest::addColumn<int>("textLength");
        QTest::newRow("tree destroyed, released forward") << End::DestroyTree << Order::Forward << 8;
        QTest::newRow("tree destroyed, released backward") << End::DestroyTree << Order::Backward << 8;
        QTest::newRow("tree destroyed, released interleaved") << End::DestroyTree << Order::Interleaved << 8;
        QTest::newRow("tree cleared, released interleaved") << End::ClearTree << Order::Interleaved << 8;
        QTest::newRow("held node removed, tree cleared") << End::RemoveHeldThenClear << Order::Backward << 8;
        // Records too long for a chunk have memory of their own.
        QTest::newRow("long texts, tree destroyed") << End::DestroyTree << Order::Interleaved << 600;
    }

    void heldRecordsOutliveTheirTree() {
        QFETCH(End, end);
        QFETCH(Order, order);
        QFETCH(int, textLength);
        auto model = std::make_unique<TreeModel>();
        std::vector<std::pair<int, Node>> held;
        int n = 0;
        for (int r = 0; r < kRoots; ++r) {
            NodeData* root = model->Insert(model->Root(), SIZE_MAX, KeyOf(n), TextOf(n, textLength), 0, -1);
            ++n;
            for (int c = 0; c < kChildren; ++c, ++n) {
                NodeData* d = model->Insert(root, SIZE_MAX, KeyOf(n), TextOf(n, textLength), 0, -1);
                if (n % kHeldEvery == 0)
                    held.emplace_back(n, Node(d));
            }
            // Every third root's first child goes unheld: its room is taken by the next record.
            if (r % 3 == 0 && (n - kChildren) % kHeldEvery != 0)
                model->Remove(model->ChildAt(root, 0));
        }
        QVERIFY(held.size() > 10);
        QVERIFY(model->CheckIndex());

        if (end == End::RemoveHeldThenClear) {
            model->Remove(held[held.size() / 2].second.data_ptr());
            model->RemoveChildren(model->Root());
        } else if (end == End::ClearTree) {
            model->RemoveChildren(model->Root());
        } else {
            model.reset();
        }
        if (model) {
            // The emptied tree takes new records beside the held ones, in the chunks it kept and in
            // chunks that take the numbers of those it gave back; the ids in its index and child
            // lists find every one of them.
            std::vector<NodeData*> fresh;
            for (int i = 0; i < kRoots * kChildren; ++i)
                fresh.push_back(model->Insert(model->Root(), SIZE_MAX, KeyOf(-1 - i), u"new", 0, -1));
            for (int i = 0; i < int(fresh.size()); ++i) {
                QCOMPARE(model->FindKey(KeyOf(-1 - i)), fresh[std::size_t(i)]);
                QCOMPARE(model->ChildAt(model->Root(), std::size_t(i)), fresh[std::size_t(i)]);
            }
            QVERIFY(model->CheckIndex());
        }

        for (const auto& [i, node] : held) {
            QVERIFY(node.isRemoved());
            QCOMPARE(node.key(), KeyOf(i));
            QCOMPARE(node.text(), TextOf(i, textLength));
        }
        const std::size_t count = held.size();
        auto release = [&](std::size_t k) {
            held[k].second = Node();
        };
        for (std::size_t k = 0; k < count; ++k) {
            switch (order) {
            case Order::Forward:
                release(k);
                break;
            case Order::Backward:
                release(count - 1 - k);
                break;
            case Order::Interleaved:
                release(k < (count + 1) / 2 ? 2 * k : 2 * (k - (count + 1) / 2) + 1);
                break;
            }
            // Every handle not yet released still reads its record.
            for (const auto& [i, node] : held)
                if (!node.isNull())
                    QCOMPARE(node.key(), KeyOf(i));
        }
        for (const auto& entry : held)
            QVERIFY(entry.second.isNull());
    }

    void largeTreeGivesItsMemoryBack_data() {
        QTest::addColumn<bool>("destroy");
        QTest::addColumn<bool>("holdOne");
        QTest::newRow("cleared") << false << false;
        QTest::newRow("destroyed") << true << false;
        QTest::newRow("cleared, one node held") << false << true;
        QTest::newRow("destroyed, one node held") << true << true;
    }

    void largeTreeGivesItsMemoryBack() {
        QFETCH(bool, destroy);
        QFETCH(bool, holdOne);
        constexpr int kBigRoots = 200;
        constexpr int kBigChildren = 1000;
        // The strings are made first, so the tree's own memory is all that the build adds.
        QStringList keys, texts;
        for (int i = 0; i < kBigRoots * (kBigChildren + 1); ++i) {
            keys << KeyOf(i);
            texts << TextOf(i, 40);
        }
        // Free pages that earlier rows left with malloc would take the new chunks without growing
        // the resident set; they go back first.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        const std::size_t chunksBefore = NodeSlab::ChunkBytesInUse();
        const qint64 residentBefore = ResidentBytes();
        QVERIFY(residentBefore > 0);

        auto model = std::make_unique<TreeModel>();
        for (int r = 0, n = 0; r < kBigRoots; ++r) {
            NodeData* root = model->Insert(model->Root(), SIZE_MAX, keys[n], texts[n], 0, -1);
            ++n;
            for (int c = 0; c < kBigChildren; ++c, ++n)
                model->Insert(root, SIZE_MAX, keys[n], texts[n], 0, -1);
        }
        // About 20 MB of records: blocks of every size.
        const std::size_t chunks = NodeSlab::ChunkBytesInUse() - chunksBefore;
        QVERIFY2(chunks > std::size_t{15} << 20, qPrintable(QString::number(chunks)));
        const qint64 grown = ResidentBytes() - residentBefore;
        QVERIFY2(grown > qint64(chunks / 2), qPrintable(QString::number(grown)));
        Node held;
        if (holdOne)
            held = Node(model->ChildAt(model->ChildAt(model->Root(), kBigRoots / 2), kBigChildren / 2));

        if (destroy)
            model.reset();
        else
            model->RemoveChildren(model->Root());
        const std::size_t kept = holdOne ? NodeSlab::kChunkBytes : 0;
        QCOMPARE(NodeSlab::ChunkBytesInUse(), chunksBefore + kept);
        // The pages went back to the system, not to a free list: at most a quarter of what the build
        // added stays resident. Under AddressSanitizer half: the shadow of the tree's memory stays.
#if defined(__SANITIZE_ADDRESS__)
        constexpr int kStaysAtMost = 2;
#else
        constexpr int kStaysAtMost = 4;
#endif
#if defined(__SANITIZE_ADDRESS__)
        // What the build freed on its way (child lists outgrown, for one) waits in the sanitizer's
        // quarantine, resident; it is drained first.
        __sanitizer_purge_allocator();
#endif
        const qint64 stays = ResidentBytes() - residentBefore;
        QVERIFY2(stays < grown / kStaysAtMost,
                 qPrintable(QStringLiteral("%1 of %2 bytes").arg(stays).arg(grown)));
        if (holdOne) {
            QCOMPARE(held.key(), keys[(kBigRoots / 2) * (kBigChildren + 1) + 1 + kBigChildren / 2]);
            held = Node();
            // A tree that lives keeps the freed room for its next records; the chunk goes with the
            // tree.
            model.reset();
            QCOMPARE(NodeSlab::ChunkBytesInUse(), chunksBefore);
        }
    }
};

QTEST_GUILESS_MAIN(TestNodeSlab)
#include "tst_nodeslab.moc"
