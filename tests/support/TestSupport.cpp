#include "TestSupport.h"

#include "PluvixConfig.h"
#include "data/DatabaseBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

namespace TestSupport {

static std::vector<std::unique_ptr<QTemporaryDir>> &dirs()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> d;
    return d;
}

QString fixture(const QString &relative) { return QStringLiteral(PLUVIX_FIXTURES) + u'/' + relative; }
QString shippedDatabase() { return QStringLiteral(PLUVIX_SHIPPED_DB); }
QByteArray databaseKey() { return QByteArray(PLUVIX_DB_KEY); }

QString tempDir()
{
    dirs().push_back(std::make_unique<QTemporaryDir>());
    return dirs().back()->path();
}

QString buildDatabase(const QString &csvFolder)
{
    const QString path = QDir(tempDir()).filePath(QStringLiteral("formulas.db"));
    DatabaseBuilder::build(csvFolder, path, databaseKey());
    return path;
}

CliRun runCli(const QString &programFolder, const QString &database, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(PLUVIX_CLI),
            QStringList{QStringLiteral("--program-folder"), programFolder, QStringLiteral("--db"), database} + args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

double beijingQ(double P, double t) { return 2001 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711); }

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}
} // namespace TestSupport
