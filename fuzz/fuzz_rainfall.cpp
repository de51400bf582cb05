// The rainfall tables of the formula compilation: annual maxima (three units), the
// P–i–t table and the minute record. Input: one byte choosing the reader, then the
// text as UTF-8. Checked: a table that reads holds finite intensities above zero, its
// durations and periods increase, and its rows have one value per duration.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "design/PitTable.h"
#include "design/RainfallMaxima.h"
#include "design/RainfallMinuteRecord.h"

#include <cmath>

using namespace Compilation;

namespace {

void checkIncreasing(const QList<double> &values, const char *what)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        FUZZ_CHECK(std::isfinite(values[i]), QLatin1String(what));
        if (i > 0)
            FUZZ_CHECK(values[i - 1] < values[i], QLatin1String(what));
    }
}

void checkCells(const QList<QList<double>> &rows, qsizetype rowCount, qsizetype width)
{
    FUZZ_CHECK(rows.size() == rowCount, QStringLiteral("%1 rows for %2").arg(rows.size()).arg(rowCount));
    for (const QList<double> &row : rows) {
        FUZZ_CHECK(row.size() == width, QStringLiteral("a row of %1 values for %2 durations").arg(row.size()).arg(width));
        for (const double v : row)
            FUZZ_CHECK(std::isfinite(v) && v > 0, QString::number(v));
    }
}

void checkMaxima(const AnnualMaxima &m)
{
    checkIncreasing(m.durations, "durations");
    checkCells(m.intensity, m.years.size(), m.durations.size());
    FUZZ_CHECK(m.lineOfRow.isEmpty() || m.lineOfRow.size() == m.years.size(), QStringLiteral("lines of rows"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::Input in(data, size);
    const int reader = in.byte() % 5;
    const QString text = QString::fromUtf8(in.rest());
    try {
        switch (reader) {
        case 0:
            checkMaxima(readAnnualMaxima(text, MaximaUnit::DepthMm));
            break;
        case 1:
            checkMaxima(readAnnualMaxima(text, MaximaUnit::IntensityMmPerMin));
            break;
        case 2:
            checkMaxima(readAnnualMaxima(text, MaximaUnit::IntensityMmPerHour));
            break;
        case 3: {
            const PitTable t = readPitTable(text);
            checkIncreasing(t.periods, "periods");
            checkIncreasing(t.durations, "durations");
            checkCells(t.intensity, t.periods.size(), t.durations.size());
            break;
        }
        default:
            checkMaxima(extractAnnualMaxima(text));
            break;
        }
    } catch (const CoreError &e) {
        FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("an error without a message"));
    }
    return 0;
}
