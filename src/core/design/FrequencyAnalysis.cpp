#include "design/FrequencyAnalysis.h"

#include "base/NumberText.h"
#include "design/SampleMoments.h"

#include <cmath>

namespace Compilation {

bool distributionFromName(const QString &name, Distribution *distribution)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("gumbel"))
        *distribution = Distribution::Gumbel;
    else if (key == QLatin1String("pearson3"))
        *distribution = Distribution::PearsonIII;
    else if (key == QLatin1String("exponential"))
        *distribution = Distribution::Exponential;
    else
        return false;
    return true;
}

QString distributionName(Distribution distribution)
{
    switch (distribution) {
    case Distribution::PearsonIII:
        return QStringLiteral("皮尔逊Ⅲ型");
    case Distribution::Exponential:
        return QStringLiteral("指数");
    case Distribution::Gumbel:
        break;
    }
    return QStringLiteral("耿贝尔");
}

double DurationFit::atExceedance(double p) const
{
    switch (distribution) {
    case Distribution::PearsonIII:
        return pearson.atExceedance(p);
    case Distribution::Exponential:
        return exponential.atExceedance(p);
    case Distribution::Gumbel:
        break;
    }
    return gumbel.atExceedance(p);
}

QString DurationFit::parametersText() const
{
    auto g = [](double x) { return NumberText::FixedShown(x, 4); };
    switch (distribution) {
    case Distribution::PearsonIII:
        return QStringLiteral("x̄ = %1, Cv = %2, Cs = %3 (Cs/Cv = %4)")
            .arg(g(pearson.mean), g(pearson.cv), g(pearson.cs),
                 pearson.cv > 0 ? NumberText::FixedShown(pearson.cs / pearson.cv, 2) : QStringLiteral("—"));
    case Distribution::Exponential:
        return QStringLiteral("a = %1, b = %2").arg(g(exponential.a), g(exponential.b));
    case Distribution::Gumbel:
        break;
    }
    return QStringLiteral("u = %1, α = %2").arg(g(gumbel.u), g(gumbel.alpha));
}

DurationFit fitDuration(const QList<double> &sample, Distribution distribution, const FrequencySettings &settings)
{
    DurationFit fit;
    fit.distribution = distribution;
    switch (distribution) {
    case Distribution::Gumbel:
        fit.gumbel = settings.gumbel == GumbelMethod::LMoments ? fitGumbelLMoments(sample) : fitGumbelMoments(sample);
        break;
    case Distribution::PearsonIII:
        fit.pearson = settings.pearson == PearsonMethod::Moments
                          ? fitPearsonMoments(sample)
                          : fitPearsonCurve(sample, settings.plotting, settings.csOverCv);
        break;
    case Distribution::Exponential:
        fit.exponential = fitExponentialMoments(sample);
        break;
    }
    const QList<double> sorted = sortedDescending(sample);
    const int n = int(sorted.size());
    double ss = 0;
    for (int m = 1; m <= n; ++m) {
        const double d = fit.atExceedance(exceedance(m, n, settings.plotting)) - sorted[m - 1];
        ss += d * d;
    }
    fit.rmsToPoints = n > 0 ? std::sqrt(ss / n) : 0;
    return fit;
}

} // namespace Compilation
