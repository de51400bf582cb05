#include "calc/CityFormulaList.h"

#include "calc/StormCalcCore.h"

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
    state.setCurrentPlace(province, city);
    const QString &currentProvince = state.currentProvince();
    const QString &currentCity = state.currentCity();
    if (currentCity.isEmpty() || currentProvince.isEmpty()) {
        state.setFormulaList({});
        view.cleared = true;
        return view;
    }

    FormulaList list = state.database().cityFormulas(currentCity, currentProvince);

    // A custom line replaces every entry with its id (a changed database formula moves
    // to the end); the later of two lines with one id wins.
    for (const CustomFormulaFile::Line &line : state.customFormulas().formulas) {
        if (line.province != currentProvince || line.city != currentCity)
            continue;
        list.removeIf([&](const TFormulaObject &f) { return f.id.compare(line.formula.id, Qt::CaseInsensitive) == 0; });
        list.append(line.formula);
    }
    for (const QString &id : state.customFormulas().hiddenIds)
        list.removeIf([&](const TFormulaObject &f) { return f.id == id; });
    state.setFormulaList(std::move(list));
    const FormulaList &formulas = state.formulaList();

    for (int k = 0; k < formulas.size(); ++k)
        view.items.append({QStringLiteral("公式%1 %2").arg(ChineseNumeral(k + 1), formulas.at(k).A_title), k});
    view.notice = QStringLiteral("[%1-%2] 共包括%3个公式").arg(currentProvince, currentCity).arg(formulas.size());

    const std::optional<AutoCityRow> autoRow = state.database().autoCity(currentCity, currentProvince);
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
                    (item.formulaIndex >= 0 && formulas.at(item.formulaIndex).n.trimmed().contains(u'P')))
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
        for (const TFormulaObject &f : formulas)
            view.repeatYears << repeatYearOf(f.A_condition);
        view.showRepeatYearPicker = true;
    }
    if (!view.items.isEmpty()) {
        view.selectedIndex = 0;
        view.calculate = true;
    }
    return view;
}
