#pragma once
// Builds the formula database from the source tables of a folder: storm.csv,
// autocity.csv, substorm.csv, pipe.csv, Table_G.csv and options.csv (UTF-8, header
// line with the column names). A missing table file gives an empty table.
#include <QByteArray>
#include <QString>

namespace DatabaseBuilder {
// Writes a new database file at dbPath keyed with key. Throws CoreError naming the
// file and line of a row that does not fit its table.
void build(const QString &csvFolder, const QString &dbPath, const QByteArray &key);
}
