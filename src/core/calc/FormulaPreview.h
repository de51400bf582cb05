#pragma once
// A formula tried while it is being typed: q for P = 2, 5 and 10 years at t = 10 and
// 60 minutes, computed by the calculation the main window runs (interval variables,
// composition, the compiled expression, the unit conversion), or that calculation's
// error.
#include "model/FormulaObject.h"

#include <QList>
#include <QString>

#include <optional>

struct FormulaPreviewValue {
    double P = 0;      // years
    double t = 0;      // minutes
    double q = 0;      // in the formula's own unit
    double q_LSha = 0; // in L/(s·ha)
};

struct FormulaPreview {
    QString displayText;          // the composed formula, one line ("q=…")
    QString unit;                 // the formula's own unit: "L/(s·ha)", "mm/min" or "mm/h"
    QList<FormulaPreviewValue> values; // P 2, 5, 10 × t 10, 60, in that order
    std::optional<QString> error; // why the formula does not compute (no values then)
};

// province and city name the place (its rules on P apply as in the window).
FormulaPreview PreviewFormula(const TFormulaObject &formula, const QString &province = QString(),
                              const QString &city = QString());
