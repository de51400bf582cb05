#pragma once
// TFormula evaluates one arithmetic expression given as text: decimal numbers, named
// constants, parentheses and six two-operand operators. + - (priority 1), * / (2),
// ^ and g (3), all left-associative: 2^3^2 is 64 and 2g8g3 is (2g8)g3. a g b is the
// logarithm of b to the base a, so 10gP is lg P and egP is ln P. Division by exactly 0
// is an error (a formula that divides by zero has no intensity). Spaces vanish before reading ("1 2" is 12); only a sign at the very start of
// the text is read as a sign. Errors are thrown as CoreError.
//
// The reading rules (tokens, postfix order, number syntax, operators and messages) are
// public statics so that CompiledExpression reads a text exactly as Calc does.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cmath>
#include <utility>

class TFormula {
public:
    // Fills ConstValue with "∏" = 3.1415926 and "e" = 2.71828 (these literal values).
    TFormula();

    // Named constants an expression may use; names match exactly, case-sensitively.
    QHash<QString, double> ConstValue;

    // The value of expr. The empty text throws "无效的表达式"; every other failure throws
    // "出错：" followed by the message of what failed: "无法识别的数值!" for a token that
    // is neither a number nor a constant, "Unbalanced stack or queue operation" for an
    // operator short of operands, or the fault of a power or logarithm.
    double Calc(const QString &expr) const;

    // ---- Reading rules ----

    // The text Calc tokenises: a "+" or "-" at the very start gets a "0" before it.
    static QString WithLeadingZero(const QString &expr);
    // Tokens in postfix order. Operands are the runs between brackets and operators with
    // the spaces taken out; operators are one-character tokens; a ")" without "(" empties
    // the operator stack; an unmatched "(" ends up as a token of its own.
    static QStringList ToPostfix(const QString &expr);
    static bool IsOperator(QChar ch);
    // Whether a token of a postfix list of more than one token is an operator.
    static bool IsOperatorToken(const QString &token) { return token.size() == 1 && IsOperator(token.front()); }
    // [sign] digits [. digits] [(E|e) [sign] digits] covering the whole token; a leading
    // or trailing point with digits on the other side also counts.
    static bool IsNumber(const QString &token);
    // The value of a token IsNumber accepts; out of range throws "浮点运算溢出".
    static double NumberValue(const QString &token);

    // The operators; each throws its fault (without the "出错：" prefix).
    static double Add(double left, double right) { return Finite(left + right); }
    static double Subtract(double left, double right) { return Finite(left - right); }
    static double Multiply(double left, double right) { return Finite(left * right); }
    static double Divide(double left, double right)
    {
        if (right == 0)
            Fail(Fault::DivisionByZero);
        return Finite(left / right);
    }
    static double Power(double left, double right)
    {
        if (left == 0 && right < 0)
            Fail(Fault::ZeroToNegativePower);
        if (left < 0 && right != std::trunc(right))
            Fail(Fault::NegativeToFractionalPower);
        return Finite(std::pow(left, right));
    }
    // The logarithm of right to the base left, given logOfLeft = std::log(left).
    static double Logarithm(double left, double logOfLeft, double right)
    {
        if (right <= 0)
            Fail(Fault::LogOfNonPositive);
        if (left <= 0 || left == 1)
            Fail(Fault::BadLogBase);
        return Finite(std::log(right) / logOfLeft);
    }
    static double Logarithm(double left, double right) { return Logarithm(left, std::log(left), right); }
    // op is one of the six operator characters.
    static double ApplyOperator(QChar op, double left, double right);

    // ---- Faults ----
    enum class Fault {
        EmptyExpression,          // "无效的表达式"
        UnknownToken,             // "无法识别的数值!"
        Unbalanced,               // "Unbalanced stack or queue operation"
        ZeroToNegativePower,      // "零不能作负数次方"
        NegativeToFractionalPower,// "负数不能作非整数次方"
        LogOfNonPositive,         // "对数的真数必须大于0"
        BadLogBase,               // "对数的底数必须大于0且不等于1"
        Overflow,                 // "浮点运算溢出"
        DivisionByZero,           // "除数为0"
    };
    static QString Message(Fault fault);
    // Throws CoreError(Message(fault)).
    [[noreturn]] static void Fail(Fault fault);

    // Runs body and reports its failure as Calc does: a CoreError or other standard
    // exception comes out as CoreError("出错：" + its message).
    template <typename Body>
    static auto Guarded(Body &&body) -> decltype(body())
    {
        try {
            return std::forward<Body>(body)();
        } catch (...) {
            RethrowWithPrefix();
        }
    }

private:
    static double Finite(double value)
    {
        if (!std::isfinite(value))
            Fail(Fault::Overflow);
        return value;
    }
    // Inside a catch handler: rethrows the exception being handled with the prefix.
    [[noreturn]] static void RethrowWithPrefix();

    static int OperatorPriority(QChar ch);
    double EvalPostfix(const QStringList &tokens) const;
    double GetValue(const QString &token) const;
};
