#include "calc/PlaceRules.h"

bool CityTakesRepeatYear(const QString &city, double P_years)
{
    if (city == u"成都" || city == u"广汉")
        return P_years >= 1;
    return true;
}

std::optional<QString> RepeatYearRefusal(const QString &province, const QString &city, double P_years)
{
    if (province == u"甘肃" && city == u"平凉" && (P_years == 1 || P_years == 4))
        return QStringLiteral("甘肃-平凉的重现期不能为1年或4年");
    return std::nullopt;
}
