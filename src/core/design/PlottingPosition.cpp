#include "design/PlottingPosition.h"

namespace Compilation {

double exceedance(int m, int n, PlottingPosition position)
{
    switch (position) {
    case PlottingPosition::Gringorten:
        return (m - 0.44) / (n + 0.12);
    case PlottingPosition::Cunnane:
        return (m - 0.4) / (n + 0.2);
    case PlottingPosition::Weibull:
        break;
    }
    return double(m) / (n + 1);
}

bool plottingPositionFromName(const QString &name, PlottingPosition *position)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("weibull"))
        *position = PlottingPosition::Weibull;
    else if (key == QLatin1String("gringorten"))
        *position = PlottingPosition::Gringorten;
    else if (key == QLatin1String("cunnane"))
        *position = PlottingPosition::Cunnane;
    else
        return false;
    return true;
}

QString plottingPositionName(PlottingPosition position)
{
    switch (position) {
    case PlottingPosition::Gringorten:
        return QStringLiteral("格林格尔滕 (m−0.44)/(n+0.12)");
    case PlottingPosition::Cunnane:
        return QStringLiteral("坎南 (m−0.4)/(n+0.2)");
    case PlottingPosition::Weibull:
        break;
    }
    return QStringLiteral("数学期望 m/(n+1)");
}

} // namespace Compilation
