#pragma once
// The verbs of pluvix-cli. Each takes the opened session and the arguments after the
// verb, writes UTF-8 text to standard output and returns the exit code (0 done, 1 an
// error reported on standard error, 2 bad arguments).
#include "app/StormCalcCore.h"

#include <QStringList>
#include <QTextStream>

namespace Cli {
QTextStream &out();
QTextStream &err();
// Reports a core error as the window would ("出错：" + message) and returns 1.
int fail(const QString &message);
// Prints the usage line of a verb and returns 2.
int usage(const QString &line);
// Selects province and city as the pickers would; false (with the error printed) when
// either is unknown.
bool selectPlace(StormCalcCore &core, const QString &province, const QString &city);
}

int runPlaces(StormCalcCore &core, const QStringList &args);
int runFormulas(StormCalcCore &core, const QStringList &args);
// q PROVINCE CITY P T [--formula N] [--main-formula]: q in L/(s·ha), mm/min and mm/h on
// one line, then the calculation book up to its formula block.
int runQ(StormCalcCore &core, const QStringList &args);
// sweep: each failed evaluation of the test sweep, then "N evaluations, M errors".
int runSweep(StormCalcCore &core, const QStringList &args);
