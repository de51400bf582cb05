#include "calc/StormCalcCore.h"

#include "base/CoreError.h"
#include "base/Paths.h"
#include "data/CustomFormulaFile.h"

#include <QFile>

void StormCalcCore::setProgramFolder(const QString &folder)
{
    ProgramFolder = Paths::WithTrailingSeparator(folder);
    CustomFormulaPath = ProgramFolder + CustomFormulaFile::FileName();
}

FormulaDatabase::OpenResult StormCalcCore::openDatabase(const QString &path, const QByteArray &key)
{
    DatabaseTempPath = path;
    const FormulaDatabase::OpenResult result = db.open(path, key);
    if (result == FormulaDatabase::OpenResult::Ok)
        LoadProvinces();
    return result;
}

QStringList StormCalcCore::LoadProvinces()
{
    if (!CustomFormulaPath.isEmpty() && QFile::exists(CustomFormulaPath)) {
        const TextFile::Content content = TextFile::read(CustomFormulaPath);
        CustomFormulaLines = content.lines;
        CustomFormulaEncoding = content.encoding;
    }
    CustomFormulaErrors.clear();
    for (int i = 0; i < CustomFormulaLines.size(); ++i) {
        const auto line = CustomFormulaFile::ParseLine(CustomFormulaLines.at(i), i + 1);
        if (line.kind == CustomFormulaFile::Line::Bad)
            CustomFormulaErrors << line.error;
    }
    ProvinceList = PlaceLists::BuildProvinceList(db, CustomFormulaLines);
    CityList.clear();
    CurrentProvince.clear();
    CurrentCity.clear();
    return PlaceLists::Names(ProvinceList);
}

QStringList StormCalcCore::LoadCities(const QString &province)
{
    CityList = PlaceLists::BuildCityList(db, province, CustomFormulaLines);
    return PlaceLists::Names(CityList);
}
