#include "hydraulics/Hydraulics.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

bool near(double actual, double expected, double tolerance) { return std::abs(actual - expected) <= tolerance; }

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

PipeCatalogueEntry entry(const QStringList &diameters, const QStringList &inner, double n,
                         const QString &type = QStringLiteral("塑料管"))
{
    PipeCatalogueEntry e;
    e.name = QStringLiteral("试验管");
    e.diameters = diameters;
    e.innerDiameters = inner;
    e.prefix = QStringLiteral("dn");
    e.roughness = n;
    e.pipeType = type;
    return e;
}

double pipeQ(double D, double f, double S, double n)
{
    FlowSection s;
    if (!CalcCircularPipeFlow(D, f, S, n, s))
        return std::nan("");
    return s.Q;
}

struct DitchCase {
    bool open;
    double m, I, n, b, flow;
};

} // namespace

Q_DECLARE_METATYPE(HydraulicFailure)
Q_DECLARE_METATYPE(PipeCatalogueEntry)

class TestHydraulics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void circularPipe_data();
    void circularPipe();
    void ditchSection_data();
    void ditchSection();
    void faultsKeepLaterOutputs();
    void ditchDepthExamples_data();
    void ditchDepthExamples();
    void ditchDepthGrid();
    void ditchDepthEqualsStepwiseSearch();
    void chooseDiameter_data();
    void chooseDiameter();
    void pipeCapacity_data();
    void pipeCapacity();
    void pipeSlope_data();
    void pipeSlope();
};

void TestHydraulics::circularPipe_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("A");
    QTest::addColumn<double>("chi");
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("V");
    QTest::addColumn<double>("Q");
    // D 200 mm, S 10 ‰, n 0.013. Half full has the radius d/4 of the full pipe, hence
    // the same velocity and half the flow; 0.8 full has a larger radius.
    QTest::newRow("full") << 1.0 << 0.0314159 << 0.628319 << 0.05 << 1.04401 << 0.0327984;
    QTest::newRow("half") << 0.5 << 0.0157080 << 0.314159 << 0.05 << 1.04401 << 0.0163992;
    QTest::newRow("0.8") << 0.8 << 0.0269430 << 0.442859 << 0.0608387 << 1.18990 << 0.0320594;
}

void TestHydraulics::circularPipe()
{
    QFETCH(double, f);
    QFETCH(double, A);
    QFETCH(double, chi);
    QFETCH(double, R);
    QFETCH(double, V);
    QFETCH(double, Q);
    FlowSection s;
    QVERIFY(CalcCircularPipeFlow(200, f, 10, 0.013, s));
    QVERIFY(near(s.A, A, 1e-7));
    QVERIFY(near(s.chi, chi, 1e-6));
    QVERIFY(near(s.R, R, 1e-7));
    QVERIFY(near(s.V, V, 1e-5));
    QVERIFY(near(s.Q, Q, 1e-7));
}

void TestHydraulics::ditchSection_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("chi");
    QTest::addColumn<double>("R");
    QTest::addColumn<double>("V");
    QTest::addColumn<double>("Qls");
    // b 0.4 m, h 0.2 m, n 0.013, I 0.005.
    QTest::newRow("rectangular open") << true << 0.0 << 0.8 << 0.1 << 1.17186 << 93.75;
    QTest::newRow("rectangular covered") << false << 0.0 << 1.2 << 0.0666667 << 0.89430 << 71.54;
    // m 2: A = (0.4 + 0.4)·0.2 = 0.16; open χ = 0.4 + 0.4·√5, covered adds 0.4 + 0.8.
    QTest::newRow("trapezoid open") << true << 2.0 << 1.294427 << 0.123607 << 1.34970 << 215.95;
    QTest::newRow("trapezoid covered") << false << 2.0 << 2.494427 << 0.0641430 << 0.87158 << 139.45;
}

void TestHydraulics::ditchSection()
{
    QFETCH(bool, open);
    QFETCH(double, chi);
    QFETCH(double, R);
    QFETCH(double, V);
    QFETCH(double, Qls);
    QFETCH(double, m);
    FlowSection s;
    QVERIFY(CalcDitchFlow(open, m, 0.005, 0.013, 0.2, 0.4, s));
    QVERIFY(near(s.A, (m * 0.2 + 0.4) * 0.2, 1e-12));
    QVERIFY(near(s.chi, chi, 1e-6));
    QVERIFY(near(s.R, R, 1e-6));
    QVERIFY(near(s.V, V, 1e-5));
    QVERIFY(near(s.Q * 1000, Qls, 0.005));
}

void TestHydraulics::faultsKeepLaterOutputs()
{
    // Roughness 0: A, χ and R are written, V and Q keep what the caller had.
    FlowSection s{9, 9, 9, 9, 9};
    QVERIFY(!CalcCircularPipeFlow(200, 1, 10, 0, s));
    QVERIFY(near(s.R, 0.05, 1e-12));
    QCOMPARE(s.V, 9.0);
    QCOMPARE(s.Q, 9.0);

    FlowSection t{9, 9, 9, 9, 9};
    QVERIFY(!CalcCircularPipeFlow(0, 1, 10, 0.013, t));   // zero diameter: R = 0/0
    QCOMPARE(t.A, 0.0);
    QCOMPARE(t.R, 9.0);
    QVERIFY(!CalcCircularPipeFlow(200, 1.5, 10, 0.013, t)); // fuller than full
    QVERIFY(!CalcCircularPipeFlow(200, 1, -10, 0.013, t));  // negative slope
    QVERIFY(!CalcDitchFlow(true, 0, 0.005, 0.013, 0.2, -0.4, t)); // χ = 0
    QVERIFY(!CalcDitchFlow(true, 0, 0.005, 0, 0.2, 0.4, t));

    // A slope of 0 is no fault: nothing flows.
    FlowSection u;
    QVERIFY(CalcCircularPipeFlow(200, 1, 0, 0.013, u));
    QCOMPARE(u.Q, 0.0);
}

void TestHydraulics::ditchDepthExamples_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<double>("m");
    QTest::addColumn<double>("flow");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("V");
    // b 0.4 m, n 0.013, I 0.005.
    QTest::newRow("rectangular open 10 L/s") << true << 0.0 << 10.0 << 0.043 << 0.59;
    QTest::newRow("trapezoid open 10 L/s") << true << 2.0 << 10.0 << 0.039 << 0.55;
    FlowSection at200;
    CalcDitchFlow(false, 0, 0.005, 0.013, HydraulicsDetail::DitchDepthAtStep(200), 0.4, at200);
    QTest::newRow("exactly the capacity at 0.2 m") << false << 0.0 << at200.Q * 1000 << 0.2 << 0.89;
}

void TestHydraulics::ditchDepthExamples()
{
    QFETCH(double, h);
    QFETCH(double, V);
    QFETCH(double, flow);
    QFETCH(bool, open);
    QFETCH(double, m);
    const DitchDepthResult r = FindDitchDepth(open, m, 0.005, 0.013, 0.4, flow);
    QVERIFY(r.ok);
    QVERIFY(near(r.h, h, 1e-9));
    QVERIFY(near(r.V, V, 0.005));
    // The flow returned is the capacity at the depth found, not the flow asked for.
    QVERIFY(r.Q >= flow);
    FlowSection below;
    QVERIFY(CalcDitchFlow(open, m, 0.005, 0.013, r.h - 0.001, 0.4, below));
    QVERIFY(below.Q * 1000 < flow);
}

void TestHydraulics::ditchDepthGrid()
{
    // The depth after k steps is the k-fold sum of 0.001, which drifts away from k/1000.
    QList<int> probes{0, 1, 2, 1023, 1024, 1025, 4095, 4096, 123457, 999423, 999424, 999999, 1000000};
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i)
        probes << int(rng() % 1000001);
    std::sort(probes.begin(), probes.end());
    double h = 0;
    int k = 0;
    bool drifted = false;
    for (int probe : probes) {
        for (; k < probe; ++k)
            h = h + 0.001;
        QCOMPARE(bits(HydraulicsDetail::DitchDepthAtStep(probe)), bits(h));
        drifted = drifted || h != probe / 1000.0;
    }
    QVERIFY(drifted);

    // Flows of 0 or less need no depth; a flow nothing carries fails with zeros.
    DitchDepthResult none = FindDitchDepth(true, 0, 0.005, 0.013, 0.4, 0);
    QVERIFY(none.ok);
    QCOMPARE(none.h, 0.0);
    none = FindDitchDepth(true, 0, 0.005, 0.013, 0.4, -5);
    QVERIFY(none.ok);
    const DitchDepthResult deep = FindDitchDepth(true, 0, 0.005, 0.013, 0.4, 1e9);
    QVERIFY(!deep.ok);
    QCOMPARE(deep.failure, HydraulicFailure::NotReached);
    QCOMPARE(deep.h + deep.V + deep.Q, 0.0);
    const DitchDepthResult flat = FindDitchDepth(true, 0, 0, 0.013, 0.4, 1);
    QCOMPARE(flat.failure, HydraulicFailure::NotReached);
    // Roughness 0 fails at once with its own reason instead of running a million steps.
    const DitchDepthResult rough = FindDitchDepth(true, 0, 0.005, 0, 0.4, 10);
    QVERIFY(!rough.ok);
    QCOMPARE(rough.failure, HydraulicFailure::EvaluationFailed);
    QVERIFY(!rough.error.isEmpty());
    QCOMPARE(FindDitchDepth(true, 0, 0.005, 0.013, 0.4, std::nan("")).failure, HydraulicFailure::BadFlow);
}

void TestHydraulics::ditchDepthEqualsStepwiseSearch()
{
    std::mt19937_64 rng(20240611);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto logUniform = [&](double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); };

    QList<DitchCase> cases;
    for (int i = 0; i < 400; ++i) {
        DitchCase c;
        c.open = rng() % 2;
        c.m = rng() % 2 ? 0 : uniform(0.05, 4);
        c.b = (c.m > 0 && rng() % 5 == 0) ? 0 : logUniform(0.05, 10);
        c.n = uniform(0.008, 0.05);
        c.I = logUniform(1e-5, 0.2);
        // Aim at a depth: shallow for most, down to 1000 m for some, beyond for a few.
        const int kind = i % 20;
        const double depth = kind == 0 ? logUniform(200, 1000) : kind == 1 ? 1000.5 : logUniform(0.001, 20);
        const int k = std::min(int(depth * 1000), HydraulicsDetail::kDitchDepthSteps);
        FlowSection s;
        CalcDitchFlow(c.open, c.m, c.I, c.n, HydraulicsDetail::DitchDepthAtStep(std::max(k, 1)), c.b, s);
        // Exactly a grid capacity, one unit either side of it, or somewhere between.
        const double exact = s.Q * 1000;
        switch (i % 4) {
        case 0: c.flow = exact; break;
        case 1: c.flow = std::nextafter(exact, 0.0); break;
        case 2: c.flow = std::nextafter(exact, 1e300); break;
        default: c.flow = exact * uniform(0.999, 1.001); break;
        }
        if (kind == 1)
            c.flow = exact * 1.01; // past the deepest step
        cases << c;
    }
    // Extremes of the section and cases outside the bisection's bounds.
    cases << DitchCase{true, 0, 0.005, 0.013, 1e5, 1e6} << DitchCase{false, 1e3, 1e-8, 1e-3, 0, 50}
          << DitchCase{true, 0, 0, 0.013, 0.4, 10}        // no slope: nothing flows
          << DitchCase{true, 0, 0.005, -0.013, 0.4, 10}   // negative roughness
          << DitchCase{true, -0.5, 0.005, 0.013, 0.4, 10} // negative side slope
          << DitchCase{true, 0, 0.005, 0.013, 0, 10}      // no section
          << DitchCase{false, 0, 0.005, 0, 0.4, 10};      // roughness 0

    int found = 0, notReached = 0;
    for (const DitchCase &c : cases) {
        const DitchDepthResult fast = FindDitchDepth(c.open, c.m, c.I, c.n, c.b, c.flow);
        const DitchDepthResult plain = HydraulicsDetail::FindDitchDepthStepwise(c.open, c.m, c.I, c.n, c.b, c.flow);
        const QByteArray where = QStringLiteral("open %1 m %2 I %3 n %4 b %5 flow %6")
                                     .arg(c.open).arg(c.m, 0, 'g', 17).arg(c.I, 0, 'g', 17).arg(c.n, 0, 'g', 17)
                                     .arg(c.b, 0, 'g', 17).arg(c.flow, 0, 'g', 17).toUtf8();
        QVERIFY2(fast.ok == plain.ok && fast.failure == plain.failure, where.constData());
        QVERIFY2(bits(fast.h) == bits(plain.h), where.constData());
        QVERIFY2(bits(fast.V) == bits(plain.V), where.constData());
        QVERIFY2(bits(fast.Q) == bits(plain.Q), where.constData());
        found += fast.ok;
        notReached += fast.failure == HydraulicFailure::NotReached;
    }
    // The sample covers both outcomes well.
    QVERIFY(found > 300);
    QVERIFY(notReached >= 20);
}

void TestHydraulics::chooseDiameter_data()
{
    QTest::addColumn<PipeCatalogueEntry>("pipe");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<double>("flow");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<HydraulicFailure>("failure");
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("calcD");

    const PipeCatalogueEntry sorted = entry({"75", "110", "160", "200"}, {"70.4", "103.6", "152", "190.2"}, 0.009);
    const PipeCatalogueEntry unsorted = entry({"200", "110", "160"}, {"190.2", "103.6", "152"}, 0.009);
    const double q110 = pipeQ(110, 1, 10, 0.009);
    const double q103 = pipeQ(103.6, 1, 10, 0.009);
    QTest::newRow("smallest that fits") << sorted << false << q110 << true << HydraulicFailure::None << 110.0 << 110.0;
    // By inner diameter 110 carries less than q110 and the next size is chosen; the
    // nominal diameter is still the one reported.
    QTest::newRow("by inner") << sorted << true << q110 << true << HydraulicFailure::None << 160.0 << 152.0;
    QTest::newRow("by inner exact") << sorted << true << q103 << true << HydraulicFailure::None << 110.0 << 103.6;
    // Stored order is the search order: 200 comes first and fits.
    QTest::newRow("stored order") << unsorted << false << q110 << true << HydraulicFailure::None << 200.0 << 200.0;
    QTest::newRow("too much") << sorted << false << 10.0 << false << HydraulicFailure::NotReached << 200.0 << 200.0;
    QTest::newRow("no diameters") << entry({}, {}, 0.009) << false << 0.001 << false << HydraulicFailure::NoDiameters
                                  << 0.0 << 0.0;
    QTest::newRow("roughness 0") << entry({"110"}, {"103.6"}, 0) << false << 0.001 << false
                                 << HydraulicFailure::BadRoughness << 0.0 << 0.0;
    QTest::newRow("trailing separator, fits before") << entry({"110", "160", ""}, {"103.6", "152", ""}, 0.009) << false
                                                     << q110 << true << HydraulicFailure::None << 110.0 << 110.0;
    QTest::newRow("trailing separator, reached") << entry({"110", "160", ""}, {"103.6", "152", ""}, 0.009) << false
                                                 << 10.0 << false << HydraulicFailure::BadCatalogueItem << 160.0
                                                 << 160.0;
    QTest::newRow("inner list too short") << entry({"110", "160"}, {"103.6"}, 0.009) << false << 10.0 << false
                                          << HydraulicFailure::BadCatalogueItem << 110.0 << 110.0;
    QTest::newRow("zero diameter") << entry({"0", "110"}, {"0", "103.6"}, 0.009) << false << 0.001 << false
                                   << HydraulicFailure::EvaluationFailed << 0.0 << 0.0;
}

void TestHydraulics::chooseDiameter()
{
    QFETCH(bool, byInner);
    QFETCH(PipeCatalogueEntry, pipe);
    QFETCH(double, flow);
    QFETCH(bool, ok);
    const PipeResult r = ChoosePipeDiameter(pipe, byInner, 10, 1, flow);
    QCOMPARE(r.ok, ok);
    QTEST(r.failure, "failure");
    QTEST(r.D, "D");
    QTEST(r.calcD, "calcD");
    QCOMPARE(r.prefix, QString("dn"));
    QCOMPARE(r.error.isEmpty(), ok);
    if (ok) {
        QVERIFY(r.Q >= flow);
        QCOMPARE(r.Q, pipeQ(r.calcD, 1, 10, 0.009));
    }
}

void TestHydraulics::pipeCapacity_data()
{
    QTest::addColumn<double>("D");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<HydraulicFailure>("failure");
    QTest::addColumn<double>("calcD");
    QTest::newRow("nominal") << 160.0 << false << HydraulicFailure::None << 160.0;
    QTest::newRow("inner") << 160.0 << true << HydraulicFailure::None << 152.0;
    QTest::newRow("not listed") << 150.0 << false << HydraulicFailure::DiameterNotFound << 0.0;
}

void TestHydraulics::pipeCapacity()
{
    QFETCH(bool, byInner);
    const PipeCatalogueEntry pipe = entry({"110", "160", "200"}, {"103.6", "152", "190.2"}, 0.009);
    QFETCH(double, D);
    QFETCH(HydraulicFailure, failure);
    const PipeResult r = CalcPipeCapacity(pipe, byInner, D, 5, 0.8);
    QCOMPARE(r.ok, failure == HydraulicFailure::None);
    QCOMPARE(r.failure, failure);
    QTEST(r.calcD, "calcD");
    if (r.ok)
        QCOMPARE(r.Q, pipeQ(r.calcD, 0.8, 5, 0.009));
    // A material with roughness 0 has no capacity.
    QCOMPARE(CalcPipeCapacity(entry({"160"}, {"152"}, 0), false, 160, 5, 1).failure, HydraulicFailure::BadRoughness);
}

void TestHydraulics::pipeSlope_data()
{
    QTest::addColumn<PipeCatalogueEntry>("pipe");
    QTest::addColumn<double>("D");
    QTest::addColumn<double>("flow");
    QTest::addColumn<HydraulicFailure>("failure");
    QTest::addColumn<double>("usedD");
    // dn75 by nominal diameter with n 0.009 passes 5 m/s at about 0.0221 m³/s and
    // 10 m/s at about 0.0442 m³/s; 0.025 m³/s needs about 5.7 m/s.
    const QStringList d{"75", "110", "160"};
    QTest::newRow("plastic within 5 m/s") << entry(d, d, 0.009) << 75.0 << 0.015 << HydraulicFailure::None << 75.0;
    QTest::newRow("plastic over 5 m/s") << entry(d, d, 0.009) << 75.0 << 0.025 << HydraulicFailure::VelocityLimit
                                        << 75.0;
    QTest::newRow("cast iron up to 10 m/s") << entry(d, d, 0.009, "铸铁管") << 75.0 << 0.025 << HydraulicFailure::None
                                            << 75.0;
    QTest::newRow("steel over 10 m/s") << entry(d, d, 0.009, "钢管") << 75.0 << 0.05
                                       << HydraulicFailure::VelocityLimit << 75.0;
    QTest::newRow("already at 2 per mille") << entry(d, d, 0.009) << 160.0 << 0.001 << HydraulicFailure::None << 160.0;
    QTest::newRow("diameter not listed uses the last") << entry(d, d, 0.009) << 90.0 << 0.015
                                                       << HydraulicFailure::None << 160.0;
    // Never a "success" at 10002 per mille.
    QTest::newRow("no diameters") << entry({}, {}, 0.009) << 75.0 << 0.015 << HydraulicFailure::NoDiameters << 0.0;
    QTest::newRow("roughness 0") << entry(d, d, 0) << 75.0 << 0.015 << HydraulicFailure::BadRoughness << 75.0;
    QTest::newRow("slope steps run out") << entry(d, d, 100) << 160.0 << 0.05 << HydraulicFailure::SlopeLimit << 160.0;
}

void TestHydraulics::pipeSlope()
{
    QFETCH(double, D);
    QFETCH(PipeCatalogueEntry, pipe);
    QFETCH(double, flow);
    QFETCH(HydraulicFailure, failure);
    const PipeResult r = FindPipeSlope(pipe, false, D, 1, flow);
    QCOMPARE(r.failure, failure);
    QCOMPARE(r.ok, failure == HydraulicFailure::None);
    QTEST(r.D, "usedD");
    const double limit = pipe.pipeType == QStringLiteral("塑料管") ? 5 : 10;
    if (r.ok) {
        // The smallest whole slope from 2 per mille up that carries the flow.
        QCOMPARE(r.S, std::round(r.S));
        QVERIFY(r.Q >= flow);
        QVERIFY(r.V <= limit);
        if (r.S > 2)
            QVERIFY(pipeQ(r.calcD, 1, r.S - 1, pipe.roughness) < flow);
    } else if (failure == HydraulicFailure::VelocityLimit) {
        // Stopped at the first step past the limit, before the flow was reached.
        QVERIFY(r.V > limit);
        FlowSection before;
        QVERIFY(CalcCircularPipeFlow(r.calcD, 1, r.S - 1, pipe.roughness, before));
        QVERIFY(before.V <= limit);
        QVERIFY(before.Q < flow);
    } else if (failure == HydraulicFailure::SlopeLimit) {
        QCOMPARE(r.S, 10001.0);
        QVERIFY(r.Q < flow);
    }
    QVERIFY(r.ok || !r.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestHydraulics)
#include "tst_Hydraulics.moc"
