#pragma once
// The state of one calculation session that the main window owns: paths, the formula
// database, the place lists, the custom formula file and the selected city's formulas,
// each formula prepared for calculation when the list is loaded. Tests and the
// command-line tool drive whole calculations through it without a window.
#include "data/CustomFormulaFile.h"
#include "data/FormulaDatabase.h"
#include "formulas/PlaceLists.h"
#include "formulas/PreparedFormula.h"
#include "hydraulics/PipeCatalogue.h"
#include "model/CalcRecord.h"
#include "model/FormulaObject.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class StormCalcCore {
public:
    StormCalcCore();
    ~StormCalcCore();
    StormCalcCore(const StormCalcCore &) = delete;
    StormCalcCore &operator=(const StormCalcCore &) = delete;

    // ---- Paths ----
    // Sets the program folder (custom formula and custom pipes files live there).
    void setProgramFolder(const QString &folder);
    const QString &programFolder() const { return m_programFolder; } // with a trailing separator
    const QString &customFormulaPath() const { return m_customFormulaPath; }
    // The folder of options.ini (with a trailing separator).
    void setSettingsFolder(const QString &folder);
    const QString &settingsFolder() const { return m_settingsFolder; }
    QString settingsPath() const;
    // The temporary copy of the shipped database this session opens and removes.
    void setDatabaseTempPath(const QString &path) { m_databaseTempPath = path; }
    const QString &databaseTempPath() const { return m_databaseTempPath; }

    // ---- Database ----
    // Opens the database at path (it becomes databaseTempPath), then builds the
    // province list (reading the custom formula file). The result tells what the
    // window reports; database().errorText says why an open failed.
    FormulaDatabase::OpenResult openDatabase(const QString &path, const QByteArray &key);
    void closeDatabase();
    const FormulaDatabase &database() const { return m_db; }

    // ---- Custom formulas ----
    const CustomFormulaFile::Content &customFormulas() const { return m_custom; }
    // Lines of the custom file that could not be read, one text each.
    const QStringList &customFormulaErrors() const { return m_custom.errors; }
    // The errors as one message: the first 10 bad lines and a count of the rest.
    QString customFormulaErrorText() const { return CustomFormulaFile::ErrorSummary(m_custom.errors); }

    // ---- Pipe catalogue ----
    // The catalogue over the database and the custom pipes file; made again when the
    // file has changed since the last call.
    const PipeCatalogue &pipeCatalogue();

    // ---- Places ----
    // Reads the custom formula file again when it exists and rebuilds the province
    // list. Returns the province names in picker order; no place is selected after.
    QStringList LoadProvinces();
    // Builds the city list of province. Returns the city names in picker order.
    QStringList LoadCities(const QString &province);
    // Selects a province as the picker does: the current province when it is listed
    // (trimmed), none otherwise; the current city is cleared and the city list loaded.
    // Returns the city names.
    QStringList selectProvince(const QString &province);
    // The current city: name when the city list holds it (trimmed), else none.
    void selectCity(const QString &city);
    // Sets the current place of a formula list: both names trimmed, the city kept only
    // when the city list holds it. The province list is not consulted (the pickers'
    // province is taken as it stands).
    void setCurrentPlace(const QString &province, const QString &city);
    void clearCurrentPlace();
    const PlaceList &provinceList() const { return m_provinceList; }
    const PlaceList &cityList() const { return m_cityList; }
    const QString &currentProvince() const { return m_currentProvince; }
    const QString &currentCity() const { return m_currentCity; }

    // ---- The formula list of the current city ----
    const FormulaList &formulaList() const { return m_formulaList; }
    // Replaces the list (the city formula list builds it; tests set their own); every
    // formula is composed, compiled and its condition parsed here, once.
    void setFormulaList(FormulaList list);
    const PreparedFormula &prepared(int index) const { return *m_prepared.at(index); }

    // ---- The calculation ----
    TAllData &allData() { return m_allData; }
    const TAllData &allData() const { return m_allData; }

    // The formula of the last calculation: an index into formulaList(), WorkingFormulaIndex
    // (the working record: interval variables evaluated, or an interpolated formula) or
    // -1 for none.
    static constexpr int WorkingFormulaIndex = -2;
    int currentFormulaIndex() const { return m_currentFormula; }
    void setCurrentFormulaIndex(int index) { m_currentFormula = index; }
    // The record currentFormulaIndex() names; nullptr for none.
    const TFormulaObject *currentFormula() const;
    TFormulaObject &workingFormula() { return m_workingFormula; }
    // The compiled evaluation of the working record's composed text; compiled again only
    // when that text has changed.
    const CompiledExpression &workingProgram();

private:
    QString m_programFolder;
    QString m_settingsFolder;
    QString m_customFormulaPath;
    QString m_databaseTempPath;

    FormulaDatabase m_db;
    CustomFormulaFile::Content m_custom;

    std::unique_ptr<PipeCatalogue> m_pipes;
    QDateTime m_pipesModified; // of the custom pipes file the catalogue read
    qint64 m_pipesSize = -1;   // -1: the file did not exist

    PlaceList m_provinceList;
    PlaceList m_cityList;
    QString m_currentProvince;
    QString m_currentCity;

    FormulaList m_formulaList;
    std::vector<std::unique_ptr<PreparedFormula>> m_prepared; // one per formula, same order

    TAllData m_allData;
    TFormulaObject m_workingFormula;
    int m_currentFormula = -1;
    std::unique_ptr<CompiledExpression> m_workingProgram;
};
