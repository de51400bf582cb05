#include "base/Csv.h"

#include "base/CoreError.h"

namespace Csv {

QList<QStringList> parse(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false;
    int line = 1;
    int quoteLine = 0; // where the open quoted field began
    const qsizetype n = text.size();
    auto endField = [&] { record.append(field); field.clear(); fieldStarted = false; };
    auto endRecord = [&] {
        endField();
        if (!(record.size() == 1 && record.first().isEmpty()))
            records.append(record);
        record.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        if (inQuotes) {
            if (ch == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') { field += u'"'; ++i; }
                else inQuotes = false;
            } else {
                if (ch == u'\n') ++line;
                field += ch;
            }
            continue;
        }
        if (ch == u'"' && !fieldStarted && field.isEmpty()) { inQuotes = true; fieldStarted = true; quoteLine = line; }
        else if (ch == u',') endField();
        else if (ch == u'\r') { /* CR of CR LF */ }
        else if (ch == u'\n') { endRecord(); ++line; }
        else { field += ch; fieldStarted = true; }
    }
    if (inQuotes)
        throw CoreError(QStringLiteral("CSV 第%1行：引号未闭合").arg(quoteLine));
    if (!field.isEmpty() || !record.isEmpty())
        endRecord();
    return records;
}

} // namespace Csv

QStringList Csv::splitAt(const QString &line, QChar separator)
{
    QStringList fields;
    fields.reserve(line.count(separator) + 1);
    qsizetype start = 0;
    for (qsizetype at = line.indexOf(separator); at >= 0; at = line.indexOf(separator, start)) {
        fields.append(line.sliced(start, at - start));
        start = at + 1;
    }
    fields.append(line.sliced(start));
    return fields;
}
