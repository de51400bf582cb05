#include "base/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace Paths {

QString WithTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString JoinSettingsFolder(const QString &appData)
{
    return WithTrailingSeparator(appData) + QStringLiteral("nimbora/Pluvix/");
}

QString UserConfigFolder()
{
#ifdef Q_OS_WIN
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty())
        return appData;
#endif
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString SettingsFolder()
{
    const QString folder = JoinSettingsFolder(UserConfigFolder());
    QDir().mkpath(folder);
    return folder;
}

static void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString target = QDir(to).filePath(info.fileName());
        if (info.isDir()) {
            copyTree(info.filePath(), target);
        } else {
            QFile::remove(target);
            QFile::copy(info.filePath(), target); // a picture that cannot be copied is skipped
        }
    }
}

void MergePendingPictureUpdate(const QString &programFolder)
{
    const QDir program(programFolder);
    const QString pending = program.filePath(QStringLiteral("update/res"));
    if (!QFileInfo(pending).isDir())
        return;
    copyTree(pending, program.filePath(QStringLiteral("res")));
    QDir(program.filePath(QStringLiteral("update"))).removeRecursively();
}

} // namespace Paths
