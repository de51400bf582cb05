#pragma once
// Compiling a storm intensity formula from annual maxima (the annual-maximum method):
// each duration's sample is fitted with a frequency curve, the curves give the P–i–t
// table for the periods 2, 3, 5, 10, 20, 30, 50 and 100 years, and the table gives the
// total formula i = A1(1 + C·lg P)/(t + b)^n and one i = A/(t + b)^n per period, with
// the accuracy report of each. "Best of three" compiles with every distribution and
// keeps the one whose total formula lies closest to its table. The choices made are
// kept with the result.
#include "design/FormulaAccuracy.h"
#include "design/FormulaFit.h"
#include "design/FrequencyAnalysis.h"
#include "design/RainfallMaxima.h"

#include <functional>

namespace Compilation {

// The progress of a long compilation: called with the steps done (one duration's
// frequency curve of one distribution) and their number; false stops the compilation,
// which then throws Cancelled.
using Progress = std::function<bool(int done, int total)>;
struct Cancelled {};

enum class FitPeriods { All, UpTo20 }; // 2 … 100 years, or 2 … 20 years

struct CompilationSettings {
    FrequencySettings frequency;
    bool bestOfThree = true;
    Distribution distribution = Distribution::Gumbel; // when not bestOfThree
    FitPeriods fitPeriods = FitPeriods::All;
    FitObjective objective = FitObjective::Absolute;
    QString describe() const; // the choices in words, kept with the result
};

// The periods of the P–i–t table.
const QList<double> &standardPeriods();

struct CandidateOutcome {
    Distribution distribution = Distribution::Gumbel;
    bool compiled = false;
    QString refusal;             // why not, when not compiled
    double averageAbsolute = 0;  // mm/min
    double averageRelative = 0;  // %
};

struct CompilationResult {
    Distribution distribution = Distribution::Gumbel;
    QStringList warnings;
    QList<double> durations;       // of the table
    QList<DurationFit> durationFits;
    PitTable pit;                  // every duration of the table, the standard periods
    PitTable fitted;               // the part that entered the fit (durations up to 180 min)
    bool hasTotal = true;          // false when only the single-period formulas were fitted
    TotalFormula total;            // as fitted
    TotalFormula published;        // rounded for use: A1 and n to 4 decimals, C to 4, b to 3
    AccuracyReport report;         // of the fitted total formula against pit (up to 180 min)
    AccuracyReport publishedReport; // of the rounded one
    QList<SingleFormula> singles;  // one per period
    QList<PeriodAccuracy> singleAccuracy;
    QList<CandidateOutcome> candidates;
    QString settingsText;
};

// Throws CoreError when the table cannot be compiled (see checkForCompilation) or when
// no distribution gives intensities that fall with duration at every period.
CompilationResult compileFromMaxima(const AnnualMaxima &maxima, const CompilationSettings &settings,
                                    const Progress &progress = {});
// Fits the formulas to a given P–i–t table; throws CoreError when i does not fall with t.
// Without the total formula (withTotal false) only the single-period formulas are fitted:
// one period in the table is then enough, and total, published and the reports stay empty.
CompilationResult compileFromTable(const PitTable &table, const CompilationSettings &settings, bool withTotal = true);

TotalFormula roundedForUse(const TotalFormula &formula);

} // namespace Compilation
