#include "TestSupport.h"
#include "data/FormulaDatabase.h"
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

class TestDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openResults_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("right version") << QStringLiteral("places") << TestSupport::databaseKey()
                                       << int(FormulaDatabase::OpenResult::Ok);
        QTest::newRow("older version ends silently") << QStringLiteral("wrongversion") << TestSupport::databaseKey()
                                                     << int(FormulaDatabase::OpenResult::WrongVersion);
        QTest::newRow("wrong key") << QStringLiteral("places") << QByteArray("another key")
                                   << int(FormulaDatabase::OpenResult::OpenFailed);
    }
    void openResults()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, key);
        QFETCH(int, result);
        const QString path = TestSupport::buildDatabase(TestSupport::fixture(fixture));
        FormulaDatabase db;
        QCOMPARE(int(db.open(path, key)), result);
        QCOMPARE(db.isOpen(), result == int(FormulaDatabase::OpenResult::Ok));
        if (result == int(FormulaDatabase::OpenResult::OpenFailed))
            QVERIFY(!db.errorText.isEmpty());
    }

    void missingFileAndNotADatabase()
    {
        FormulaDatabase db;
        QCOMPARE(db.open(QDir(TestSupport::tempDir()).filePath(QStringLiteral("none.db")), TestSupport::databaseKey()),
                 FormulaDatabase::OpenResult::FileMissing);
        const QString junk = QDir(TestSupport::tempDir()).filePath(QStringLiteral("junk.db"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        QCOMPARE(db.open(junk, TestSupport::databaseKey()), FormulaDatabase::OpenResult::OpenFailed);
    }

    void aboutDataAndQueries()
    {
        FormulaDatabase db;
        QCOMPARE(db.open(TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("places"))), TestSupport::databaseKey()),
                 FormulaDatabase::OpenResult::Ok);
        QCOMPARE(db.DatabaseUpdateText, QStringLiteral("2026-12-01"));
        QCOMPARE(db.FormulaCount, QStringLiteral("12")); // hidden rows are counted
        QVERIFY(!db.provinces().contains(QString()));
        // A name with quotes is a value like any other: no rows, no broken query.
        QVERIFY(db.cityFormulas(QStringLiteral("甲市\" OR \"1\"=\"1"), QStringLiteral("测省")).isEmpty());
        QVERIFY(!db.autoCity(QStringLiteral("甲市"), QStringLiteral("测省"))); // its row is deleted
        QCOMPARE(db.autoCity(QStringLiteral("戊市"), QStringLiteral("自动省"))->calc_type, 4);
    }

    void extractGivesEachStartItsOwnFile()
    {
        const QString source = TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("places")));
        const QString a = ExtractFormulaDatabase(source);
        const QString b = ExtractFormulaDatabase(source);
        QVERIFY(a != b);
        QVERIFY(QFileInfo(a).fileName().startsWith(QStringLiteral("tmp")) && a.endsWith(QStringLiteral(".tmp")));
        FormulaDatabase first, second;
        QCOMPARE(first.open(a, TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
        QCOMPARE(second.open(b, TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
        first.close();
        second.close();
        QVERIFY(QFile::remove(a) && QFile::remove(b));
    }

    void makedbToolBuildsAndReportsBadRows()
    {
        const QString out = QDir(TestSupport::tempDir()).filePath(QStringLiteral("x.db"));
        QCOMPARE(QProcess::execute(QStringLiteral(PLUVIX_MAKEDB), {TestSupport::fixture(QStringLiteral("places")), out}), 0);
        FormulaDatabase db;
        QCOMPARE(db.open(out, TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);

        const QString bad = TestSupport::tempDir();
        QFile f(QDir(bad).filePath(QStringLiteral("autocity.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("autocityid,province,city,calc_type,deleted\n1,A,B,five,\n");
        f.close();
        QProcess p;
        p.start(QStringLiteral(PLUVIX_MAKEDB), {bad, QDir(bad).filePath(QStringLiteral("y.db"))});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("calc_type")));
    }

    void settingsFolderJoin_data()
    {
        QTest::addColumn<QString>("appData");
        QTest::newRow("no separator") << QStringLiteral("/home/u/.config");
        QTest::newRow("trailing /") << QStringLiteral("/home/u/.config/");
        QTest::newRow("trailing backslash") << QStringLiteral("/home/u/.config\\");
    }
    void settingsFolderJoin()
    {
        QFETCH(QString, appData);
        const QString joined = Paths::JoinSettingsFolder(appData);
        QVERIFY(joined.endsWith(QStringLiteral("nimbora/Pluvix/")));
        QCOMPARE(joined.count(QStringLiteral("nimbora")), 1);
        const QString before = joined.left(joined.indexOf(QStringLiteral("nimbora")));
        QVERIFY(!before.endsWith(QStringLiteral("//")) && !before.endsWith(QStringLiteral("\\/")));
    }

    void pendingPictureUpdate()
    {
        const QDir program(TestSupport::tempDir());
        program.mkpath(QStringLiteral("update/res/sub"));
        program.mkpath(QStringLiteral("res"));
        auto write = [&](const QString &rel, const QByteArray &data) {
            QFile f(program.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(data);
        };
        write(QStringLiteral("res/a.png"), "old");
        write(QStringLiteral("res/keep.png"), "keep");
        write(QStringLiteral("update/res/a.png"), "new");
        write(QStringLiteral("update/res/sub/b.png"), "b");
        Paths::MergePendingPictureUpdate(program.path());
        auto read = [&](const QString &rel) {
            QFile f(program.filePath(rel));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QCOMPARE(read(QStringLiteral("res/a.png")), QByteArray("new"));
        QCOMPARE(read(QStringLiteral("res/keep.png")), QByteArray("keep"));
        QCOMPARE(read(QStringLiteral("res/sub/b.png")), QByteArray("b"));
        QVERIFY(!program.exists(QStringLiteral("update")));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
