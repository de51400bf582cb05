#include "formulas/Conditions.h"

#include "base/CoreError.h"
#include "base/NumberText.h"

#include <cmath>
#include <limits>

namespace {

bool compare(int op, double value, double number)
{
    switch (op) {
    case 0: return value == number;
    case 1: return value > number;
    case 2: return value >= number;
    case 3: return value < number;
    default: return value <= number;
    }
}

double parameterValue(const QString &text, const char *name)
{
    double v = 0;
    if (!NumberText::TryParse(text, &v))
        throw CoreError(QStringLiteral("插值公式的参数%1“%2”不是数值").arg(QLatin1String(name), text));
    return v;
}

} // namespace

bool ConditionHolds(const QString &condition, double P, double t)
{
    return ParsedCondition::parse(condition).holds(P, t);
}

ParsedCondition ParsedCondition::parse(const QString &condition)
{
    ParsedCondition c;
    if (condition.isEmpty())
        return c;
    c.m_always = false;
    static const QString pOps[5] = {QStringLiteral("P="), QStringLiteral("P>"), QStringLiteral("P≥"),
                                    QStringLiteral("P<"), QStringLiteral("P≤")};
    static const QString tOps[5] = {QStringLiteral("T="), QStringLiteral("T>"), QStringLiteral("T≥"),
                                    QStringLiteral("T<"), QStringLiteral("T≤")};
    // The first operator of the list that the part contains is the one tried.
    const auto firstOp = [](const QString &part, const QString (&ops)[5]) {
        for (int i = 0; i < 5; ++i)
            if (part.contains(ops[i]))
                return i;
        return -1;
    };
    for (const QString &raw : condition.split(u'|')) {
        const QString part = raw.toUpper();
        Part p;
        if (!NumberText::TryParse(part.mid(2), &p.number))
            p.error = QStringLiteral("公式的适用条件“%1”有误：“%2”不是数值").arg(raw, part.mid(2));
        p.pOp = firstOp(part, pOps);
        p.tOp = firstOp(part, tOps);
        c.m_parts.push_back(p);
    }
    return c;
}

bool ParsedCondition::holds(double P, double t) const
{
    if (m_always)
        return true;
    std::size_t count = 0;
    for (const Part &p : m_parts) {
        if (!p.error.isEmpty())
            throw CoreError(p.error);
        if (p.pOp >= 0 && compare(p.pOp, P, p.number))
            ++count;
        if (p.tOp >= 0 && compare(p.tOp, t, p.number))
            ++count;
    }
    return count == m_parts.size();
}

double ConditionPeriod(const QString &condition)
{
    double v = 0;
    if (!NumberText::TryParse(condition.mid(2), &v))
        throw CoreError(QStringLiteral("插值公式的适用条件“%1”不是单一的重现期").arg(condition));
    return v;
}

QString InterpolateValue(double pLower, double pUpper, double P, double vLower, double vUpper)
{
    if (pUpper == pLower)
        throw CoreError(QStringLiteral("插值公式的重现期相同(P=%1)，无法插值").arg(NumberText::G(pLower)));
    const double v = vLower + (vUpper - vLower) / (pUpper - pLower) * (P - pLower);
    return NumberText::Pattern5(v);
}

void InterpolateFormula(const TFormulaObject &lower, const TFormulaObject &upper, double P, TFormulaObject &working)
{
    // c and a1c, the coefficients of the logarithm, are taken from the lower formula
    // alike; a1c would otherwise be left over from whatever formula was worked on before.
    CopyFormulaParameters(lower, working);
    working.A_title = working.A_condition = QStringLiteral("P=") + NumberText::G(P);

    const double pLower = ConditionPeriod(lower.A_condition);
    const double pUpper = ConditionPeriod(upper.A_condition);
    working.a1 = InterpolateValue(pLower, pUpper, P, parameterValue(lower.a1, "a1"), parameterValue(upper.a1, "a1"));
    working.b = InterpolateValue(pLower, pUpper, P, parameterValue(lower.b, "b"), parameterValue(upper.b, "b"));
    working.n = InterpolateValue(pLower, pUpper, P, parameterValue(lower.n, "n"), parameterValue(upper.n, "n"));
}
