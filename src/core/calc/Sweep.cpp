#include "calc/Sweep.h"

#include "calc/StormCalcCore.h"
#include "calc/CalcDriver.h"
#include "calc/CityFormulaList.h"
#include "calc/PlaceRules.h"

#include <QElapsedTimer>

QString SweepError::text() const
{
    QString place = province + QStringLiteral("--") + city;
    if (!formula.isEmpty())
        place += u' ' + formula;
    return QStringLiteral("%1 重现期=%2 降雨历时=%3 类名称:%4,信息:%5").arg(place).arg(P).arg(t).arg(className, message);
}

QString SweepProgress::caption() const
{
    return QStringLiteral("总用时：%1秒 个数:%2个").arg(QString::number(elapsedMs / 1000.0, 'f', 1)).arg(errors);
}

QList<int> SweepRepeatYears()
{
    QList<int> years;
    for (int P = 1; P <= 20; ++P)
        years << P;
    for (int P = 25; P <= 50; P += 5)
        years << P;
    return years;
}

SweepResult RunSweep(StormCalcCore &state, const std::function<bool(const SweepProgress &)> &progress)
{
    SweepResult result;
    QElapsedTimer timer;
    timer.start();
    const QStringList provinces = PlaceLists::Names(state.provinceList());

    for (const int P : SweepRepeatYears()) {
        for (const QString &province : provinces) {
            for (const QString &city : state.LoadCities(province)) {
                const CityFormulaView view = LoadCityFormulas(state, province, city, false);
                if (view.cleared)
                    continue;
                // A city whose picker is enabled is swept formula by formula; an
                // automatic-selection city once, through its route.
                QList<FormulaPickerItem> runs;
                if (view.pickerEnabled)
                    runs = view.items;
                else
                    runs.append(FormulaPickerItem{QString(), -1});

                for (const FormulaPickerItem &item : runs) {
                    CalcRequest request;
                    request.mode = 4;
                    request.selectedFormula = item.formulaIndex;
                    for (int t = 1; t <= 120; ++t) {
                        SetIntensityOnlyInputs(state.allData(), province, city, P, t);
                        if (RepeatYearRefusal(province, city, P))
                            continue;
                        const CalcOutcome out = RunCalculation(state, request);
                        ++result.evaluations;
                        if (out.error)
                            result.errors.append(
                                SweepError{province, city, item.caption, P, t, out.errorClass, *out.error});
                    }
                }
                if (progress
                    && !progress(SweepProgress{result.evaluations, result.errors.size(), timer.elapsed()})) {
                    result.cancelled = true;
                    return result;
                }
            }
        }
    }
    return result;
}
