#include "calc/FormulaTypeChoice.h"

#include "model/FormulaObject.h"

int FormulaTypeOf(const FormulaTypeChoice &choice)
{
    static constexpr int Units[] = {0x0011, 0x0022, 0x0032};
    const int unit = Units[choice.unit >= 0 && choice.unit < 3 ? choice.unit : 0];
    const int style = choice.style == 1 ? FormulaBits::NumeratorA1C : FormulaBits::NumeratorAC;
    const int log = choice.log == 1 ? FormulaBits::LogNatural : FormulaBits::LogBase10;
    return unit + style + log;
}

FormulaTypeChoice ChoiceOfType(int type, const FormulaTypeChoice &previous)
{
    using namespace FormulaBits;
    FormulaTypeChoice c = previous;
    if (type & NumeratorAC)
        c.style = 0;
    else if (type & NumeratorA1C)
        c.style = 1;
    if ((type & SymbolI) && (type & UnitMask) == UnitMask)
        c.unit = 2;
    else if ((type & SymbolI) && (type & UnitMmMin))
        c.unit = 1;
    else if ((type & SymbolQ) && (type & UnitLsha))
        c.unit = 0;
    if (type & LogBase10)
        c.log = 0;
    else if (type & LogNatural)
        c.log = 1;
    return c;
}
