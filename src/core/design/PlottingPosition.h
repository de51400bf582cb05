#pragma once
// Empirical exceedance frequency of the m-th largest of n annual maxima: Weibull
// m/(n + 1) (the default), Gringorten (m − 0.44)/(n + 0.12), Cunnane (m − 0.4)/(n + 0.2).
#include <QString>

namespace Compilation {

enum class PlottingPosition { Weibull, Gringorten, Cunnane };

// Exceedance probability of rank m (1 = largest) among n values.
double exceedance(int m, int n, PlottingPosition position);
// "weibull", "gringorten", "cunnane"; false for any other text.
bool plottingPositionFromName(const QString &name, PlottingPosition *position);
QString plottingPositionName(PlottingPosition position); // the Chinese name shown to the user

} // namespace Compilation
