// The update against a real HTTP server on 127.0.0.1: the service's answer, the archive
// download with its cancel, unpacking and installing into a temporary program folder,
// and the refusals of paths that would leave the program folder.
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "base/CoreError.h"
#include "base/TextFile.h"
#include "export/ZipPackage.h"
#include "online/UpdateAnswer.h"
#include "online/UpdateArchive.h"
#include "online/UpdateInstall.h"
#include "online/UpdatePath.h"
#include "online/UpdateTransfer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray gbkLines(const QStringList &lines)
{
    return TextFile::compose(lines, TextFile::Encoding::Gbk);
}

using TestSupport::filesBelow;
using TestSupport::readFile;
using TestSupport::writeFile;

} // namespace

class TestUpdate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answer_data();
    void answer();
    void answerRefused_data();
    void answerRefused();
    void newerVersion();
    void fetchFromServer();
    void fetchFailures_data();
    void fetchFailures();
    void pathRule_data();
    void pathRule();
    void fullUpgrade();
    void cancelDuringDownload();
    void archiveClimbingOutRefused_data();
    void archiveClimbingOutRefused();
    void installLineClimbingOutRefused();
    void incompleteArchiveChangesNothing();
    void cleanupScript();
};

void TestUpdate::answer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("notes");
    QTest::newRow("plain") << QByteArray("2.4|https://h/u.zip|新增城市|修正错误@@@@<html>ignored|x")
                           << "2.4" << "https://h/u.zip" << QStringList{"新增城市", "修正错误"};
    QTest::newRow("CR LF as |, trimmed") << QByteArray(" 2.5 \r\n https://h/u.zip \r\n第一行\r\n第二行@@@@")
                                        << "2.5" << "https://h/u.zip" << QStringList{"第一行", "第二行"};
    QTest::newRow("no notes") << QByteArray("2.31|https://h/u.zip@@@@") << "2.31" << "https://h/u.zip" << QStringList{};
    QTest::newRow("quoted field keeps |") << QByteArray("2.4|https://h/u.zip|\"甲|乙\"|丙@@@@")
                                          << "2.4" << "https://h/u.zip" << QStringList{"甲|乙", "丙"};
}

void TestUpdate::answer()
{
    QFETCH(QByteArray, body);
    const UpdateAnswer a = ParseUpdateAnswer(body);
    QTEST(a.version, "version");
    QTEST(a.archiveUrl, "url");
    QTEST(a.notes, "notes");
}

void TestUpdate::answerRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("no @@@@") << QByteArray("2.4|https://h/u.zip|说明") << "结束标记";
    QTest::newRow("one field") << QByteArray("2.4@@@@") << "不完整";
    QTest::newRow("empty") << QByteArray("@@@@") << "不完整";
    QTest::newRow("version not a number") << QByteArray("v2.4|https://h/u.zip@@@@") << "“v2.4”不是数字";
}

void TestUpdate::answerRefused()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    try {
        ParseUpdateAnswer(body);
        QFAIL("accepted");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestUpdate::newerVersion()
{
    // Compared as decimal numbers: 2.4 is newer than 2.31, 2.31 and 2.300 are not.
    const auto newer = [](const char *v) { return ParseUpdateAnswer(QByteArray(v) + "|u@@@@").isNewerThan("2.31"); };
    QVERIFY(newer("2.4"));
    QVERIFY(newer("2.311"));
    QVERIFY(!newer("2.31"));
    QVERIFY(!newer("2.300"));
    QVERIFY(!newer("2.2"));
}

void TestUpdate::fetchFromServer()
{
    LocalHttpServer server;
    server.route("/update.php", HttpReply{200, "text/plain; charset=utf-8", "2.4|http://127.0.0.1/u.zip|新@@@@"});
    UpdateTransfer transfer;
    QCOMPARE(transfer.fetch(server.url("/update.php?v=2.31")), QByteArray("2.4|http://127.0.0.1/u.zip|新@@@@"));
    const QList<HttpRequestSeen> seen = server.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.at(0).method, QByteArray("GET"));
    QCOMPARE(seen.at(0).headers.value("user-agent"), QByteArray("PluvixUpdate"));
}

void TestUpdate::fetchFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("plainHttpElsewhere");
    QTest::addColumn<QString>("message");
    QTest::newRow("404") << "/missing" << false << "HTTP 404";
    QTest::newRow("nothing listening") << "" << false << "无法连接";
    QTest::newRow("dropped midway") << "/drop" << false << "中断";
    QTest::newRow("plain http to another host") << "" << true << "";
}

void TestUpdate::fetchFailures()
{
    QFETCH(QString, path);
    QFETCH(bool, plainHttpElsewhere);
    QFETCH(QString, message);
    LocalHttpServer server;
    server.route("/drop", HttpReply{200, "application/zip", QByteArray(200000, 'x'), 0, true});
    QUrl url = path.isEmpty() ? LocalHttpServer::unusedPortUrl("/u") : server.url(path);
    if (plainHttpElsewhere)
        url = QUrl("http://example.com/update.zip");
    UpdateTransfer transfer;
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    try {
        transfer.download(url, &sink);
        QFAIL("no error");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    if (plainHttpElsewhere)
        QVERIFY(server.requests().isEmpty());
}

void TestUpdate::pathRule_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // "!" refused
    QTest::newRow("plain") << "岚泽汇川Ver2.4.exe" << "岚泽汇川Ver2.4.exe";
    QTest::newRow("backslash folder") << "res\\广东-广州.jpg" << "res/广东-广州.jpg";
    QTest::newRow("dot steps dropped") << "./res//a.jpg" << "res/a.jpg";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("climbs out") << "..\\x" << "!";
    QTest::newRow("climbs out midway") << "res/../../x" << "!";
    QTest::newRow("absolute") << "/etc/passwd" << "!";
    QTest::newRow("absolute backslash") << "\\Windows\\x.dll" << "!";
    QTest::newRow("drive letter") << "C:\\Windows\\x.dll" << "!";
    QTest::newRow("drive-relative") << "c:x.dll" << "!";
}

void TestUpdate::pathRule()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QCOMPARE(UpdatePath::IsInside(line), expected != "!");
    if (expected != "!")
        QCOMPARE(UpdatePath::Checked(line, QString()), expected);
}

// The archive of version 2.4 on the server; the program folder holds version 2.31.
void TestUpdate::fullUpgrade()
{
    const QString program = TestSupport::tempDir();
    writeFile(program + "/岚泽汇川Ver2.31.exe", "old exe");
    writeFile(program + "/软件说明书.docx", "old manual");
    writeFile(program + "/res/北京-北京.jpg", "old picture");
    writeFile(program + "/res/重庆.jpg", "old picture 2");
    writeFile(program + "/自定义暴雨强度公式.txt", "user data"); // not listed: stays
    const QByteArray oldList = gbkLines({"岚泽汇川Ver2.31.exe", "软件说明书.docx", "res\\北京-北京.jpg",
                                         "res\\重庆.jpg", "更新日志.txt", "update.ini"});

    const QByteArray archive = WriteZip({
        {"update.ini", gbkLines({"岚泽汇川Ver2.4.exe", "", "res\\北京-北京.jpg", "doc\\新手\\说明.html", "update.ini"})},
        {"岚泽汇川Ver2.4.exe", "new exe"},
        {"res/北京-北京.jpg", "new picture"},
        {"doc/新手/说明.html", "<html>新</html>"},
    });
    LocalHttpServer server;
    server.route("/u.zip", HttpReply{200, "application/zip", archive});

    // Download as the dialog does: into update/update.zip, with progress.
    QDir().mkpath(UpdateInstall::UpdateFolder(program));
    QFile zip(UpdateInstall::ArchivePath(program));
    QVERIFY(zip.open(QIODevice::WriteOnly));
    UpdateTransfer transfer;
    qint64 expected = -1, last = 0;
    transfer.transferBegun = [&](qint64 size) { expected = size; };
    transfer.transferProgress = [&](qint64 received) { last = received; };
    QCOMPARE(transfer.download(server.url("/u.zip"), &zip), UpdateTransfer::Outcome::Done);
    zip.close();
    QCOMPARE(expected, qint64(archive.size()));
    QCOMPARE(last, qint64(archive.size()));

    UpdateArchive::Extract(zip.fileName(), UpdateInstall::UpdateFolder(program));
    QFile::remove(zip.fileName());
    const UpdateInstall::Outcome outcome = UpdateInstall::Install(program, oldList, "pluvix");

    QCOMPARE(filesBelow(program), (QStringList{"doc/新手/说明.html", "res/北京-北京.jpg", "update.ini",
                                               "岚泽汇川Ver2.4.exe", "自定义暴雨强度公式.txt"}));
    QCOMPARE(readFile(program + "/岚泽汇川Ver2.4.exe"), QByteArray("new exe"));
    QCOMPARE(readFile(program + "/res/北京-北京.jpg"), QByteArray("new picture"));
    QCOMPARE(readFile(program + "/doc/新手/说明.html"), QByteArray("<html>新</html>"));
    QCOMPARE(readFile(program + "/自定义暴雨强度公式.txt"), QByteArray("user data"));
    QVERIFY(!QFileInfo::exists(program + "/update"));
    QVERIFY(outcome.notInstalled.isEmpty());
    QCOMPARE(outcome.programs, QStringList{QDir(program).filePath("岚泽汇川Ver2.4.exe")});
    QVERIFY(outcome.removed.contains("软件说明书.docx"));
}

void TestUpdate::cancelDuringDownload()
{
    const QString program = TestSupport::tempDir();
    writeFile(program + "/pluvix", "old program");
    QByteArray noise(8 << 20, Qt::Uninitialized); // does not compress: the archive stays large
    QRandomGenerator(14).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const QByteArray big = WriteZip({{"update.ini", "pluvix\r\n"}, {"pluvix", noise}});
    LocalHttpServer server;
    server.route("/u.zip", HttpReply{200, "application/zip", big});

    QDir().mkpath(UpdateInstall::UpdateFolder(program));
    QFile zip(UpdateInstall::ArchivePath(program));
    QVERIFY(zip.open(QIODevice::WriteOnly));
    UpdateTransfer transfer;
    transfer.transferProgress = [&](qint64) { transfer.abort(); };
    QCOMPARE(transfer.download(server.url("/u.zip"), &zip), UpdateTransfer::Outcome::Aborted);
    zip.close();
    QVERIFY(transfer.aborted());
    QVERIFY(zip.size() < big.size());
    // Nothing installed: the program is as it was; the partial archive stays in update/.
    QCOMPARE(readFile(program + "/pluvix"), QByteArray("old program"));
    QCOMPARE(filesBelow(program), (QStringList{"pluvix", "update/update.zip"}));
    // A later transfer of the same cancelled upgrade does not start.
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QCOMPARE(transfer.download(server.url("/u.zip"), &sink), UpdateTransfer::Outcome::Aborted);
}

void TestUpdate::archiveClimbingOutRefused_data()
{
    QTest::addColumn<QString>("evil");
    QTest::newRow("../") << "../outside.txt";
    QTest::newRow("..\\") << "..\\outside.txt";
    QTest::newRow("deep ../") << "res/../../outside.txt";
    QTest::newRow("absolute") << "/tmp/pluvix-outside.txt";
    QTest::newRow("drive") << "C:/outside.txt";
}

void TestUpdate::archiveClimbingOutRefused()
{
    QFETCH(QString, evil);
    const QString root = TestSupport::tempDir();
    const QString program = root + "/program";
    writeFile(program + "/pluvix", "old program");
    // The harmless entry comes first: nothing at all may be written.
    const QByteArray archive = WriteZip({{"update.ini", "pluvix\r\n"}, {"pluvix", "new"}, {evil, "evil"}});
    writeFile(UpdateInstall::ArchivePath(program), archive);
    try {
        UpdateArchive::Extract(UpdateInstall::ArchivePath(program), UpdateInstall::UpdateFolder(program));
        QFAIL("archive accepted");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains("升级包中的文件"), qPrintable(e.message()));
    }
    QCOMPARE(filesBelow(root), (QStringList{"program/pluvix", "program/update/update.zip"}));
    QVERIFY(!QFileInfo::exists("/tmp/pluvix-outside.txt"));
}

void TestUpdate::installLineClimbingOutRefused()
{
    const QString root = TestSupport::tempDir();
    const QString program = root + "/program";
    writeFile(program + "/pluvix", "old program");
    writeFile(root + "/x", "outside, old");
    writeFile(program + "/update/update.ini", gbkLines({"pluvix", "..\\x"}));
    writeFile(program + "/update/pluvix", "new");
    writeFile(program + "/update/x", "evil");
    try {
        UpdateInstall::Install(program, gbkLines({"pluvix"}), "pluvix");
        QFAIL("list accepted");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains("“..\\x”"), qPrintable(e.message()));
    }
    QCOMPARE(readFile(root + "/x"), QByteArray("outside, old"));
    QCOMPARE(readFile(program + "/pluvix"), QByteArray("old program"));
}

void TestUpdate::incompleteArchiveChangesNothing()
{
    // A list naming a file the archive lacks, or no list at all: the old program stays whole.
    const QString program = TestSupport::tempDir();
    writeFile(program + "/pluvix", "old program");
    QVERIFY_THROWS_EXCEPTION(CoreError, UpdateInstall::Install(program, gbkLines({"pluvix"}), "pluvix"));
    writeFile(program + "/update/update.ini", gbkLines({"pluvix", "res\\缺少.jpg"}));
    writeFile(program + "/update/pluvix", "new");
    try {
        UpdateInstall::Install(program, gbkLines({"pluvix"}), "pluvix");
        QFAIL("incomplete archive accepted");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains("缺少文件“res\\缺少.jpg”"), qPrintable(e.message()));
    }
    QCOMPARE(readFile(program + "/pluvix"), QByteArray("old program"));
}

void TestUpdate::cleanupScript()
{
    const QString program = TestSupport::tempDir();
    const QString script = UpdateInstall::WriteCleanupScript(program, "C:/软件/100%/岚泽汇川Ver2.31.exe");
    QCOMPARE(QFileInfo(script).fileName(), QString("update.bat"));
    const QByteArray bytes = readFile(script);
    QCOMPARE(TextFile::fromGbk(bytes),
             QString("@echo on\r\n:try\r\ndel \"C:\\软件\\100%%\\岚泽汇川Ver2.31.exe\"\r\n"
                     "if exist \"C:\\软件\\100%%\\岚泽汇川Ver2.31.exe\" goto try\r\ndel %0\r\n"));
}

QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
