#pragma once
// A session on the shipped database with a place's formula list loaded as the pickers
// load it, and the relation of the formula the picker selects (or of the city's route).
#include "TestSupport.h"
#include "calc/CityFormulaList.h"
#include "calc/StormCalcCore.h"
#include "design/IntensityRelation.h"

#include <QtTest>

#include <memory>

struct DesignFixture {
    StormCalcCore core;
    std::unique_ptr<IntensityRelation> relation;

    void open(const QString &province, const QString &city)
    {
        core.setProgramFolder(TestSupport::tempDir());
        QCOMPARE(core.openDatabase(TestSupport::shippedDatabase(), TestSupport::databaseKey()),
                 FormulaDatabase::OpenResult::Ok);
        core.selectProvince(province);
        core.selectCity(city);
        const CityFormulaView view = LoadCityFormulas(core, province, city, false);
        const int index = view.selectedIndex >= 0 ? view.items.at(view.selectedIndex).formulaIndex : -1;
        relation = std::make_unique<IntensityRelation>(core, index, false);
    }
};
