// The driver refuses a period or duration too small to be written into a formula (its
// text would be in scientific notation, which the evaluator cannot read back), and
// reports an evaluator's error with one "出错：" (the window and the tool add it).
#include "RoutesFixture.h"

class TestDriverRefusals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tinyPeriodOrDuration_data()
    {
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("error"); // empty: computed
        QTest::newRow("P 0.000001") << 0.000001 << 10.0 << "重现期P=1E-6年太小，不能小于0.001年";
        QTest::newRow("t 0.000001") << 5.0 << 0.000001 << "降雨历时t=1E-6分钟太小，不能小于0.001分钟";
        QTest::newRow("t 0.0009") << 5.0 << 0.0009 << "降雨历时t=0.0009分钟太小，不能小于0.001分钟";
        QTest::newRow("negative t") << 5.0 << -1.0 << "降雨历时t=-1分钟太小，不能小于0.001分钟";
        QTest::newRow("both 0.001") << 0.001 << 0.001 << "";
    }
    void tinyPeriodOrDuration()
    {
        QFETCH(double, P);
        QFETCH(double, t);
        QFETCH(QString, error);
        RoutesFixture fx;
        fx.open();
        const CalcOutcome out = fx.calc(QStringLiteral("普通"), P, t);
        QCOMPARE(out.error.value_or(QString()), error);
        QCOMPARE(out.computed, error.isEmpty());
    }

    void evaluatorErrorHasNoSecondPrefix()
    {
        RoutesFixture fx;
        fx.open();
        TFormulaObject f;
        f.Formula_Type = 0x1111;
        f.a1 = QStringLiteral("2001");
        f.c = QStringLiteral("0.811");
        f.b = QStringLiteral("8");
        f.n = QStringLiteral("0.7x11"); // one operand the evaluator cannot read
        fx.state.setFormulaList({f});
        TAllData &d = fx.state.allData();
        d.Province = QStringLiteral("测试");
        d.City = QStringLiteral("普通");
        d.A_重现期 = 5;
        d.A_降雨历时 = 10;
        CalcRequest request;
        request.selectedFormula = 0;
        const CalcOutcome out = RunCalculation(fx.state, request);
        QCOMPARE(out.error.value_or(QString()), QStringLiteral("无法识别的数值!"));
    }
};

QTEST_GUILESS_MAIN(TestDriverRefusals)
#include "tst_driverrefusals.moc"
