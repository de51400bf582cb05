#include "Verbs.h"

int runFit(StormCalcCore &, const QStringList &)
{
    return Cli::usage(QStringLiteral("fit --maxima FILE | --table FILE [--single]"));
}
