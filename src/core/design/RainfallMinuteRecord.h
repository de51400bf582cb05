#pragma once
// Annual maxima extracted from a minute-by-minute rainfall record: lines "time, mm"
// (time as yyyy-MM-dd HH:mm[:ss] or yyyy/M/d H:mm, the depth fallen in that minute; a
// header line is allowed, minutes not listed are dry). For each calendar year and each
// duration the largest depth over any window of that many minutes (sliding, not
// clock-aligned) gives the year's maximum intensity.
#include "design/RainfallMaxima.h"

namespace Compilation {

// Throws CoreError naming the line of a bad time or depth or a repeated minute.
AnnualMaxima extractAnnualMaxima(const QString &text, const QList<double> &durations = standardDurations());
AnnualMaxima extractAnnualMaximaFile(const QString &path, const QList<double> &durations = standardDurations());

} // namespace Compilation
