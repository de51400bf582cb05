#pragma once
// An expression of the evaluator compiled once and evaluated for any P and t: the text
// is read into a small program (numbers converted, constants resolved, operators in
// postfix order) with slots for P and t, so an evaluation does no string work.
//
// The result is the evaluator's own, bit for bit: the text path writes P and t into the
// expression as their general text (NumberText::G) and reads it with TFormula::Calc, so
// a slot takes the value of that text. Where writing the number would change how the
// text reads (a negative value, a value in scientific notation, no finite number), the
// compiled expression keeps the text and goes the text path for that evaluation.
//
// A whole P or t below 10^15 reads back as itself; any other value is written once and
// the value read back is kept for the next evaluation, so a sweep over t at one P pays
// the writing once. evaluate may run on several threads at once.
#include <QString>

#include <memory>

class CompiledExpression {
public:
    CompiledExpression();
    ~CompiledExpression();
    CompiledExpression(const CompiledExpression &);
    CompiledExpression &operator=(const CompiledExpression &);
    CompiledExpression(CompiledExpression &&) noexcept;
    CompiledExpression &operator=(CompiledExpression &&) noexcept;

    // The evaluable text of a composed formula (A_计算公式): every "t" or "T" stands for
    // t and every "p" or "P" for P, written in that order, as EvaluateIntensity does.
    static CompiledExpression compileFormula(const QString &text);

    // A parameter text with interval variables, read as EvaluateParameterExpression
    // reads it: upper-cased, "LN" and "LG" rewritten, then P and T written in.
    static CompiledExpression compileParameter(const QString &text);

    // An expression that is never evaluated: every evaluation throws CoreError(message)
    // (a formula refused when its list was loaded, for a parameter text that does not
    // read).
    static CompiledExpression refused(const QString &text, const QString &message);

    // A parameter text as the evaluator reads it before P and T are written in:
    // upper-cased, "LN" becoming "*eg" (ln) and "LG" becoming "*10g" (lg).
    static QString parameterText(const QString &text);

    // The value for P (years) and t (minutes). Throws CoreError with the evaluator's
    // messages, in the order the text path meets them.
    double evaluate(double P, double t) const;

    // The text compiled (as given).
    const QString &text() const;

private:
    struct Program;
    std::unique_ptr<Program> m;
};
