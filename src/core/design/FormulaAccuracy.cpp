#include "design/FormulaAccuracy.h"

#include <cmath>

namespace Compilation {

AccuracyReport accuracyOf(const PitTable &table, const std::function<double(double, double)> &formula)
{
    AccuracyReport report;
    for (int p = 0; p < table.periods.size(); ++p) {
        const double P = table.periods[p];
        double sa = 0, sr = 0;
        const int m = int(table.durations.size());
        for (int c = 0; c < m; ++c) {
            const double it = table.intensity[p][c];
            const double d = formula(P, table.durations[c]) - it;
            sa += d * d;
            sr += (d / it) * (d / it);
        }
        report.periods.append({P, std::sqrt(sa / m), std::sqrt(sr / m) * 100});
    }
    for (const PeriodAccuracy &a : report.periods)
        if (a.P >= 2 - 1e-9 && a.P <= 20 + 1e-9)
            report.averagedOver.append(a.P);
    if (report.averagedOver.isEmpty())
        for (const PeriodAccuracy &a : report.periods)
            report.averagedOver.append(a.P);
    for (const PeriodAccuracy &a : report.periods)
        if (report.averagedOver.contains(a.P)) {
            report.averageAbsolute += a.absolute;
            report.averageRelative += a.relative;
        }
    if (!report.averagedOver.isEmpty()) {
        report.averageAbsolute /= report.averagedOver.size();
        report.averageRelative /= report.averagedOver.size();
    }
    return report;
}

} // namespace Compilation
