#pragma once
// The state of one calculation session that the main window owns: paths, the formula
// database, the place lists, the custom formula lines and the selected city's formulas.
// Tests and the command-line tool drive whole calculations through it without a window.
#include "data/FormulaDatabase.h"
#include "base/TextFile.h"
#include "model/FormulaObject.h"
#include "formulas/PlaceLists.h"
#include "model/CalcRecord.h"

#include <QString>
#include <QStringList>

struct StormCalcCore {
    QString ProgramFolder;      // with a trailing separator
    QString SettingsFolder;
    QString SettingsPath;
    QString CustomFormulaPath;
    QString DatabaseTempPath;

    FormulaDatabase db;
    QStringList CustomFormulaLines;
    TextFile::Encoding CustomFormulaEncoding = TextFile::Encoding::Gbk;
    QStringList CustomFormulaErrors; // lines of the custom file that could not be read

    PlaceList ProvinceList;
    PlaceList CityList;
    QString CurrentProvince;
    QString CurrentCity;

    FormulaList formulaList;

    TAllData AllData;              // the calculation record
    TFormulaObject WorkingFormula; // copy with evaluated interval variables, or an interpolated formula
    // The formula of the last calculation: an index into formulaList, WorkingFormulaIndex,
    // or -1 for none. currentFormula() resolves it (nullptr for none).
    static constexpr int WorkingFormulaIndex = -2;
    int CurrentFormula = -1;
    TFormulaObject *currentFormula()
    {
        if (CurrentFormula == WorkingFormulaIndex)
            return &WorkingFormula;
        return CurrentFormula >= 0 && CurrentFormula < formulaList.size() ? &formulaList[CurrentFormula] : nullptr;
    }

    // Sets ProgramFolder and CustomFormulaPath.
    void setProgramFolder(const QString &folder);
    // Opens the database at path (DatabaseTempPath is set to it), then builds the
    // province list (reading the custom formula file). The result tells what the
    // window reports.
    FormulaDatabase::OpenResult openDatabase(const QString &path, const QByteArray &key);
    // Reloads CustomFormulaLines from CustomFormulaPath when the file exists and rebuilds
    // ProvinceList. Returns the province names in picker order.
    QStringList LoadProvinces();
    QStringList LoadCities(const QString &province);
};
