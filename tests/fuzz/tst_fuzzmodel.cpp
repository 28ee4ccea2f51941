// The model adapter's fuzzer as a Qt Test: one data row per seed, each a run of ModelFuzzer (see
// modelfuzzer.h). The environment chooses the run:
//   FUZZ_SEED   the first seed (default: drawn at random and printed)
//   FUZZ_SEEDS  how many consecutive seeds (default 1)
//   FUZZ_OPS    steps per seed (default 5000)
//   FUZZ_TRACE=1  print every step
// A failure prints the seed, the failing step and the last steps; the same FUZZ_SEED with FUZZ_OPS
// set to that step plus one replays it. A crash under the sanitizers prints the same report.

#include "modelfuzzer.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

namespace {

int EnvInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariable(name).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestFuzzModel : public QObject {
    Q_OBJECT

private slots:
    void run_data() {
        QTest::addColumn<uint>("seed");
        bool ok = false;
        uint first = qEnvironmentVariable("FUZZ_SEED").toUInt(&ok);
        if (!ok)
            first = QRandomGenerator::global()->bounded(1u << 30);
        const int seeds = std::max(1, EnvInt("FUZZ_SEEDS", 1));
        qInfo("model fuzzer: seeds %u to %u", first, first + uint(seeds) - 1);
        for (int i = 0; i < seeds; ++i)
            QTest::addRow("seed %u", first + uint(i)) << first + uint(i);
    }

    void run() {
        QFETCH(uint, seed);
        modelfuzz::Options options;
        options.seed = seed;
        options.ops = std::max(1, EnvInt("FUZZ_OPS", options.ops));
        options.trace = qEnvironmentVariable("FUZZ_TRACE") == QLatin1String("1");
        modelfuzz::ModelFuzzer fuzzer(options);
        const bool passed = fuzzer.Run();
        std::fprintf(stderr, "%s\n", qPrintable(fuzzer.Summary()));
        if (!passed)
            std::fprintf(stderr, "%s\n", qPrintable(fuzzer.Failure())); // longer than a test message
        QVERIFY2(passed, qPrintable(fuzzer.Failure().section(QLatin1Char('\n'), 0, 0)));
    }
};

QTEST_MAIN(TestFuzzModel)
#include "tst_fuzzmodel.moc"
