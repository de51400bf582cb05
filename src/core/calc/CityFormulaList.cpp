#include "calc/CityFormulaList.h"

#include "calc/StormCalcCore.h"
#include "data/CustomFormulaFile.h"

QString ChineseNumeral(int k)
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    if (k < 1 || k > 99)
        return QString::number(k);
    if (k <= 10)
        return digits.at(k - 1);
    const QString ten = digits.at(9);
    if (k < 20)
        return ten + digits.at(k % 10 - 1);
    QString text = digits.at(k / 10 - 1) + ten;
    if (k % 10)
        text += digits.at(k % 10 - 1);
    return text;
}

// The recurrence period of a condition such as "P=5": its characters from the third on.
static QString repeatYearOf(const QString &condition)
{
    const QString rest = condition.mid(2).trimmed();
    bool ok = false;
    const double p = rest.toDouble(&ok);
    return ok ? QString::number(p, 'g', 15) : rest;
}

CityFormulaView LoadCityFormulas(StormCalcCore &state, const QString &province, const QString &city,
                                 bool showMainFormulaOnly)
{
    CityFormulaView view;
    state.CurrentCity = city.trimmed();
    state.CurrentProvince = province.trimmed();
    if (!PlaceLists::Contains(state.CityList, state.CurrentCity))
        state.CurrentCity.clear();
    state.formulaList.clear();
    if (state.CurrentCity.isEmpty() || state.CurrentProvince.isEmpty()) {
        view.cleared = true;
        return view;
    }

    FormulaList &list = state.formulaList;
    list = state.db.cityFormulas(state.CurrentCity, state.CurrentProvince);

    // A custom line replaces every entry with its id (a changed database formula moves
    // to the end); the later of two lines with one id wins.
    for (int i = 0; i < state.CustomFormulaLines.size(); ++i) {
        const auto line = CustomFormulaFile::ParseLine(state.CustomFormulaLines.at(i), i + 1);
        if (line.kind != CustomFormulaFile::Line::Formula || line.province != state.CurrentProvince ||
            line.city != state.CurrentCity)
            continue;
        list.removeIf([&](const TFormulaObject &f) { return f.id.compare(line.formula.id, Qt::CaseInsensitive) == 0; });
        list.append(line.formula);
    }
    for (const QString &id : CustomFormulaFile::HiddenIds(state.CustomFormulaLines))
        list.removeIf([&](const TFormulaObject &f) { return f.id == id; });

    for (int k = 0; k < list.size(); ++k)
        view.items.append({QStringLiteral("公式%1 %2").arg(ChineseNumeral(k + 1), list.at(k).A_title), k});
    view.notice = QStringLiteral("[%1-%2] 共包括%3个公式").arg(state.CurrentProvince, state.CurrentCity).arg(list.size());

    const std::optional<AutoCityRow> autoRow = state.db.autoCity(state.CurrentCity, state.CurrentProvince);
    if (autoRow) {
        view.autoCity = true;
        view.calcType = autoRow->calc_type;
        view.notice += QStringLiteral(" [按P-t自动选择]");
        view.items.append({QStringLiteral("临时"), -1});
        view.pickerEnabled = false;
        if (showMainFormulaOnly) {
            const int t = autoRow->calc_type;
            if (t == 1 || t == 4 || t == 5 || t == 6) {
                view.uncheckMainOption = true;
                view.warning = QStringLiteral("%1-%2 不包含总公式!\r\n总公式优先选项已取消！")
                                   .arg(province.trimmed(), city.trimmed());
                return view;
            }
            for (qsizetype i = view.items.size() - 1; i >= 0; --i) {
                const FormulaPickerItem &item = view.items.at(i);
                if (item.caption.trimmed().contains(QStringLiteral("临时")) ||
                    (item.formulaIndex >= 0 && list.at(item.formulaIndex).n.trimmed().contains(u'P')))
                    view.items.removeAt(i);
            }
            const auto isMain = [](const FormulaPickerItem &item) { return item.caption.contains(QStringLiteral("总公式")); };
            if (std::any_of(view.items.begin(), view.items.end(), isMain))
                view.items.removeIf([&](const FormulaPickerItem &item) { return !isMain(item); });
            view.pickerEnabled = true;
            if (view.items.isEmpty()) {
                view.message = view.notice;
                view.modifyEnabled = false;
                return view;
            }
        }
        view.modifyEnabled = false;
    }

    if (view.calcType == 4) {
        for (const TFormulaObject &f : list)
            view.repeatYears << repeatYearOf(f.A_condition);
        view.showRepeatYearPicker = true;
    }
    if (!view.items.isEmpty()) {
        view.selectedIndex = 0;
        view.calculate = true;
    }
    return view;
}
