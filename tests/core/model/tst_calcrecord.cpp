#include "model/CalcRecord.h"

#include <QtTest>

class TestCalcRecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertFlowUnits_data();
    void convertFlowUnits();
};

void TestCalcRecord::convertFlowUnits_data()
{
    QTest::addColumn<double>("ls");
    QTest::addColumn<double>("m3s");
    QTest::addColumn<double>("m3h");
    QTest::addColumn<double>("ls2");
    QTest::addColumn<double>("m3s2");
    QTest::addColumn<double>("m3h2");
    QTest::newRow("from L/s") << 36.0 << 0.0 << 0.0 << 36.0 << 0.036 << 129.6;
    QTest::newRow("from m3/h") << 0.0 << 0.0 << 36.0 << 10.0 << 0.01 << 36.0;
    QTest::newRow("from m3/s") << 0.0 << 0.05 << 0.0 << 50.0 << 0.05 << 180.0;
    QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // A stale L/s takes precedence over a new m3/s value.
    QTest::newRow("L/s wins") << 2.0 << 5.0 << 0.0 << 2.0 << 0.002 << 7.2;
    QTest::newRow("m3/h wins over m3/s") << 0.0 << 5.0 << 3.6 << 1.0 << 0.001 << 3.6;
}

void TestCalcRecord::convertFlowUnits()
{
    QFETCH(double, ls);
    QFETCH(double, m3s);
    QFETCH(double, m3h);
    ConvertFlowUnits(ls, m3s, m3h);
    QTEST(ls, "ls2");
    QTEST(m3s, "m3s2");
    QTEST(m3h, "m3h2");
}

QTEST_APPLESS_MAIN(TestCalcRecord)
#include "tst_calcrecord.moc"
