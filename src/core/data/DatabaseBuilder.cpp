#include "data/DatabaseBuilder.h"

#include "base/CoreError.h"
#include "base/Csv.h"
#include "base/SqlDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

struct Column {
    const char *name;
    const char *type; // TEXT or a number affinity
};

struct Table {
    const char *name;
    QList<Column> columns;
};

// Numeric columns are stored as numbers so that ORDER BY sorts 10 after 9.
const QList<Table> &tables()
{
    static const QList<Table> t = {
        {"storm", {{"id", "INTEGER"}, {"province", "TEXT"}, {"city", "TEXT"}, {"type", "INTEGER"},
                   {"a1", "TEXT"}, {"c", "TEXT"}, {"a1c", "TEXT"}, {"b", "TEXT"}, {"n", "TEXT"},
                   {"area", "TEXT"}, {"source", "TEXT"}, {"title", "TEXT"}, {"condition", "TEXT"},
                   {"hide", "TEXT"}, {"prior", "NUMERIC"}}},
        {"autocity", {{"autocityid", "INTEGER"}, {"province", "TEXT"}, {"city", "TEXT"},
                      {"calc_type", "INTEGER"}, {"deleted", "TEXT"}}},
        {"substorm", {{"autocityid", "INTEGER"}, {"repeatyear", "INTEGER"}, {"stormtime", "INTEGER"},
                      {"type", "INTEGER"}, {"storm", "REAL"}}},
        {"pipe", {{"PipeName", "TEXT"}, {"PipeType", "TEXT"}, {"Diamter", "TEXT"}, {"InnerDiamter", "TEXT"},
                  {"Prefix", "TEXT"}, {"CrudeRadio", "REAL"}}},
        {"Table_G", {{"pipename", "TEXT"}, {"flow", "REAL"}, {"diameter", "TEXT"}, {"pre", "TEXT"}}},
        {"options", {{"value", "TEXT"}}},
    };
    return t;
}

QVariant cellValue(const Column &col, const QString &raw, const QString &where)
{
    if (raw.isEmpty())
        return QVariant();
    const QString type = QString::fromLatin1(col.type);
    if (type == u"TEXT")
        return raw;
    bool ok = false;
    if (type == u"INTEGER") {
        const qlonglong v = raw.trimmed().toLongLong(&ok);
        if (ok)
            return v;
    } else {
        const double v = raw.trimmed().toDouble(&ok);
        if (ok) {
            if (type == u"NUMERIC" && v == double(qlonglong(v)) && !raw.contains(u'.'))
                return qlonglong(v);
            return v;
        }
    }
    throw CoreError(QStringLiteral("%1：字段 %2 不是数值：%3").arg(where, QString::fromLatin1(col.name), raw));
}

void fillTable(SqlDatabase &db, const Table &table, const QString &csvPath)
{
    QStringList defs;
    for (const Column &c : table.columns)
        defs << QStringLiteral("\"%1\" %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(c.type));
    db.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(QString::fromLatin1(table.name), defs.join(u", ")));

    QFile file(csvPath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("无法读取 %1").arg(csvPath));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<QStringList> records = Csv::parse(text);
    if (records.isEmpty())
        return;

    // The header names the columns; each must belong to the table.
    const QStringList header = records.first();
    QList<int> columnOf;
    for (const QString &h : header) {
        int found = -1;
        for (int i = 0; i < table.columns.size(); ++i)
            if (h.trimmed().compare(QString::fromLatin1(table.columns[i].name), Qt::CaseInsensitive) == 0)
                found = i;
        if (found < 0)
            throw CoreError(QStringLiteral("%1：未知字段 %2").arg(csvPath, h));
        columnOf << found;
    }
    QStringList names, marks;
    for (int idx : columnOf) {
        names << QStringLiteral("\"%1\"").arg(QString::fromLatin1(table.columns[idx].name));
        marks << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                               .arg(QString::fromLatin1(table.name), names.join(u", "), marks.join(u", "));
    db.exec(QStringLiteral("BEGIN"));
    for (int r = 1; r < records.size(); ++r) {
        const QStringList &rec = records.at(r);
        const QString where = QStringLiteral("%1 第%2条记录").arg(QDir(csvPath).dirName()).arg(r);
        if (rec.size() != header.size())
            throw CoreError(QStringLiteral("%1：字段数 %2，应为 %3").arg(where).arg(rec.size()).arg(header.size()));
        QVariantList values;
        for (int i = 0; i < rec.size(); ++i)
            values << cellValue(table.columns[columnOf[i]], rec.at(i), where);
        db.exec(insert, values);
    }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

namespace DatabaseBuilder {

void build(const QString &csvFolder, const QString &dbPath, const QByteArray &key)
{
    if (QFile::exists(dbPath) && !QFile::remove(dbPath))
        throw CoreError(QStringLiteral("无法覆盖 %1").arg(dbPath));
    SqlDatabase db;
    db.open(dbPath, key, false);
    const QDir dir(csvFolder);
    for (const Table &t : tables())
        fillTable(db, t, dir.filePath(QString::fromLatin1(t.name) + QStringLiteral(".csv")));
    db.close();
}

} // namespace DatabaseBuilder
