/*
 * Test helpers for network calculations. NetworkFixture keeps a StormCalcCore and the
 * NetworkInputs handed to CalcNetwork. open must run before run, since it fills `in` from the
 * database and the selected place. beijingQ gives expected rain intensities, and pipeSegment and
 * ditchSegment build segment data for a test's SegmentList.
 */
#pragma once
// A session on the shipped database with a place selected as the pickers select it, and
// the mode-4 inputs of a fresh window (t1 10 min, default slope 3 ‰).
#include "TestSupport.h"
#include "calc/CalcModes.h"
#include "calc/CityFormulaList.h"
#include "calc/StormCalcCore.h"
#include "network/NetworkCalc.h"

#include <QtTest>

#include <cmath>

struct NetworkFixture {
    StormCalcCore core;
    NetworkInputs in;

    void open(const QString &province = QStringLiteral("北京"), const QString &city = QStringLiteral("北京"))
    {
        core.setProgramFolder(TestSupport::tempDir());
        QCOMPARE(core.openDatabase(TestSupport::shippedDatabase(), TestSupport::databaseKey()),
                 FormulaDatabase::OpenResult::Ok);
        core.selectProvince(province);
        core.selectCity(city);
        const CityFormulaView view = LoadCityFormulas(core, province, city, false);
        in.texts = DefaultInputTexts(4);
        in.texts.province = core.currentProvince();
        in.texts.city = core.currentCity();
        in.texts.calcByInner = false;
        // Holds the formula index of the city view's selected item, or -1 when the view has no
        // selection.
        in.selectedFormula = view.selectedIndex >= 0 ? view.items.at(view.selectedIndex).formulaIndex : -1;
    }

    NetworkResult run(SegmentList &segments, bool recalc = false)
    {
        // The flag stays in `in`, so later calls keep it unless they pass it again.
        in.recalc = recalc;
        return CalcNetwork(core, segments, in);
    }
};

// Beijing, q = 2001(1 + 0.811 lg P) / (t + 8)^0.711 in L/(s·ha).
inline double beijingQ(double P, double t) { return 2001 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711); }

inline TDetailCalcData pipeSegment(double L, double areaHa, double psi, double slope = 3,
                                   const QString &material = QStringLiteral("HDPE双壁波纹管"))
{
    TDetailCalcData s;
    s.D_管段长度_m = L;
    s.D_本段汇水面积_ha = areaHa;
    // The return period is always 3, whatever the other arguments are.
    s.D_重现期_y = 3;
    s.D_径流系数 = psi;
    s.D_管道材质 = material;
    s.D_坡度千分之 = slope;
    return s;
}

inline TDetailCalcData ditchSegment(double L, double areaHa, double psi, const QString &kind, double width,
                                    double sideSlope = 0)
{
    // Reuses the pipe builder with the ditch kind as material and a slope of 3, then adds
    // roughness and ditch geometry.
    TDetailCalcData s = pipeSegment(L, areaHa, psi, 3, kind);
    s.D_粗糙系数 = 0.013;
    s.D_沟底宽_m = width;
    s.D_沟边坡系数 = sideSlope;
    return s;
}
