#include "design/RainfallMinuteRecord.h"

#include "base/CoreError.h"
#include "base/NumberText.h"

#include <QDateTime>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Compilation {

namespace {

bool parseTime(const QString &text, QDateTime *time)
{
    static const char *formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss",
                                    "yyyy-MM-ddTHH:mm", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm"};
    for (const char *f : formats) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(f));
        if (t.isValid()) {
            *time = t;
            return true;
        }
    }
    return false;
}

} // namespace

AnnualMaxima extractAnnualMaxima(const QString &text, const QList<double> &durations)
{
    // Per year: minute of the year → depth.
    QMap<int, QMap<qint64, double>> years;
    QMap<int, int> firstLineOfYear;
    bool seenData = false;
    for (const TableLine &tableLine : contentLines(text)) {
        const QStringList &fields = tableLine.fields;
        const int lineNo = tableLine.number;
        QDateTime time;
        if (fields.size() != 2 || !parseTime(fields[0], &time)) {
            if (!seenData && fields.size() == 2) { // a header line
                seenData = true;
                continue;
            }
            throw CoreError(QStringLiteral("第 %1 行第 1 列：“%2”不是“时间,雨量(mm)”的时间（如 2020-07-01 08:05）")
                                .arg(lineNo).arg(fields.value(0)));
        }
        seenData = true;
        double depth = 0;
        if (!NumberText::TryParse(fields[1], &depth) || !std::isfinite(depth))
            throw CoreError(QStringLiteral("第 %1 行第 2 列：雨量“%2”不是数字").arg(lineNo).arg(fields[1]));
        if (depth < 0)
            throw CoreError(QStringLiteral("第 %1 行第 2 列：雨量 %2 mm 不能为负").arg(lineNo).arg(fields[1]));
        // Minutes counted on the calendar, free of any time zone or daylight saving.
        const int year = time.date().year();
        const qint64 minute = (time.date().toJulianDay() - QDate(year, 1, 1).toJulianDay()) * 1440 +
                              time.time().hour() * 60 + time.time().minute();
        QMap<qint64, double> &record = years[year];
        if (record.contains(minute))
            throw CoreError(QStringLiteral("第 %1 行第 1 列：时间 %2 重复").arg(lineNo).arg(fields[0]));
        record.insert(minute, depth);
        if (!firstLineOfYear.contains(year))
            firstLineOfYear.insert(year, lineNo);
    }
    if (years.isEmpty())
        throw CoreError(QStringLiteral("分钟雨量记录中没有数据"));

    AnnualMaxima table;
    table.durations = durations;
    std::sort(table.durations.begin(), table.durations.end());
    for (auto y = years.cbegin(); y != years.cend(); ++y) {
        const QList<qint64> minutes = y.value().keys();
        const QList<double> depths = y.value().values();
        QList<double> row;
        bool wet = false;
        for (double t : table.durations) {
            const qint64 window = qint64(std::llround(t));
            // Windows ending at a recorded minute are enough: any other window can be
            // moved to end at its last wet minute without losing depth.
            double best = 0;
            double sum = 0;
            int first = 0;
            for (int k = 0; k < minutes.size(); ++k) {
                sum += depths[k];
                while (minutes[first] <= minutes[k] - window)
                    sum -= depths[first++];
                best = std::max(best, sum);
            }
            wet = wet || best > 0;
            row.append(best / t);
        }
        if (!wet)
            throw CoreError(QStringLiteral("%1 年（自第 %2 行起）全年无雨，不能作为年最大值").arg(y.key()).arg(firstLineOfYear[y.key()]));
        table.years.append(y.key());
        table.intensity.append(row);
        table.lineOfRow.append(firstLineOfYear[y.key()]);
    }
    return table;
}

AnnualMaxima extractAnnualMaximaFile(const QString &path, const QList<double> &durations)
{
    return extractAnnualMaxima(readTableLines(path).join(u'\n'), durations);
}

} // namespace Compilation
