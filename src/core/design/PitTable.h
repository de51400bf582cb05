#pragma once
// The P–i–t table: storm intensity i (mm/min) for each recurrence period P (years) and
// duration t (min), every period over the same durations. Read from a text with the
// columns P, t, i (a header line naming them; comma, tab or semicolon separated), or
// built by the frequency analysis. At every period i must fall as t grows.
#include <QList>
#include <QString>

namespace Compilation {

struct PitTable {
    QList<double> periods;          // increasing
    QList<double> durations;        // increasing
    QList<QList<double>> intensity; // [period][duration], mm/min

    double at(int period, int duration) const { return intensity[period][duration]; }
    int periodIndex(double P) const; // −1 when absent
    // The table restricted to periods in [minP, maxP] and durations in [minT, maxT].
    PitTable restricted(double minP, double maxP, double minT, double maxT) const;
};

// Throws CoreError naming the line and column of a bad cell, a repeated (P, t), a
// (P, t) missing from the grid, or too small a grid (2 periods × 4 durations at least).
PitTable readPitTable(const QString &text);
PitTable readPitTableFile(const QString &path);

// Throws CoreError naming the period and the two durations where i does not fall.
void checkFallingWithDuration(const PitTable &table);

} // namespace Compilation
