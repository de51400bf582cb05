// Fitting the total formula i = A1(1 + C·lg P)/(t + b)^n to the 8 × 11 P–i–t table of
// the standard (goal: at most 50 ms), and one duration's Pearson III curve fitting.
#include "design/FormulaCompilation.h"
#include "design/FormulaFit.h"
#include "design/PearsonIII.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace Compilation;

static PitTable standardTable()
{
    PitTable t;
    t.periods = standardPeriods();
    t.durations = standardDurations();
    for (double P : t.periods) {
        QList<double> row;
        for (double d : t.durations) // a formula with a little disturbance, as a frequency analysis gives
            row.append(12.3 * (1 + 0.67 * std::log10(P)) / std::pow(d + 9.7, 0.72) * (1 + 0.01 * std::sin(P * d)));
        t.intensity.append(row);
    }
    return t;
}

static void BM_FitTotalFormula(benchmark::State &state)
{
    const PitTable t = standardTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(fitTotalFormula(t));
}
BENCHMARK(BM_FitTotalFormula)->Unit(benchmark::kMillisecond);

static void BM_PearsonCurveFit30Years(benchmark::State &state)
{
    QList<double> sample;
    for (int m = 1; m <= 30; ++m)
        sample.append(1.5 - 0.3 * std::log(m / 31.0));
    for (auto _ : state)
        benchmark::DoNotOptimize(fitPearsonCurve(sample, PlottingPosition::Weibull));
}
BENCHMARK(BM_PearsonCurveFit30Years)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
