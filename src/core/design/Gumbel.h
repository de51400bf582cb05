#pragma once
// The Gumbel (extreme value type I) distribution of annual maxima:
// F(x) = exp(−exp(−(x − u)/α)), fitted by moments (α = √6·s/π with s over n − 1,
// u = x̄ − γ·α) or by L-moments (α = λ2/ln 2, u = λ1 − γ·α), γ Euler's constant.
#include <QList>

namespace Compilation {

struct GumbelFit {
    double u = 0;     // location
    double alpha = 0; // scale
    // The value exceeded on average once in T years (T > 1).
    double quantile(double T) const;
    // Value at exceedance probability p (0 < p < 1).
    double atExceedance(double p) const;
};

GumbelFit fitGumbelMoments(const QList<double> &sample);
GumbelFit fitGumbelLMoments(const QList<double> &sample);

} // namespace Compilation
