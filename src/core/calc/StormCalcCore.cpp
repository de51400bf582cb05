#include "calc/StormCalcCore.h"

#include "base/CoreError.h"
#include "base/Paths.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>

StormCalcCore::StormCalcCore() = default;
StormCalcCore::~StormCalcCore() = default;

void StormCalcCore::setProgramFolder(const QString &folder)
{
    m_programFolder = Paths::WithTrailingSeparator(folder);
    m_customFormulaPath = m_programFolder + CustomFormulaFile::FileName();
    m_pipes.reset();
}

void StormCalcCore::setSettingsFolder(const QString &folder)
{
    m_settingsFolder = Paths::WithTrailingSeparator(folder);
}

QString StormCalcCore::settingsPath() const
{
    return m_settingsFolder + QStringLiteral("options.ini");
}

FormulaDatabase::OpenResult StormCalcCore::openDatabase(const QString &path, const QByteArray &key)
{
    m_databaseTempPath = path;
    m_pipes.reset();
    const FormulaDatabase::OpenResult result = m_db.open(path, key);
    if (result == FormulaDatabase::OpenResult::Ok)
        LoadProvinces();
    return result;
}

void StormCalcCore::closeDatabase()
{
    m_pipes.reset();
    if (m_db.isOpen())
        m_db.close();
}

const PipeCatalogue &StormCalcCore::pipeCatalogue()
{
    // The custom pipes file is read again only when it has changed (or appeared or gone).
    const QString path = CustomPipesPath(m_programFolder);
    const QFileInfo info(path);
    const qint64 size = info.exists() ? info.size() : -1;
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (!m_pipes || size != m_pipesSize || modified != m_pipesModified) {
        m_pipes = std::make_unique<PipeCatalogue>(m_db, path);
        m_pipesSize = size;
        m_pipesModified = modified;
    }
    return *m_pipes;
}

QStringList StormCalcCore::LoadProvinces()
{
    if (!m_customFormulaPath.isEmpty() && QFile::exists(m_customFormulaPath)) {
        const TextFile::Content content = TextFile::read(m_customFormulaPath);
        m_custom = CustomFormulaFile::Parse(content.lines, content.encoding);
    } else {
        // Without the file the lines read before stay (none on a fresh session).
        m_custom = CustomFormulaFile::Parse(m_custom.lines, m_custom.encoding);
    }
    m_provinceList = PlaceLists::BuildProvinceList(m_db, m_custom);
    m_cityList.clear();
    m_currentProvince.clear();
    m_currentCity.clear();
    return PlaceLists::Names(m_provinceList);
}

QStringList StormCalcCore::LoadCities(const QString &province)
{
    m_cityList = PlaceLists::BuildCityList(m_db, province, m_custom);
    return PlaceLists::Names(m_cityList);
}

QStringList StormCalcCore::selectProvince(const QString &province)
{
    const QString name = province.trimmed();
    m_currentProvince = PlaceLists::Contains(m_provinceList, name) ? name : QString();
    m_currentCity.clear();
    return LoadCities(name);
}

void StormCalcCore::selectCity(const QString &city)
{
    const QString name = city.trimmed();
    m_currentCity = PlaceLists::Contains(m_cityList, name) ? name : QString();
}

void StormCalcCore::setCurrentPlace(const QString &province, const QString &city)
{
    m_currentProvince = province.trimmed();
    m_currentCity = city.trimmed();
    if (!PlaceLists::Contains(m_cityList, m_currentCity))
        m_currentCity.clear();
}

void StormCalcCore::clearCurrentPlace()
{
    m_currentProvince.clear();
    m_currentCity.clear();
}

void StormCalcCore::setFormulaList(FormulaList list)
{
    m_formulaList = std::move(list);
    m_prepared.clear();
    m_prepared.reserve(std::size_t(m_formulaList.size()));
    for (TFormulaObject &f : m_formulaList)
        m_prepared.push_back(std::make_unique<PreparedFormula>(PreparedFormula::prepare(f)));
}

const TFormulaObject *StormCalcCore::currentFormula() const
{
    if (m_currentFormula == WorkingFormulaIndex)
        return &m_workingFormula;
    return m_currentFormula >= 0 && m_currentFormula < m_formulaList.size() ? &m_formulaList[m_currentFormula]
                                                                             : nullptr;
}

const CompiledExpression &StormCalcCore::workingProgram()
{
    if (!m_workingProgram || m_workingProgram->text() != m_workingFormula.A_计算公式)
        m_workingProgram = std::make_unique<CompiledExpression>(
            CompiledExpression::compileFormula(m_workingFormula.A_计算公式));
    return *m_workingProgram;
}
