#include "TestSupport.h"
#include "calc/StormCalcCore.h"
#include "calc/Sweep.h"

#include <QtTest>

class TestSweep : public QObject {
    Q_OBJECT
    StormCalcCore state;

private Q_SLOTS:
    void initTestCase();
    void repeatYears();
    void collectsEveryFailedEvaluation();
    void progressCanStop();
};

void TestSweep::initTestCase()
{
    state.setProgramFolder(TestSupport::tempDir()); // no custom formula file
    const QString db = TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("engine/routes")));
    QCOMPARE(state.openDatabase(db, TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
}

void TestSweep::repeatYears()
{
    const QList<int> years = SweepRepeatYears();
    QCOMPARE(years.size(), 26);
    QCOMPARE(years.mid(18, 4), (QList<int>{19, 20, 25, 30}));
    QCOMPARE(years.last(), 50);
}

void TestSweep::collectsEveryFailedEvaluation()
{
    int calls = 0;
    qint64 lastCount = -1;
    const SweepResult result = RunSweep(state, [&](const SweepProgress &p) {
        ++calls;
        lastCount = p.evaluations;
        return true;
    });
    QVERIFY(!result.cancelled);
    // 13 places, each once per P and t (the two picker cities have one formula each),
    // less 平凉 at P 1 and 4.
    QCOMPARE(result.evaluations, qint64(13 * 26 * 120 - 2 * 120));
    QCOMPARE(lastCount, result.evaluations);
    QCOMPARE(calls, 13 * 26);

    QMap<QString, int> perCity;
    for (const SweepError &e : result.errors)
        ++perCity[e.city];
    QCOMPARE(perCity.value(QStringLiteral("条件有误")), 26 * 120);
    QCOMPARE(perCity.value(QStringLiteral("无单位")), 26 * 120);
    QCOMPARE(perCity.value(QStringLiteral("单插值")), 25 * 120);  // P 2 has its own formula
    QCOMPARE(perCity.value(QStringLiteral("查表")), 3 * 120 - 2); // P < 4 off the table
    QCOMPARE(perCity.size(), 4);

    const auto firstOf = [&](const QString &city) {
        return *std::find_if(result.errors.begin(), result.errors.end(),
                             [&](const SweepError &e) { return e.city == city; });
    };
    const SweepError badCondition = firstOf(QStringLiteral("条件有误"));
    QCOMPARE(badCondition.text(), QStringLiteral("测试--条件有误 重现期=1 降雨历时=1 类名称:CoreError,信息:")
                                      + badCondition.message);
    QVERIFY(badCondition.message.contains(QStringLiteral("P≥x")));
    QVERIFY(firstOf(QStringLiteral("无单位")).text().startsWith(QStringLiteral("测试--无单位 公式一 无单位 重现期=1 降雨历时=1 类名称:CoreError")));
}

void TestSweep::progressCanStop()
{
    const SweepResult result = RunSweep(state, [](const SweepProgress &) { return false; });
    QVERIFY(result.cancelled);
    QCOMPARE(result.evaluations, qint64(120));
    const SweepProgress p{10, 3, 12345};
    QCOMPARE(p.caption(), QStringLiteral("总用时：12.3秒 个数:3个"));
}

QTEST_GUILESS_MAIN(TestSweep)
#include "tst_sweep.moc"
