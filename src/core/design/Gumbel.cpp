#include "design/Gumbel.h"

#include "design/SampleMoments.h"

#include <cmath>
#include <numbers>

namespace Compilation {

double GumbelFit::atExceedance(double p) const
{
    return u - alpha * std::log(-std::log(1 - p));
}

double GumbelFit::quantile(double T) const
{
    return atExceedance(1 / T);
}

GumbelFit fitGumbelMoments(const QList<double> &sample)
{
    const SampleMoments m = sampleMoments(sample);
    GumbelFit g;
    g.alpha = std::sqrt(6.0) * m.sd / std::numbers::pi;
    g.u = m.mean - std::numbers::egamma * g.alpha;
    return g;
}

GumbelFit fitGumbelLMoments(const QList<double> &sample)
{
    const SampleMoments m = sampleMoments(sample);
    GumbelFit g;
    g.alpha = m.l2 / std::numbers::ln2;
    g.u = m.l1 - std::numbers::egamma * g.alpha;
    return g;
}

} // namespace Compilation
