#pragma once
// The formula editor's three choices (unit, numerator style, logarithm) and the
// Formula_Type they make: unit q in L/(s·ha) 0x11, i in mm/min 0x22, i in mm/h 0x32;
// style one 0x100, style two 0x200; lg 0x1000, ln 0x2000.
struct FormulaTypeChoice {
    int unit = 0;  // 0 q (L/s·ha), 1 i (mm/min), 2 i (mm/h)
    int style = 0; // 0 A(1+C·lgP), 1 A1+C·lgP
    int log = 0;   // 0 lg, 1 ln
    bool operator==(const FormulaTypeChoice &) const = default;
};

int FormulaTypeOf(const FormulaTypeChoice &choice);

// The choices that show type; a part the type does not name keeps its previous choice.
FormulaTypeChoice ChoiceOfType(int type, const FormulaTypeChoice &previous = {});
