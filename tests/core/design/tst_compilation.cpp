// The whole compilation from annual maxima: every distribution gives a P–i–t table made
// of its per-duration curves, "best of three" keeps the candidate with the smallest
// error, the settings reach the result, and the report belongs to the formula shown.
#include "TestSupport.h"
#include "base/NumberText.h"
#include "design/FormulaCompilation.h"

#include <QtTest>

#include <cmath>

using namespace Compilation;

class TestCompilation : public QObject {
    Q_OBJECT
    AnnualMaxima maxima;
private Q_SLOTS:
    void initTestCase()
    {
        maxima = readAnnualMaximaFile(TestSupport::fixture(QStringLiteral("compilation/maxima_30a_mm.csv")),
                                      MaximaUnit::DepthMm);
    }
    void eachDistribution_data();
    void eachDistribution();
    void bestOfThree();
    void periodsAndObjective();
    void progressAndCancel();
};

void TestCompilation::eachDistribution_data()
{
    QTest::addColumn<int>("distribution");
    QTest::newRow("Gumbel") << int(Distribution::Gumbel);
    QTest::newRow("Pearson III") << int(Distribution::PearsonIII);
    QTest::newRow("exponential") << int(Distribution::Exponential);
}

void TestCompilation::eachDistribution()
{
    QFETCH(int, distribution);
    CompilationSettings s;
    s.bestOfThree = false;
    s.distribution = Distribution(distribution);
    const CompilationResult r = compileFromMaxima(maxima, s);
    QCOMPARE(r.candidates.size(), 1);
    QVERIFY(r.candidates[0].compiled);
    QCOMPARE(r.pit.periods, standardPeriods());
    QCOMPARE(r.pit.durations, standardDurations());
    for (int c = 0; c < r.pit.durations.size(); ++c) {
        QCOMPARE(r.durationFits[c].distribution, Distribution(distribution));
        for (int p = 0; p < r.pit.periods.size(); ++p)
            QCOMPARE(r.pit.intensity[p][c], r.durationFits[c].quantile(r.pit.periods[p]));
    }
    // The data were drawn from 12(1 + 0.8 lg T)/(t + 10)^0.72: the compiled formula is
    // of that family and passes the standard's accuracy.
    QVERIFY2(r.total.A1 > 5 && r.total.A1 < 30 && r.total.n > 0.5 && r.total.n < 0.95,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(r.total.A1).arg(r.total.C).arg(r.total.b).arg(r.total.n)));
    QVERIFY(r.report.passesAbsolute());
    QCOMPARE(r.report.averagedOver, (QList<double>{2, 3, 5, 10, 20}));
    double sum = 0;
    for (const PeriodAccuracy &a : r.report.periods)
        if (a.P <= 20)
            sum += a.absolute;
    QVERIFY(std::fabs(r.report.averageAbsolute - sum / 5) < 1e-15);
    // One single-period formula per period, each at least as close to its row as the
    // total formula is.
    QCOMPARE(r.singles.size(), 8);
    for (int p = 0; p < 8; ++p)
        QVERIFY(r.singleAccuracy[p].absolute <= r.report.periods[p].absolute + 1e-12);
    // The rounded formula is what the window shows and saves; its report is its own.
    QCOMPARE(r.published.b, RoundDecimals(3, r.total.b));
    QVERIFY(std::fabs(r.publishedReport.averageAbsolute - r.report.averageAbsolute) < 1e-3);
}

void TestCompilation::bestOfThree()
{
    const CompilationResult r = compileFromMaxima(maxima, CompilationSettings());
    QCOMPARE(r.candidates.size(), 3);
    for (const CandidateOutcome &c : r.candidates) {
        QVERIFY(c.compiled);
        QVERIFY(r.report.averageAbsolute <= c.averageAbsolute);
    }
    QVERIFY(r.settingsText.startsWith(QStringLiteral("三种分布取误差最小者；经验频率 数学期望 m/(n+1)")));
}

void TestCompilation::periodsAndObjective()
{
    CompilationSettings s;
    s.bestOfThree = false;
    s.fitPeriods = FitPeriods::UpTo20;
    s.objective = FitObjective::Relative;
    const CompilationResult r = compileFromMaxima(maxima, s);
    QCOMPARE(r.fitted.periods, (QList<double>{2, 3, 5, 10, 20}));
    QCOMPARE(r.pit.periods.size(), 8); // the table keeps every period
    // Refitting what entered the fit by itself gives the same formula.
    const TotalFormula again = fitTotalFormula(r.fitted, FitObjective::Relative);
    QCOMPARE(again.A1, r.total.A1);
    QVERIFY(r.settingsText.contains(QStringLiteral("参与拟合的重现期 2～20 年；按相对误差最小拟合")));
}

// Best of three reports one step per duration and distribution, in order, up to the
// whole; a progress that answers false stops it with Cancelled, at that step.
void TestCompilation::progressAndCancel()
{
    QList<int> seen;
    int total = 0;
    const CompilationResult r = compileFromMaxima(maxima, CompilationSettings(), [&](int done, int all) {
        seen << done;
        total = all;
        return true;
    });
    QCOMPARE(total, 3 * int(maxima.durations.size()));
    QCOMPARE(seen.size(), total + 1);
    for (int k = 0; k <= total; ++k)
        QCOMPARE(seen.at(k), k);

    int calls = 0;
    QVERIFY_THROWS_EXCEPTION(Cancelled, compileFromMaxima(maxima, CompilationSettings(), [&](int done, int) {
                                 ++calls;
                                 return done < 5;
                             }));
    QCOMPARE(calls, 6);
}

QTEST_GUILESS_MAIN(TestCompilation)
#include "tst_compilation.moc"
