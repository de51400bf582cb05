#pragma once
// One storm intensity formula as the database or the custom formula file holds it,
// and the formula list of the selected city.
#include <QList>
#include <QString>

// Bits of Formula_Type.
namespace FormulaBits {
constexpr int SymbolQ = 0x1;      // "q="
constexpr int SymbolI = 0x2;      // "i="
constexpr int UnitLsha = 0x10;    // (L/s.ha)
constexpr int UnitMmMin = 0x20;   // (mm/min); both unit bits: (mm/h)
constexpr int UnitMask = 0x30;
constexpr int NumeratorAC = 0x100;  // A(1 + C·lgP), C from c
constexpr int NumeratorA1C = 0x200; // A1 + C·lgP, C from a1c
constexpr int LogBase10 = 0x1000;   // lg
constexpr int LogNatural = 0x2000;  // ln
}

struct TFormulaObject {
    QString id;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
    qint32 Formula_Type = 0;
    QString A_Area;
    QString A_source;
    QString A_title;
    QString A_condition;
    QString A_显示公式;
    QString A_计算公式;
};

// Copies what a working record computes with: the type, the five parameter texts, the
// source and the area. Id, title, condition and composed texts of to stay.
inline void CopyFormulaParameters(const TFormulaObject &from, TFormulaObject &to)
{
    to.Formula_Type = from.Formula_Type;
    to.a1 = from.a1;
    to.c = from.c;
    to.a1c = from.a1c;
    to.b = from.b;
    to.n = from.n;
    to.A_source = from.A_source;
    to.A_Area = from.A_Area;
}

// The selected city's formulas in list order; the id of each entry is its record's id.
using FormulaList = QList<TFormulaObject>;
