#include "RoutesFixture.h"

#include "base/CoreError.h"
#include "calc/SelectionRoutes.h"

#include <QtTest>

#include <cmath>

class TestSelectionRoutes : public QObject {
    Q_OBJECT
    RoutesFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.open(); }
    void conditions_data();
    void conditions();
    void badConditionNumber();
    void interpolateValue();
    void conditionSelection_data();
    void conditionSelection();
    void conditionSelectionWithoutFormula();
    void autoSelectionWithoutFormula();
    void tableLookup();
    void tableLookupWithoutFormulas();
    void tableLookupFallsBackToFormulas();
    void tableLookupFallbackWithoutFormula();
    void interpolation_data();
    void interpolation();
    void interpolationNeedsTwoFormulas();
    void interpolationBetweenStyleTwoFormulas();
};

void TestSelectionRoutes::conditions_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<double>("P");
    QTest::addColumn<double>("t");
    QTest::addColumn<bool>("holds");
    QTest::newRow("P<10 at 9.99") << "P<10" << 9.99 << 5.0 << true;
    QTest::newRow("P<10 at 10") << "P<10" << 10.0 << 5.0 << false;
    QTest::newRow("P≥10 at 10") << "P≥10" << 10.0 << 5.0 << true;
    QTest::newRow("two parts, t too long") << "P≥2|T≤120" << 5.0 << 150.0 << false;
    QTest::newRow("two parts, t at the bound") << "P≥2|T≤120" << 5.0 << 120.0 << true;
    QTest::newRow("empty holds always") << "" << 0.5 << 999.0 << true;
    QTest::newRow("lower-case letters") << "p>1|t<10" << 2.0 << 5.0 << true;
    QTest::newRow("exact period") << "P=5" << 5.0 << 5.0 << true;
    QTest::newRow("exact period missed") << "P=5" << 5.5 << 5.0 << false;
    QTest::newRow("≤ bound") << "P≤100" << 100.0 << 5.0 << true;
    QTest::newRow("> bound") << "T>180" << 5.0 << 180.0 << false;
}

void TestSelectionRoutes::conditions()
{
    QFETCH(QString, condition);
    QFETCH(double, P);
    QFETCH(double, t);
    QTEST(ConditionHolds(condition, P, t), "holds");
}

void TestSelectionRoutes::badConditionNumber()
{
    QVERIFY_THROWS_EXCEPTION(CoreError, ConditionHolds(QStringLiteral("P≥x"), 5, 5));
    // Through the driver: the error ends the calculation with its message.
    const CalcOutcome out = fx.calc(QStringLiteral("条件有误"), 5, 10);
    QVERIFY(out.error);
    QVERIFY(out.error->contains(QStringLiteral("P≥x")));
    QVERIFY(!out.computed);
}

void TestSelectionRoutes::interpolateValue()
{
    QCOMPARE(InterpolateValue(2, 5, 3, 1000, 1300), QStringLiteral("1100"));
    QCOMPARE(InterpolateValue(2, 5, 3, 10, 12), QStringLiteral("10.66667"));
    QCOMPARE(InterpolateValue(2, 5, 1, 1000, 1300), QStringLiteral("900"));
    QVERIFY_THROWS_EXCEPTION(CoreError, InterpolateValue(2, 2, 3, 1000, 1300));
}

void TestSelectionRoutes::conditionSelection_data()
{
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("P");
    QTest::addColumn<double>("t");
    QTest::addColumn<int>("item");
    QTest::addColumn<double>("q");
    QTest::newRow("P<10 first") << "分段" << 9.99 << 10.0 << 0 << 100.0;
    QTest::newRow("P≥10 second") << "分段" << 10.0 << 10.0 << 1 << 200.0;
    QTest::newRow("P≥2|T≤120 at t 120") << "双条件" << 5.0 << 120.0 << 0 << 1000.0 / 120;
    QTest::newRow("empty condition first wins") << "空条件" << 5.0 << 10.0 << 0 << 100.0;
}

void TestSelectionRoutes::conditionSelection()
{
    QFETCH(QString, city);
    QFETCH(double, P);
    QFETCH(double, t);
    QFETCH(int, item);
    QFETCH(double, q);
    const CalcOutcome out = fx.calc(city, P, t);
    QVERIFY2(!out.error, qPrintable(out.error.value_or(QString())));
    QCOMPARE(out.area.selectedItem, item);
    QCOMPARE(fx.state.currentFormulaIndex(), item);
    QVERIFY(out.area.labelsVisible);
    QVERIFY(out.area.texts);
    QVERIFY(out.computed);
    QCOMPARE(out.q_LSha, q);
    QVERIFY(out.book.contains(QStringLiteral("暴雨强度公式：")));
}

void TestSelectionRoutes::conditionSelectionWithoutFormula()
{
    const CalcOutcome out = fx.calc(QStringLiteral("双条件"), 5, 150);
    QVERIFY(!out.error);
    QVERIFY(!out.computed);
    QCOMPARE(out.book, QString());
    QVERIFY(out.bookShown);
    QVERIFY(!out.area.labelsVisible);
    QCOMPARE(out.area.panelCaption, QStringLiteral("没有对应的公式"));
    QCOMPARE(out.area.placeholderText, QStringLiteral("没有对应的公式"));
    QCOMPARE(out.area.selectedItem, 1); // the placeholder after the city's one formula
    QCOMPARE(fx.state.currentFormula(), nullptr);
}

void TestSelectionRoutes::autoSelectionWithoutFormula()
{
    const CalcOutcome out = fx.calc(QStringLiteral("自动"), 5, 10);
    QVERIFY(!out.error);
    QVERIFY(!out.computed);
    QCOMPARE(out.book, QStringLiteral("计算过程：\r\n[按P-t自动选择]，没有找到合适的公式\r\n"));
    QVERIFY(out.area.labelsVisible);
    QVERIFY(out.area.placeholderText.isNull());
}

void TestSelectionRoutes::tableLookup()
{
    QList<double> flowBlockQ;
    fx.state.setFormulaList(fx.state.database().cityFormulas(QStringLiteral("查表"), QStringLiteral("测试")));
    TAllData &d = fx.state.allData();
    d.Province = QStringLiteral("测试");
    d.City = QStringLiteral("查表");
    d.A_重现期 = 3.7; // looks up repeatyear 3 and stormtime 10
    d.A_降雨历时 = 10.9;
    d.A_汇水面积 = 5000;
    d.A_综合径流系数 = 0.9;
    d.A_流量校正系数 = 1;
    CalcRequest request;
    request.writeLookupFlowBlock = [&](double q, QString &book) {
        flowBlockQ << q;
        book += QStringLiteral("[flow]\r\n");
    };
    request.sizeRoofAndEstimate = [](QString &) { QFAIL("no sizing after a table lookup"); };
    const CalcOutcome out = RunCalculation(fx.state, request);
    QVERIFY(!out.error);
    QVERIFY(out.computed);
    QCOMPARE(out.q_LSha, 200.0); // 1.2 mm/min
    QCOMPARE(out.q_MmMin, 1.2);
    QCOMPARE(d.A_总雨水流量_ls, 200 * 0.9 * 5000 / 10000);
    QCOMPARE(flowBlockQ, QList<double>{200.0});
    QCOMPARE(out.book, QStringLiteral("计算过程：\r\n"
                                      "依据重现期P=3.7年，降雨历时t=10.9分钟进行数据库查询……\r\n"
                                      "在数据库中查询到测试-查表暴雨强度：200 (L/s.ha)\r\n"
                                      "数据出处：气象局\r\n"
                                      "适用地区：全市\r\n"
                                      "[flow]\r\n"));
    QVERIFY(!out.area.labelsVisible);
    QCOMPARE(out.area.panelCaption, QStringLiteral("q = 200 (L/s.ha)"));
    QCOMPARE(out.area.placeholderText, QStringLiteral("直接查表"));
    QCOMPARE(out.area.selectedItem, 1);
    QVERIFY(!out.area.texts);
}

// A lookup city without formulas of its own: no formula is current afterwards, not the
// one an earlier calculation left behind.
void TestSelectionRoutes::tableLookupWithoutFormulas()
{
    fx.state.setFormulaList({});
    fx.state.setCurrentFormulaIndex(StormCalcCore::WorkingFormulaIndex);
    TAllData &d = fx.state.allData();
    d.Province = QStringLiteral("测试");
    d.City = QStringLiteral("查表");
    d.A_重现期 = 3;
    d.A_降雨历时 = 11;
    const CalcOutcome out = RunCalculation(fx.state, CalcRequest{});
    QVERIFY(!out.error);
    QCOMPARE(out.q_LSha, 150.0);
    QCOMPARE(fx.state.currentFormula(), nullptr);
    QVERIFY(!out.book.contains(QStringLiteral("数据出处")));
}

void TestSelectionRoutes::tableLookupFallsBackToFormulas()
{
    const CalcOutcome out = fx.calc(QStringLiteral("查表"), 4, 20);
    QVERIFY(!out.error);
    QVERIFY(out.computed);
    QCOMPARE(out.q_LSha, 50.0);
    QVERIFY(out.book.startsWith(QStringLiteral("计算过程：\r\n"
                                               "依据重现期P=4年，降雨历时t=20分钟进行数据库查询……\r\n"
                                               "没有在数据库中查询到测试-查表对应暴雨强度,按公式计算\r\n"
                                               "暴雨强度公式：\r\n")));
    QVERIFY(out.area.labelsVisible);
}

void TestSelectionRoutes::tableLookupFallbackWithoutFormula()
{
    fx.state.allData().A_暴雨强度_LSha = 77; // from an earlier run
    const CalcOutcome out = fx.calc(QStringLiteral("查表"), 3.5, 20);
    QVERIFY(out.error);
    QCOMPARE(*out.error, QStringLiteral("没有适用于重现期P=3.5年、降雨历时t=20分钟的公式"));
    QVERIFY(!out.computed);
    QVERIFY(out.bookShown);
    QVERIFY(out.book.endsWith(QStringLiteral("按公式计算\r\n")));
    QCOMPARE(fx.state.allData().A_暴雨强度_LSha, 77.0);
}

void TestSelectionRoutes::interpolation_data()
{
    QTest::addColumn<double>("P");
    QTest::addColumn<QStringList>("abn");
    QTest::newRow("between the first two") << 3.0 << QStringList{"1100", "10.66667", "0.63333"};
    QTest::newRow("between the last two") << 7.5 << QStringList{"1400", "13", "0.75"};
    QTest::newRow("below the first: extrapolated") << 1.0 << QStringList{"900", "9.33333", "0.56667"};
    QTest::newRow("beyond the last: extrapolated") << 20.0 << QStringList{"1900", "18", "1"};
}

void TestSelectionRoutes::interpolation()
{
    QFETCH(double, P);
    QFETCH(QStringList, abn);
    const double t = 10;
    const CalcOutcome out = fx.calc(QStringLiteral("插值"), P, t);
    QVERIFY2(!out.error, qPrintable(out.error.value_or(QString())));
    const TFormulaObject &w = fx.state.workingFormula();
    QCOMPARE(fx.state.currentFormulaIndex(), StormCalcCore::WorkingFormulaIndex);
    QCOMPARE(QStringList({w.a1, w.b, w.n}), abn);
    const QString title = QStringLiteral("P=") + QString::number(P);
    QCOMPARE(w.A_title, title);
    QCOMPARE(w.A_condition, title);
    QCOMPARE(w.A_source, QStringLiteral("插值出处"));
    QCOMPARE(out.area.placeholderText, QStringLiteral("插值法公式 ") + title);
    QCOMPARE(out.area.selectedItem, 3);
    QVERIFY(out.area.labelsVisible);
    QVERIFY(out.book.contains(QStringLiteral("公式重现期没有符合要求的，用插值法确定公式\r\n")));
    QVERIFY(out.book.contains(QStringLiteral("      适用条件：") + title + QStringLiteral("\r\n")));
    const double q = abn[0].toDouble() / std::pow(t + abn[1].toDouble(), abn[2].toDouble());
    QVERIFY(std::fabs(out.q_LSha - q) < 1e-9 * q);
}

void TestSelectionRoutes::interpolationNeedsTwoFormulas()
{
    // A listed period selects its own formula; no interpolation is needed.
    CalcOutcome out = fx.calc(QStringLiteral("插值"), 5, 10);
    QVERIFY(!out.error);
    QCOMPARE(out.area.selectedItem, 1);
    QVERIFY(out.area.placeholderText.isNull());

    out = fx.calc(QStringLiteral("单插值"), 3, 10);
    QVERIFY(out.error);
    QVERIFY(!out.computed);
    QVERIFY(out.book.contains(QStringLiteral("用插值法确定公式")));
}

void TestSelectionRoutes::interpolationBetweenStyleTwoFormulas()
{
    TFormulaObject lower, upper, working;
    lower.Formula_Type = upper.Formula_Type = 0x1211;
    lower.a1 = QStringLiteral("1000");
    upper.a1 = QStringLiteral("1300");
    lower.a1c = QStringLiteral("500");
    upper.a1c = QStringLiteral("800");
    lower.b = upper.b = QStringLiteral("10");
    lower.n = upper.n = QStringLiteral("0.7");
    lower.A_condition = QStringLiteral("P=2");
    upper.A_condition = QStringLiteral("P=5");
    working.a1c = QStringLiteral("left over");
    InterpolateFormula(lower, upper, 3, working);
    QCOMPARE(working.a1, QStringLiteral("1100"));
    QCOMPARE(working.a1c, QStringLiteral("500"));
    lower.a1 = QStringLiteral("(1+P)");
    QVERIFY_THROWS_EXCEPTION(CoreError, InterpolateFormula(lower, upper, 3, working));
}

QTEST_GUILESS_MAIN(TestSelectionRoutes)
#include "tst_selectionroutes.moc"
