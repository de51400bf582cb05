#include "hydraulics/ToolNumbers.h"

#include "base/NumberText.h"
#include "model/CalcRecord.h"

std::optional<double> ReadToolNumber(const QString &text)
{
    double value = 0;
    if (!NumberText::TryParse(text, &value) || !(value > 0))
        return std::nullopt;
    return value;
}

QString ToolNumberMessage(const QString &label)
{
    return QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！");
}

std::optional<double> ExtractNumber(const QString &text)
{
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype start = 0;
    while (start < text.size() && !isDigit(text[start]))
        ++start;
    qsizetype end = start;
    while (end < text.size() && (isDigit(text[end]) || text[end] == u'.'))
        ++end;
    const QString run = text.mid(start, end - start).trimmed();
    if (run.isEmpty())
        return 0.0;
    double value = 0;
    if (!NumberText::TryParse(run, &value))
        return std::nullopt;
    return value;
}

const QStringList &FlowUnitNames()
{
    static const QStringList names{QStringLiteral("L/s"), QStringLiteral("m3/s"), QStringLiteral("m3/h")};
    return names;
}

ToolFlow FlowInUnit(double value, int unitIndex)
{
    ToolFlow f;
    switch (unitIndex) {
    case 1: f.m3s = value; break;
    case 2: f.m3h = value; break;
    default: f.ls = value; break;
    }
    ConvertFlowUnits(f.ls, f.m3s, f.m3h);
    return f;
}
