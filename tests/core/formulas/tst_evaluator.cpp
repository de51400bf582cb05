/*
 * Data-driven QtTest checks of TFormula::Calc, run without a QApplication. Each values row pairs
 * an expression with the number it must give, and each errors row pairs one with the exact
 * CoreError message it must throw. Together the rows fix the parser's quirks: g is a binary
 * logarithm with the base on its left, every binary operator groups left to right, spaces between
 * digits join them, and a sign is accepted only as the very first character.
 * addedConstantAndFaults checks that an entry added to ConstValue is substituted, and that math
 * faults carry the "出错：" prefix.
 */
#include "base/CoreError.h"
#include "formulas/Evaluator.h"

#include <QtTest>

#include <cmath>

class TestEvaluator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void values_data();
    void values();
    void errors_data();
    void errors();
    void addedConstantAndFaults();
};

void TestEvaluator::values_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<double>("value");
    QTest::newRow("priority") << "2 + 3 * 4" << 14.0;
    QTest::newRow("brackets") << "(2 + 3) * 4" << 20.0;
    // Left to right this is (2^3)^2 = 64, not 2^9 = 512.
    QTest::newRow("power left-associative") << "2 ^ 3 ^ 2" << 64.0;
    QTest::newRow("division left-associative") << "8 / 2 / 2" << 2.0;
    QTest::newRow("subtraction left-associative") << "10 - 2 - 3" << 5.0;
    QTest::newRow("power before product") << "2*3^2" << 18.0;
    QTest::newRow("lg") << "10g1000" << 3.0;
    // e is the literal 2.71828, so taking its logarithm in base e gives exactly 1.
    QTest::newRow("ln with e") << "eg2.71828" << 1.0;
    QTest::newRow("log base 2") << "2g8" << 3.0;
    // Read as (2g8)g3 = 3g3 = 1.
    QTest::newRow("log left-associative") << "2g8g3" << 1.0;
    QTest::newRow("leading minus") << "-5*2" << -10.0;
    QTest::newRow("leading plus") << "+5*2" << 10.0;
    // U+220F is the pi literal, taken as 3.1415926, so the product is 6.2831852.
    QTest::newRow("pi literal") << QString(QChar(0x220F)) + " * 2" << 6.2831852;
    QTest::newRow("e literal") << "e" << 2.71828;
    QTest::newRow("spaces vanish inside numbers") << "1 2 + 3" << 15.0;
    QTest::newRow("surplus closing bracket ignored") << "1 + 2)" << 3.0;
    QTest::newRow("single number") << "42.5" << 42.5;
    QTest::newRow("one space") << " " << 0.0;
    // Two operands with no operator between them give 0, not an error.
    QTest::newRow("no operator between operands") << "2(3)" << 0.0;
    QTest::newRow("exponent literal") << "1e5" << 100000.0;
    QTest::newRow("trailing point") << "5.*2" << 10.0;
    QTest::newRow("negative base whole power") << "(0-2)^2" << 4.0;
    QTest::newRow("storm formula")
        << "2011*(1+0.811*(10g5))/(10+8)^(0.711)"
        << 2011 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711);
}

void TestEvaluator::values()
{
    QFETCH(QString, expr);
    QFETCH(double, value);
    const TFormula f;
    const double got = f.Calc(expr);
    // The tolerance is relative, 1e-12 of the expected value, but absolute when |value| < 1. For
    // example, 14.0 allows an error of up to 1.4e-11.
    QVERIFY2(std::fabs(got - value) <= 1e-12 * std::max(1.0, std::fabs(value)),
             qPrintable(QStringLiteral("%1 gave %2").arg(expr).arg(got, 0, 'g', 17)));
}

void TestEvaluator::errors_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("message");
    // These two messages are shared by several rows, so the comparison also checks which failure
    // path was taken.
    const QString underflow = QStringLiteral("出错：Unbalanced stack or queue operation");
    const QString unknown = QStringLiteral("出错：无法识别的数值!");
    QTest::newRow("empty") << "" << "无效的表达式";
    QTest::newRow("minus after bracket") << "(-3)" << underflow;
    QTest::newRow("minus after operator") << "2*-3" << underflow;
    // The space is the first character, so the minus no longer counts as a leading sign.
    QTest::newRow("leading space hides the sign") << " -3" << underflow;
    QTest::newRow("unclosed bracket") << "(1 + 2" << unknown;
    // The minus sign splits "1e-5" into parts the parser cannot read, while "1e5" parses.
    QTest::newRow("minus splits the exponent") << "1e-5" << unknown;
    QTest::newRow("g inside a name") << "log" << unknown;
    QTest::newRow("no implicit product") << "2e" << unknown;
    QTest::newRow("constants are case-sensitive") << "E*2" << unknown;
    QTest::newRow("tab is not skipped") << "1\t+2" << unknown;
    // A formula that divides by zero has no intensity: an error, never 0.
    QTest::newRow("divide by zero") << "5 / 0" << "出错：除数为0";
    QTest::newRow("zero by zero") << "0 / 0" << "出错：除数为0";
    QTest::newRow("denominator computes to zero") << "2011/(10-10)" << "出错：除数为0";
}

void TestEvaluator::errors()
{
    QFETCH(QString, expr);
    QFETCH(QString, message);
    const TFormula f;
    try {
        const double v = f.Calc(expr);
        // Reaching this line means no exception was thrown, so the failure message reports the
        // value that was computed.
        QFAIL(qPrintable(QStringLiteral("%1 gave %2").arg(expr).arg(v)));
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), message);
    }
}

// Faults of power and logarithm carry the evaluator's prefix; their own text is ours.
void TestEvaluator::addedConstantAndFaults()
{
    TFormula f;
    f.ConstValue.insert(QStringLiteral("A"), 3);
    QCOMPARE(f.Calc(QStringLiteral("A*2")), 6.0);
    // Each input must fault: a zero argument, a base of 0 or 1, a negative base raised to a
    // fractional power, zero raised to a negative power, and an overflowing power.
    for (const char *bad : {"10g0", "0g5", "1g5", "(0-8)^0.5", "0^(0-1)", "10^400"}) {
        try {
            f.Calc(QString::fromLatin1(bad));
            QFAIL(bad);
        } catch (const CoreError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("出错：")), bad);
            // The prefix is three characters long, so this requires some fault text after it.
            QVERIFY2(e.message().size() > 3, bad);
        }
    }
}

QTEST_APPLESS_MAIN(TestEvaluator)
#include "tst_evaluator.moc"
