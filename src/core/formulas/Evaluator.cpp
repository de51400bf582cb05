#include "formulas/Evaluator.h"

#include "base/CoreError.h"

#include <cmath>
#include <vector>

namespace {

bool isDigit(QChar ch) { return ch >= u'0' && ch <= u'9'; }

} // namespace

TFormula::TFormula()
{
    ConstValue.insert(QString(QChar(0x220F)), 3.1415926);
    ConstValue.insert(QStringLiteral("e"), 2.71828);
}

bool TFormula::IsOperator(QChar ch)
{
    switch (ch.unicode()) {
    case '*': case '+': case '-': case '/': case '^': case 'g':
        return true;
    default:
        return false;
    }
}

int TFormula::OperatorPriority(QChar ch)
{
    switch (ch.unicode()) {
    case '^': case 'g':
        return 3;
    case '*': case '/':
        return 2;
    case '+': case '-':
        return 1;
    default:
        return 0;
    }
}

QStringList TFormula::ToPostfix(const QString &expr)
{
    QStringList output;
    QString operand;
    std::vector<QChar> stack;

    const auto flush = [&] {
        if (!operand.isEmpty()) {
            output.append(operand);
            operand.clear();
        }
    };

    for (const QChar ch : expr) {
        if (ch == u' ')
            continue;
        if (!(ch == u'(' || ch == u')' || IsOperator(ch))) {
            operand.append(ch);
            continue;
        }
        flush();
        if (ch == u'(') {
            stack.push_back(ch);
        } else if (ch == u')') {
            // An unmatched ")" just empties the stack into the output.
            while (!stack.empty()) {
                const QChar top = stack.back();
                stack.pop_back();
                if (top == u'(')
                    break;
                output.append(QString(top));
            }
        } else if (stack.empty()) {
            stack.push_back(ch);
        } else {
            for (;;) {
                const QChar top = stack.back();
                stack.pop_back();
                if (OperatorPriority(top) < OperatorPriority(ch)) {
                    stack.push_back(top);
                    stack.push_back(ch);
                    break;
                }
                output.append(QString(top));
                if (stack.empty()) {
                    stack.push_back(ch);
                    break;
                }
            }
        }
    }
    flush();
    // An unmatched "(" ends up in the output as a token of its own.
    while (!stack.empty()) {
        output.append(QString(stack.back()));
        stack.pop_back();
    }
    return output;
}

double TFormula::EvalPostfix(const QStringList &tokens) const
{
    double result = 0;
    if (tokens.size() == 1)
        return GetValue(tokens.first());
    if (tokens.isEmpty())
        return result;

    std::vector<double> stack;
    stack.reserve(std::size_t(tokens.size()));
    const auto pop = [&stack] {
        if (stack.empty())
            Fail(Fault::Unbalanced);
        const double v = stack.back();
        stack.pop_back();
        return v;
    };
    for (const QString &token : tokens) {
        if (IsOperatorToken(token)) {
            const double right = pop();
            const double left = pop();
            result = ApplyOperator(token.front(), left, right);
            stack.push_back(result);
        } else {
            stack.push_back(GetValue(token));
        }
    }
    // Operands left on the stack are ignored; a list without operators gives 0.
    return result;
}

double TFormula::ApplyOperator(QChar op, double left, double right)
{
    switch (op.unicode()) {
    case '+':
        return Add(left, right);
    case '-':
        return Subtract(left, right);
    case '*':
        return Multiply(left, right);
    case '/':
        return Divide(left, right);
    case '^':
        return Power(left, right);
    case 'g':
        return Logarithm(left, right);
    default:
        return 0;
    }
}

bool TFormula::IsNumber(const QString &token)
{
    const qsizetype n = token.size();
    qsizetype i = 0;
    if (i < n && (token[i] == u'+' || token[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(token[i])) {
        ++i;
        ++digits;
    }
    if (i < n && token[i] == u'.') {
        ++i;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (token[i] == u'e' || token[i] == u'E')) {
        ++i;
        if (i < n && (token[i] == u'+' || token[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && isDigit(token[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

double TFormula::NumberValue(const QString &token)
{
    const double v = token.toDouble();
    if (!std::isfinite(v))
        Fail(Fault::Overflow);
    return v;
}

double TFormula::GetValue(const QString &token) const
{
    if (IsNumber(token))
        return NumberValue(token);
    const auto it = ConstValue.constFind(token);
    if (it != ConstValue.constEnd())
        return it.value();
    Fail(Fault::UnknownToken);
}

QString TFormula::Message(Fault fault)
{
    switch (fault) {
    case Fault::EmptyExpression:
        return QStringLiteral("无效的表达式");
    case Fault::UnknownToken:
        return QStringLiteral("无法识别的数值!");
    case Fault::Unbalanced:
        return QStringLiteral("Unbalanced stack or queue operation");
    case Fault::ZeroToNegativePower:
        return QStringLiteral("零不能作负数次方");
    case Fault::NegativeToFractionalPower:
        return QStringLiteral("负数不能作非整数次方");
    case Fault::LogOfNonPositive:
        return QStringLiteral("对数的真数必须大于0");
    case Fault::BadLogBase:
        return QStringLiteral("对数的底数必须大于0且不等于1");
    case Fault::DivisionByZero:
        return QStringLiteral("除数为0");
    case Fault::Overflow:
        break;
    }
    return QStringLiteral("浮点运算溢出");
}

void TFormula::Fail(Fault fault)
{
    throw CoreError(Message(fault));
}

void TFormula::RethrowWithPrefix()
{
    try {
        throw;
    } catch (const CoreError &e) {
        throw CoreError(QStringLiteral("出错：") + e.message());
    } catch (const std::exception &e) {
        throw CoreError(QStringLiteral("出错：") + QString::fromLocal8Bit(e.what()));
    }
}

QString TFormula::WithLeadingZero(const QString &expr)
{
    if (!expr.isEmpty() && (expr.front() == u'+' || expr.front() == u'-'))
        return u'0' + expr;
    return expr;
}

double TFormula::Calc(const QString &expr) const
{
    if (expr.isEmpty())
        Fail(Fault::EmptyExpression);
    const QString text = WithLeadingZero(expr);
    return Guarded([&] { return EvalPostfix(ToPostfix(text)); });
}
