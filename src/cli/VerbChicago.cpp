#include "Verbs.h"

int runChicago(StormCalcCore &, const QStringList &)
{
    return Cli::usage(QStringLiteral("chicago PROVINCE CITY P [--duration 120] [--step 5] [--r 0.4] [--swmm]"));
}
