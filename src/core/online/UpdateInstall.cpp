#include "online/UpdateInstall.h"

#include "base/CoreError.h"
#include "base/SafeSave.h"
#include "base/TextFile.h"
#include "online/UpdatePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

namespace UpdateInstall {

namespace {

// Removes the folders of relative inside base, deepest first, while they are empty.
void removeEmptyFolders(const QString &base, const QString &relative)
{
    QString folder = QFileInfo(relative).path();
    while (!folder.isEmpty() && folder != QStringLiteral(".")) {
        if (!QDir(base).rmdir(folder))
            return;
        folder = QFileInfo(folder).path();
    }
}

QString listKey(const QString &relative)
{
#ifdef Q_OS_WIN
    return relative.toCaseFolded();
#else
    return relative;
#endif
}

} // namespace

QString UpdateFolder(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("update")) + u'/';
}

QString ArchivePath(const QString &programFolder)
{
    return UpdateFolder(programFolder) + QStringLiteral("update.zip");
}

QStringList ReadList(const QByteArray &bytes)
{
    QStringList lines;
    for (const QString &line : TextFile::parse(bytes).lines)
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

Outcome Install(const QString &programFolder, const QByteArray &oldList, const QString &programName)
{
    const QDir program(programFolder);
    const QString updateFolder = UpdateFolder(programFolder);
    const QDir update(updateFolder);

    QFile listFile(update.filePath(QStringLiteral("update.ini")));
    if (!listFile.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("升级包中没有文件清单 update.ini，升级已停止，没有改动任何文件"));
    const QStringList newLines = ReadList(listFile.readAll());
    listFile.close();

    // Every line is checked and every file found before the first file is touched.
    QStringList newList;
    for (const QString &line : newLines) {
        const QString relative = UpdatePath::Checked(line, QStringLiteral("升级文件清单中的"));
        if (relative.isEmpty() || newList.contains(relative))
            continue;
        if (!QFileInfo(update.filePath(relative)).isFile())
            throw CoreError(QStringLiteral("升级包不完整，缺少文件“%1”，升级已停止，没有改动任何文件").arg(line));
        newList << relative;
    }

    Outcome outcome;
    QSet<QString> kept;
    for (const QString &relative : newList) {
        kept.insert(listKey(relative));
        const QString source = update.filePath(relative);
        const QString target = program.filePath(relative);
        program.mkpath(QFileInfo(relative).path());
        // A running program on Linux may be replaced: it keeps its old copy until it ends.
        const QFile::Permissions permissions = QFileInfo(source).permissions();
        QFile::remove(target);
        if (QFile::copy(source, target)) {
            QFile::setPermissions(target, permissions);
            outcome.installed << relative;
            QFile::remove(source);
            removeEmptyFolders(updateFolder, relative);
        } else {
            outcome.notInstalled << relative;
        }
    }

    // The old installation's files that the new one does not name any more.
    for (const QString &line : ReadList(oldList)) {
        if (!UpdatePath::IsInside(line))
            continue;
        const QString relative = UpdatePath::Checked(line, QString());
        if (relative.isEmpty() || kept.contains(listKey(relative)))
            continue;
        const QString target = program.filePath(relative);
        if (QFileInfo(target).isFile() && QFile::remove(target)) {
            outcome.removed << relative;
            removeEmptyFolders(programFolder, relative);
        }
    }

    QDir().rmdir(updateFolder); // only when empty: pictures left in update/res are merged at the next start

    for (const QString &relative : newList) {
        const bool exe = UpdatePath::Extension(relative).compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0;
        const bool sameName = !programName.isEmpty() && QFileInfo(relative).fileName() == programName;
        if (exe || sameName)
            outcome.programs << program.filePath(relative);
    }
    return outcome;
}

QStringList CleanupScriptLines(const QString &runningProgramPath)
{
    // "%" would expand a variable inside the script.
    QString path = runningProgramPath;
    path.replace(u'/', u'\\');
    path.replace(u'%', QStringLiteral("%%"));
    const QString quoted = u'"' + path + u'"';
    return {QStringLiteral("@echo on"), QStringLiteral(":try"), QStringLiteral("del ") + quoted,
            QStringLiteral("if exist ") + quoted + QStringLiteral(" goto try"), QStringLiteral("del %0")};
}

QString WriteCleanupScript(const QString &programFolder, const QString &runningProgramPath)
{
    const QString path = QDir(programFolder).filePath(QStringLiteral("update.bat"));
    SafeSave::write(path, TextFile::compose(CleanupScriptLines(runningProgramPath), TextFile::Encoding::Gbk));
    return path;
}

bool StartCleanupScript(const QString &scriptPath)
{
#ifdef Q_OS_WIN
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    process.setArguments({QStringLiteral("/c"), QDir::toNativeSeparators(scriptPath)});
    process.setWorkingDirectory(QFileInfo(scriptPath).path());
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags |= 0x08000000; // CREATE_NO_WINDOW
    });
    return process.startDetached();
#else
    Q_UNUSED(scriptPath);
    return false;
#endif
}

bool StartProgram(const QString &path)
{
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(QFileInfo(path).path());
    return process.startDetached();
}

} // namespace UpdateInstall
