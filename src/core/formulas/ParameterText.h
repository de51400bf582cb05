#pragma once
// Whether the parameter texts of a formula read completely, as the evaluator will read
// them: brackets balanced, no empty brackets, an operand on both sides of every
// operator, and no two operands side by side ("8 9", "(8)(9)", "2P" where P is written
// in as digits). The evaluator itself is lenient (it skips spaces, ignores a surplus
// ")" and leftover operands), so such a text would give a wrong intensity silently; a
// formula with one is refused, with an error naming the parameter.
#include "model/FormulaObject.h"

#include <QString>

#include <optional>

// How a parameter reaches the evaluator.
enum class ParameterReading {
    Formula,  // written into the composed formula text (a digit before "(" multiplies,
              // "P" becomes "*P", "lgP"/"lnP" become logarithms)
    Interval, // an interval variable: upper-cased, "LG"/"LN" becoming "*10g"/"*eg",
              // P and T written in as numbers
};

// What is wrong with one parameter text (empty counts as wrong), or nullopt.
std::optional<QString> CheckParameterText(const QString &text, ParameterReading reading);

// The first parameter that the formula's shape uses and that does not read, as the
// error to show ("公式参数 b“8)”有误：括号不配对"), or nullopt. A type with neither
// style nor the free form uses no parameter.
std::optional<QString> CheckFormulaParameters(const TFormulaObject &f);
