#pragma once
// Shared helpers of the test programs: fixture paths and small databases built from
// fixture tables with the same builder the shipped database uses.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// A check that reads a written file back with the distribution's tools (Python's ezdxf
// and openpyxl, pdftotext, LibreOffice) runs on Linux only: the Windows test run under
// Wine has none of them. There the program's files are compared byte for byte with the
// Linux build's instead (tests/windows/compare-cli), and the Linux run reads them back.
#ifdef Q_OS_WIN
#define SKIP_WITHOUT_LINUX_TOOLS()                                                                                  \
    QSKIP("reads the file back with a Linux tool; on Windows the file is compared with the Linux build's")
#else
#define SKIP_WITHOUT_LINUX_TOOLS() (void)0
#endif

namespace TestSupport {
QString fixture(const QString &relative);          // tests/fixtures/<relative>
QString shippedDatabase();                         // the database the build ships
QByteArray databaseKey();                          // the build's database key
// Builds a database from the CSV tables in csvFolder into a new file of a temporary
// folder that lives as long as the test program; returns its path.
QString buildDatabase(const QString &csvFolder);
QString tempDir();                                 // a fresh folder per call
// Writes bytes to path, its folders made first (a failure fails the running test).
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);          // "<missing>" when it cannot be read
QStringList filesBelow(const QString &folder);     // every file below, relative, sorted

// One run of pluvix-cli with its program folder and database; code -1 when it did not
// finish within a minute.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};
CliRun runCli(const QString &programFolder, const QString &database, const QStringList &args);

// A program run with arguments and optional standard input, within timeoutMs (code -1
// when it did not finish or could not start).
CliRun runProgram(const QString &program, const QStringList &args, const QByteArray &input = {},
                  int timeoutMs = 60000);
// The distribution's Python (/usr/bin/python3, which carries python3-ezdxf and
// python3-openpyxl) running a script given as text.
CliRun runPython(const QString &script, const QStringList &args = {});
// LibreOffice converting file into outFolder ("pdf", "png", …) with a profile of its own
// in a temporary folder; the converted file's path, empty when soffice is missing.
QString convertWithLibreOffice(const QString &file, const QString &format, const QString &outFolder);
// A DXF file as ezdxf reads it: version, codepage, encoding, the audit's error count,
// layers (name → colour) and every model-space entity (type, layer, points, closed,
// text with \U+ decoded, height, rotation, dashed).
QJsonObject readDxf(const QString &path);
// The data lines of one [SECTION] of an EPA SWMM input text (CR LF lines; comments and
// blank lines left out), each with its runs of blanks squeezed to one.
QStringList inpSection(const QString &inp, const QString &section);
// The EPA SWMM engine's runner built for the tests (swmm-run IN.inp OUT.rpt [OUT.out]).
QString swmmRunner();

// 北京's formula written out: q = 2001(1 + 0.811 lg P) / (t + 8)^0.711 in L/(s·ha).
double beijingQ(double P, double t);
}
