#pragma once
// Builds the formula database from the source tables of a folder: storm.csv,
// autocity.csv, substorm.csv, pipe.csv, Table_G.csv and options.csv (UTF-8, header
// line with the column names; an empty table still has its header line).
#include <QByteArray>
#include <QString>

namespace DatabaseBuilder {
// Writes a new database file at dbPath keyed with key; the file appears only when the
// build succeeded. Throws CoreError for a missing folder or table file, a text that is
// not UTF-8 (naming the file and line), an unterminated quote (file and line), or a row
// that does not fit its table: the file, record and field of a value that is not a
// number, not finite or out of the integer range.
void build(const QString &csvFolder, const QString &dbPath, const QByteArray &key);
}
