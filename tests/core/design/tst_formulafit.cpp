// Fitting the formulas to a P–i–t table: round trips of the total and the single-period
// formula through the 8 × 11 grid of the standard, fits that must stop at their bounds,
// and the accuracy report against a hand calculation.
#include "base/CoreError.h"
#include "design/FormulaAccuracy.h"
#include "design/FormulaCompilation.h"
#include "design/FormulaFit.h"

#include <QtTest>

#include <cmath>

using namespace Compilation;

namespace {

PitTable gridOf(const std::function<double(double, double)> &i)
{
    PitTable t;
    t.periods = standardPeriods();
    t.durations = standardDurations();
    for (double P : t.periods) {
        QList<double> row;
        for (double d : t.durations)
            row.append(i(P, d));
        t.intensity.append(row);
    }
    return t;
}

bool near(double got, double want, double relative)
{
    return std::fabs(got - want) <= relative * std::fabs(want);
}

} // namespace

class TestFormulaFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void totalRoundTrip_data();
    void totalRoundTrip();
    void singleRoundTrip_data();
    void singleRoundTrip();
    void boundsHold();
    void accuracyByHand();
    void tooSmallTables();
};

void TestFormulaFit::totalRoundTrip_data()
{
    QTest::addColumn<double>("A1");
    QTest::addColumn<double>("C");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("n");
    QTest::addColumn<int>("objective");
    QTest::newRow("北京-like") << 11.98 << 0.811 << 8.0 << 0.711 << int(FitObjective::Absolute);
    QTest::newRow("small b, steep n") << 25.3 << 1.12 << 1.7 << 0.93 << int(FitObjective::Absolute);
    QTest::newRow("large b, flat n") << 6.4 << 0.52 << 37.5 << 0.55 << int(FitObjective::Absolute);
    QTest::newRow("relative objective") << 14.2 << 0.68 << 12.3 << 0.77 << int(FitObjective::Relative);
}

void TestFormulaFit::totalRoundTrip()
{
    QFETCH(double, A1);
    QFETCH(double, C);
    QFETCH(double, b);
    QFETCH(double, n);
    QFETCH(int, objective);
    const TotalFormula truth{A1, C, b, n};
    const TotalFormula f = fitTotalFormula(gridOf([&](double P, double t) { return truth.at(P, t); }),
                                           FitObjective(objective));
    const QString got = QStringLiteral("%1 %2 %3 %4").arg(f.A1, 0, 'g', 12).arg(f.C, 0, 'g', 12).arg(f.b, 0, 'g', 12).arg(f.n, 0, 'g', 12);
    QVERIFY2(near(f.A1, A1, 1e-6) && near(f.C, C, 1e-6) && near(f.b, b, 1e-6) && near(f.n, n, 1e-6), qPrintable(got));
}

void TestFormulaFit::singleRoundTrip_data()
{
    QTest::addColumn<double>("A");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("n");
    QTest::newRow("ordinary") << 18.6 << 11.2 << 0.74;
    QTest::newRow("b 0.8") << 9.1 << 0.8 << 0.61;
    QTest::newRow("b 45, n 1.1") << 80.0 << 45.0 << 1.1;
}

void TestFormulaFit::singleRoundTrip()
{
    QFETCH(double, A);
    QFETCH(double, b);
    QFETCH(double, n);
    const SingleFormula truth{5, A, b, n};
    QList<double> i;
    for (double t : standardDurations())
        i.append(truth.at(t));
    const SingleFormula f = fitSingleFormula(5, standardDurations(), i);
    QVERIFY2(near(f.A, A, 1e-6) && near(f.b, b, 1e-6) && near(f.n, n, 1e-6),
             qPrintable(QStringLiteral("%1 %2 %3").arg(f.A, 0, 'g', 12).arg(f.b, 0, 'g', 12).arg(f.n, 0, 'g', 12)));
}

void TestFormulaFit::boundsHold()
{
    // A table that a negative b would fit best (i = 10/(t − 3)^0.7) stops at b = 0;
    // the polish must not leave the bounds to chase it.
    const PitTable t = gridOf([](double P, double d) { return 10 * (1 + 0.7 * std::log10(P)) / std::pow(d - 3, 0.7); });
    const TotalFormula f = fitTotalFormula(t);
    QCOMPARE(f.b, 0.0);
    QVERIFY(f.n > 0 && f.n < 1.5 && f.A1 > 0 && f.C > 0);
    const SingleFormula s = fitSingleFormula(2, t.durations, t.intensity[0]);
    QCOMPARE(s.b, 0.0);
}

void TestFormulaFit::accuracyByHand()
{
    // Two periods, two durations; the formula is off by +0.1 and −0.1 at P = 2 and
    // exact at P = 100 (outside 2 … 20, so not in the averages).
    PitTable t;
    t.periods = {2, 100};
    t.durations = {10, 20};
    t.intensity = {{2.0, 1.0}, {4.0, 3.0}};
    const AccuracyReport r = accuracyOf(t, [](double P, double d) {
        if (P > 50)
            return d < 15 ? 4.0 : 3.0;
        return d < 15 ? 2.1 : 0.9;
    });
    QCOMPARE(r.periods.size(), 2);
    QVERIFY(near(r.periods[0].absolute, 0.1, 1e-12));
    // relative: √((0.05² + 0.1²)/2)·100 %
    QVERIFY(near(r.periods[0].relative, std::sqrt((0.0025 + 0.01) / 2) * 100, 1e-12));
    QCOMPARE(r.periods[1].absolute, 0.0);
    QCOMPARE(r.averagedOver, QList<double>{2});
    QVERIFY(near(r.averageAbsolute, 0.1, 1e-12));
    QVERIFY(!r.passesAbsolute());
    QVERIFY(!r.passesRelative());
}

void TestFormulaFit::tooSmallTables()
{
    PitTable one = gridOf([](double P, double t) { return 10 * (1 + std::log10(P)) / (t + 5); });
    one = one.restricted(2, 2, 0, 1e9);
    QVERIFY_THROWS_EXCEPTION(CoreError, fitTotalFormula(one));
    QVERIFY_THROWS_EXCEPTION(CoreError, fitSingleFormula(2, {5, 10}, {2, 1}));
}

QTEST_GUILESS_MAIN(TestFormulaFit)
#include "tst_formulafit.moc"
