#include "TestSupport.h"

#include "PluvixConfig.h"
#include "data/DatabaseBuilder.h"

#include <QDir>
#include <QTemporaryDir>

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

} // namespace TestSupport
