// Every writer of a user file on a full disk and in a read-only folder: the save fails
// with a message naming the file, the old file stays byte for byte and nothing else is
// left in the folder. The workbook goes through pluvix-cli as a user runs it.
#include "FaultFolder.h"
#include "TestSupport.h"

#include "base/CoreError.h"
#include "base/TextFile.h"
#include "data/CustomFormulaWriter.h"
#include "data/CustomPipesFile.h"
#include "data/DetailDataFile.h"
#include "data/Settings.h"

#include <QtTest>

#include <functional>

namespace {

// Saves the file name in folder; returns the message the user is shown.
using Writer = std::function<QString(const QString &path)>;

QString failure(const std::function<void()> &save)
{
    try {
        save();
    } catch (const CoreError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldFileStaysAndUserIsTold_data();
    void oldFileStaysAndUserIsTold();
};

void TestSaveFaults::oldFileStaysAndUserIsTold_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<Writer>("writer");

    const QByteArray oldIni = TextFile::toGbk(QStringLiteral("[LASTDATA]\r\n省=广东\r\n市=广州\r\n; 用户的注释\r\n"));
    const Writer settings = [](const QString &path) {
        StoredSettings s;
        s.province = QStringLiteral("北京");
        s.city = QStringLiteral("北京");
        s.repeatYear = QStringLiteral("3");
        return failure([&] { SaveSettings(path, s); });
    };
    const QByteArray oldPipes = TextFile::toGbk(QStringLiteral("[塑料管]\r\nDiamter=50|75\r\nInnerDiamter=46|71\r\n"));
    const Writer pipes = [](const QString &path) {
        PipeSectionTexts t;
        t.diameters = QStringList{QStringLiteral("100"), QStringLiteral("150")};
        t.innerDiameters = QStringList{QStringLiteral("94"), QStringLiteral("140")};
        t.prefix = QStringLiteral("DN");
        t.roughness = QStringLiteral("0.011");
        t.pipeType = QStringLiteral("塑料管");
        return failure([&] { SaveCustomPipeSection(path, QStringLiteral("HDPE双壁波纹管"), t); });
    };
    QFile fixture(TestSupport::fixture(QStringLiteral("network/old110.txt")));
    QByteArray oldData = fixture.open(QIODevice::ReadOnly) ? fixture.readAll() : QByteArray();
    const Writer data = [](const QString &path) {
        const DetailDataFile::Content c = DetailDataFile::Load(TestSupport::fixture(QStringLiteral("network/beijing120.txt")));
        return failure([&] { DetailDataFile::Save(path, c); });
    };
    const Writer workbook = [](const QString &path) {
        const TestSupport::CliRun r = TestSupport::runCli(
            TestSupport::tempDir(), TestSupport::shippedDatabase(),
            {QStringLiteral("network"), TestSupport::fixture(QStringLiteral("network/beijing120.txt")),
             QStringLiteral("--xlsx"), path});
        if (r.code == 0)
            return QString();
        return r.code == 1 ? r.err : QStringLiteral("exit code %1: ").arg(r.code) + r.err;
    };
    const QByteArray oldFormulas = TextFile::toGbk(QStringLiteral("// 用户公式\r\n50001|广东|广州|4369|2424.17|0.533||11|0.668\r\n"));
    const Writer formulas = [](const QString &path) {
        return failure([&] {
            CustomFormulaWriter::Document doc = CustomFormulaWriter::Load(path);
            const CustomFormulaWriter::FormulaFields f{QStringLiteral("50002"), QStringLiteral("北京"), QStringLiteral("北京"),
                                                       4369, QStringLiteral("2001"), QStringLiteral("0.811"), QString(),
                                                       QStringLiteral("8"), QStringLiteral("0.711")};
            doc.lines << CustomFormulaWriter::FormulaLine(f);
            CustomFormulaWriter::Save(path, doc);
        });
    };
    const QByteArray oldBook("PK\x03\x04 the workbook of an earlier export");

    for (const auto &[fault, label] : {std::pair{int(FaultFolder::FullDisk), "full disk"},
                                       std::pair{int(FaultFolder::ReadOnly), "read-only folder"}}) {
        QTest::addRow("settings, %s", label) << fault << QStringLiteral("options.ini") << oldIni << settings;
        QTest::addRow("custom formulas, %s", label) << fault << QStringLiteral("自定义暴雨强度公式.txt") << oldFormulas
                                                  << formulas;
        QTest::addRow("custom pipes, %s", label) << fault << CustomPipesFileName() << oldPipes << pipes;
        QTest::addRow("data file, %s", label) << fault << QStringLiteral("管网.txt") << oldData << data;
        QTest::addRow("workbook, %s", label) << fault << QStringLiteral("结果.xlsx") << oldBook << workbook;
    }
}

void TestSaveFaults::oldFileStaysAndUserIsTold()
{
    QFETCH(int, fault);
    QFETCH(QString, name);
    QFETCH(QByteArray, old);
    QFETCH(Writer, writer);
    QVERIFY(!old.isEmpty());

    FaultFolder folder{FaultFolder::Fault(fault)};
    if (!folder.possible())
        QSKIP("root without mount: a read-only folder cannot be made");
    QVERIFY(folder.place(name, old));
    const QStringList before = folder.entries();
    QVERIFY2(folder.arm(), qPrintable(folder.how()));
    const QString message = writer(folder.filePath(name));
    folder.disarm();

    QVERIFY2(!message.isEmpty(), qPrintable(folder.how() + QStringLiteral(": the save reported success")));
    QVERIFY2(message.contains(QStringLiteral("无法保存")), qPrintable(message));
    QVERIFY2(message.contains(name), qPrintable(message));
    QCOMPARE(folder.read(name), old);
    QCOMPARE(folder.entries(), before);

    // The same save succeeds once the disk takes it again.
    const QString again = writer(folder.filePath(name));
    QVERIFY2(again.isEmpty(), qPrintable(again));
    QVERIFY(folder.read(name) != old);
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
