/*
 * Exercises the calculation layer through two entry points: ReadCalcInputs checks the panel's
 * input texts and writes them into a TAllData record, and the fixture's calc helper or
 * RunCalculation produces a CalcOutcome. That outcome holds the rainfall intensity, the process
 * text (the "book") and any error. The input tests start from one set of texts that passes and
 * spoil one field per row, then compare the error's label, field and message. The calculation
 * tests share one RoutesFixture, opened once in initTestCase, and several of them preset fields on
 * its state before calling it.
 */
#include "RoutesFixture.h"

#include "calc/CalcDriver.h"
#include "calc/CalcModes.h"

#include <QtTest>

#include <cmath>

namespace {

// Mode-1 texts that pass every check as they stand; each test changes only the fields it is about,
// so an error can only come from those.
CalcInputTexts modeOneTexts()
{
    CalcInputTexts in = DefaultInputTexts(1);
    in.material = QStringLiteral("UPVC管");
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    return in;
}

} // namespace

// Registers CalcInputField with the meta-type system so readInputs_data can hold it in a column
// and QFETCH can read it back.
Q_DECLARE_METATYPE(CalcInputField)

class TestCalcDriver : public QObject {
    Q_OBJECT
    RoutesFixture fx;

private Q_SLOTS:
    // Opens the fixture once for the whole class; every calculation test then works on the same
    // fx.state.
    void initTestCase() { fx.open(); }
    void readInputs_data();
    void readInputs();
    void readInputsStoresWhatItRead();
    void ditchInputs();
    void detailedModeReadsOnlyT1();
    void slopeNamedAsItsLabel_data();
    void slopeNamedAsItsLabel();
    void userFormula();
    void intervalVariablesInTheBook();
    void bookExtensionFollowsTheFormulaBlock();
    void detailedModeWritesNoBook();
    void pingliangRepeatYears();
    void calcTypeZeroComputesNothing();
    void mainFormulaFirstUsesTheSelectedFormula();
    void nothingSelected();
    void errorKeepsTheBookSoFar();
};

// Each row names a mode, a city, one input to overwrite and its text. The rows pin the bounds: P
// and t need at least 0.001, and ψ may reach 1 but not 1.01. P 0.5 passes in 北京 but is refused in
// 成都 (mode 1) and 广汉 (mode 3), while P 1 passes in 成都. Some inputs are checked only in some modes:
// the hanging slope only in mode 2, and k in modes 1 and 2 but not in mode 3.
void TestCalcDriver::readInputs_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("field"); // which text is changed
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");  // empty: accepted
    QTest::addColumn<CalcInputField>("edit");
    using F = CalcInputField;
    QTest::newRow("P 0") << 1 << "北京" << "P" << "0" << "[重现期P]" << F::RepeatYear;
    QTest::newRow("P 0.5") << 1 << "北京" << "P" << "0.5" << "" << F::RepeatYear;
    QTest::newRow("P 0.5 成都") << 1 << "成都" << "P" << "0.5" << "[重现期P]" << F::RepeatYear;
    QTest::newRow("P 0.5 广汉") << 3 << "广汉" << "P" << "0.5" << "[重现期P]" << F::RepeatYear;
    QTest::newRow("P 1 成都") << 1 << "成都" << "P" << "1" << "" << F::RepeatYear;
    QTest::newRow("pasted negative P") << 1 << "北京" << "P" << "-2" << "[重现期P]" << F::RepeatYear;
    QTest::newRow("t no number") << 1 << "北京" << "t" << "abc" << "[降雨历时t(分钟)]" << F::StormTime;
    QTest::newRow("t empty") << 2 << "北京" << "t" << "" << "[降雨历时t(分钟)]" << F::StormTime;
    QTest::newRow("slope 0") << 1 << "北京" << "slope" << "0" << "[排出管坡度(‰)]" << F::HengGuanPoDu;
    QTest::newRow("area") << 3 << "北京" << "F" << "x" << "[汇水面积F]" << F::FlowArea;
    QTest::newRow("runoff") << 3 << "北京" << "psi" << "0" << "[综合径流系数ψ]" << F::RunoffCoefficient;
    QTest::newRow("pipes") << 3 << "北京" << "n" << "0" << "[管道数量]" << F::PipeNum;
    QTest::newRow("hanging slope mode 2") << 2 << "北京" << "hang" << "0" << "[悬吊管坡度]" << F::XuanDiaoGuanPoDu;
    QTest::newRow("hanging slope not read in mode 1") << 1 << "北京" << "hang" << "0" << "" << F::XuanDiaoGuanPoDu;
    QTest::newRow("k mode 2") << 2 << "北京" << "k" << "0" << "[流量校正系数k]" << F::FlowK;
    QTest::newRow("k not read in mode 3") << 3 << "北京" << "k" << "0" << "" << F::FlowK;
    // Negative values are refused like 0, wherever they come from (a paste, the
    // settings file, the command line).
    QTest::newRow("negative area") << 3 << "北京" << "F" << "-500" << "[汇水面积F]" << F::FlowArea;
    QTest::newRow("negative psi") << 3 << "北京" << "psi" << "-0.5" << "[综合径流系数ψ]" << F::RunoffCoefficient;
    QTest::newRow("psi above 1") << 1 << "北京" << "psi" << "1.01" << "[综合径流系数ψ]" << F::RunoffCoefficient;
    QTest::newRow("psi 1") << 1 << "北京" << "psi" << "1" << "" << F::RunoffCoefficient;
    QTest::newRow("negative k") << 1 << "北京" << "k" << "-1" << "[流量校正系数k]" << F::FlowK;
    QTest::newRow("negative pipes") << 1 << "北京" << "n" << "-1" << "[管道数量]" << F::PipeNum;
    QTest::newRow("negative slope") << 1 << "北京" << "slope" << "-10" << "[排出管坡度(‰)]" << F::HengGuanPoDu;
    QTest::newRow("negative hanging slope") << 2 << "北京" << "hang" << "-10" << "[悬吊管坡度]" << F::XuanDiaoGuanPoDu;
    QTest::newRow("negative t") << 1 << "北京" << "t" << "-5" << "[降雨历时t(分钟)]" << F::StormTime;
    QTest::newRow("P below 0.001") << 1 << "北京" << "P" << "0.0009" << "[重现期P]" << F::RepeatYear;
    QTest::newRow("P 0.001") << 1 << "北京" << "P" << "0.001" << "" << F::RepeatYear;
    QTest::newRow("t below 0.001") << 1 << "北京" << "t" << "0.0005" << "[降雨历时t(分钟)]" << F::StormTime;
    QTest::newRow("t 0.001") << 1 << "北京" << "t" << "0.001" << "" << F::StormTime;
    // What a Chinese input method types: full-width digits and points.
    QTest::newRow("full-width digits") << 1 << "北京" << "P" << "１０" << "" << F::RepeatYear;
    QTest::newRow("full-width point") << 3 << "北京" << "psi" << "０．６５" << "" << F::RunoffCoefficient;
    // The ideographic full stop counts as a decimal point, so "500。5" is accepted as an area; the
    // full-width minus text is refused under the area label just as "-500" is.
    QTest::newRow("ideographic full stop") << 1 << "北京" << "F" << "500。5" << "" << F::FlowArea;
    QTest::newRow("full-width minus stays refused") << 1 << "北京" << "F" << "－5" << "[汇水面积F]" << F::FlowArea;
}

// Writes the row's text into the one field it names and reads all inputs into a fresh TAllData. On
// acceptance the city must have reached d.City. On refusal the error must carry the row's label
// and field, and text() must wrap the label in the fixed message.
void TestCalcDriver::readInputs()
{
    QFETCH(int, mode);
    QFETCH(QString, city);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(CalcInputField, edit);
    CalcInputTexts in = modeOneTexts();
    in.mode = mode;
    in.city = city;
    // Maps the row's short name to the member to overwrite; a name matched by none of the seven
    // tests, here "k", falls through to flowK.
    QString *target = field == u"P" ? &in.repeatYear
                    : field == u"t" ? &in.stormTime
                    : field == u"slope" ? &in.hengGuanPoDu
                    : field == u"F" ? &in.flowArea
                    : field == u"psi" ? &in.runoffCoefficient
                    : field == u"n" ? &in.pipeNum
                    : field == u"hang" ? &in.xuanDiaoGuanPoDu
                                       : &in.flowK;
    *target = text;
    TAllData d;
    const std::optional<CalcInputError> error = ReadCalcInputs(d, in);
    // An empty expected label means the texts must read without an error.
    if (label.isEmpty()) {
        QVERIFY2(!error, qPrintable(error ? error->label : QString()));
        QCOMPARE(d.City, city);
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->label, label);
    QCOMPARE(error->field, edit);
    QCOMPARE(error->text(), QStringLiteral("出错：") + label + QStringLiteral("数值有误，请检查！"));
}

// Shows what a failed read leaves behind. With F set to "0", the value read before it is stored (P
// = 2), and F keeps the refused 0. The pipe count preset to 7 is gone even though reading stopped.
// Province keeps "旧" because the place is written only after the numbers pass.
void TestCalcDriver::readInputsStoresWhatItRead()
{
    CalcInputTexts in = modeOneTexts();
    in.repeatYear = QStringLiteral("2");
    in.flowArea = QStringLiteral("0");
    TAllData d;
    d.A_管道数量 = 7;
    d.Province = QStringLiteral("旧");
    const auto error = ReadCalcInputs(d, in);
    QVERIFY(error);
    QCOMPARE(d.A_重现期, 2.0);
    QCOMPARE(d.A_汇水面积, 0.0);  // a number that fails the check is kept
    QCOMPARE(d.A_管道数量, 1.0);  // reset before reading
    QCOMPARE(d.Province, QStringLiteral("旧")); // not reached

    // With F fixed the read succeeds and the defaults show through: t and t1 are both 5 minutes, k
    // is 1, and the material and the by-inner flag are copied as given.
    in.flowArea = QStringLiteral("500");
    in.calcByInner = true;
    QVERIFY(!ReadCalcInputs(d, in));
    QCOMPARE(d.A_汇水面积, 500.0);
    QCOMPARE(d.A_降雨历时, 5.0);
    QCOMPARE(d.A_地面集水时间t1, 5.0);
    QCOMPARE(d.A_流量校正系数, 1.0);
    QCOMPARE(d.A_管道材质, QStringLiteral("UPVC管"));
    QVERIFY(d.A_按内径计算);
    QCOMPARE(d.Province, QStringLiteral("北京"));
}

// Mode 3 with a ditch material reads width and roughness from the default texts (0.4 m and 0.013)
// and clears the water depth that was preset to 0.3. The trapezoid ditch then takes side slope 2.
void TestCalcDriver::ditchInputs()
{
    CalcInputTexts in = modeOneTexts();
    in.mode = 3;
    in.material = QStringLiteral("矩形明沟");
    TAllData d;
    d.A_明沟水深_m = 0.3;
    QVERIFY(!ReadCalcInputs(d, in));
    QCOMPARE(d.A_明沟宽_m, 0.4);
    QCOMPARE(d.A_明沟粗糙系数, 0.013);
    QCOMPARE(d.A_明沟边坡系数, 0.0); // rectangular: no side slope
    QCOMPARE(d.A_明沟水深_m, 0.0);

    in.material = QStringLiteral("梯形暗沟");
    QVERIFY(!ReadCalcInputs(d, in));
    QCOMPARE(d.A_明沟边坡系数, 2.0);
    // The ditch inputs are named as their labels show them.
    in.gouCuCaoXiShu = QStringLiteral("x");
    QCOMPARE(ReadCalcInputs(d, in)->label, QStringLiteral("[沟渠粗糙系数]"));
    // Width is checked before roughness: here the width "0" is named although the roughness is
    // still "x".
    in.material = QStringLiteral("梯形明沟");
    in.gouKuan = QStringLiteral("0");
    QCOMPARE(ReadCalcInputs(d, in)->label, QStringLiteral("[沟渠底宽(m)]"));
    in.gouKuan = QStringLiteral("-0.4");
    QCOMPARE(ReadCalcInputs(d, in)->label, QStringLiteral("[沟渠底宽(m)]"));
    in.gouKuan = QStringLiteral("1");
    in.gouCuCaoXiShu = QStringLiteral("0.02");
    // An empty side slope is refused like a negative one.
    in.bianPoXiShu = QStringLiteral("");
    QCOMPARE(ReadCalcInputs(d, in)->label, QStringLiteral("[边坡系数]"));
    in.bianPoXiShu = QStringLiteral("-1");
    QCOMPARE(ReadCalcInputs(d, in)->label, QStringLiteral("[边坡系数]"));
    // A rectangular ditch hides the side slope: whatever stands there is not read.
    in.material = QStringLiteral("矩形暗沟");
    QVERIFY(!ReadCalcInputs(d, in));
    QCOMPARE(d.A_明沟边坡系数, 0.0);
    // In ditch mode the count is labelled as ditches, but the error still points at the PipeNum
    // field.
    in.pipeNum = QStringLiteral("-2");
    const auto count = ReadCalcInputs(d, in);
    QVERIFY(count);
    QCOMPARE(count->label, QStringLiteral("[沟渠数量n]"));
    QCOMPARE(count->field, CalcInputField::PipeNum);
}

// Mode 4 reads only the stormTime text and stores it as the collection time t1. The unreadable P
// and slope pass, and the storm duration is left at 0.
void TestCalcDriver::detailedModeReadsOnlyT1()
{
    CalcInputTexts in = modeOneTexts();
    in.mode = 4;
    in.repeatYear = QStringLiteral("abc");
    in.hengGuanPoDu = QStringLiteral("abc");
    in.stormTime = QStringLiteral("12");
    TAllData d;
    QVERIFY(!ReadCalcInputs(d, in));
    QCOMPARE(d.A_地面集水时间t1, 12.0);
    QCOMPARE(d.A_降雨历时, 0.0); // the network calculation places t
    in.stormTime = QStringLiteral("x");
    QCOMPARE(ReadCalcInputs(d, in)->label, QStringLiteral("[地面集水t1(分钟)]")); // as its label says in mode 4
}

// The slope label depends on both mode and material. The roof modes keep the outlet-pipe label
// even for a ditch name; mode 3 uses the plain slope label for a pipe or no material, and the
// ditch slope label for a ditch.
void TestCalcDriver::slopeNamedAsItsLabel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("label");
    QTest::newRow("roof") << 1 << "UPVC管" << "[排出管坡度(‰)]";
    QTest::newRow("roof, a ditch name") << 2 << "矩形明沟" << "[排出管坡度(‰)]";
    QTest::newRow("estimate, pipe") << 3 << "UPVC管" << "[坡度(‰)]";
    QTest::newRow("estimate, no material") << 3 << "" << "[坡度(‰)]";
    QTest::newRow("estimate, ditch") << 3 << "梯形暗沟" << "[沟渠坡度(‰)]";
}

// Refuses the slope with "0" so the label it carries can be compared with the row.
void TestCalcDriver::slopeNamedAsItsLabel()
{
    QFETCH(int, mode);
    QFETCH(QString, material);
    CalcInputTexts in = modeOneTexts();
    in.mode = mode;
    in.material = material;
    in.hengGuanPoDu = QStringLiteral("0");
    TAllData d;
    const std::optional<CalcInputError> error = ReadCalcInputs(d, in);
    QVERIFY(error);
    QCOMPARE(error->field, CalcInputField::HengGuanPoDu);
    QTEST(error->label, "label");
}

// Runs the fixture's 普通 formula at P = 5 and t = 10. The expected q is
// 2011(1+0.811·lg5)/(10+8)^0.711 in L/s·ha. Dividing by 10000 and multiplying by 60 gives mm/min,
// and a further ×60 gives mm/h. The flow equals the total flow, so it is not split here.
void TestCalcDriver::userFormula()
{
    const CalcOutcome out = fx.calc(QStringLiteral("普通"), 5, 10);
    QVERIFY(!out.error);
    QVERIFY(out.computed);
    const double q = 2011 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711);
    // A relative tolerance of 1e-9 absorbs rounding in the formula evaluation.
    QVERIFY(std::fabs(out.q_LSha - q) < 1e-9 * q);
    QCOMPARE(out.q_MmMin, out.q_LSha / 10000 * 60);
    QCOMPARE(out.q_MmH, out.q_MmMin * 60);
    QCOMPARE(fx.state.allData().A_雨水流量_ls, fx.state.allData().A_总雨水流量_ls);
    QVERIFY(out.bookShown);
    QCOMPARE(out.book, QStringLiteral("计算过程：\r\n暴雨强度公式：\r\n"
                                      "      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)\r\n"
                                      "      公式出处：手册\r\n      适用地区：北京市\r\n"));
    QVERIFY(out.area.texts);
    // The area texts carry the formula's numerator as written in the book, and selectedItem is -1
    // for this run.
    QCOMPARE(out.area.texts->top, QStringLiteral("2011(1+0.811lgP)"));
    QCOMPARE(out.area.selectedItem, -1);
    // The record in the list stays a template: P and t are never written into it.
    QCOMPARE(fx.state.formulaList().at(0).A_计算公式, QStringLiteral("2011*(1+0.811*(10gP))/(t+8)^(0.711)"));
}

// The interval formula's A, b and n are expressions in P, worked out first and listed in the book.
// At P = 10: A = 10.5 + 2.3·lg10 = 12.8, b = 5 + 0·10 = 5, n = 1, so at t = 15, q = 12.8/(15+5)^1
// = 0.64. The run uses the working formula slot, while the list entry keeps its A expression.
void TestCalcDriver::intervalVariablesInTheBook()
{
    const CalcOutcome out = fx.calc(QStringLiteral("区间"), 10, 15);
    QVERIFY2(!out.error, qPrintable(out.error.value_or(QString())));
    QVERIFY(out.book.startsWith(QStringLiteral("计算过程：\r\n区间变量计算：\r\n"
                                               "      167A = (10.5+2.3LGP) = 12.8\r\n"
                                               "      b = (5+0*P) = 5\r\n"
                                               "      n = (1) = 1\r\n"
                                               "暴雨强度公式：\r\n      q=12.8/(t+5)^1 (L/s.ha)\r\n")));
    QCOMPARE(out.q_LSha, 12.8 / 20);
    QCOMPARE(fx.state.currentFormulaIndex(), StormCalcCore::WorkingFormulaIndex);
    QCOMPARE(fx.state.formulaList().at(0).a1, QStringLiteral("(10.5+2.3LGP)"));
}

// Calls RunCalculation directly with a sizing callback. The callback runs after the formula block
// is written, so its text ends the book. By then the per-pipe flow is already the total split over
// the two pipes.
void TestCalcDriver::bookExtensionFollowsTheFormulaBlock()
{
    fx.state.setFormulaList(fx.state.database().cityFormulas(QStringLiteral("普通"), QStringLiteral("测试")));
    fx.state.allData().Province = QStringLiteral("测试");
    fx.state.allData().City = QStringLiteral("普通");
    fx.state.allData().A_管道数量 = 2;
    CalcRequest request;
    request.selectedFormula = 0;
    double flowSeen = 0;
    request.sizeRoofAndEstimate = [&](QString &book) {
        flowSeen = fx.state.allData().A_雨水流量_ls;
        book += QStringLiteral("[sizing]\r\n");
    };
    const CalcOutcome out = RunCalculation(fx.state, request);
    QVERIFY(out.book.endsWith(QStringLiteral("适用地区：北京市\r\n[sizing]\r\n")));
    QCOMPARE(flowSeen, fx.state.allData().A_总雨水流量_ls / 2);
}

// Mode 4 computes q (100 here) and the total flow, but leaves the per-pipe flow at its preset 42.
// The book stays at its header and is not shown.
void TestCalcDriver::detailedModeWritesNoBook()
{
    fx.state.allData().A_雨水流量_ls = 42;
    const CalcOutcome out = fx.calc(QStringLiteral("测试"), QStringLiteral("分段"), 5, 10, 4);
    QVERIFY(!out.error);
    QVERIFY(out.computed);
    QCOMPARE(out.q_LSha, 100.0);
    QCOMPARE(fx.state.allData().A_总雨水流量_ls, 100.0);
    QCOMPARE(fx.state.allData().A_雨水流量_ls, 42.0);
    QVERIFY(!out.bookShown);
    QCOMPARE(out.book, QStringLiteral("计算过程：\r\n"));
}

// 甘肃-平凉 refuses P of exactly 1 and 4 before anything is written: the error message is set, the
// book is empty and hidden, and nothing is computed. P = 5 goes through.
void TestCalcDriver::pingliangRepeatYears()
{
    for (double P : {1.0, 4.0}) {
        const CalcOutcome out = fx.calc(QStringLiteral("甘肃"), QStringLiteral("平凉"), P, 10);
        QCOMPARE(out.error.value_or(QString()), QStringLiteral("甘肃-平凉的重现期不能为1年或4年"));
        QVERIFY(!out.bookShown);
        QCOMPARE(out.book, QString());
        QVERIFY(!out.computed);
    }
    const CalcOutcome out = fx.calc(QStringLiteral("甘肃"), QStringLiteral("平凉"), 5, 10);
    QVERIFY(!out.error);
    QCOMPARE(out.q_LSha, 100.0);
}

// The fixture's 不计算 entry computes nothing and raises no error, yet the book is shown with its
// header only.
void TestCalcDriver::calcTypeZeroComputesNothing()
{
    const CalcOutcome out = fx.calc(QStringLiteral("不计算"), 5, 10);
    QVERIFY(!out.error);
    QVERIFY(!out.computed);
    QVERIFY(out.bookShown);
    QCOMPARE(out.book, QStringLiteral("计算过程：\r\n"));
}

void TestCalcDriver::mainFormulaFirstUsesTheSelectedFormula()
{
    // 分段 chooses by P; with the option the picker's formula is taken as it is.
    const CalcOutcome out = fx.calc(QStringLiteral("测试"), QStringLiteral("分段"), 20, 10, 1, 0, true);
    QVERIFY(!out.error);
    QCOMPARE(out.q_LSha, 100.0);
    // P = 20 would make 分段 choose by P, but the option keeps the picked index 0 as the current
    // formula.
    QCOMPARE(fx.state.currentFormulaIndex(), 0);
}

// A selected index of -1 ends the run quietly: no error, nothing computed and no book shown.
void TestCalcDriver::nothingSelected()
{
    const CalcOutcome out = fx.calc(QStringLiteral("测试"), QStringLiteral("普通"), 5, 10, 1, -1);
    QVERIFY(!out.error);
    QVERIFY(!out.computed);
    QVERIFY(!out.bookShown);
}

// A formula without a usable unit raises a CoreError. The book keeps the header written so far and
// is still shown, and the intensity preset to 55 is left as it was.
void TestCalcDriver::errorKeepsTheBookSoFar()
{
    fx.state.allData().A_暴雨强度_LSha = 55;
    const CalcOutcome out = fx.calc(QStringLiteral("无单位"), 5, 10);
    QVERIFY(out.error);
    QVERIFY(out.error->contains(QStringLiteral("单位")));
    QCOMPARE(out.errorClass, QStringLiteral("CoreError"));
    QVERIFY(out.bookShown);
    QCOMPARE(out.book, QStringLiteral("计算过程：\r\n"));
    QVERIFY(!out.computed);
    QCOMPARE(fx.state.allData().A_暴雨强度_LSha, 55.0);
}

QTEST_GUILESS_MAIN(TestCalcDriver)
#include "tst_calcdriver.moc"
