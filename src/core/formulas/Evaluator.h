#pragma once
// TFormula evaluates one arithmetic expression given as text: decimal numbers, named
// constants, parentheses and six two-operand operators. + - (priority 1), * / (2),
// ^ and g (3), all left-associative: 2^3^2 is 64 and 2g8g3 is (2g8)g3. a g b is the
// logarithm of b to the base a, so 10gP is lg P and egP is ln P. Division by exactly 0
// gives 0. Spaces vanish before reading ("1 2" is 12); only a sign at the very start of
// the text is read as a sign. Errors are thrown as CoreError.
#include <QHash>
#include <QString>
#include <QStringList>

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

private:
    static bool IsOperandChar(QChar ch);
    static int OperatorPriority(QChar ch);
    static QStringList ToPostfix(const QString &expr);
    double EvalPostfix(const QStringList &tokens) const;
    static double ApplyOperator(QChar op, double left, double right);
    static bool IsNumber(const QString &token);
    double GetValue(const QString &token) const;
};
