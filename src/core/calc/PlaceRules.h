#pragma once
// Rules that single places set on the recurrence period P (in years): periods their
// formulas are not written for. Reading the inputs, the calculation and the sweep all
// ask here.
#include <QString>

#include <optional>

// Whether the formulas of city take the period P (years), P > 0 being checked before:
// 成都 and 广汉 need lg P ≥ 0, that is P ≥ 1 year. The city is matched by its name
// alone, in whatever province.
bool CityTakesRepeatYear(const QString &city, double P_years);

// The message that refuses the period P (years) for the place, or nullopt when the
// place takes it: 甘肃-平凉 has no formula for P = 1 or 4 years.
std::optional<QString> RepeatYearRefusal(const QString &province, const QString &city, double P_years);
