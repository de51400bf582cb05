// Cost of one recalculation as a key release in an input edit triggers it (inputs read,
// autocity query, route, composition, evaluation, sizing of the riser and the discharge
// pipe), and of the expression evaluator against the same formula written in C++.
#include "PluvixConfig.h"
#include "calc/StormCalcCore.h"
#include "calc/CalcDriver.h"
#include "calc/CityFormulaList.h"
#include "formulas/Evaluator.h"
#include "calc/CalcModes.h"
#include "calc/RoofSizing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

StormCalcCore &session()
{
    static StormCalcCore core;
    if (!core.db.isOpen()
        && core.openDatabase(QStringLiteral(PLUVIX_SHIPPED_DB), QByteArray(PLUVIX_DB_KEY))
               != FormulaDatabase::OpenResult::Ok)
        std::abort();
    return core;
}

CityFormulaView selectCity(StormCalcCore &core, const QString &province, const QString &city)
{
    core.LoadCities(province);
    return LoadCityFormulas(core, province, city, false);
}

CalcInputTexts modeOne(const QString &province, const QString &city)
{
    CalcInputTexts in = DefaultInputTexts(1);
    in.material = QStringLiteral("PVC-U建筑排水管");
    in.province = province;
    in.city = city;
    return in;
}

void recalculate(benchmark::State &state, const QString &province, const QString &city)
{
    StormCalcCore &core = session();
    const CityFormulaView view = selectCity(core, province, city);
    CalcInputTexts in = modeOne(province, city);
    CalcRequest request;
    request.selectedFormula = view.items.isEmpty() ? -1 : view.items.first().formulaIndex;
    AttachSizing(request, core, FixedColumnWidth); // the riser and discharge pipe of mode 1
    int key = 0;
    for (auto _ : state) {
        in.stormTime = QString::number(5 + key++ % 100); // the user typing a new duration
        if (ReadCalcInputs(core.AllData, in))
            state.SkipWithError("input rejected");
        const CalcOutcome out = RunCalculation(core, request);
        if (!out.computed)
            state.SkipWithError("nothing computed");
        benchmark::DoNotOptimize(out.q_LSha);
    }
}

// A city whose formula the user picks: one style-one formula.
void BM_RecalculateUserFormula(benchmark::State &state) { recalculate(state, QStringLiteral("北京"), QStringLiteral("北京")); }
BENCHMARK(BM_RecalculateUserFormula);

// A city chosen by P and t whose formulas carry interval variables.
void BM_RecalculateIntervalRoute(benchmark::State &state) { recalculate(state, QStringLiteral("广东"), QStringLiteral("从化")); }
BENCHMARK(BM_RecalculateIntervalRoute);

const QString Expression = QStringLiteral("2011*(1+0.811*(10g5))/(10+8)^(0.711)");

double closedForm(double P, double t) { return 2011 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711); }

void BM_EvaluatorCalc(benchmark::State &state)
{
    for (auto _ : state) {
        const TFormula f;
        benchmark::DoNotOptimize(f.Calc(Expression));
    }
}
BENCHMARK(BM_EvaluatorCalc);

void BM_ClosedForm(benchmark::State &state)
{
    double P = 5, t = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(closedForm(P, t));
    }
}
BENCHMARK(BM_ClosedForm);

// Both in one run, reporting how many times slower the evaluator is ("ratio").
void BM_EvaluatorOverClosedForm(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration evaluator{}, closed{};
    double P = 5, t = 10;
    constexpr int ClosedRepeats = 1000; // one closed form is too short to time alone
    for (auto _ : state) {
        auto start = Clock::now();
        const TFormula f;
        benchmark::DoNotOptimize(f.Calc(Expression));
        evaluator += Clock::now() - start;

        start = Clock::now();
        for (int i = 0; i < ClosedRepeats; ++i) {
            benchmark::DoNotOptimize(P);
            benchmark::DoNotOptimize(closedForm(P, t));
        }
        closed += Clock::now() - start;
    }
    const double n = double(state.iterations());
    const double evaluatorNs = std::chrono::duration<double, std::nano>(evaluator).count() / n;
    const double closedNs = std::chrono::duration<double, std::nano>(closed).count() / n / ClosedRepeats;
    state.counters["evaluator_ns"] = evaluatorNs;
    state.counters["closed_form_ns"] = closedNs;
    state.counters["ratio"] = evaluatorNs / closedNs;
}
BENCHMARK(BM_EvaluatorOverClosedForm);

} // namespace

BENCHMARK_MAIN();
