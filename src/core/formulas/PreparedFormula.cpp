#include "formulas/PreparedFormula.h"

PreparedFormula PreparedFormula::prepare(TFormulaObject &f)
{
    PreparedFormula p;
    p.texts = ComposeFormula(f);
    p.program = CompiledExpression::compileFormula(f.A_计算公式);
    p.interval = HasIntervalVariables(f);
    if (p.interval) {
        for (const IntervalParameter which : IntervalParameters()) {
            const QString &text = f.*ParameterField(which);
            if (IsEvaluatedIntervalParameter(which, text))
                p.parameters[std::size_t(which)] = CompiledExpression::compileParameter(text);
        }
    }
    p.condition = ParsedCondition::parse(f.A_condition);
    return p;
}
