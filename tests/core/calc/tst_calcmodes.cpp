// The input panel per mode and material (captions and which inputs show) and the rules
// that single places set on the recurrence period.
#include "calc/CalcModes.h"
#include "calc/PlaceRules.h"

#include <QtTest>

namespace {

// Short names of the inputs, in the order of PanelInput.
const QStringList kInputNames{"P", "t", "F", "psi", "slope", "n", "pipe", "inner", "k", "hang", "width", "rough", "side"};

// Collects the short names of the inputs the layout shows, in PanelInput order, so each row
// compares one space-joined string; kInputNames needs a name for every index below
// PanelInputCount.
QStringList shownInputs(const InputLayout &layout)
{
    QStringList shown;
    for (std::size_t i = 0; i < PanelInputCount; ++i)
        if (layout.isShown(PanelInput(i)))
            shown << kInputNames.at(qsizetype(i));
    return shown;
}

} // namespace

// Checks LayoutOf, which maps a mode number and a material text to the inputs shown and their
// captions, and the place rules for the recurrence period P.
class TestCalcModes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void repeatYearRules_data();
    void repeatYearRules();
};

// Each row gives the expected shown inputs and the four captions that change. Modes 1 and 2 show
// the same set, mode 2 adding the hanging slope. In mode 3 a ditch swaps the inner-diameter box
// for width and roughness, adds the side slope for a trapezoid, and relabels slope and count for
// ditches. An empty material in mode 3 lays out as a pipe.
void TestCalcModes::layout_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stormTime");
    QTest::addColumn<QString>("slope");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("pipe");

    const QString pipe = QStringLiteral("UPVC管");
    const QString open = QStringLiteral("矩形明沟");
    const QString trapezoid = QStringLiteral("梯形暗沟");
    const QString t = QStringLiteral("降雨历时t(分钟)：");
    const QString t1 = QStringLiteral("地面集水t1(分钟)：");
    const QString pipes = QStringLiteral("管道数量n：");
    const QString ditches = QStringLiteral("沟渠数量n：");
    const QString material = QStringLiteral("管道材质：");
    const QString defaultMaterial = QStringLiteral("默认管道材质：");
    const QString roofSlope = QStringLiteral("排出管坡度(‰)：");
    const QString ditchSlope = QStringLiteral("沟渠坡度(‰)：");

    // The roof modes list no ditch kinds: a ditch name changes nothing there.
    for (const QString &m : {pipe, open, trapezoid}) {
        QTest::addRow("1 %s", qPrintable(m)) << 1 << m << "P t F psi slope n pipe inner k" << t << roofSlope << pipes
                                             << material;
        QTest::addRow("2 %s", qPrintable(m)) << 2 << m << "P t F psi slope n pipe inner k hang" << t << roofSlope
                                             << pipes << material;
    }
    QTest::newRow("3 pipe") << 3 << pipe << "P t F psi slope n pipe inner" << t << QStringLiteral("坡度(‰)：")
                            << pipes << material;
    QTest::newRow("3 no material") << 3 << QString() << "P t F psi slope n pipe inner" << t
                                   << QStringLiteral("坡度(‰)：") << pipes << material;
    QTest::newRow("3 rectangular open ditch") << 3 << open << "P t F psi slope n pipe width rough" << t << ditchSlope
                                              << ditches << material;
    QTest::newRow("3 trapezoid covered ditch") << 3 << trapezoid << "P t F psi slope n pipe width rough side" << t
                                               << ditchSlope << ditches << material;
    // In mode 4 the material caption says default, as does the slope for a pipe. The stormTime box
    // asks for t1, and F, ψ, n and k are hidden.
    QTest::newRow("4 pipe") << 4 << pipe << "P t slope pipe inner" << t1 << QStringLiteral("默认坡度(‰)：") << pipes
                            << defaultMaterial;
    QTest::newRow("4 rectangular open ditch") << 4 << open << "P t slope pipe width rough" << t1 << ditchSlope << pipes
                                              << defaultMaterial;
    QTest::newRow("4 trapezoid covered ditch") << 4 << trapezoid << "P t slope pipe width rough side" << t1
                                               << ditchSlope << pipes << defaultMaterial;
    // No mode checked: the rows every mode has, under the captions of the form.
    QTest::newRow("none") << 0 << trapezoid << "P t F psi slope n pipe inner" << t << roofSlope << pipes << material;
}

// Compares the shown set, the four captions that depend on mode and material, and the captions
// fixed in every mode; the by-inner checkbox has an empty caption.
void TestCalcModes::layout()
{
    QFETCH(int, mode);
    QFETCH(QString, material);
    QFETCH(QString, shown);
    const InputLayout layout = LayoutOf(mode, material);

    QCOMPARE(shownInputs(layout).join(u' '), shown);
    QTEST(layout.caption(PanelInput::StormTime), "stormTime");
    QTEST(layout.caption(PanelInput::HengGuanPoDu), "slope");
    QTEST(layout.caption(PanelInput::PipeNum), "count");
    QTEST(layout.caption(PanelInput::Pipe), "pipe");
    // The other labels keep their captions in every mode, hidden or not.
    QCOMPARE(layout.caption(PanelInput::RepeatYear), QStringLiteral("重现期P(年)："));
    QCOMPARE(layout.caption(PanelInput::FlowArea), QStringLiteral("汇水面积F(m²)："));
    QCOMPARE(layout.caption(PanelInput::RunoffCoefficient), QStringLiteral("综合径流系数ψ："));
    QCOMPARE(layout.caption(PanelInput::FlowK), QStringLiteral("流量校正系数k："));
    QCOMPARE(layout.caption(PanelInput::XuanDiaoGuanPoDu), QStringLiteral("悬吊管坡度(‰)："));
    QCOMPARE(layout.caption(PanelInput::GouKuan), QStringLiteral("沟渠底宽(m)："));
    QCOMPARE(layout.caption(PanelInput::GouCuCaoXiShu), QStringLiteral("沟渠粗糙系数："));
    QCOMPARE(layout.caption(PanelInput::BianPoXiShu), QStringLiteral("边坡系数："));
    QCOMPARE(layout.caption(PanelInput::CalcByInner), QString());
}

// CityTakesRepeatYear and RepeatYearRefusal are checked on the same rows. 成都 and 广汉 do not take P
// below 1, 广汉 by city name in any province, while other cities take 0.5. Only 甘肃-平凉 refuses, and
// only P of exactly 1 or 4: 3 and 4.5 pass, as do 平凉 in another province and another 甘肃 city at 4.
void TestCalcModes::repeatYearRules_data()
{
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<double>("P");
    QTest::addColumn<bool>("readable"); // CityTakesRepeatYear
    QTest::addColumn<bool>("refused");  // RepeatYearRefusal
    QTest::newRow("成都 below 1") << "四川" << "成都" << 0.99 << false << false;
    QTest::newRow("成都 1") << "四川" << "成都" << 1.0 << true << false;
    QTest::newRow("广汉 below 1") << "四川" << "广汉" << 0.5 << false << false;
    QTest::newRow("广汉 by name in any province") << "测试" << "广汉" << 0.5 << false << false;
    QTest::newRow("other city below 1") << "北京" << "北京" << 0.5 << true << false;
    QTest::newRow("平凉 1") << "甘肃" << "平凉" << 1.0 << true << true;
    QTest::newRow("平凉 4") << "甘肃" << "平凉" << 4.0 << true << true;
    QTest::newRow("平凉 3") << "甘肃" << "平凉" << 3.0 << true << false;
    QTest::newRow("平凉 4.5") << "甘肃" << "平凉" << 4.5 << true << false;
    QTest::newRow("平凉 of another province") << "测试" << "平凉" << 1.0 << true << false;
    QTest::newRow("another city of 甘肃") << "甘肃" << "兰州" << 4.0 << true << false;
}

// The refusal text names the place and the two refused years.
void TestCalcModes::repeatYearRules()
{
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(double, P);
    QFETCH(bool, refused);
    QTEST(CityTakesRepeatYear(city, P), "readable");
    const std::optional<QString> refusal = RepeatYearRefusal(province, city, P);
    QCOMPARE(refusal.has_value(), refused);
    if (refused)
        QCOMPARE(*refusal, QStringLiteral("甘肃-平凉的重现期不能为1年或4年"));
}

QTEST_GUILESS_MAIN(TestCalcModes)
#include "tst_calcmodes.moc"
