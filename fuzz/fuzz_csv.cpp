// The CSV reader of the database builder. Input: the table as UTF-8. Checked: a table
// that reads, written back with every field quoted, reads back the same.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/Csv.h"

namespace {
QString quoted(const QList<QStringList> &records)
{
    QString out;
    for (const QStringList &record : records) {
        QStringList fields;
        for (const QString &f : record)
            fields << u'"' + QString(f).replace(u'"', QStringLiteral("\"\"")) + u'"';
        out += fields.join(u',') + u'\n';
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = Fuzz::text(data, size);
    QList<QStringList> records;
    try {
        records = Csv::parse(text);
    } catch (const CoreError &e) {
        FUZZ_CHECK(e.message().contains(QStringLiteral("行")), e.message());
        return 0;
    }
    for (const QStringList &r : records)
        FUZZ_CHECK(!r.isEmpty() && !(r.size() == 1 && r.first().isEmpty()), QStringLiteral("a blank record was kept"));
    QList<QStringList> again;
    try {
        again = Csv::parse(quoted(records));
    } catch (const CoreError &e) {
        Fuzz::fail(__FILE__, __LINE__, "written table reads", e.message());
    }
    FUZZ_CHECK(again == records, quoted(records));
    return 0;
}
