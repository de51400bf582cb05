#pragma once
// The formula list of the selected city: database formulas merged with the custom
// formula file, hidden ids removed, the automatic-selection placeholder "临时" and the
// main-formula option. Returns what the formula area shows; the window applies it.
#include "model/FormulaObject.h"

#include <QString>
#include <QStringList>

class StormCalcCore;

// 1 一, 10 十, 11 十一, 20 二十, 21 二十一 … 99 九十九.
QString ChineseNumeral(int k);

struct FormulaPickerItem {
    QString caption;       // "公式一 title", or "临时"
    int formulaIndex = -1; // index into FormulaList; -1 for "临时"
};

struct CityFormulaView {
    bool cleared = false;          // no valid place: book and notice cleared, panel hidden, picker empty
    QList<FormulaPickerItem> items;
    int selectedIndex = -1;        // item selected (first item when there are items)
    bool pickerEnabled = true;
    bool modifyEnabled = true;     // ButtonModify, menu_Del, menu_modify
    QString notice;                // Label_Notice
    int calcType = 0;              // autocity calc_type (0 without a row)
    bool autoCity = false;         // the city has an autocity row
    QStringList repeatYears;       // calc_type 4: the P of each formula's condition
    bool showRepeatYearPicker = false;
    // Main formula first on a city whose formulas are chosen by P and t: the option is
    // switched off (and the list built again without it), then this warning is shown.
    bool uncheckMainOption = false;
    QString warning;               // caption "注意"
    QString message;               // main formula first with nothing left: the notice, in a box
    bool calculate = false;        // run the calculation (a formula or route is ready)
};

// Builds state.formulaList for province and city (step 1 checks them against the
// lists) and returns the view. pickerProvince/pickerCity are the picker texts used in
// the warning.
CityFormulaView LoadCityFormulas(StormCalcCore &state, const QString &province, const QString &city,
                                 bool showMainFormulaOnly);
