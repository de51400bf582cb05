#include "design/FormulaCompilation.h"

#include "base/CoreError.h"
#include "base/NumberText.h"

#include <cmath>

namespace Compilation {

namespace {

constexpr double longestFitDuration = 180;

// Fits to the table's durations up to `longest` minutes. Without the total formula only
// the single-period formulas are fitted, so a table of one period is enough.
void fitFormulas(CompilationResult &r, const CompilationSettings &settings, double longest, bool withTotal = true)
{
    const bool upTo20 = settings.fitPeriods == FitPeriods::UpTo20;
    r.fitted = r.pit.restricted(upTo20 ? 2 : 0, upTo20 ? 20 : 1e9, 0, longest);
    const PitTable reported = r.pit.restricted(0, 1e9, 0, longest);
    r.hasTotal = withTotal;
    if (withTotal) {
        r.total = fitTotalFormula(r.fitted, settings.objective);
        r.published = roundedForUse(r.total);
        r.report = accuracyOf(reported, [&](double P, double t) { return r.total.at(P, t); });
        r.publishedReport = accuracyOf(reported, [&](double P, double t) { return r.published.at(P, t); });
    }
    r.singles.clear();
    r.singleAccuracy.clear();
    for (int p = 0; p < reported.periods.size(); ++p) {
        const SingleFormula s = fitSingleFormula(reported.periods[p], reported.durations, reported.intensity[p],
                                                 settings.objective);
        r.singles.append(s);
        PitTable one;
        one.periods = {reported.periods[p]};
        one.durations = reported.durations;
        one.intensity = {reported.intensity[p]};
        r.singleAccuracy.append(accuracyOf(one, [&](double, double t) { return s.at(t); }).periods.first());
    }
}

// steps: the progress so far, moved on by one step per duration.
CompilationResult compileWith(const AnnualMaxima &maxima, Distribution distribution, const CompilationSettings &settings,
                              const Progress &progress, int &steps, int totalSteps)
{
    CompilationResult r;
    r.distribution = distribution;
    r.durations = maxima.durations;
    r.pit.periods = standardPeriods();
    r.pit.durations = maxima.durations;
    for (int k = 0; k < r.pit.periods.size(); ++k)
        r.pit.intensity.append(QList<double>());
    for (int c = 0; c < maxima.durations.size(); ++c) {
        if (progress && !progress(steps, totalSteps))
            throw Cancelled();
        ++steps;
        const DurationFit fit = fitDuration(maxima.sample(c), distribution, settings.frequency);
        r.durationFits.append(fit);
        for (int k = 0; k < r.pit.periods.size(); ++k) {
            const double i = fit.quantile(r.pit.periods[k]);
            if (!(i > 0) || !std::isfinite(i))
                throw CoreError(QStringLiteral("%1分布：历时 %2 min、P = %3 年的强度算得 %4，不是正数")
                                    .arg(distributionName(distribution), NumberText::G(maxima.durations[c]),
                                         NumberText::G(r.pit.periods[k]), NumberText::G(i)));
            r.pit.intensity[k].append(i);
        }
    }
    try {
        checkFallingWithDuration(r.pit);
    } catch (const CoreError &e) {
        throw CoreError(QStringLiteral("%1分布：%2").arg(distributionName(distribution), e.message()));
    }
    fitFormulas(r, settings, longestFitDuration);
    return r;
}

} // namespace

const QList<double> &standardPeriods()
{
    static const QList<double> p{2, 3, 5, 10, 20, 30, 50, 100};
    return p;
}

QString CompilationSettings::describe() const
{
    QString d = bestOfThree ? QStringLiteral("三种分布取误差最小者") : distributionName(distribution) + QStringLiteral("分布");
    d += QStringLiteral("；经验频率 ") + plottingPositionName(frequency.plotting);
    d += frequency.gumbel == GumbelMethod::LMoments ? QStringLiteral("；耿贝尔按 L 矩") : QStringLiteral("；耿贝尔按矩法");
    if (frequency.pearson == PearsonMethod::Moments)
        d += QStringLiteral("；皮尔逊Ⅲ型按矩法");
    else if (frequency.csOverCv > 0)
        d += QStringLiteral("；皮尔逊Ⅲ型适线 Cs = %1Cv").arg(NumberText::G(frequency.csOverCv));
    else
        d += QStringLiteral("；皮尔逊Ⅲ型适线（Cv、Cs 均优选）");
    d += fitPeriods == FitPeriods::UpTo20 ? QStringLiteral("；参与拟合的重现期 2～20 年") : QStringLiteral("；参与拟合的重现期 2～100 年");
    d += objective == FitObjective::Relative ? QStringLiteral("；按相对误差最小拟合") : QStringLiteral("；按绝对误差最小拟合");
    return d;
}

TotalFormula roundedForUse(const TotalFormula &f)
{
    return {RoundDecimals(4, f.A1), RoundDecimals(4, f.C), RoundDecimals(3, f.b), RoundDecimals(4, f.n)};
}

CompilationResult compileFromMaxima(const AnnualMaxima &maxima, const CompilationSettings &settings,
                                    const Progress &progress)
{
    const QStringList warnings = checkForCompilation(maxima);
    QList<Distribution> candidates;
    if (settings.bestOfThree)
        candidates = {Distribution::PearsonIII, Distribution::Gumbel, Distribution::Exponential};
    else
        candidates = {settings.distribution};
    CompilationResult best;
    bool have = false;
    QList<CandidateOutcome> outcomes;
    QString firstRefusal;
    const int totalSteps = int(candidates.size() * maxima.durations.size());
    int steps = 0;
    for (Distribution d : candidates) {
        CandidateOutcome o;
        o.distribution = d;
        steps = int(outcomes.size() * maxima.durations.size()); // a refused candidate's rest counts as done
        try {
            CompilationResult r = compileWith(maxima, d, settings, progress, steps, totalSteps);
            o.compiled = true;
            o.averageAbsolute = r.report.averageAbsolute;
            o.averageRelative = r.report.averageRelative;
            if (!have || r.report.averageAbsolute < best.report.averageAbsolute) {
                best = r;
                have = true;
            }
        } catch (const CoreError &e) {
            o.refusal = e.message();
            if (firstRefusal.isEmpty())
                firstRefusal = e.message();
        }
        outcomes.append(o);
    }
    if (progress && !progress(totalSteps, totalSteps))
        throw Cancelled();
    if (!have)
        throw CoreError(firstRefusal);
    best.candidates = outcomes;
    best.warnings = warnings;
    best.settingsText = settings.describe();
    return best;
}

CompilationResult compileFromTable(const PitTable &table, const CompilationSettings &settings, bool withTotal)
{
    checkFallingWithDuration(table);
    CompilationResult r;
    r.pit = table;
    r.durations = table.durations;
    fitFormulas(r, settings, 1e9, withTotal);
    r.settingsText = settings.fitPeriods == FitPeriods::UpTo20 ? QStringLiteral("参与拟合的重现期 2～20 年")
                                                                : QStringLiteral("参与拟合的重现期：表中全部");
    r.settingsText += settings.objective == FitObjective::Relative ? QStringLiteral("；按相对误差最小拟合")
                                                                   : QStringLiteral("；按绝对误差最小拟合");
    return r;
}

} // namespace Compilation
