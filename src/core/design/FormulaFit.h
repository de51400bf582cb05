#pragma once
// Fitting storm intensity formulas to a P–i–t table (i in mm/min, t in min, P in years).
// Single period: i = A/(t + b)^n. Total: i = A1(1 + C·lg P)/(t + b)^n. Both start from
// the linearised least squares (lg i against lg(t + b)) over a bounded search of b
// (0 … 60 min), then polish every parameter by Levenberg–Marquardt on absolute (or
// relative) residuals, keeping b ≥ 0, 0 < n < 1.5, A1 > 0 and C ≥ 0.
#include "design/PitTable.h"

#include <QList>
#include <QString>

namespace Compilation {

enum class FitObjective { Absolute, Relative };

struct SingleFormula {
    double P = 0;
    double A = 0;
    double b = 0;
    double n = 0;
    double at(double t) const;
};

struct TotalFormula {
    double A1 = 0; // mm/min; q = 167·A1(1 + C·lg P)/(t + b)^n in L/(s·ha)
    double C = 0;
    double b = 0;
    double n = 0;
    double at(double P, double t) const;
};

// Needs at least three durations with positive intensities.
SingleFormula fitSingleFormula(double P, const QList<double> &durations, const QList<double> &intensities,
                               FitObjective objective = FitObjective::Absolute);
// Needs at least two periods and three durations; throws CoreError otherwise.
TotalFormula fitTotalFormula(const PitTable &table, FitObjective objective = FitObjective::Absolute);

} // namespace Compilation
