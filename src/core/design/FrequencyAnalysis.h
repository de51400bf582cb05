#pragma once
// Frequency analysis of one duration's annual maxima: a Gumbel, Pearson III or
// exponential curve fitted to the sample, its values at the design periods, and how
// far it lies from the empirical points of the chosen plotting position.
#include "design/Exponential.h"
#include "design/Gumbel.h"
#include "design/PearsonIII.h"
#include "design/PlottingPosition.h"

#include <QList>
#include <QString>

namespace Compilation {

enum class Distribution { Gumbel, PearsonIII, Exponential };
enum class GumbelMethod { Moments, LMoments };
enum class PearsonMethod { Moments, CurveFit };

// "gumbel", "pearson3", "exponential"; false for any other text.
bool distributionFromName(const QString &name, Distribution *distribution);
QString distributionName(Distribution distribution); // 耿贝尔, 皮尔逊Ⅲ型, 指数

struct FrequencySettings {
    PlottingPosition plotting = PlottingPosition::Weibull;
    GumbelMethod gumbel = GumbelMethod::Moments;
    PearsonMethod pearson = PearsonMethod::CurveFit;
    double csOverCv = 0; // curve fitting: 0 leaves Cs free, otherwise Cs = k·Cv
};

struct DurationFit {
    Distribution distribution = Distribution::Gumbel;
    GumbelFit gumbel;
    PearsonIIIFit pearson;
    ExponentialFit exponential;
    double rmsToPoints = 0; // root mean square deviation from the empirical points

    double atExceedance(double p) const;
    double quantile(double T) const { return atExceedance(1 / T); }
    QString parametersText() const; // "u = …, α = …" and the like
};

// Needs at least four values.
DurationFit fitDuration(const QList<double> &sample, Distribution distribution, const FrequencySettings &settings);

} // namespace Compilation
