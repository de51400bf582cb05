// pluvix-cli q and sweep, run as a user runs them, on the routes fixture database.
#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

class TestCliQ : public QObject {
    Q_OBJECT
    QString db;
    QString folder;

    Run cli(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(PLUVIX_CLI), QStringList{QStringLiteral("--program-folder"), folder,
                                                        QStringLiteral("--db"), db} + args);
        if (!p.waitForFinished(60000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase()
    {
        db = TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("engine/routes")));
        folder = TestSupport::tempDir();
    }
    void formulaCity();
    void tableLookup();
    void failures_data();
    void failures();
    void mainFormulaPicksTheItem();
    void sweep();
};

void TestCliQ::formulaCity()
{
    const Run r = cli({QStringLiteral("q"), QStringLiteral("测试"), QStringLiteral("普通"), QStringLiteral("5"),
                       QStringLiteral("10")});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(u'\n');
    const QStringList q = lines.first().split(u'\t');
    QCOMPARE(q.size(), 3);
    const double expected = 2011 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711);
    QVERIFY(std::fabs(q[0].toDouble() - expected) < 1e-9 * expected);
    QVERIFY(std::fabs(q[2].toDouble() - expected * 0.36) < 1e-9 * expected);
    QCOMPARE(lines.mid(1), (QStringList{"计算过程：", "暴雨强度公式：",
                                        "      q=2011(1+0.811lgP)/(t+8)^0.711 (L/s.ha)",
                                        "      公式出处：手册", "      适用地区：北京市", ""}));
}

void TestCliQ::tableLookup()
{
    const Run r = cli({QStringLiteral("q"), QStringLiteral("测试"), QStringLiteral("查表"), QStringLiteral("3.7"),
                       QStringLiteral("10.9")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("200\t1.2\t72\n计算过程：\n依据重现期P=3.7年")));
}

void TestCliQ::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no fitting formula") << QStringList{"q", "测试", "双条件", "5", "150"} << 1
                                        << "出错：没有对应的公式";
    QTest::newRow("P 0") << QStringList{"q", "测试", "普通", "0", "10"} << 1 << "出错：[重现期P]数值有误，请检查！";
    QTest::newRow("t no number") << QStringList{"q", "测试", "普通", "5", "x"} << 1
                                 << "出错：[降雨历时t(分钟)]数值有误，请检查！";
    QTest::newRow("evaluation error") << QStringList{"q", "测试", "无单位", "5", "10"} << 1 << "出错：公式类型没有指定";
    QTest::newRow("unknown city") << QStringList{"q", "测试", "无此市", "5", "10"} << 1 << "出错：";
    QTest::newRow("missing arguments") << QStringList{"q", "测试"} << 2 << "usage:";
    QTest::newRow("formula of an automatic city") << QStringList{"q", "测试", "分段", "5", "10", "--formula", "1"}
                                                  << 2 << "--formula";
    QTest::newRow("formula out of range") << QStringList{"q", "测试", "普通", "5", "10", "--formula", "2"} << 2
                                          << "只有1个公式";
}

void TestCliQ::failures()
{
    QFETCH(QStringList, args);
    const Run r = cli(args);
    QTEST(r.code, "code");
    QFETCH(QString, message);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

void TestCliQ::mainFormulaPicksTheItem()
{
    const QStringList base{"q", "测试", "分段", "20", "10", "--main-formula"};
    Run r = cli(base + QStringList{"--formula", "1"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("100\t")));
    r = cli(base);
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.startsWith(QStringLiteral("100\t")));
    r = cli({"q", "测试", "分段", "20", "10"});
    QVERIFY(r.out.startsWith(QStringLiteral("200\t"))); // chosen by P without the option
}

void TestCliQ::sweep()
{
    const Run r = cli({QStringLiteral("sweep")});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.last(), QStringLiteral("40320 evaluations, 9598 errors"));
    QCOMPARE(lines.size(), 9598 + 1);
    QVERIFY(lines.contains(QStringLiteral("测试--查表 重现期=3 降雨历时=12 类名称:CoreError,信息:"
                                          "没有适用于重现期P=3年、降雨历时t=12分钟的公式")));
}

QTEST_GUILESS_MAIN(TestCliQ)
#include "tst_cliq.moc"
