// The formula database at start-up, as pluvix-cli opens it: a missing file, a file cut
// short and a file written with another key each end the run with the report of its
// case and exit code 1, never a crash.
#include "TestSupport.h"

#include "data/FormulaDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString err;
};

Outcome start(const QString &database, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(PLUVIX_CLI), QStringList{QStringLiteral("--program-folder"), TestSupport::tempDir(),
                                                    QStringLiteral("--db"), database} + args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus(), p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray shipped()
{
    QFile f(TestSupport::shippedDatabase());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString written(const QByteArray &bytes)
{
    const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("STORM"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

class TestStartupFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportedNeverCrashed_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("mayRun"); // a file cut at its end may still hold what a verb reads
        const QByteArray db = shipped();
        QVERIFY(db.size() > 8192);
        QTest::newRow("missing") << QDir(TestSupport::tempDir()).filePath(QStringLiteral("STORM"))
                                 << FormulaDatabase::missingFileMessage() << false;
        QTest::newRow("empty") << written(QByteArray()) << QString() << false;
        for (const qsizetype size : {qsizetype(16), qsizetype(1000), qsizetype(4096), db.size() / 2, db.size() - 1024})
            QTest::addRow("cut to %lld bytes", qlonglong(size)) << written(db.left(size)) << QString() << (size > 4096);
        QProcess makedb;
        const QString other = QDir(TestSupport::tempDir()).filePath(QStringLiteral("STORM"));
        makedb.start(QStringLiteral(PLUVIX_MAKEDB),
                     {TestSupport::fixture(QStringLiteral("places")), other, QStringLiteral("another key")});
        QVERIFY(makedb.waitForFinished(60000) && makedb.exitCode() == 0);
        QTest::newRow("another key") << other << QString() << false;
    }
    void reportedNeverCrashed()
    {
        QFETCH(QString, database);
        QFETCH(QString, report);
        QFETCH(bool, mayRun);
        QVERIFY(!database.isEmpty());
        // Listing the places and computing an intensity read every table the start needs.
        for (const QStringList &args : {QStringList{QStringLiteral("places")},
                                        QStringList{QStringLiteral("q"), QStringLiteral("北京"), QStringLiteral("北京"),
                                                    QStringLiteral("2"), QStringLiteral("10")}}) {
            const Outcome o = start(database, args);
            QVERIFY2(o.status == QProcess::NormalExit, qPrintable(o.err));
            if (mayRun && o.code == 0)
                continue;
            QCOMPARE(o.code, 1);
            QVERIFY2(o.err.startsWith(QStringLiteral("出错：")), qPrintable(o.err));
            QVERIFY2(!o.err.contains(QStringLiteral("ERROR: AddressSanitizer")) && !o.err.contains(QStringLiteral("runtime error")),
                     qPrintable(o.err));
            if (!report.isEmpty())
                QCOMPARE(o.err.trimmed(), QStringLiteral("出错：") + report);
        }
    }
};

QTEST_GUILESS_MAIN(TestStartupFaults)
#include "tst_startupfaults.moc"
