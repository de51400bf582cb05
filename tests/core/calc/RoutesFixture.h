#pragma once
// A session on the small database of tests/fixtures/engine/routes: one city per route
// case, each with formulas q = a1/(t+b)^n in L/(s·ha).
#include "TestSupport.h"
#include "calc/StormCalcCore.h"
#include "calc/CalcDriver.h"

#include <QtTest>

struct RoutesFixture {
    StormCalcCore state;

    void open()
    {
        static const QString path = TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("engine/routes")));
        QCOMPARE(state.openDatabase(path, TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
    }

    // Places the city, P and t (F 1 ha, ψ 1, k 1, one pipe) and runs one calculation.
    CalcOutcome calc(const QString &province, const QString &city, double P, double t, int mode = 1,
                     int selectedFormula = 0, bool mainFormulaFirst = false)
    {
        state.setFormulaList(state.database().cityFormulas(city, province));
        TAllData &d = state.allData();
        d.Province = province;
        d.City = city;
        d.A_重现期 = P;
        d.A_降雨历时 = t;
        d.A_汇水面积 = 10000;
        d.A_综合径流系数 = 1;
        d.A_流量校正系数 = 1;
        d.A_管道数量 = 1;
        CalcRequest request;
        request.mode = mode;
        request.selectedFormula = selectedFormula;
        request.mainFormulaFirst = mainFormulaFirst;
        return RunCalculation(state, request);
    }
    CalcOutcome calc(const QString &city, double P, double t) { return calc(QStringLiteral("测试"), city, P, t); }
};
