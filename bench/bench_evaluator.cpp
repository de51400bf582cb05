// Cost of one evaluation of a storm formula compiled once, against the same formula
// written in C++ and against the text path (P and t written into the text, then read).
// The formula is the shipped style-one formula q = 2001(1 + 0.811 lg P)/(t + 8)^0.711,
// composed as the program composes it.
//
// The closed form is the baseline of the ratio, so it runs with the vector registers in
// a clean state: their upper halves cleared before it (on x86-64 with AVX), as string
// routines and hashing elsewhere in the program may leave them dirty, which on some
// processors slows the pow and log that follow.
#include "formulas/CompiledExpression.h"
#include "formulas/Intensity.h"
#include "model/FormulaObject.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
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

// Both over the same sweep in one run, reporting how many times slower the compiled
// expression is than the closed form ("ratio"). Each sweep of the closed form starts
// from a clean vector state.
void BM_CompiledOverClosedForm(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const CompiledExpression &e = compiled();
    const std::vector<Point> &pts = points();
    Clock::duration compiledTime{}, closedTime{};
    for (auto _ : state) {
        cleanVectorState();
        auto start = Clock::now();
        for (const Point &p : pts)
            benchmark::DoNotOptimize(closedForm(p.P, p.t));
        closedTime += Clock::now() - start;

        start = Clock::now();
        for (const Point &p : pts)
            benchmark::DoNotOptimize(e.evaluate(p.P, p.t));
        compiledTime += Clock::now() - start;
    }
    const double n = double(state.iterations()) * double(pts.size());
    const double compiledNs = std::chrono::duration<double, std::nano>(compiledTime).count() / n;
    const double closedNs = std::chrono::duration<double, std::nano>(closedTime).count() / n;
    state.counters["compiled_ns"] = compiledNs;
    state.counters["closed_form_ns"] = closedNs;
    state.counters["ratio"] = compiledNs / closedNs;
}
BENCHMARK(BM_CompiledOverClosedForm);

} // namespace

BENCHMARK_MAIN();
