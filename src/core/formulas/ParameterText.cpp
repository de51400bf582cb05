#include "formulas/ParameterText.h"

#include "formulas/CompiledExpression.h"
#include "formulas/Intensity.h"

namespace {

bool isOperator(QChar c)
{
    switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '^': case 'g':
        return true;
    default:
        return false;
    }
}

bool isLetter(QChar c, char upper) { return c.toUpper() == QLatin1Char(upper); }

// The text the evaluator reads from a formula parameter, with a blank wherever the
// program writes text in next to an operand, so that "0.811lg(P)" (which would read
// "0.81110g(P)") shows as two operands side by side.
QString formulaReading(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(' && i > 0 && text.at(i - 1).isDigit() && text.at(i - 1).unicode() < 0x80)
            out += u'*';
        if (isLetter(c, 'P'))
            out += u'*';
        out += c;
    }
    out.replace(QStringLiteral("lg*P"), QStringLiteral(" (10gP)"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("lg(*P"), QStringLiteral(" 10g(P"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("ln*P"), QStringLiteral(" (egP)"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("ln(*P"), QStringLiteral(" eg(P"), Qt::CaseInsensitive);
    return out;
}

// Whether a letter written in as a number (P, and t or T) stands next to other
// operand characters in token, which would glue the digits together.
bool gluesVariable(const QString &token, bool upperOnly)
{
    if (token.size() < 2)
        return false;
    for (const QChar c : token) {
        const bool variable = upperOnly ? (c == u'P' || c == u'T') : (isLetter(c, 'P') || isLetter(c, 'T'));
        if (variable)
            return true;
    }
    return false;
}

std::optional<QString> checkReading(const QString &read, bool upperOnly)
{
    int depth = 0;
    bool expectOperand = true; // at the start, after "(" and after an operator
    bool justOpened = false;
    bool inOperand = false;    // the last character read belongs to an operand
    bool blankSince = false;   // a blank since the last character read
    QString operand;
    const auto endOperand = [&]() -> std::optional<QString> {
        if (inOperand && gluesVariable(operand, upperOnly))
            return QStringLiteral("“%1”中有两个运算数紧挨着").arg(operand);
        operand.clear();
        inOperand = false;
        return std::nullopt;
    };
    bool first = true;
    for (const QChar c : read) {
        if (c == u' ') {
            blankSince = true;
            continue;
        }
        const bool leadingSign = first && (c == u'+' || c == u'-');
        first = false;
        if (c == u'(' || c == u')' || isOperator(c)) {
            if (const auto e = endOperand())
                return e;
        }
        if (c == u'(') {
            if (!expectOperand)
                return QStringLiteral("括号前缺少运算符（两个运算数紧挨着）");
            ++depth;
            justOpened = true;
        } else if (c == u')') {
            if (justOpened)
                return QStringLiteral("括号内为空");
            if (expectOperand)
                return QStringLiteral("运算符后缺少运算数");
            if (--depth < 0)
                return QStringLiteral("括号不配对（多了“)”）");
            expectOperand = false;
        } else if (isOperator(c)) {
            if (expectOperand && !leadingSign)
                return QStringLiteral("运算符“%1”前缺少运算数").arg(c);
            expectOperand = true;
            justOpened = false;
        } else {
            if (!expectOperand && !(inOperand && !blankSince))
                return QStringLiteral("两个运算数紧挨着，缺少运算符");
            operand += c;
            inOperand = true;
            expectOperand = false;
            justOpened = false;
        }
        blankSince = false;
    }
    if (const auto e = endOperand())
        return e;
    if (justOpened && depth > 0)
        return QStringLiteral("括号不配对（缺少“)”）");
    if (expectOperand)
        return first ? QStringLiteral("为空") : QStringLiteral("末尾缺少运算数");
    if (depth > 0)
        return QStringLiteral("括号不配对（缺少“)”）");
    return std::nullopt;
}

const char *fieldName(IntervalParameter which)
{
    switch (which) {
    case IntervalParameter::A1: return "a1";
    case IntervalParameter::C: return "c";
    case IntervalParameter::A1C: return "a1c";
    case IntervalParameter::B: return "b";
    case IntervalParameter::N: break;
    }
    return "n";
}

} // namespace

std::optional<QString> CheckParameterText(const QString &text, ParameterReading reading)
{
    const QString trimmed = text.trimmed();
    if (reading == ParameterReading::Interval)
        return checkReading(CompiledExpression::parameterText(trimmed), true);
    return checkReading(formulaReading(trimmed), false);
}

std::optional<QString> CheckFormulaParameters(const TFormulaObject &f)
{
    // The parameters the composed formula uses, as ComposeFormula chooses them.
    bool used[5] = {};
    const auto at = [](IntervalParameter p) { return std::size_t(p); };
    if (f.a1.trimmed() == u"@") {
        used[at(IntervalParameter::C)] = used[at(IntervalParameter::A1C)] = true;
    } else if (f.Formula_Type & 0x0200) {
        used[at(IntervalParameter::A1)] = used[at(IntervalParameter::B)] = used[at(IntervalParameter::N)] = true;
        used[at(IntervalParameter::A1C)] = f.a1c.trimmed() != u"0";
    } else if (f.Formula_Type & 0x0100) {
        used[at(IntervalParameter::A1)] = used[at(IntervalParameter::B)] = used[at(IntervalParameter::N)] = true;
        used[at(IntervalParameter::C)] = f.c.trimmed() != u"0";
    }
    const bool interval = HasIntervalVariables(f);
    for (const IntervalParameter which : IntervalParameters()) {
        const QString &text = f.*ParameterField(which);
        const bool evaluated = interval && IsEvaluatedIntervalParameter(which, text);
        if (!evaluated && !used[at(which)])
            continue;
        const auto fault =
            CheckParameterText(text, evaluated ? ParameterReading::Interval : ParameterReading::Formula);
        if (fault)
            return QStringLiteral("公式参数 %1“%2”有误：%3")
                .arg(QLatin1String(fieldName(which)), text.trimmed().left(80), *fault);
    }
    return std::nullopt;
}
