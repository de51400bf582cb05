// Pearson III: the modulus K_p against a printed table (Cv = 0.25, Cs = 2Cv and 3Cv),
// the exponential case Cs = 2 in closed form, moment estimates on a sample with known
// moments, and curve fitting that recovers the curve its points were drawn from.
#include "TestSupport.h"
#include "base/Csv.h"
#include "base/TextFile.h"
#include "design/PearsonIII.h"

#include <QtTest>

#include <cmath>

class TestPearson3 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printedModulusTable();
    void exponentialCase_data();
    void exponentialCase();
    void momentEstimates();
    void curveFitRecoversItsCurve_data();
    void curveFitRecoversItsCurve();
};

void TestPearson3::printedModulusTable()
{
    const QList<QStringList> rows = Csv::parse(
        TextFile::read(TestSupport::fixture(QStringLiteral("compilation/pearson3_modulus_kp_cv025.csv"))).lines.join(u'\n'));
    QCOMPARE(rows.size(), 16);
    for (int r = 1; r < rows.size(); ++r) {
        const double p = rows[r][0].toDouble() / 100;
        for (int k : {2, 3}) {
            Compilation::PearsonIIIFit fit;
            fit.mean = 1;
            fit.cv = 0.25;
            fit.cs = k * 0.25;
            const double printed = rows[r][k - 1].toDouble();
            QVERIFY2(std::fabs(fit.modulus(p) - printed) <= 0.02,
                     qPrintable(QStringLiteral("p = %1 %, Cs = %2Cv: %3 against %4")
                                    .arg(rows[r][0]).arg(k).arg(fit.modulus(p)).arg(printed)));
        }
    }
}

void TestPearson3::exponentialCase_data()
{
    QTest::addColumn<double>("p");
    QTest::newRow("0.01 %") << 1e-4;
    QTest::newRow("1 %") << 0.01;
    QTest::newRow("50 %") << 0.5;
    QTest::newRow("99 %") << 0.99;
}

void TestPearson3::exponentialCase()
{
    // Cs = 2: a unit gamma of shape 1 is exponential, Φ_p = −ln p − 1.
    QFETCH(double, p);
    QVERIFY(std::fabs(Compilation::pearsonFrequencyFactor(p, 2) - (-std::log(p) - 1)) < 1e-10);
    // and the normal curve in the limit Cs → 0: Φ_{2.275 %} = 2.
    QVERIFY(std::fabs(Compilation::normalUpperQuantile(0.5 * std::erfc(2 / std::sqrt(2.0))) - 2) < 1e-9);
}

void TestPearson3::momentEstimates()
{
    // K = 0.5, 1, 1, 1.5, 1: Σ(K − 1)² = 0.5, Σ(K − 1)³ = 0 → Cv = √(0.5/4), Cs = 0.
    Compilation::PearsonIIIFit f = Compilation::fitPearsonMoments({5, 10, 10, 15, 10});
    QCOMPARE(f.mean, 10.0);
    QVERIFY(std::fabs(f.cv - std::sqrt(0.125)) < 1e-12);
    QVERIFY(std::fabs(f.cs) < 1e-12);
    f = Compilation::fitPearsonMoments({1, 1, 1, 1, 6});
    // x̄ = 2, K − 1 = −0.5 ×4, 2: Σ² = 5, Σ³ = 7.5; Cv = √(5/4), Cs = 7.5/(2·Cv³)
    QVERIFY(std::fabs(f.cv - std::sqrt(1.25)) < 1e-12);
    QVERIFY(std::fabs(f.cs - 7.5 / (2 * std::pow(1.25, 1.5))) < 1e-12);
}

void TestPearson3::curveFitRecoversItsCurve_data()
{
    QTest::addColumn<double>("cv");
    QTest::addColumn<double>("cs");
    QTest::addColumn<double>("ratio"); // 0: Cs free
    QTest::newRow("Cv 0.3, Cs 1.05 free") << 0.3 << 1.05 << 0.0;
    QTest::newRow("Cv 0.5, Cs 2.1 free") << 0.5 << 2.1 << 0.0;
    QTest::newRow("Cv 0.35, Cs = 3.5Cv") << 0.35 << 1.225 << 3.5;
}

void TestPearson3::curveFitRecoversItsCurve()
{
    QFETCH(double, cv);
    QFETCH(double, cs);
    QFETCH(double, ratio);
    // Points placed exactly on a curve at the Weibull positions of 30 years. Curve
    // fitting holds the sample's mean, which is not the curve's, so it lands near the
    // curve, and no nearby (Cv, Cs) lies closer to the points.
    Compilation::PearsonIIIFit truth;
    truth.mean = 1.8;
    truth.cv = cv;
    truth.cs = cs;
    QList<double> sample;
    for (int m = 1; m <= 30; ++m)
        sample.append(truth.atExceedance(m / 31.0));
    const Compilation::PearsonIIIFit fit =
        Compilation::fitPearsonCurve(sample, Compilation::PlottingPosition::Weibull, ratio);
    const QString got = QStringLiteral("Cv %1 Cs %2").arg(fit.cv).arg(fit.cs);
    QVERIFY2(std::fabs(fit.cv - cv) < 0.02 && std::fabs(fit.cs - cs) < 0.1, qPrintable(got));
    auto deviation = [&](double dcv, double dcs) {
        Compilation::PearsonIIIFit f = fit;
        f.cv += dcv;
        f.cs = ratio > 0 ? ratio * f.cv : f.cs + dcs;
        double s = 0;
        for (int m = 1; m <= 30; ++m)
            s += std::pow(f.atExceedance(m / 31.0) - sample[m - 1], 2);
        return s;
    };
    const double at = deviation(0, 0);
    for (double dcv : {-0.005, 0.0, 0.005})
        for (double dcs : {-0.02, 0.0, 0.02})
            QVERIFY2(deviation(dcv, dcs) >= at, qPrintable(got));
    if (ratio > 0)
        QCOMPARE(fit.cs, ratio * fit.cv);
}

QTEST_GUILESS_MAIN(TestPearson3)
#include "tst_pearson3.moc"
