#pragma once
// RFC 4180 comma-separated values, as the data tables are written (UTF-8, a header line,
// quoted fields may hold commas, doubled quotes and line breaks).
#include <QList>
#include <QStringList>

namespace Csv {
// Splits a whole text into records of fields. Throws CoreError on an unterminated quote,
// naming the line where the quoted field began.
QList<QStringList> parse(const QString &text);
// The fields of an unquoted line cut at every separator, empty ones kept ("a,,b" gives
// three), the list made at its size at once.
QStringList splitAt(const QString &line, QChar separator);
}
