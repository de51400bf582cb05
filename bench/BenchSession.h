#pragma once
// The benchmarks' session: the shipped database opened in a program folder of their own,
// 北京-北京 chosen, and the mode-4 inputs as they come with the place's selected formula.
// Ends the program when the database does not open.
#include "calc/CalcModes.h"
#include "calc/CityFormulaList.h"
#include "calc/StormCalcCore.h"
#include "network/NetworkCalc.h"
#include "PluvixConfig.h"

#include <cstdlib>
#include <iostream>

namespace BenchSession {
inline void startBeijing(StormCalcCore &core, NetworkInputs &in, const QString &programFolder)
{
    core.setProgramFolder(programFolder);
    if (core.openDatabase(QStringLiteral(PLUVIX_SHIPPED_DB), QByteArray(PLUVIX_DB_KEY)) != FormulaDatabase::OpenResult::Ok) {
        std::cerr << "the shipped database did not open\n";
        std::exit(1);
    }
    const QString place = QStringLiteral("北京");
    core.selectProvince(place);
    core.selectCity(place);
    const CityFormulaView view = LoadCityFormulas(core, place, place, false);
    in.texts = DefaultInputTexts(4);
    in.texts.province = core.currentProvince();
    in.texts.city = core.currentCity();
    in.selectedFormula = view.selectedIndex >= 0 ? view.items.at(view.selectedIndex).formulaIndex : -1;
}
} // namespace BenchSession
