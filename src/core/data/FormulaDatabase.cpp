#include "data/FormulaDatabase.h"

#include "base/CoreError.h"
#include "base/NumberText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>

QString ExtractFormulaDatabase(const QString &resource)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("程序资源缺少公式数据库"));
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        throw CoreError(QStringLiteral("无法创建临时文件：") + file.errorString());
    const QByteArray data = source.readAll();
    if (file.write(data) != data.size() || !file.flush()) {
        const QString err = file.errorString();
        file.remove();
        throw CoreError(QStringLiteral("无法写入临时文件：") + err);
    }
    return file.fileName();
}

FormulaDatabase::OpenResult FormulaDatabase::open(const QString &path, const QByteArray &key)
{
    errorText.clear();
    if (!QFile::exists(path))
        return OpenResult::FileMissing;
    try {
        m_sql.open(path, key, true);
        m_sql.exec(QStringLiteral("PRAGMA cache_size = 100000"));
        m_sql.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        m_sql.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    } catch (const CoreError &e) {
        errorText = e.message();
        return OpenResult::OpenFailed;
    }
    const QStringList opts = options();
    if (opts.isEmpty() || opts.first() != QLatin1String(ProgramVersion)) {
        errorText = QStringLiteral("公式数据库“%1”的版本为“%2”，本程序需要版本 %3")
                        .arg(QDir::toNativeSeparators(path), opts.value(0), QLatin1String(ProgramVersion));
        m_sql.close();
        return OpenResult::WrongVersion;
    }
    DatabaseUpdateText = opts.value(1);
    FormulaCount = formulaCount();
    try {
        readSmallTables();
    } catch (const CoreError &e) {
        errorText = e.message();
        m_sql.close();
        return OpenResult::OpenFailed;
    }
    return OpenResult::Ok;
}

void FormulaDatabase::readSmallTables()
{
    m_autoCities.clear();
    m_sql.query(QStringLiteral("SELECT * FROM autocity WHERE (deleted IS NULL OR deleted='')"));
    while (m_sql.next()) {
        AutoCityRow row;
        row.autocityid = int(m_sql.integer(QStringLiteral("autocityid")));
        row.province = m_sql.text(QStringLiteral("province"));
        row.city = m_sql.text(QStringLiteral("city"));
        row.calc_type = int(m_sql.integer(QStringLiteral("calc_type")));
        m_autoCities.try_emplace({row.city, row.province}, row); // the first row of a place counts
    }
    m_substorm.clear();
    m_sql.query(QStringLiteral("SELECT * FROM substorm"));
    while (m_sql.next()) {
        SubstormRow row;
        row.autocityid = int(m_sql.integer(QStringLiteral("autocityid")));
        row.repeatyear = int(m_sql.integer(QStringLiteral("repeatyear")));
        row.stormtime = int(m_sql.integer(QStringLiteral("stormtime")));
        row.type = int(m_sql.integer(QStringLiteral("type")));
        // A value that is no positive number is kept as text and refused where it is used.
        row.stormText = m_sql.text(QStringLiteral("storm"));
        bool ok = false;
        (void)row.stormText.trimmed().toDouble(&ok);
        const double storm = m_sql.real(QStringLiteral("storm")); // the stored number itself
        row.stormValid = !m_sql.isNull(QStringLiteral("storm")) && ok && std::isfinite(storm) && storm > 0;
        row.storm = row.stormValid ? storm : 0;
        m_substorm.try_emplace({row.autocityid, row.repeatyear, row.stormtime}, row);
    }
    m_pipes.clear();
    m_sql.query(QStringLiteral("SELECT * FROM pipe"));
    while (m_sql.next())
        m_pipes << readPipe();
    m_risers.clear();
    m_sql.query(QStringLiteral("SELECT * FROM \"Table_G\""));
    while (m_sql.next()) {
        RiserRow row;
        row.pipename = m_sql.text(QStringLiteral("pipename"));
        row.flow = m_sql.real(QStringLiteral("flow"));
        row.diameter = m_sql.text(QStringLiteral("diameter"));
        row.pre = m_sql.text(QStringLiteral("pre"));
        m_risers << row;
    }
}

QStringList FormulaDatabase::options() const
{
    QStringList values;
    m_sql.query(QStringLiteral("SELECT * FROM options"));
    while (m_sql.next())
        values << m_sql.text(QStringLiteral("value"));
    return values;
}

QString FormulaDatabase::formulaCount() const
{
    m_sql.query(QStringLiteral("SELECT count(*) FROM storm"));
    return m_sql.next() ? m_sql.text(0) : QString();
}

QStringList FormulaDatabase::provinces() const
{
    QStringList names;
    m_sql.query(QStringLiteral("SELECT distinct province FROM storm WHERE (hide IS NULL OR hide='')"));
    while (m_sql.next())
        names << m_sql.text(QStringLiteral("province")).trimmed();
    return names;
}

QList<QPair<QString, QString>> FormulaDatabase::cities(const QString &province) const
{
    QList<QPair<QString, QString>> rows;
    m_sql.query(QStringLiteral("SELECT distinct city,id FROM storm WHERE province = ? AND (hide IS NULL OR hide='')"),
                {province});
    while (m_sql.next())
        rows.append({m_sql.text(QStringLiteral("city")), m_sql.text(QStringLiteral("id"))});
    return rows;
}

FormulaList FormulaDatabase::cityFormulas(const QString &city, const QString &province) const
{
    FormulaList list;
    m_sql.query(QStringLiteral("SELECT * FROM storm WHERE city = ? and province = ? AND (hide IS NULL OR hide='') "
                               "ORDER BY prior"),
                {city, province});
    while (m_sql.next()) {
        TFormulaObject f;
        f.id = m_sql.text(QStringLiteral("id"));
        f.Formula_Type = qint32(m_sql.integer(QStringLiteral("type")));
        f.a1 = m_sql.text(QStringLiteral("a1"));
        f.c = m_sql.text(QStringLiteral("c"));
        f.a1c = m_sql.text(QStringLiteral("a1c"));
        f.b = m_sql.text(QStringLiteral("b"));
        f.n = m_sql.text(QStringLiteral("n"));
        f.A_Area = m_sql.text(QStringLiteral("area"));
        f.A_source = m_sql.text(QStringLiteral("source"));
        f.A_title = m_sql.text(QStringLiteral("title"));
        f.A_condition = m_sql.text(QStringLiteral("condition"));
        list.append(f);
    }
    return list;
}

std::optional<AutoCityRow> FormulaDatabase::autoCity(const QString &city, const QString &province) const
{
    const auto it = m_autoCities.find({city, province});
    if (it == m_autoCities.end())
        return std::nullopt;
    return it->second;
}

std::optional<SubstormRow> FormulaDatabase::substorm(int autocityid, int repeatyear, int stormtime) const
{
    const auto it = m_substorm.find({autocityid, repeatyear, stormtime});
    if (it == m_substorm.end())
        return std::nullopt;
    return it->second;
}

PipeRow FormulaDatabase::readPipe() const
{
    PipeRow row;
    row.PipeName = m_sql.text(QStringLiteral("PipeName"));
    row.PipeType = m_sql.text(QStringLiteral("PipeType"));
    row.Diamter = m_sql.text(QStringLiteral("Diamter"));
    row.InnerDiamter = m_sql.text(QStringLiteral("InnerDiamter"));
    row.Prefix = m_sql.text(QStringLiteral("Prefix"));
    row.CrudeRadio = m_sql.real(QStringLiteral("CrudeRadio"));
    return row;
}

const QList<PipeRow> &FormulaDatabase::pipes() const
{
    return m_pipes;
}

std::optional<PipeRow> FormulaDatabase::pipe(const QString &material) const
{
    for (const PipeRow &row : m_pipes)
        if (row.PipeName == material)
            return row;
    return std::nullopt;
}

std::optional<PipeRow> FormulaDatabase::pipeByName(const QString &material) const
{
    return pipe(material); // the same column: SQL names compare without case
}

QList<RiserRow> FormulaDatabase::risers(const QString &pipeType, double flow) const
{
    // The flow is compared as its two-decimal text, rounded from the digits the book
    // shows, so the riser always carries the flow printed above it.
    const double atTwoDecimals = NumberText::FixedShown(flow, 2).toDouble();
    QList<RiserRow> rows;
    for (const RiserRow &row : m_risers) // in stored order, so equal capacities keep it
        if (row.pipename == pipeType && row.flow >= atTwoDecimals)
            rows << row;
    std::stable_sort(rows.begin(), rows.end(), [](const RiserRow &a, const RiserRow &b) { return a.flow < b.flow; });
    return rows;
}
