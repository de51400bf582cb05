#include "design/PitTable.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "design/RainfallMaxima.h"

#include <QMap>
#include <QRegularExpression>

#include <cmath>

namespace Compilation {

int PitTable::periodIndex(double P) const
{
    for (int k = 0; k < periods.size(); ++k)
        if (std::fabs(periods[k] - P) < 1e-9)
            return k;
    return -1;
}

PitTable PitTable::restricted(double minP, double maxP, double minT, double maxT) const
{
    PitTable r;
    QList<int> cols;
    for (int c = 0; c < durations.size(); ++c)
        if (durations[c] >= minT - 1e-9 && durations[c] <= maxT + 1e-9) {
            cols.append(c);
            r.durations.append(durations[c]);
        }
    for (int p = 0; p < periods.size(); ++p) {
        if (periods[p] < minP - 1e-9 || periods[p] > maxP + 1e-9)
            continue;
        r.periods.append(periods[p]);
        QList<double> row;
        for (int c : cols)
            row.append(intensity[p][c]);
        r.intensity.append(row);
    }
    return r;
}

PitTable readPitTable(const QString &text)
{
    int colP = -1, colT = -1, colI = -1, width = 0;
    QMap<double, QMap<double, double>> grid;
    QMap<double, QMap<double, int>> lineOf;
    for (const TableLine &tableLine : contentLines(text)) {
        const QStringList &fields = tableLine.fields;
        const int lineNo = tableLine.number;
        if (colP < 0) {
            for (int c = 0; c < fields.size(); ++c) {
                const QString h = fields[c].toLower();
                if (h == QLatin1String("p"))
                    colP = c;
                else if (h == QLatin1String("t"))
                    colT = c;
                else if (h == QLatin1String("i"))
                    colI = c;
            }
            if (colP < 0 || colT < 0 || colI < 0)
                throw CoreError(QStringLiteral("第 %1 行：表头应有 P、t、i 三列（i 以 mm/min 计）").arg(lineNo));
            width = int(fields.size());
            continue;
        }
        if (fields.size() != width)
            throw CoreError(QStringLiteral("第 %1 行：有 %2 列，表头有 %3 列").arg(lineNo).arg(fields.size()).arg(width));
        double v[3] = {0, 0, 0};
        const int cols[3] = {colP, colT, colI};
        const char *names[3] = {"P", "t", "i"};
        for (int k = 0; k < 3; ++k) {
            const QString &f = fields[cols[k]];
            const QString where = QStringLiteral("第 %1 行第 %2 列（%3）").arg(lineNo).arg(cols[k] + 1).arg(QLatin1String(names[k]));
            if (f.isEmpty())
                throw CoreError(where + QStringLiteral("：缺少数值"));
            if (!NumberText::TryParse(f, &v[k]) || !std::isfinite(v[k]))
                throw CoreError(where + QStringLiteral("：“%1”不是数字").arg(f));
            if (!(v[k] > 0))
                throw CoreError(where + QStringLiteral("：%1 应大于 0").arg(f));
        }
        if (grid[v[0]].contains(v[1]))
            throw CoreError(QStringLiteral("第 %1 行：P = %2、t = %3 已在第 %4 行给出")
                                .arg(lineNo).arg(NumberText::G(v[0]), NumberText::G(v[1])).arg(lineOf[v[0]][v[1]]));
        grid[v[0]][v[1]] = v[2];
        lineOf[v[0]][v[1]] = lineNo;
    }
    if (colP < 0 || grid.isEmpty())
        throw CoreError(QStringLiteral("P–i–t 表中没有数据"));
    PitTable table;
    QMap<double, bool> allT;
    for (auto p = grid.cbegin(); p != grid.cend(); ++p)
        for (auto t = p.value().cbegin(); t != p.value().cend(); ++t)
            allT.insert(t.key(), true);
    table.durations = allT.keys();
    for (auto p = grid.cbegin(); p != grid.cend(); ++p) {
        QList<double> row;
        for (double t : table.durations) {
            if (!p.value().contains(t))
                throw CoreError(QStringLiteral("P = %1 年缺少 t = %2 min 的强度：每个重现期都要有同样的历时")
                                    .arg(NumberText::G(p.key()), NumberText::G(t)));
            row.append(p.value().value(t));
        }
        table.periods.append(p.key());
        table.intensity.append(row);
    }
    if (table.durations.size() < 4)
        throw CoreError(QStringLiteral("只有 %1 个历时，至少需要 4 个").arg(table.durations.size()));
    return table;
}

PitTable readPitTableFile(const QString &path)
{
    return readPitTable(readTableLines(path).join(u'\n'));
}

void checkFallingWithDuration(const PitTable &table)
{
    for (int p = 0; p < table.periods.size(); ++p)
        for (int c = 1; c < table.durations.size(); ++c)
            if (!(table.intensity[p][c] < table.intensity[p][c - 1]))
                throw CoreError(QStringLiteral("P = %1 年：t = %2 min 的强度 %3 mm/min 不小于 t = %4 min 的 %5 mm/min；强度应随历时减小")
                                    .arg(NumberText::G(table.periods[p]), NumberText::G(table.durations[c]),
                                         NumberText::FixedShown(table.intensity[p][c], 4),
                                         NumberText::G(table.durations[c - 1]),
                                         NumberText::FixedShown(table.intensity[p][c - 1], 4)));
}

} // namespace Compilation
