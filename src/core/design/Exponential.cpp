#include "design/Exponential.h"

#include "design/SampleMoments.h"

#include <cmath>

namespace Compilation {

double ExponentialFit::atExceedance(double p) const
{
    return b - a * std::log(p);
}

ExponentialFit fitExponentialMoments(const QList<double> &sample)
{
    const SampleMoments m = sampleMoments(sample);
    ExponentialFit e;
    e.a = m.sd;
    e.b = m.mean - m.sd;
    return e;
}

} // namespace Compilation
