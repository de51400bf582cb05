#include "design/IdfTable.h"

#include "base/NumberText.h"

std::optional<double> IdfTable::at(int row, int column, IntensityUnit unit) const
{
    const std::optional<double> &v = values.at(std::size_t(row)).at(std::size_t(column));
    if (!v)
        return std::nullopt;
    return ConvertIntensity(*v, unit);
}

const QList<double> &IdfPeriods()
{
    static const QList<double> periods{1, 2, 3, 5, 10, 20, 30, 50, 100};
    return periods;
}

const QList<double> &IdfTableDurations()
{
    static const QList<double> durations{5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
    return durations;
}

QList<double> IdfCurveDurations()
{
    QList<double> durations;
    for (int t = 1; t <= 180; ++t)
        durations << t;
    return durations;
}

IdfTable BuildIdfTable(const IntensityRelation &relation, const QList<double> &periods, const QList<double> &durations)
{
    IdfTable table;
    table.place = relation.placeText();
    table.formula = relation.formulaText();
    table.periods = periods;
    table.durations = durations;
    table.values.assign(std::size_t(durations.size()), std::vector<std::optional<double>>(std::size_t(periods.size())));
    for (qsizetype c = 0; c < periods.size(); ++c) {
        for (qsizetype r = 0; r < durations.size(); ++r) {
            QString why;
            table.values[std::size_t(r)][std::size_t(c)] = relation.q(periods.at(c), durations.at(r), &why);
            if (!table.values[std::size_t(r)][std::size_t(c)]) {
                const QString note = QStringLiteral("P=%1年：%2").arg(NumberText::G(periods.at(c)), why);
                if (!table.notes.contains(note))
                    table.notes << note;
            }
        }
    }
    return table;
}

QString IdfValueText(const std::optional<double> &value, IntensityUnit unit)
{
    if (!value)
        return QStringLiteral("—");
    return QString::number(*value, 'f', unit == IntensityUnit::MmMin ? 4 : 2);
}

QString IdfTableText(const IdfTable &table, IntensityUnit unit)
{
    QStringList header{QStringLiteral("t(min)")};
    for (const double P : table.periods)
        header << QStringLiteral("P=%1年").arg(NumberText::G(P));
    QString text = header.join(u'\t') + u'\n';
    for (qsizetype r = 0; r < table.durations.size(); ++r) {
        QStringList line{NumberText::G(table.durations.at(r))};
        for (qsizetype c = 0; c < table.periods.size(); ++c)
            line << IdfValueText(table.at(int(r), int(c), unit), unit);
        text += line.join(u'\t') + u'\n';
    }
    return text;
}
