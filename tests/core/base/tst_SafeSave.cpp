// A failed write (a full disk, here a file-size limit on this process) through each
// writer of the program: the save reports the file and the reason, and the old file
// stays byte for byte with no temporary file left beside it.
#include "TestSupport.h"
#include "base/CoreError.h"
#include "base/IniFile.h"
#include "base/SafeSave.h"
#include "base/TextFile.h"
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifdef Q_OS_UNIX
// While it lives, no file of this process may grow beyond limit bytes: a write past it
// fails as on a full disk (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};
#endif

} // namespace

class TestSafeSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<std::function<void(const QString &)>>("save");
        const QString big(20000, u'雨');
        QTest::newRow("safe save") << std::function<void(const QString &)>(
            [big](const QString &path) { SafeSave::write(path, big.toUtf8()); });
        QTest::newRow("text file") << std::function<void(const QString &)>([big](const QString &path) {
            TextFile::write(path, {big, big}, TextFile::Encoding::Gbk);
        });
        QTest::newRow("INI file") << std::function<void(const QString &)>(
            [big](const QString &path) { IniFile::writeValue(path, "LASTDATA", "省", big); });
        QTest::newRow("settings") << std::function<void(const QString &)>([big](const QString &path) {
            StoredSettings s;
            s.province = big;
            SaveSettings(path, s);
        });
    }
    void failedWriteKeepsTheOldFile()
    {
#ifndef Q_OS_UNIX
        QSKIP("the write failure is injected with a file-size limit (POSIX)");
#else
        QFETCH(std::function<void(const QString &)>, save);
        const QDir dir(TestSupport::tempDir());
        const QString path = dir.filePath(QStringLiteral("options.ini"));
        const QByteArray old = TextFile::toGbk(QStringLiteral("[LASTDATA]\r\n省=广东\r\n市=广州\r\n"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        QString message;
        {
            const FileSizeLimit limit(4096);
            try {
                save(path);
            } catch (const CoreError &e) {
                message = e.message();
            }
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.size() > QDir::toNativeSeparators(path).size() + 8, qPrintable(message)); // and why
        QCOMPARE(readAll(path), old);
        QCOMPARE(dir.entryList(QDir::Files), QStringList{QStringLiteral("options.ini")});

        // Without the limit the same save succeeds.
        save(path);
        QVERIFY(readAll(path) != old);
#endif
    }

    void folderThatCannotHoldTheFile()
    {
        const QString dir = TestSupport::tempDir();
        QFile blocker(dir + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file where the folder should be: nothing can be created there.
        QVERIFY_THROWS_EXCEPTION(CoreError, SafeSave::write(dir + QStringLiteral("/file/x.ini"), "x"));
    }
};

QTEST_GUILESS_MAIN(TestSafeSave)
#include "tst_SafeSave.moc"
