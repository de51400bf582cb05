#pragma once
// Putting an unpacked update in place. The program folder holds the running program's
// files as its own install list names them; the unpacked update lies in its "update"
// folder with the new install list "update/update.ini". Both lists hold one path per
// line relative to the program folder ("\" or "/" between folders).
//
// Before anything is changed, every line of the new list is checked (UpdatePath) and
// every file it names must lie in the update folder; a refused line or a missing file
// stops the update with nothing replaced. Then each listed file replaces its old copy
// (new folders are created), the files of the old list that the new one no longer
// names are removed with their folders when these become empty, and the emptied update
// folder goes.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace UpdateInstall {

// "<programFolder>/update/" and "<programFolder>/update/update.zip".
QString UpdateFolder(const QString &programFolder);
QString ArchivePath(const QString &programFolder);

// The non-blank lines of an install list (BOM → UTF-8/UTF-16, else GBK; see TextFile).
QStringList ReadList(const QByteArray &bytes);

struct Outcome {
    QStringList installed;    // relative paths now in place
    QStringList notInstalled; // relative paths that could not be copied
    QStringList removed;      // old files removed
    QStringList programs;     // full paths of the programs to start
};

// programName: the file name of the running program. The programs to start are the
// listed files ending in ".exe" (any case), and a listed file of the running
// program's own name (on systems whose programs carry no extension).
// Throws CoreError when the new list is missing, refused or names a missing file.
Outcome Install(const QString &programFolder, const QByteArray &oldList, const QString &programName);

// The clean-up script "update.bat" for Windows, which deletes the old executable once
// it has ended, then itself. Returns its path; throws CoreError when it cannot be
// written (GBK text, CR LF).
QString WriteCleanupScript(const QString &programFolder, const QString &runningProgramPath);
// The script's lines.
QStringList CleanupScriptLines(const QString &runningProgramPath);
// Starts the script with a hidden window (Windows only; false elsewhere).
bool StartCleanupScript(const QString &scriptPath);

// Starts a program detached from this one, in its own folder.
bool StartProgram(const QString &path);
}
