#include "formulas/PreparedFormula.h"

#include "formulas/ParameterText.h"

PreparedFormula PreparedFormula::prepare(TFormulaObject &f)
{
    PreparedFormula p;
    p.texts = ComposeFormula(f);
    p.interval = HasIntervalVariables(f);
    p.condition = ParsedCondition::parse(f.A_condition);
    p.parameterError = CheckFormulaParameters(f);
    if (p.parameterError) {
        // Every evaluation of the formula, its interval variables first, reports it.
        p.program = CompiledExpression::refused(f.A_计算公式, *p.parameterError);
        if (p.interval) {
            for (const IntervalParameter which : IntervalParameters()) {
                const QString &text = f.*ParameterField(which);
                if (IsEvaluatedIntervalParameter(which, text))
                    p.parameters[std::size_t(which)] = CompiledExpression::refused(text, *p.parameterError);
            }
        }
        return p;
    }
    p.program = CompiledExpression::compileFormula(f.A_计算公式);
    if (p.interval) {
        for (const IntervalParameter which : IntervalParameters()) {
            const QString &text = f.*ParameterField(which);
            if (IsEvaluatedIntervalParameter(which, text))
                p.parameters[std::size_t(which)] = CompiledExpression::compileParameter(text);
        }
    }
    return p;
}
