#include "TestSupport.h"
#include "base/TextFile.h"
#include "data/FormulaDatabase.h"
#include "base/Paths.h"
#include "base/CoreError.h"
#include "base/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sqlcipher/sqlite3.h>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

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
    // The program keys its databases with a raw key made from the password (no key
    // derivation at every start); a database keyed with the password itself, as earlier
    // versions wrote it, still opens, and a wrong password opens neither.
    void rawKeyAndEarlierKeying()
    {
        const QByteArray password = TestSupport::databaseKey();
        const auto plain = [&](const QString &path, const QByteArray &key, const char *sql) {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
            sqlite3_key(db, key.constData(), int(key.size()));
            const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            sqlite3_close(db);
            return rc;
        };
        const QDir dir(TestSupport::tempDir());
        const QString earlier = dir.filePath(QStringLiteral("earlier.db"));
        QCOMPARE(plain(earlier, password, "CREATE TABLE t(x); INSERT INTO t VALUES(42)"), SQLITE_OK);
        const QString current = dir.filePath(QStringLiteral("current.db"));
        {
            SqlDatabase db;
            db.open(current, password, false);
            db.exec(QStringLiteral("CREATE TABLE t(x)"));
            db.exec(QStringLiteral("INSERT INTO t VALUES(7)"));
        }
        QVERIFY(plain(current, password, "SELECT count(*) FROM t") != SQLITE_OK);
        for (const auto &[path, value] : {std::pair{earlier, 42}, std::pair{current, 7}}) {
            SqlDatabase db;
            db.open(path, password, true);
            db.query(QStringLiteral("SELECT x FROM t"));
            QVERIFY(db.next());
            QCOMPARE(db.integer(QStringLiteral("x")), value);
            SqlDatabase wrong;
            QVERIFY_THROWS_EXCEPTION(CoreError, wrong.open(path, "another key", true));
        }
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
    }

    // A bad source table fails the build with exit 1 and a message naming the file (and
    // the record and field, or the line); the output keeps the database it held before,
    // and no half-built file is left beside it.
    void badSourceTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // null: the file is removed
        QTest::addColumn<QStringList>("message");
        const QByteArray stormHead = "id,province,city,type,a1,c,a1c,b,n,area,source,title,condition,hide,prior\n";
        const auto stormRow = [&](const QByteArray &prior) {
            return stormHead + "1,A,B,4369,1000,0.5,,8,0.7,,,,,," + prior + "\n";
        };
        QTest::newRow("missing table file") << "substorm.csv" << QByteArray() << QStringList{"substorm.csv"};
        QTest::newRow("GBK text")
            << "storm.csv" << stormHead + TextFile::toGbk(QStringLiteral("1,测省,甲市,4369,1000,0.5,,8,0.7,,,,,,1\n"))
            << QStringList{"storm.csv", "第2行", "UTF-8"};
        QTest::newRow("prior nan") << "storm.csv" << stormRow("nan") << QStringList{"storm.csv 第1条记录", "prior"};
        QTest::newRow("prior inf") << "storm.csv" << stormRow("inf") << QStringList{"storm.csv 第1条记录", "prior"};
        QTest::newRow("prior 1e999") << "storm.csv" << stormRow("1e999") << QStringList{"storm.csv 第1条记录", "prior"};
        QTest::newRow("type beyond 32 bits")
            << "storm.csv" << stormHead + "1,A,B,99999999999,1000,0.5,,8,0.7,,,,,,1\n"
            << QStringList{"storm.csv 第1条记录", "type", "超出"};
        QTest::newRow("letters for an integer") << "autocity.csv"
                                                << QByteArray("autocityid,province,city,calc_type,deleted\n1,A,B,five,\n")
                                                << QStringList{"autocity.csv 第1条记录", "calc_type"};
        QTest::newRow("intensity inf") << "substorm.csv"
                                       << QByteArray("autocityid,repeatyear,stormtime,type,storm\n1,5,10,17,inf\n")
                                       << QStringList{"substorm.csv 第1条记录", "storm"};
        QTest::newRow("unterminated quote")
            << "autocity.csv" << QByteArray("autocityid,province,city,calc_type,deleted\n1,A,B,5,\n2,\"A,B,5,\n")
            << QStringList{"autocity.csv", "第3行", "引号"};
        QTest::newRow("no header") << "pipe.csv" << QByteArray("") << QStringList{"pipe.csv"};
    }
    void badSourceTables()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, message);
        const QDir source(TestSupport::tempDir());
        for (const QString &name : QDir(TestSupport::fixture(QStringLiteral("places"))).entryList(QDir::Files))
            QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("places/")) + name, source.filePath(name)));
        QFile::remove(source.filePath(file));
        if (!content.isNull()) {
            QFile f(source.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QDir outDir(TestSupport::tempDir());
        const QString out = outDir.filePath(QStringLiteral("formulas.db"));
        QVERIFY(QFile::copy(TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("places"))), out));
        const QByteArray before = readAll(out);

        QProcess p;
        p.start(QStringLiteral(PLUVIX_MAKEDB), {source.path(), out});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        for (const QString &part : message)
            QVERIFY2(err.contains(part), qPrintable(err));
        QCOMPARE(readAll(out), before);
        QCOMPARE(outDir.entryList(QDir::Files), QStringList{QStringLiteral("formulas.db")});
    }

    void sourceFolderThatDoesNotExist()
    {
        const QDir outDir(TestSupport::tempDir());
        QProcess p;
        p.start(QStringLiteral(PLUVIX_MAKEDB), {outDir.filePath(QStringLiteral("mistyped")), outDir.filePath("y.db")});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("mistyped")));
        QVERIFY(outDir.entryList(QDir::Files).isEmpty());
    }

    // Lone CR line ends separate records; a rank far beyond the integers sorts as a number.
    void crLineEndsAndLargeRanks()
    {
        const QDir source(TestSupport::tempDir());
        for (const QString &name : QDir(TestSupport::fixture(QStringLiteral("places"))).entryList(QDir::Files))
            QVERIFY(QFile::copy(TestSupport::fixture(QStringLiteral("places/")) + name, source.filePath(name)));
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile::remove(source.filePath(name));
            QFile f(source.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write(QStringLiteral("autocity.csv"), "autocityid,province,city,calc_type,deleted\r1,P,A,2,\r2,P,B,5,\r");
        write(QStringLiteral("storm.csv"),
              QStringLiteral("id,province,city,type,a1,c,a1c,b,n,area,source,title,condition,hide,prior\n"
                             "1,P,A,4369,1000,0.5,,8,0.7,,,一,,,1e300\n"
                             "2,P,A,4369,1000,0.5,,8,0.7,,,二,,,9.3e18\n"
                             "3,P,A,4369,1000,0.5,,8,0.7,,,三,,,2\n")
                  .toUtf8());
        const QString out = TestSupport::buildDatabase(source.path());
        FormulaDatabase db;
        QCOMPARE(db.open(out, TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
        QCOMPARE(db.autoCity(QStringLiteral("A"), QStringLiteral("P"))->calc_type, 2);
        QCOMPARE(db.autoCity(QStringLiteral("B"), QStringLiteral("P"))->calc_type, 5);
        const FormulaList list = db.cityFormulas(QStringLiteral("A"), QStringLiteral("P"));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).A_title, QStringLiteral("三"));
        QCOMPARE(list.at(1).A_title, QStringLiteral("二"));
        QCOMPARE(list.at(2).A_title, QStringLiteral("一"));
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
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
