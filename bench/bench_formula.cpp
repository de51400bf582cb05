// Cost of the evaluation path: one evaluation of a storm formula compiled once against
// the same formula written in C++ (the closed form) and against the text path; one
// evaluation as the sweep and the network calculation run it (the whole driver in mode
// 4); one recalculation as a key release in an input edit triggers it (inputs read,
// route, composition, evaluation, sizing of the riser and the discharge pipe); and the
// sweep of the whole shipped database.
//
// The closed form is the baseline of the ratios, so it runs with the vector registers in
// a clean state: their upper halves cleared before it (on x86-64 with AVX), as string
// routines and hashing elsewhere in the program may leave them dirty, which on some
// processors slows the pow and log that follow.
#include "PluvixConfig.h"
#include "calc/CalcDriver.h"
#include "calc/CalcModes.h"
#include "calc/CityFormulaList.h"
#include "calc/RoofSizing.h"
#include "calc/StormCalcCore.h"
#include "calc/Sweep.h"
#include "formulas/CompiledExpression.h"
#include "formulas/Intensity.h"
#include "model/FormulaObject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#elif defined(_MSC_VER) && defined(_M_X64)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
__attribute__((target("avx"))) void zeroUpper() { _mm256_zeroupper(); }
bool canZeroUpper()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#elif defined(_MSC_VER) && defined(_M_X64)
void zeroUpper() { _mm256_zeroupper(); }
bool canZeroUpper()
{
    int info[4] = {};
    __cpuid(info, 1);
    return (info[2] & (1 << 27)) && (info[2] & (1 << 28)) && (_xgetbv(0) & 6) == 6;
}
#else
void zeroUpper() {}
bool canZeroUpper() { return false; }
#endif

void cleanVectorState()
{
    static const bool can = canZeroUpper();
    if (can)
        zeroUpper();
}

double closedForm(double P, double t) { return 2001 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711); }

// The shipped style-one formula of 北京, composed as the program composes it.
TFormulaObject beijing()
{
    TFormulaObject f;
    f.Formula_Type = FormulaBits::SymbolQ | FormulaBits::UnitLsha | FormulaBits::NumeratorAC | FormulaBits::LogBase10;
    f.a1 = QStringLiteral("2001");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");
    ComposeFormula(f);
    return f;
}

const CompiledExpression &compiled()
{
    static const CompiledExpression e = CompiledExpression::compileFormula(beijing().A_计算公式);
    return e;
}

// The points of a design sweep: P of the usual periods, t 1…120 minutes.
struct Point {
    double P, t;
};

const std::vector<Point> &points()
{
    static const std::vector<Point> all = [] {
        std::vector<Point> v;
        for (const double P : {1.0, 2.0, 3.0, 5.0, 10.0, 20.0, 50.0})
            for (int t = 1; t <= 120; ++t)
                v.push_back({P, double(t)});
        return v;
    }();
    return all;
}

void BM_ClosedForm(benchmark::State &state)
{
    const std::vector<Point> &pts = points();
    std::size_t i = 0;
    cleanVectorState();
    for (auto _ : state) {
        const Point &p = pts[i];
        i = i + 1 == pts.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(closedForm(p.P, p.t));
    }
}
// First, before anything has touched Qt's strings or hashing.
BENCHMARK(BM_ClosedForm);

void BM_Compiled(benchmark::State &state)
{
    const CompiledExpression &e = compiled();
    const std::vector<Point> &pts = points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point &p = pts[i];
        i = i + 1 == pts.size() ? 0 : i + 1;
        benchmark::DoNotOptimize(e.evaluate(p.P, p.t));
    }
}
BENCHMARK(BM_Compiled);

// A P and t with fractions, the same each time: their read-back values come from the
// cache after the first evaluation.
void BM_CompiledFractions(benchmark::State &state)
{
    const CompiledExpression &e = compiled();
    double P = 2.5, t = 7.25;
    for (auto _ : state) {
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(e.evaluate(P, t));
    }
}
BENCHMARK(BM_CompiledFractions);

// Compilation itself, paid once per formula when a city's list is loaded.
void BM_Compile(benchmark::State &state)
{
    const QString text = beijing().A_计算公式;
    for (auto _ : state)
        benchmark::DoNotOptimize(CompiledExpression::compileFormula(text));
}
BENCHMARK(BM_Compile);

// The text path the compiled expression replaces.
void BM_TextPath(benchmark::State &state)
{
    const TFormulaObject f = beijing();
    const std::vector<Point> &pts = points();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point &p = pts[i];
        i = i + 1 == pts.size() ? 0 : i + 1;
        TFormulaObject g = f;
        benchmark::DoNotOptimize(EvaluateIntensity(g, p.P, p.t));
    }
}
BENCHMARK(BM_TextPath);

// evaluate(P, t) and the closed form over the same points in one run, reporting both
// times per evaluation and how many times slower evaluate is ("ratio"). Each pass of the
// closed form starts from a clean vector state.
template <class Evaluate>
void RatioOverClosedForm(benchmark::State &state, const char *name, Evaluate evaluate)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<Point> &pts = points();
    Clock::duration evaluateTime{}, closedTime{};
    for (auto _ : state) {
        cleanVectorState();
        auto start = Clock::now();
        for (const Point &p : pts)
            benchmark::DoNotOptimize(closedForm(p.P, p.t));
        closedTime += Clock::now() - start;

        start = Clock::now();
        for (const Point &p : pts)
            benchmark::DoNotOptimize(evaluate(p.P, p.t));
        evaluateTime += Clock::now() - start;
    }
    const double n = double(state.iterations()) * double(pts.size());
    const double evaluateNs = std::chrono::duration<double, std::nano>(evaluateTime).count() / n;
    const double closedNs = std::chrono::duration<double, std::nano>(closedTime).count() / n;
    state.counters[name] = evaluateNs;
    state.counters["closed_form_ns"] = closedNs;
    state.counters["ratio"] = evaluateNs / closedNs;
}

void BM_CompiledOverClosedForm(benchmark::State &state)
{
    const CompiledExpression &e = compiled();
    RatioOverClosedForm(state, "compiled_ns", [&e](double P, double t) { return e.evaluate(P, t); });
}
BENCHMARK(BM_CompiledOverClosedForm);

// ---- The driver ------------------------------------------------------------------

StormCalcCore &session()
{
    static StormCalcCore core;
    if (!core.database().isOpen()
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
        if (ReadCalcInputs(core.allData(), in))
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

// One evaluation as the sweep runs it: the whole driver in mode 4 (no sizing, no book
// shown) for a city whose formula the user picks, against the closed form of the same
// formula over the same points ("ratio").
void BM_SweepEvaluationOverClosedForm(benchmark::State &state)
{
    StormCalcCore &core = session();
    const CityFormulaView view = selectCity(core, QStringLiteral("北京"), QStringLiteral("北京"));
    CalcRequest request;
    request.mode = 4;
    request.selectedFormula = view.items.isEmpty() ? -1 : view.items.first().formulaIndex;
    TAllData &d = core.allData();
    d.Province = QStringLiteral("北京");
    d.City = QStringLiteral("北京");
    d.A_流量校正系数 = 1;
    d.A_管道数量 = 1;
    d.A_汇水面积 = 1;
    d.A_综合径流系数 = 1;
    RatioOverClosedForm(state, "evaluation_ns", [&](double P, double t) {
        d.A_重现期 = P;
        d.A_降雨历时 = t;
        d.A_地面集水时间t1 = t;
        const CalcOutcome out = RunCalculation(core, request);
        if (!out.computed)
            state.SkipWithError("nothing computed");
        return out.q_LSha;
    });
}
BENCHMARK(BM_SweepEvaluationOverClosedForm);

// The sweep of the shipped database as `pluvix-cli sweep` runs it (every formula of every
// place, P 1…20 and 25…50, t 1…120), in CPU time.
void BM_SweepShippedDatabase(benchmark::State &state)
{
    StormCalcCore &core = session();
    for (auto _ : state) {
        core.LoadProvinces();
        const SweepResult result = RunSweep(core);
        if (!result.errors.isEmpty())
            state.SkipWithError("the sweep found errors");
        state.counters["evaluations"] = double(result.evaluations);
    }
}
BENCHMARK(BM_SweepShippedDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
