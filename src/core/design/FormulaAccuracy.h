#pragma once
// How closely a formula reproduces a P–i–t table: per period P over its m durations the
// absolute error √(Σ(i_f − i_t)²/m) in mm/min and the relative error
// √(Σ((i_f − i_t)/i_t)²/m) in %, and their averages over the periods 2 … 20 years. A
// formula passes at an average absolute error of at most 0.05 mm/min (ordinary
// intensity) or an average relative error of at most 5 % (high intensity).
#include "design/PitTable.h"

#include <functional>

namespace Compilation {

struct PeriodAccuracy {
    double P = 0;
    double absolute = 0; // mm/min
    double relative = 0; // %
};

struct AccuracyReport {
    QList<PeriodAccuracy> periods; // every period of the table
    QList<double> averagedOver;    // the periods the averages take
    double averageAbsolute = 0;    // mm/min
    double averageRelative = 0;    // %
    bool passesAbsolute() const { return averageAbsolute <= 0.05; }
    bool passesRelative() const { return averageRelative <= 5; }
};

// formula(P, t) → i in mm/min. Averages over the table's periods from 2 to 20 years,
// or over all of them when it has none there.
AccuracyReport accuracyOf(const PitTable &table, const std::function<double(double, double)> &formula);

} // namespace Compilation
