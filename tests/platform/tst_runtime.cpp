// The general facilities: the process random generator, number-to-text rules, keyed collection.

#include "platform/runtime/collection.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/numtext.h"
#include "platform/runtime/random.h"

#include <QLocale>
#include <QtTest>

using namespace platform;

// Checks three separate facilities: the random generator's sequence, the text forms of numbers and
// booleans, and a collection looked up by key or position. Two of them rest on process-wide state,
// the generator's state and the default locale. The tests that depend on these therefore set them
// before calling Rnd or SingleText.
class TestRuntime : public QObject {
    Q_OBJECT
private slots:
    void randomFirstDraws();
    void singleText_data();
    void singleText();
    void singleTextUsesLocaleSeparator();
    void intAndBoolText();
    void keyedCollection();
};

void TestRuntime::randomFirstDraws() {
    SetRndState(kRndInitialState);
    // The unseeded sequence every run starts with.
    std::uint32_t x = 327680;
    for (int i = 0; i < 5; ++i) {
        // The state stays below 2^24, which a float holds exactly, and dividing by 2^24 only
        // shifts the exponent. The expected value therefore carries no rounding of its own.
        x = (x * 16598013ull + 12820163ull) % (1u << 24);
        QCOMPARE(Rnd(), static_cast<float>(x) / 16777216.0f);
    }
    // The loop has moved the state on by five draws, so it is set back before the first values are
    // checked again as literals.
    SetRndState(kRndInitialState);
    QCOMPARE(Rnd(), 0.7055475f);
    QCOMPARE(Rnd(), 0.533424f);
    const float third = Rnd();
    QVERIFY(third >= 0.0f && third < 1.0f);
}

void TestRuntime::singleText_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0f << "0";
    // The sign of a negative zero must be dropped, though the float itself keeps it.
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("whole") << 1215.0f << "1215";
    QTest::newRow("negative whole") << -45.0f << "-45";
    QTest::newRow("half") << 7.5f << "7.5";
    QTest::newRow("tenth") << 0.1f << "0.1";
    QTest::newRow("seven digits") << 1234567.0f << "1234567";
    QTest::newRow("rounded to seven") << 123.456789f << "123.4568";
    // Seven significant digits are kept. 1234567 still fits and stays plain, while this
    // eight-digit number switches to an exponent and rounds to 1.234568E+07.
    QTest::newRow("large") << 12345678.0f << "1.234568E+07";
    QTest::newRow("small") << 0.0000012f << "1.2E-06";
    QTest::newRow("no trailing zeros") << 2.25f << "2.25";
}

void TestRuntime::singleText() {
    QFETCH(float, value);
    QFETCH(QString, text);
    // SingleText takes its decimal separator from the default locale, so the rows' "." needs the C
    // locale.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(SingleText(value), text);
}

void TestRuntime::singleTextUsesLocaleSeparator() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(SingleText(7.5f), QStringLiteral("7,5"));
    QCOMPARE(SingleText(12345.0f), QStringLiteral("12345")); // no digit grouping
    QLocale::setDefault(QLocale::c());
}

void TestRuntime::intAndBoolText() {
    QCOMPARE(IntText(0), QStringLiteral("0"));
    QCOMPARE(IntText(-2147483648LL), QStringLiteral("-2147483648"));
    // One more than the largest 32-bit signed integer, so a narrower parameter would wrap to a
    // negative number.
    QCOMPARE(IntText(2147483648LL), QStringLiteral("2147483648"));
    QCOMPARE(BoolText(true), QStringLiteral("True"));
    QCOMPARE(BoolText(false), QStringLiteral("False"));
}

void TestRuntime::keyedCollection() {
    KeyedCollection c;
    QCOMPARE(c.Count(), 0);
    // The item comes first and its key second. The keys "0" and "1" are text and say nothing about
    // position.
    c.Add(QStringLiteral("::{A}"), QStringLiteral("0"));
    c.Add(QStringLiteral("C:\\x"), QStringLiteral("1"));
    QCOMPARE(c.Count(), 2);
    QCOMPARE(c.Item(QStringLiteral("1")), QStringLiteral("C:\\x"));
    // Positions start at 1, so ItemAt(1) is the item added first, whose key is "0".
    QCOMPARE(c.ItemAt(1), QStringLiteral("::{A}"));
    try {
        c.Item(QStringLiteral("2"));
        // Reached only if Item returns normally for the missing key.
        QFAIL("a missing key must fail");
    } catch (const RuntimeError& e) {
        QCOMPARE(e.Number(), int(kErrInvalidCall));
        QVERIFY(e.Message().contains(QStringLiteral("\"2\"")));
    }
    // A key already in use is refused by throwing, and the count of 2 afterwards shows that
    // nothing was added.
    QVERIFY_THROWS_EXCEPTION(RuntimeError, c.Add(QStringLiteral("again"), QStringLiteral("0")));
    QCOMPARE(c.Count(), 2);
}

QTEST_GUILESS_MAIN(TestRuntime)
#include "tst_runtime.moc"
