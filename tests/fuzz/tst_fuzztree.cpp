// The tree view's fuzzer as a Qt Test: one data row per seed, each a run of TreeFuzzer (see
// treefuzzer.h). The environment chooses the run:
//   FUZZ_SEED      the first seed (default: drawn at random and printed)
//   FUZZ_SEEDS     how many consecutive seeds (default 1)
//   FUZZ_OPS       operations per seed (default 3000)
//   FUZZ_TRACE=1   print every operation and every handler's reaction
//   FUZZ_NO_DELETE=1  handlers never delete the view (views are still replaced between operations)
//   FUZZ_DELETE_IN_FOCUS=1  focusGained() and focusLost() handlers delete the view at once, not
//                  later (Qt's focus change itself then uses the deleted widget)
//   FUZZ_NO_DELETE_IN=name,...  handlers of these signals never delete the view
//   FUZZ_HOSTILITY the chance that a handler reacts at all (default 0.3)
//   FUZZ_WEIGHTS, FUZZ_REACTIONS  "name=weight,..." over the operations' and reactions' weights
//   FUZZ_CHECK_EVERY  operations between two full comparisons (default 1)
//   FUZZ_MAX_NODES    the tree's size past which adding turns into removing (default 300)
//   FUZZ_VIRTUAL_OPS  operations per seed of the virtual branches' run (default: FUZZ_OPS)
// Each seed also runs the fuzzer of virtual branches (virtualfuzzer.h), whose hostile source
// changes its rows and destroys the view inside its answers.
// A failure prints the seed, the index of the failing operation and the last operations; the same
// FUZZ_SEED with FUZZ_OPS set to that index plus one replays it. Qt Test stops a test function
// after 5 minutes unless QTEST_FUNCTION_TIMEOUT (milliseconds) says otherwise, so a long run raises
// it, as scripts/soak --tree does.

#include "treefuzzer.h"
#include "virtualfuzzer.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QString Env(const char* name) {
    return qEnvironmentVariable(name);
}

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int value = Env(name).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestFuzzTree : public QObject {
    Q_OBJECT

    static void Seeds() {
        QTest::addColumn<uint>("seed");
        bool ok = false;
        uint first = Env("FUZZ_SEED").toUInt(&ok);
        if (!ok)
            first = QRandomGenerator::global()->bounded(1u << 30);
        const int seeds = std::max(1, EnvInt("FUZZ_SEEDS", 1));
        for (int i = 0; i < seeds; ++i)
            QTest::addRow("seed %u", first + uint(i)) << first + uint(i);
    }

private slots:
    void run_data() { Seeds(); }

    void run() {
        QFETCH(uint, seed);
        fuzz::FuzzOptions options;
        options.seed = seed;
        options.ops = std::max(1, EnvInt("FUZZ_OPS", options.ops));
        options.trace = Env("FUZZ_TRACE") == QLatin1String("1");
        options.deleteInHandlers = Env("FUZZ_NO_DELETE") != QLatin1String("1");
        options.deleteInFocusHandlers = Env("FUZZ_DELETE_IN_FOCUS") == QLatin1String("1");
        options.noDeleteIn = Env("FUZZ_NO_DELETE_IN").split(QLatin1Char(','), Qt::SkipEmptyParts);
        options.checkEvery = std::max(1, EnvInt("FUZZ_CHECK_EVERY", options.checkEvery));
        options.maxNodes = std::max(1, EnvInt("FUZZ_MAX_NODES", options.maxNodes));
        options.opWeights = Env("FUZZ_WEIGHTS");
        options.reactionWeights = Env("FUZZ_REACTIONS");
        bool ok = false;
        const double hostility = Env("FUZZ_HOSTILITY").toDouble(&ok);
        if (ok)
            options.hostility = hostility;
        QString error;
        QVERIFY2(fuzz::TreeFuzzer::ValidateWeights(options, &error), qPrintable(error));

        fuzz::TreeFuzzer fuzzer(options);
        const bool passed = fuzzer.Run();
        QVERIFY2(passed, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(fuzzer.Failure())));
    }

    void virtualBranches_data() { Seeds(); }
    void virtualBranches() {
        QFETCH(uint, seed);
        fuzz::VirtualFuzzOptions options;
        options.seed = seed;
        options.ops = std::max(1, EnvInt("FUZZ_VIRTUAL_OPS", EnvInt("FUZZ_OPS", options.ops)));
        options.trace = Env("FUZZ_TRACE") == QLatin1String("1");
        bool ok = false;
        const double hostility = Env("FUZZ_HOSTILITY").toDouble(&ok);
        if (ok)
            options.hostility = hostility;
        fuzz::VirtualFuzzer fuzzer(options);
        const bool passed = fuzzer.Run();
        qInfo("%s", qPrintable(fuzzer.Describe()));
        QVERIFY2(passed, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(fuzzer.Failure())));
    }
};

QTEST_MAIN(TestFuzzTree)
#include "tst_fuzztree.moc"
