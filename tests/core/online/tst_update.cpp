// The update against a real HTTP server on 127.0.0.1: the service's answer, the archive
// download with its cancel and size cap, the archive's signature, unpacking (caps,
// damaged entries) and installing into a temporary program folder, the refusals of
// paths that would leave the program folder, and what the next start finishes.
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "base/CoreError.h"
#include "base/TextFile.h"
#include "export/ZipPackage.h"
#include "online/UpdateAnswer.h"
#include "online/UpdateArchive.h"
#include "online/UpdateInstall.h"
#include "online/UpdatePath.h"
#include "online/UpdateSignature.h"
#include "online/UpdateTransfer.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

#include <functional>

namespace {

QByteArray gbkLines(const QStringList &lines)
{
    return TextFile::compose(lines, TextFile::Encoding::Gbk);
}

using TestSupport::filesBelow;
using TestSupport::readFile;
using TestSupport::writeFile;

// A throwaway key pair of this test run.
const UpdateSignature::KeyPair &keys()
{
    static const UpdateSignature::KeyPair pair = UpdateSignature::NewKeyPair();
    return pair;
}

// Unpacks archive into the package folder of program as the dialog does, signed with
// the test's key.
QStringList unpack(const QByteArray &archive, const QString &program)
{
    return UpdateArchive::ExtractSigned(archive, UpdateSignature::Sign(archive, keys().secretKeyHex),
                                        keys().publicKeyHex, UpdateInstall::PackageFolder(program));
}

QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const CoreError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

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
    void fetchCappedInSize();
    void signature_data();
    void signature();
    void unsignedArchiveWritesNothing();
    void archiveCaps_data();
    void archiveCaps();
    void damagedEntryLeavesNothing();
    void finishPendingAtStart();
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
    void renameFailingHalfwayPutsEverythingBack();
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
    // Read as numbers, these would be newer than every version (inf) or none (nan).
    QTest::newRow("inf") << QByteArray("inf|https://h/u.zip@@@@") << "“inf”不是数字";
    QTest::newRow("infinity") << QByteArray("Infinity|https://h/u.zip@@@@") << "不是数字";
    QTest::newRow("nan") << QByteArray("nan|https://h/u.zip@@@@") << "“nan”不是数字";
    QTest::newRow("exponent") << QByteArray("1e9|https://h/u.zip@@@@") << "不是数字";
    QTest::newRow("sign") << QByteArray("+2.4|https://h/u.zip@@@@") << "不是数字";
    QTest::newRow("two points") << QByteArray("2.4.1|https://h/u.zip@@@@") << "不是数字";
    QTest::newRow("huge") << QByteArray(400, '9') + "|https://h/u.zip@@@@" << "不是数字";
    QTest::newRow("plain http archive") << QByteArray("2.4|http://example.com/u.zip@@@@") << "https";
    QTest::newRow("ftp archive") << QByteArray("2.4|ftp://h/u.zip@@@@") << "下载地址";
    QTest::newRow("no address") << QByteArray("2.4|  |说明@@@@") << "下载地址";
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
    const auto newer = [](const char *v, const char *current = "2.31") {
        return ParseUpdateAnswer(QByteArray(v) + "|https://h/u.zip@@@@").isNewerThan(current);
    };
    QVERIFY(newer("2.4"));
    QVERIFY(newer("2.311"));
    QVERIFY(!newer("2.31"));
    QVERIFY(!newer("2.300"));
    QVERIFY(!newer("2.2"));
    QVERIFY(newer("3"));
    QVERIFY(newer("10", "9.99"));
    QVERIFY(!newer("002.31"));
    QVERIFY(!newer("2.4", "nan")); // a current version that is not one: never an offer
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

void TestUpdate::fetchCappedInSize()
{
    // An answer (or archive) larger than its cap is refused instead of filling memory or disk.
    LocalHttpServer server;
    server.route("/update.php", HttpReply{200, "text/plain", QByteArray(200000, 'x')});
    UpdateTransfer transfer;
    transfer.setMaxBytes(64 * 1024);
    const QString message = errorOf([&] { transfer.fetch(server.url("/update.php")); });
    QVERIFY2(message.contains("上限"), qPrintable(message));
    transfer.setMaxBytes(200000);
    QCOMPARE(transfer.fetch(server.url("/update.php")).size(), 200000);
}

void TestUpdate::signature_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("message"); // empty: verifies
    const QByteArray archive = WriteZip({{"update.ini", "pluvix\r\n"}, {"pluvix", "new program"}});
    const QByteArray good = UpdateSignature::Sign(archive, keys().secretKeyHex);
    QByteArray tampered = archive;
    tampered[tampered.size() / 2] = char(tampered.at(tampered.size() / 2) ^ 1);
    const QByteArray otherKey = UpdateSignature::NewKeyPair().publicKeyHex;
    QTest::newRow("good") << archive << good << keys().publicKeyHex << "";
    QTest::newRow("good, blanks around") << archive << "  " + good.trimmed() + "\r\n" << keys().publicKeyHex << "";
    QTest::newRow("archive changed") << tampered << good << keys().publicKeyHex << "签名不符";
    QTest::newRow("another key") << archive << good << otherKey << "签名不符";
    QTest::newRow("no signature") << archive << QByteArray() << keys().publicKeyHex << "签名无法识别";
    QTest::newRow("not hex") << archive << QByteArray(128, 'z') << keys().publicKeyHex << "签名无法识别";
    QTest::newRow("build without key") << archive << good << QByteArray() << "公钥";
}

void TestUpdate::signature()
{
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, signature);
    QFETCH(QByteArray, key);
    QFETCH(QString, message);
    const QString got = errorOf([&] { UpdateSignature::Verify(archive, signature, key); });
    if (message.isEmpty())
        QCOMPARE(got, QString("<no error>"));
    else
        QVERIFY2(got.contains(message), qPrintable(got));
}

void TestUpdate::unsignedArchiveWritesNothing()
{
    const QString program = TestSupport::tempDir();
    writeFile(program + "/pluvix", "old program");
    const QByteArray archive = WriteZip({{"update.ini", "pluvix\r\n"}, {"pluvix", "evil program"}});
    const QByteArray signature = UpdateSignature::Sign("another archive", keys().secretKeyHex);
    const QString message = errorOf([&] {
        UpdateArchive::ExtractSigned(archive, signature, keys().publicKeyHex, UpdateInstall::PackageFolder(program));
    });
    QVERIFY2(message.contains("签名不符"), qPrintable(message));
    QCOMPARE(filesBelow(program), QStringList{"pluvix"});
}

void TestUpdate::archiveCaps_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<qint64>("maxEntry");
    QTest::addColumn<qint64>("maxTotal");
    QTest::addColumn<QString>("message");
    QByteArray noise(3 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    const qint64 big = qint64(256) << 20;
    QTest::newRow("entry above its cap") << WriteZip({{"update.ini", "a\r\n"}, {"a", noise}}) << qint64(1 << 20) << big
                                         << "超过上限";
    QTest::newRow("total above its cap") << WriteZip({{"a", noise}, {"b", noise}}) << big << qint64(5 << 20) << "上限";
    // 8 MiB of zeros pack into some 8 KiB: no program file looks like that.
    QTest::newRow("absurd ratio") << WriteZip({{"update.ini", "a\r\n"}, {"a", QByteArray(8 << 20, '\0')}}) << big << big
                                  << "压缩比异常";
}

void TestUpdate::archiveCaps()
{
    QFETCH(QByteArray, archive);
    UpdateArchive::Limits limits;
    QFETCH(qint64, maxEntry);
    QFETCH(qint64, maxTotal);
    QFETCH(QString, message);
    limits.maxEntryBytes = maxEntry;
    limits.maxTotalBytes = maxTotal;
    const QString root = TestSupport::tempDir();
    const QString message2 = errorOf([&] { UpdateArchive::Extract(archive, root + "/update/package", limits); });
    QVERIFY2(message2.contains(message), qPrintable(message2));
    QVERIFY2(filesBelow(root).isEmpty(), qPrintable(filesBelow(root).join(", "))); // refused before writing
}

void TestUpdate::damagedEntryLeavesNothing()
{
    // The second entry's bytes are damaged (CRC error) after the first was unpacked: nothing
    // stays, and the package of an earlier complete unpacking stays as it was.
    const QString root = TestSupport::tempDir();
    writeFile(root + "/update/package/update.ini", "earlier\r\n");
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    QByteArray archive = WriteZip({{"update.ini", "pluvix\r\nres\\a.jpg\r\n"}, {"pluvix", "new"}, {"res/a.jpg", text}});
    const qsizetype at = archive.indexOf("res/a.jpg") + 9 + 200; // inside the packed data of res/a.jpg
    archive[at] = char(archive.at(at) ^ 0x55);
    const QString message = errorOf([&] { UpdateArchive::Extract(archive, root + "/update/package"); });
    QVERIFY2(message.contains("升级包无法解压"), qPrintable(message));
    QCOMPARE(filesBelow(root), QStringList{"update/package/update.ini"});
    QCOMPARE(readFile(root + "/update/package/update.ini"), QByteArray("earlier\r\n"));
}

void TestUpdate::finishPendingAtStart()
{
    const QString program = TestSupport::tempDir();
    writeFile(program + "/res/a.jpg", "old a");
    writeFile(program + "/res/keep.jpg", "keep");
    writeFile(program + "/pluvix", "new program");
    writeFile(program + "/pluvix.pluvix-old", "old program, set aside while it ran");
    writeFile(program + "/update/package/res/a.jpg", "new a");
    writeFile(program + "/update/package/res/sub/b.jpg", "b");
    // An unpacking that was cut off is not a package: its picture is never merged.
    writeFile(program + "/update/package.unpacking-Ab12Cd/res/keep.jpg", "damaged");
    UpdateInstall::FinishPending(program, gbkLines({"pluvix", "res\\a.jpg"}));
    QCOMPARE(filesBelow(program), (QStringList{"pluvix", "res/a.jpg", "res/keep.jpg", "res/sub/b.jpg"}));
    QCOMPARE(readFile(program + "/res/a.jpg"), QByteArray("new a"));
    QCOMPARE(readFile(program + "/res/keep.jpg"), QByteArray("keep"));

    // Pictures in an "update/res" of old (never marked complete) are not merged either.
    writeFile(program + "/update/res/keep.jpg", "half written");
    UpdateInstall::FinishPending(program, QByteArray());
    QCOMPARE(readFile(program + "/res/keep.jpg"), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(program + "/update"));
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

    unpack(readFile(zip.fileName()), program);
    const UpdateInstall::Outcome outcome = UpdateInstall::Install(program, oldList, "pluvix");

    QCOMPARE(filesBelow(program), (QStringList{"doc/新手/说明.html", "res/北京-北京.jpg", "update.ini",
                                               "岚泽汇川Ver2.4.exe", "自定义暴雨强度公式.txt"}));
    QCOMPARE(readFile(program + "/岚泽汇川Ver2.4.exe"), QByteArray("new exe"));
    QCOMPARE(readFile(program + "/res/北京-北京.jpg"), QByteArray("new picture"));
    QCOMPARE(readFile(program + "/doc/新手/说明.html"), QByteArray("<html>新</html>"));
    QCOMPARE(readFile(program + "/自定义暴雨强度公式.txt"), QByteArray("user data"));
    QVERIFY(!QFileInfo::exists(program + "/update"));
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
        unpack(archive, program);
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
    writeFile(program + "/update/package/update.ini", gbkLines({"pluvix", "..\\x"}));
    writeFile(program + "/update/package/pluvix", "new");
    writeFile(program + "/update/package/x", "evil");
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
    writeFile(program + "/update/package/update.ini", gbkLines({"pluvix", "res\\缺少.jpg"}));
    writeFile(program + "/update/package/pluvix", "new");
    try {
        UpdateInstall::Install(program, gbkLines({"pluvix"}), "pluvix");
        QFAIL("incomplete archive accepted");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains("缺少文件“res\\缺少.jpg”"), qPrintable(e.message()));
    }
    QCOMPARE(readFile(program + "/pluvix"), QByteArray("old program"));
}

// Every new file is copied beside its target; then, file by file, the old one steps aside
// and the new one takes its place. When that fails at the last file (its old copy cannot
// step aside: a folder is left under the aside name), the files already replaced get
// their old versions back, the new file and its new folder go, no staged copy stays.
void TestUpdate::renameFailingHalfwayPutsEverythingBack()
{
    const QString program = TestSupport::tempDir();
    writeFile(program + "/pluvix", "old program");
    writeFile(program + "/res/北京.jpg", "old picture");
    writeFile(program + "/软件说明书.html", "old manual");
    writeFile(program + "/软件说明书.html.pluvix-old/kept", "a folder in the way");
    writeFile(program + "/update/package/update.ini",
              gbkLines({"pluvix", "res\\北京.jpg", "doc\\新.html", "软件说明书.html"}));
    writeFile(program + "/update/package/pluvix", "new program");
    writeFile(program + "/update/package/res/北京.jpg", "new picture");
    writeFile(program + "/update/package/doc/新.html", "new page");
    writeFile(program + "/update/package/软件说明书.html", "new manual");
    const QStringList before = filesBelow(program);

    const QString error = errorOf([&] { UpdateInstall::Install(program, gbkLines({"pluvix", "res\\北京.jpg"}), "pluvix"); });
    QVERIFY2(error.contains(QStringLiteral("无法替换")) && error.contains(QStringLiteral("原来的程序没有改动")),
             qPrintable(error));
    QCOMPARE(filesBelow(program), before);
    QCOMPARE(readFile(program + "/pluvix"), QByteArray("old program"));
    QCOMPARE(readFile(program + "/res/北京.jpg"), QByteArray("old picture"));
    QCOMPARE(readFile(program + "/软件说明书.html"), QByteArray("old manual"));
    QVERIFY(!QFileInfo::exists(program + "/doc"));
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
