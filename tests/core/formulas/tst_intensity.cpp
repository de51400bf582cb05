/*
 * Tests the storm-intensity pipeline. A TFormulaObject holds a type code and the parameter strings
 * a1, c, a1c, b and n. ComposeFormula turns these into panel texts, a display formula and an
 * evaluator expression, and EvaluateIntensity then computes q from P and t, so composing must come
 * first. Other tests cover interval variables, whose bracketed parameters are evaluated into a
 * working record. They also cover StoreIntensity's conversions between L/s.ha, mm/min and mm/h,
 * StoreTotalFlow's derived flows, and the text that FormulaBlock produces.
 */
#include "base/CoreError.h"
#include "formulas/Intensity.h"

#include <QtTest>

#include <cmath>

namespace {

// Sets only the type and the five parameter strings, leaving every other field at its default.
TFormulaObject formula(int type, const QString &a1, const QString &c, const QString &a1c, const QString &b,
                       const QString &n)
{
    TFormulaObject f;
    f.Formula_Type = type;
    f.a1 = a1;
    f.c = c;
    f.a1c = a1c;
    f.b = b;
    f.n = n;
    return f;
}

// q of the composed expression of f for P and t.
double evaluate(TFormulaObject f, double P, double t)
{
    // f is taken by value, so composing here leaves the caller's record unchanged.
    ComposeFormula(f);
    return EvaluateIntensity(f, P, t);
}

} // namespace

class TestIntensity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compose_data();
    void compose();
    void values_data();
    void values();
    void styleTwoNegativeShiftFails();
    void noStyleComposesNothing();
    void intervalVariables();
    void intervalVariablesNeedAllThreeBracketed();
    void units_data();
    void units();
    void typeWithoutUnitIsAnError();
    void flows();
    void formulaBlock();
};

void TestIntensity::compose_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("params"); // a1, c, a1c, b, n
    QTest::addColumn<QStringList>("panel");  // left, top, bottom1, bottom2, right
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("expression");

    // In the display, lg and ln stay as written. The expression spells them as 10g and eg, adds
    // explicit multiplication and brackets the exponent.
    QTest::newRow("style one lg")
        << 0x1111 << QStringList{"2011", "0.811", "", "8", "0.711"}
        << QStringList{"q=", "2011(1+0.811lgP)", "(t+8)", "0.711", "(L/s.ha)"}
        << "q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)" << "2011*(1+0.811*(10gP))/(t+8)^(0.711)";
    QTest::newRow("style one ln, i in mm/min")
        << 0x2122 << QStringList{"10", "0.5", "", "5", "0.6"}
        << QStringList{"i=", "10(1+0.5lnP)", "(t+5)", "0.6", "(mm/min)"}
        << "i=10(1+0.5lnP)/(t+5)^0.6 (mm/min)" << "10*(1+0.5*(egP))/(t+5)^(0.6)";
    QTest::newRow("style one negative b")
        << 0x1111 << QStringList{"1000", "0.8", "", "-2", "0.7"}
        << QStringList{"q=", "1000(1+0.8lgP)", "(t-2)", "0.7", "(L/s.ha)"}
        << "q=1000(1+0.8lgP)/(t-2)^0.7 (L/s.ha)" << "1000*(1+0.8*(10gP))/(t-2)^(0.7)";
    QTest::newRow("style one positive b")
        << 0x1111 << QStringList{"1000", "0.8", "", "2", "0.7"}
        << QStringList{"q=", "1000(1+0.8lgP)", "(t+2)", "0.7", "(L/s.ha)"}
        << "q=1000(1+0.8lgP)/(t+2)^0.7 (L/s.ha)" << "1000*(1+0.8*(10gP))/(t+2)^(0.7)";
    // The c value " 0 " is padded with spaces yet still drops the whole (1+c·lgP) factor, so the
    // numerator is just a1.
    QTest::newRow("style one c = 0")
        << 0x1111 << QStringList{"1000", " 0 ", "", "8", "0.7"}
        << QStringList{"q=", "1000", "(t+8)", "0.7", "(L/s.ha)"}
        << "q=1000/(t+8)^0.7 (L/s.ha)" << "1000/(t+8)^(0.7)";
    QTest::newRow("style two")
        << 0x1211 << QStringList{"2000", "", "1500", "10", "0.7"}
        << QStringList{"q=", "2000+1500lgP", "(t+10)", "0.7", "(L/s.ha)"}
        << "q=(2000+1500lgP)/(t+10)^0.7 (L/s.ha)" << "(2000+1500*(10gP))/(t+10)^(0.7)";
    // Style two always joins t and b with a plus, so b = -2 gives t+-2. styleTwoNegativeShiftFails
    // shows that this expression throws.
    QTest::newRow("style two negative b")
        << 0x1211 << QStringList{"2000", "", "1500", "-2", "0.7"}
        << QStringList{"q=", "2000+1500lgP", "(t+-2)", "0.7", "(L/s.ha)"}
        << "q=(2000+1500lgP)/(t+-2)^0.7 (L/s.ha)" << "(2000+1500*(10gP))/(t+-2)^(0.7)";
    // An a1c of 0 drops the logarithm term but keeps the brackets of style two.
    QTest::newRow("style two a1c = 0")
        << 0x1211 << QStringList{"2000", "", "0", "10", "0.7"}
        << QStringList{"q=", "2000", "(t+10)", "0.7", "(L/s.ha)"}
        << "q=(2000)/(t+10)^0.7 (L/s.ha)" << "(2000)/(t+10)^(0.7)";
    QTest::newRow("mm/h")
        << 0x1132 << QStringList{"100", "0", "", "8", "0.7"}
        << QStringList{"i=", "100", "(t+8)", "0.7", "(mm/h)"}
        << "i=100/(t+8)^0.7 (mm/h)" << "100/(t+8)^(0.7)";
    // An a1 of "@", spaces ignored, selects the free form. Here c is the numerator and a1c the
    // denominator, and the expression brackets each of them whole.
    QTest::newRow("free form")
        << 0x1011 << QStringList{" @ ", "1000(1+0.8lgP)", "(t+10)^0.7", "", ""}
        << QStringList{"q=", "1000(1+0.8lgP)", "(t+10)^0.7", "", "(L/s.ha)"}
        << "q=1000(1+0.8lgP)/(t+10)^0.7 (L/s.ha)" << "(1000*(1+0.8*(10gP)))/((t+10)^0.7)";
    // A denominator of "1" disappears from both the display and the expression.
    QTest::newRow("free form over 1")
        << 0x1011 << QStringList{"@", "167*(10+7lgP)", "1", "", ""}
        << QStringList{"q=", "167*(10+7lgP)", "1", "", "(L/s.ha)"}
        << "q=167*(10+7lgP) (L/s.ha)" << "(167*(10+7*(10gP)))";
}

void TestIntensity::compose()
{
    QFETCH(int, type);
    QFETCH(QStringList, params);
    QFETCH(QStringList, panel);
    TFormulaObject f = formula(type, params[0], params[1], params[2], params[3], params[4]);
    const FormulaPanelTexts texts = ComposeFormula(f);
    QCOMPARE(QStringList({texts.left, texts.top, texts.bottom1, texts.bottom2, texts.right}), panel);
    QTEST(f.A_显示公式, "display");
    QTEST(f.A_计算公式, "expression");
}

void TestIntensity::values_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<double>("P");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("q");
    const double lg5 = std::log10(5.0);
    QTest::newRow("style one")
        << 0x1111 << QStringList{"2011", "0.811", "", "8", "0.711"} << 5.0 << 10.0
        << 2011 * (1 + 0.811 * lg5) / std::pow(18.0, 0.711);
    // ln is computed with e = 2.71828, so the expected value divides by log(2.71828) rather than
    // using the true natural log.
    QTest::newRow("style one ln uses e = 2.71828")
        << 0x2111 << QStringList{"2011", "0.811", "", "8", "0.711"} << 5.0 << 10.0
        << 2011 * (1 + 0.811 * std::log(5.0) / std::log(2.71828)) / std::pow(18.0, 0.711);
    // Worked: 100·(1+0)/(12-2)^1 = 10, which shows a negative b subtracts from t in style one.
    QTest::newRow("style one b = -2 is t - 2")
        << 0x1111 << QStringList{"100", "0", "", "-2", "1"} << 5.0 << 12.0 << 10.0;
    QTest::newRow("style two")
        << 0x1211 << QStringList{"2000", "", "1500", "10", "0.7"} << 5.0 << 10.0
        << (2000 + 1500 * lg5) / std::pow(20.0, 0.7);
    // A number written directly before lg or ln multiplies the logarithm.
    QTest::newRow("number before lgP")
        << 0x1011 << QStringList{"@", "1000(1+0.8lgP)", "(t+10)^0.7", "", ""} << 5.0 << 10.0
        << 1000 * (1 + 0.8 * lg5) / std::pow(20.0, 0.7);
    // With P=5 and t=10 the base is 10+10+7·lg5, and the expression raises it to 0.7.
    QTest::newRow("number before lgP in the denominator")
        << 0x1011 << QStringList{"@", "2000", "(t+10+7lgP)^0.7", "", ""} << 5.0 << 10.0
        << 2000 / std::pow(20 + 7 * lg5, 0.7);
    QTest::newRow("number before lg(P+1)")
        << 0x1011 << QStringList{"@", "1000*(1+0.8lg(P+1))", "(t+10)", "", ""} << 5.0 << 10.0
        << 1000 * (1 + 0.8 * std::log10(6.0)) / 20;
    QTest::newRow("number before ln(P+1)")
        << 0x2011 << QStringList{"@", "1000*(1+0.8ln(P+1))", "(t+10)", "", ""} << 5.0 << 10.0
        << 1000 * (1 + 0.8 * std::log(6.0) / std::log(2.71828)) / 20;
    // Worked: lg10 = 1, so 167·(10+7) = 2839, and dividing by 1 changes nothing.
    QTest::newRow("free form over 1 is its numerator")
        << 0x1011 << QStringList{"@", "167*(10+7lgP)", "1", "", ""} << 10.0 << 10.0 << 167.0 * 17;
}

void TestIntensity::values()
{
    QFETCH(int, type);
    QFETCH(QStringList, params);
    QFETCH(double, P);
    QFETCH(double, t);
    QFETCH(double, q);
    const double got = evaluate(formula(type, params[0], params[1], params[2], params[3], params[4]), P, t);
    // The tolerance is relative, 1e-9 of q.
    QVERIFY2(std::fabs(got - q) <= 1e-9 * std::fabs(q), qPrintable(QString::number(got, 'g', 17)));
}

void TestIntensity::styleTwoNegativeShiftFails()
{
    try {
        evaluate(formula(0x1211, "2000", "", "1500", "-2", "0.7"), 5, 10);
        QFAIL("t+-2 evaluated");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), QStringLiteral("出错：Unbalanced stack or queue operation"));
    }
}

void TestIntensity::noStyleComposesNothing()
{
    // The type selects free form, but a1 is not "@", so nothing is composed. The unit still
    // appears in the display, and evaluating the empty expression fails.
    TFormulaObject f = formula(0x1011, "1000", "0.8", "", "8", "0.7");
    const FormulaPanelTexts texts = ComposeFormula(f);
    QCOMPARE(texts.top, QString());
    QCOMPARE(f.A_显示公式, QStringLiteral("q= (L/s.ha)"));
    QCOMPARE(f.A_计算公式, QString());
    try {
        EvaluateIntensity(f, 5, 10);
        QFAIL("empty expression evaluated");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), QStringLiteral("无效的表达式"));
    }
}

void TestIntensity::intervalVariables()
{
    // a1, b and n are bracketed expressions in P and T, and upper-case LG is accepted. The T*0
    // term lets T appear while adding nothing.
    TFormulaObject f = formula(0x1111, "(10.5+2.3LGP)", "0", "", "(5+0.1lnP+T*0)", "(0.7)");
    f.id = QStringLiteral("14");
    f.A_title = QStringLiteral("区间变量");
    TFormulaObject working;
    working.id = QStringLiteral("keep");
    QString book;
    // Here P=10 and t=20, so a1 = 10.5+2.3·lg10 = 12.8. The results go into working as text, while
    // the book gets one line per variable.
    EvaluateIntervalVariables(f, working, 10, 20, book);
    const QString lnb = QStringLiteral("%1").arg(5 + 0.1 * std::log(10.0) / std::log(2.71828), 0, 'f', 5);
    QCOMPARE(book, QStringLiteral("区间变量计算：\r\n"
                                  "      167A = (10.5+2.3LGP) = 12.8\r\n"
                                  "      b = (5+0.1lnP+T*0) = %1\r\n"
                                  "      n = (0.7) = 0.7\r\n")
                       .arg(lnb));
    QCOMPARE(working.a1, QStringLiteral("12.8"));
    QCOMPARE(working.c, QStringLiteral("0"));
    QCOMPARE(working.n, QStringLiteral("0.7"));
    QCOMPARE(working.A_title, f.A_title);
    QCOMPARE(working.id, QStringLiteral("keep"));
    QCOMPARE(f.a1, QStringLiteral("(10.5+2.3LGP)")); // the list's record keeps its expressions
    QVERIFY(std::fabs(evaluate(working, 10, 20) - 12.8 / std::pow(20 + lnb.toDouble(), 0.7)) < 1e-12);
}

void TestIntensity::intervalVariablesNeedAllThreeBracketed()
{
    // All three of a1, b and n must be bracketed; leaving either one bare turns the check off.
    QVERIFY(HasIntervalVariables(formula(0x1111, "(1+P)", "0", "", "(2)", "(0.7)")));
    QVERIFY(!HasIntervalVariables(formula(0x1111, "(1+P)", "0", "", "2", "(0.7)")));
    QVERIFY(!HasIntervalVariables(formula(0x1111, "1000", "0", "", "(2)", "(0.7)")));
}

void TestIntensity::units_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("lsha");
    QTest::addColumn<double>("mmMin");
    QTest::addColumn<double>("mmH");
    // 1 mm/min over a hectare is 10000/60 ≈ 166.67 L/s, so 250 L/s.ha is 1.5 mm/min, and
    // multiplying by 60 gives 90 mm/h.
    QTest::newRow("L/s.ha") << 0x1111 << 250.0 << 250.0 << 1.5 << 90.0;
    QTest::newRow("mm/min") << 0x1122 << 1.2 << 200.0 << 1.2 << 72.0;
    // 72 mm/h is 72/3600 mm/s, which times 10000 gives 200 L/s.ha.
    QTest::newRow("mm/h") << 0x1132 << 72.0 << 72.0 / 3600 * 10000 << 1.2 << 72.0;
}

void TestIntensity::units()
{
    QFETCH(int, type);
    QFETCH(double, q);
    TAllData d;
    d.A_暴雨强度_LSha = 999; // stale values of an earlier run are replaced
    StoreIntensity(d, q, type);
    QTEST(d.A_暴雨强度_LSha, "lsha");
    QTEST(d.A_暴雨强度_MmMin, "mmMin");
    QTEST(d.A_暴雨强度_MmH, "mmH");
}

void TestIntensity::typeWithoutUnitIsAnError()
{
    TAllData d;
    d.A_暴雨强度_LSha = 123;
    QVERIFY_THROWS_EXCEPTION(CoreError, StoreIntensity(d, 250, 0x1101));
    QCOMPARE(d.A_暴雨强度_LSha, 123.0);
}

void TestIntensity::flows()
{
    TAllData d;
    d.A_暴雨强度_LSha = 200;
    d.A_流量校正系数 = 1.5;
    d.A_综合径流系数 = 0.9;
    d.A_汇水面积 = 5000;
    d.A_总雨水流量_m3s = 7; // stale
    // Worked: 200·1.5·0.9 = 270 L/s per hectare. Then 270·5000/10000 = 135 L/s, which is 0.135
    // m³/s, and times 3600 is 486 m³/h.
    StoreTotalFlow(d);
    QCOMPARE(d.A_单位雨水流量_ls, 270.0);
    QCOMPARE(d.A_总雨水流量_ls, 135.0);
    QCOMPARE(d.A_总雨水流量_m3s, 0.135);
    QCOMPARE(d.A_总雨水流量_m3h, 486.0);
}

void TestIntensity::formulaBlock()
{
    TFormulaObject f = formula(0x1111, "2011", "0.811", "", "8", "0.711");
    ComposeFormula(f);
    // With no source, area or condition set, only the heading and the display formula are written.
    QCOMPARE(FormulaBlock(f), QStringLiteral("暴雨强度公式：\r\n      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"));
    f.A_source = QStringLiteral("手册");
    f.A_Area = QStringLiteral("城区");
    f.A_title = QStringLiteral("P=2年");
    f.A_condition = QStringLiteral("P=2");
    // The condition line shows A_title rather than A_condition.
    QCOMPARE(FormulaBlock(f), QStringLiteral("暴雨强度公式：\r\n      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                                             "      公式出处：手册\r\n      适用地区：城区\r\n      适用条件：P=2年\r\n"));
    // A condition made only of spaces counts as absent.
    f.A_condition = QStringLiteral("  "); // the title is shown only for a condition
    QVERIFY(!FormulaBlock(f).contains(QStringLiteral("适用条件")));
}

QTEST_APPLESS_MAIN(TestIntensity)
#include "tst_intensity.moc"
