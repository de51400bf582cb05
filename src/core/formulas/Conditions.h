#pragma once
// The P-t conditions of formulas and the interpolation between formulas written for
// single recurrence periods: the pure parts of the selection routes of an
// automatic-selection city.
#include "model/FormulaObject.h"

#include <QString>

#include <vector>

// Whether every "|"-separated part of condition holds for P and t. A part is P or T (any
// case) followed by =, >, ≥, < or ≤ and a number: "P≥2|T≤120". An empty condition holds
// always. A part whose number does not read throws CoreError.
bool ConditionHolds(const QString &condition, double P, double t);

// A condition read once and tried for many P and t, with the outcome of ConditionHolds:
// a part whose number does not read throws when it is reached.
class ParsedCondition {
public:
    static ParsedCondition parse(const QString &condition);
    bool holds(double P, double t) const;

private:
    struct Part {
        QString error;  // non-empty: the number did not read; thrown when reached
        double number = 0;
        int pOp = -1;   // the operator tried for P: 0 =, 1 >, 2 ≥, 3 <, 4 ≤; -1 none
        int tOp = -1;   // the same for t
    };
    bool m_always = true; // the empty condition
    std::vector<Part> m_parts;
};

// The recurrence period of a single-period formula: the number after the first two
// characters of its condition ("P=2" gives 2). Throws CoreError when it does not read.
double ConditionPeriod(const QString &condition);

// v_lower + (v_upper − v_lower) ÷ (P_upper − P_lower) × (P − P_lower) as "###0.#####".
// Equal periods throw CoreError.
QString InterpolateValue(double pLower, double pUpper, double P, double vLower, double vUpper);

// working := the formula for P between lower and upper: type, c, a1c, source and area of
// lower, a1, b and n interpolated, title and condition "P=%g". Throws CoreError when a
// period or a parameter is no number.
void InterpolateFormula(const TFormulaObject &lower, const TFormulaObject &upper, double P,
                        TFormulaObject &working);
