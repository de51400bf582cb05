// pluvix-cli network on branched networks, as a designer runs it: the CSV pair, the design
// table's columns, the checks, the saved network file read back, the workbook (read with
// openpyxl), the PDF, and the errors.
#include "TestSupport.h"
#include "base/NumberText.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>

namespace {
using Run = TestSupport::CliRun;
using TestSupport::beijingQ;
} // namespace

class TestCliNetworkTree : public QObject {
    Q_OBJECT
    QString folder;

    Run cli(const QStringList &args) { return TestSupport::runCli(folder, TestSupport::shippedDatabase(), args); }
    static QString fx(const char *name) { return TestSupport::fixture(QStringLiteral("network/tree/") + QLatin1String(name)); }
    QStringList pair() const
    {
        return {QStringLiteral("network"), QStringLiteral("--nodes"), fx("nodes.csv"), QStringLiteral("--segments"),
                fx("segments.csv"), QStringLiteral("--place"), QStringLiteral("北京"), QStringLiteral("北京")};
    }

private Q_SLOTS:
    void initTestCase() { folder = TestSupport::tempDir(); }
    void csvPairTable();
    void checksAndRules();
    void saveAndReload();
    void workbookAndPdf();
    void errors_data();
    void errors();
};

void TestCliNetworkTree::csvPairTable()
{
    const Run r = cli(pair());
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QStringList head = lines[0].split(u'\t');
    for (const char *name : {"管段", "起点", "终点", "汇流时间min", "设计流量L/s", "管径mm", "流速m/s", "上端管内底标高m",
                             "下端管内底标高m"})
        QVERIFY2(head.contains(QString::fromUtf8(name)), name);
    const auto cell = [&](int row, const char *name) { return lines[row].split(u'\t').value(head.indexOf(QString::fromUtf8(name))); };
    QCOMPARE(cell(1, "管段"), QStringLiteral("Y1-Y2"));
    QCOMPARE(cell(1, "起点"), QStringLiteral("Y1"));
    QCOMPARE(cell(1, "汇流时间min"), QStringLiteral("10.00"));
    QCOMPARE(cell(1, "设计流量L/s"), FormatDecimals(2, 0.6 * 2.5 * beijingQ(3, 10)));
    QCOMPARE(cell(1, "上端管内底标高m"), QStringLiteral("100.050")); // 100.85 − 0.8
    QCOMPARE(cell(1, "下端管内底标高m"), QStringLiteral("99.050"));  // − 250 × 4 ‰
    // Y2–Y4 takes all 4 ha at the longer of the two arrival times.
    QCOMPARE(cell(3, "总汇水面积ha"), QStringLiteral("4.0000"));
    const double t = std::max(10 + cell(1, "管内时间min").toDouble(), 10 + cell(2, "管内时间min").toDouble());
    QVERIFY(std::fabs(cell(3, "汇流时间min").toDouble() - t) <= 0.011);
    // Crown matching at Y2: the lowest of the candidates of both incoming pipes and of the
    // cover there (Y1–Y2 ends at 99.05, Y3–Y2 at 100.5 − 1.0 − 40 × 5 ‰ = 99.30).
    const double out = cell(3, "管径mm").toDouble() / 1000;
    const double expect = std::min({99.05 + cell(1, "管径mm").toDouble() / 1000 - out,
                                    99.30 + cell(2, "管径mm").toDouble() / 1000 - out, 100.62 - 0.7 - out});
    QCOMPARE(cell(3, "上端管内底标高m"), FormatDecimals(3, expect));
    QCOMPARE(cell(3, "跌水m"), FormatDecimals(3, 99.30 - expect));
}

void TestCliNetworkTree::checksAndRules()
{
    const Run r = cli(pair() << QStringLiteral("--check") << QStringLiteral("--t1") << QStringLiteral("12"));
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QStringList blocks = r.out.split(QStringLiteral("\n\n"));
    QCOMPARE(blocks.size(), 2);
    QVERIFY(blocks[1].startsWith(QStringLiteral("位置\t规则\t数值\t限值\t说明")));
    // 250 m between Y1 and Y2 exceeds the spacing of its diameter; the start depth of 0.8 m
    // leaves less than 0.7 m of cover over a pipe above 100 mm.
    QVERIFY2(blocks[1].contains(QStringLiteral("管段 Y1-Y2\tGB 50014-2021 §5.4.4\t250\t")), qPrintable(blocks[1]));
    QVERIFY2(blocks[1].contains(QStringLiteral("管段 Y1-Y2\tGB 50014-2021 §5.3.7")), qPrintable(blocks[1]));
    QVERIFY(blocks[0].split(u'\n')[1].split(u'\t')[7] == QStringLiteral("12.00"));
    // The rules off: no segment reports a governing rule.
    const Run off = cli(pair() << QStringLiteral("--rules") << QStringLiteral("off"));
    QCOMPARE(off.code, 0);
    QVERIFY(!off.out.contains(QStringLiteral("取上游最大流量")) && !off.out.contains(QStringLiteral("本段面积单独计算")));
}

void TestCliNetworkTree::saveAndReload()
{
    const QString saved = folder + QStringLiteral("/net.txt");
    const Run r = cli(pair() << QStringLiteral("--default-slope") << QStringLiteral("2.5") << QStringLiteral("--save") << saved);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(TestSupport::readFile(saved).contains("室外雨水管网文件"));
    const Run again = cli({QStringLiteral("network"), saved});
    QVERIFY2(again.code == 0, qPrintable(again.err));
    QCOMPARE(again.out, r.out);
}

void TestCliNetworkTree::workbookAndPdf()
{
    const QString book = folder + QStringLiteral("/net.xlsx"), pdf = folder + QStringLiteral("/net.pdf");
    const Run r = cli(pair() << QStringLiteral("--xlsx") << book << QStringLiteral("--pdf") << pdf);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(TestSupport::readFile(pdf).startsWith("%PDF"));
    SKIP_WITHOUT_LINUX_TOOLS();
    QProcess py;
    py.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
             {TestSupport::fixture(QStringLiteral("export/read_networkbook.py")), book});
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonObject sheets = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonObject table = sheets.value(QStringLiteral("管网计算表")).toObject();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    const QStringList head = lines[0].split(u'\t');
    // Row 5 holds the columns, rows 6… the segments; numbers are numbers.
    QCOMPARE(table.value(QStringLiteral("A5")).toString(), QStringLiteral("管段"));
    QCOMPARE(table.value(QStringLiteral("V5")).toString(), head.at(21));
    QCOMPARE(table.value(QStringLiteral("A6")).toString(), QStringLiteral("Y1-Y2"));
    QCOMPARE(table.value(QStringLiteral("U6")).toDouble(), lines[1].split(u'\t').at(20).toDouble());
    QVERIFY(sheets.contains(QStringLiteral("设计检查")));
}

void TestCliNetworkTree::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("no place") << QStringList{QStringLiteral("--nodes"), fx("nodes.csv"), QStringLiteral("--segments"), fx("segments.csv")}
                              << 1 << QStringLiteral("出错：没有省市：请用 --place 省 市 选择暴雨强度公式");
    QTest::newRow("one csv") << QStringList{QStringLiteral("--nodes"), fx("nodes.csv")} << 2
                             << QStringLiteral("需要一个数据文件，或者 --nodes 与 --segments 两个CSV文件");
    QTest::newRow("rules") << QStringList{fx("nodes.csv"), QStringLiteral("--rules"), QStringLiteral("maybe")} << 2
                           << QStringLiteral("--rules 只能是 off 或 on");
    QTest::newRow("csv as nodes") << QStringList{QStringLiteral("--nodes"), fx("segments.csv"), QStringLiteral("--segments"),
                                                 fx("segments.csv"), QStringLiteral("--place"), QStringLiteral("北京"), QStringLiteral("北京")}
                                  << 1 << QStringLiteral("出错：文件“segments.csv”第1行第1列：不认识的列名“segment”");
}

void TestCliNetworkTree::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    const Run r = cli(QStringList{QStringLiteral("network")} + args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCliNetworkTree)
#include "tst_clinetworktree.moc"
