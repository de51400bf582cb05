// A workbook export killed at any moment: the target is the old workbook or the whole
// new one, never a part. pluvix-cli computes a long network and writes the workbook;
// it is killed at times spread over a run that goes to the end.
#include "TestSupport.h"

#include "base/CoreError.h"
#include "data/DetailDataFile.h"
#include "export/ZipPackage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestExportInterrupted : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void targetIsOldOrWhole()
    {
        // A network long enough that the kill times fall into the calculation, the
        // building of the workbook and its writing.
        DetailDataFile::Content content = DetailDataFile::Load(TestSupport::fixture(QStringLiteral("network/beijing120.txt")));
        // Small areas, so that the flow gathered down the long chain stays within the
        // largest pipe.
        SegmentList one = content.segments;
        for (TDetailCalcData &s : one) {
            s.D_本段汇水面积_ha = 0.0001;
            s.D_附加流量_ls = 0;
        }
        content.segments.clear();
        while (content.segments.size() < 3000)
            content.segments += one;
        const QString folder = TestSupport::tempDir();
        const QString data = QDir(folder).filePath(QStringLiteral("long.txt"));
        DetailDataFile::Save(data, content);
        const QString target = QDir(folder).filePath(QStringLiteral("结果.xlsx"));
        const QStringList args{QStringLiteral("--program-folder"), folder, QStringLiteral("--db"),
                               TestSupport::shippedDatabase(), QStringLiteral("network"), data,
                               QStringLiteral("--xlsx"), target, QStringLiteral("--tsv"),
                               QDir(folder).filePath(QStringLiteral("grid.tsv"))};

        // The whole run, to the end.
        QElapsedTimer clock;
        clock.start();
        QProcess whole;
        whole.start(QStringLiteral(PLUVIX_CLI), args);
        QVERIFY(whole.waitForFinished(120000));
        QVERIFY2(whole.exitCode() == 0, whole.readAllStandardError().constData());
        const qint64 runMs = clock.elapsed();
        const QByteArray complete = readAll(target);
        QVERIFY(!ReadZip(complete).isEmpty());

        const QByteArray old("PK\x03\x04 the workbook of an earlier export");
        int killedMidway = 0;
        for (int step = 1; step <= 12; ++step) {
            QVERIFY(put(target, old));
            QProcess p;
            p.start(QStringLiteral(PLUVIX_CLI), args);
            QVERIFY(p.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(runMs * step / 13));
            const bool running = p.state() == QProcess::Running;
            p.kill();
            p.waitForFinished();
            killedMidway += running;
            const QByteArray now = readAll(target);
            if (now == old)
                continue;
            // Anything else must be a whole workbook with every part of the complete one.
            ZipEntries got;
            try {
                got = ReadZip(now);
            } catch (const CoreError &e) {
                QFAIL(qPrintable(QStringLiteral("a part of a workbook (%1 bytes): ").arg(now.size()) + e.message()));
            }
            const ZipEntries want = ReadZip(complete);
            QCOMPARE(got.size(), want.size());
            for (qsizetype i = 0; i < want.size(); ++i) {
                QCOMPARE(got.at(i).first, want.at(i).first);
                QCOMPARE(got.at(i).second, want.at(i).second);
            }
        }
        QVERIFY2(killedMidway >= 6, qPrintable(QStringLiteral("only %1 runs killed before their end").arg(killedMidway)));
    }
};

QTEST_GUILESS_MAIN(TestExportInterrupted)
#include "tst_exportinterrupted.moc"
