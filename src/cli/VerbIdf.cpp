#include "Verbs.h"

int runIdf(StormCalcCore &, const QStringList &)
{
    return Cli::usage(QStringLiteral("idf PROVINCE CITY [--formula N]"));
}
