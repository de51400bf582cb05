#pragma once
// The Pearson type III distribution of annual maxima, as Chinese hydrology writes it:
// mean x̄, coefficient of variation Cv and skew Cs; x_p = x̄(1 + Cv·Φ_p) with the
// frequency factor Φ_p = (Cs/2)·g − 2/Cs, g the upper-p quantile of a unit-scale gamma
// of shape 4/Cs² (a negative Cs mirrors it; Cs → 0 is the normal curve). Fitted by
// moments or by curve fitting (适线): Cs searched, Cv by least squares for each Cs,
// against the empirical points of a plotting position; Cs free or tied as Cs = k·Cv.
#include "design/PlottingPosition.h"

#include <QList>

namespace Compilation {

// Upper-p quantile of the standard normal curve (0 < p < 1).
double normalUpperQuantile(double p);
// Regularised lower incomplete gamma P(a, x) and its complement Q(a, x).
double gammaP(double a, double x);
double gammaQ(double a, double x);
// x with Q(a, x) = p: the value a unit-scale gamma(a) exceeds with probability p.
double gammaUpperQuantile(double a, double p);
// Φ_p for skew cs at exceedance p.
double pearsonFrequencyFactor(double p, double cs);

struct PearsonIIIFit {
    double mean = 0;
    double cv = 0;
    double cs = 0;
    double atExceedance(double p) const;
    double quantile(double T) const { return atExceedance(1 / T); }
    double modulus(double p) const { return 1 + cv * pearsonFrequencyFactor(p, cs); } // K_p
};

// Cv = √(Σ(K − 1)²/(n − 1)), Cs = Σ(K − 1)³/((n − 3)·Cv³), K = x/x̄. Needs n ≥ 4.
PearsonIIIFit fitPearsonMoments(const QList<double> &sample);
// Curve fitting with the mean of the sample; csOverCv 0 leaves Cs free (0.1 … 6),
// otherwise Cs = csOverCv·Cv.
PearsonIIIFit fitPearsonCurve(const QList<double> &sample, PlottingPosition position, double csOverCv = 0);

} // namespace Compilation
