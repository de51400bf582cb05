#pragma once
// The two-parameter exponential distribution of annual maxima:
// F(x) = 1 − exp(−(x − b)/a), fitted by moments (a = s, b = x̄ − s).
#include <QList>

namespace Compilation {

struct ExponentialFit {
    double a = 0; // scale
    double b = 0; // lower bound
    double quantile(double T) const { return atExceedance(1 / T); }
    double atExceedance(double p) const;
};

ExponentialFit fitExponentialMoments(const QList<double> &sample);

} // namespace Compilation
