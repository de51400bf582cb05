#pragma once
// A formula of the city's list made ready for calculation once, when the list is
// loaded: composed into its panel texts and its evaluable text, that text compiled, the
// parameters with interval variables compiled, the P-t condition parsed. The record
// itself stays a template: P and t are never written into it. A formula whose parameter
// texts do not read completely (CheckFormulaParameters) is refused: its error is known
// here and raised when it is evaluated.
#include "formulas/CompiledExpression.h"
#include "formulas/Conditions.h"
#include "formulas/Intensity.h"
#include "model/FormulaObject.h"

#include <array>
#include <optional>

struct PreparedFormula {
    FormulaPanelTexts texts;  // the panel texts ComposeFormula gives
    CompiledExpression program; // the evaluable text (A_计算公式) compiled
    bool interval = false;    // a1, b and n carry interval variables
    // The parameters a1, c, a1c, b, n compiled where an interval formula evaluates them.
    std::array<std::optional<CompiledExpression>, 5> parameters;
    ParsedCondition condition;
    // Why the formula is refused: a parameter text that does not read completely. The
    // programs then throw it when evaluated, so the calculation reports it.
    std::optional<QString> parameterError;

    // Composes f (its A_显示公式 and A_计算公式 are written) and prepares it.
    static PreparedFormula prepare(TFormulaObject &f);
};
