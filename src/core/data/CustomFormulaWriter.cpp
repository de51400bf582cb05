#include "data/CustomFormulaWriter.h"

#include "base/CoreError.h"
#include "data/CustomFormulaFile.h"

#include <QFile>
#include <QSet>

namespace CustomFormulaWriter {

namespace {

bool isCommentOrBlank(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("//"));
}

QString firstField(const QString &trimmed)
{
    return CustomFormulaFile::SplitFields(trimmed).first().trimmed();
}

} // namespace

QString FormulaLine(const FormulaFields &f)
{
    return QStringList{f.id, f.province, f.city, QString::number(f.type), f.a1, f.c, f.a1c, f.b, f.n}.join(u'|');
}

std::optional<QString> FieldProblem(const QString &text, const QString &label)
{
    if (text.contains(u'|'))
        return QStringLiteral("%1不能含有“|”").arg(label);
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("%1不能含有换行、制表符等控制字符").arg(label);
    if (text.trimmed().startsWith(u'"'))
        return QStringLiteral("%1不能以双引号开头").arg(label);
    return std::nullopt;
}

bool SameId(const QString &field, const QString &id)
{
    const QString a = field.trimmed();
    const QString b = id.trimmed();
    bool okA = false, okB = false;
    const qlonglong na = a.toLongLong(&okA, 10);
    const qlonglong nb = b.toLongLong(&okB, 10);
    if (okA && okB)
        return na == nb;
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int NextFreeId(const QStringList &lines)
{
    QSet<qlonglong> used;
    for (const QString &raw : lines) {
        const QString line = CustomFormulaFile::TrimmedLine(raw);
        if (isCommentOrBlank(line))
            continue;
        bool ok = false;
        const qlonglong id = firstField(line).toLongLong(&ok, 10);
        if (ok)
            used.insert(id);
    }
    int id = FirstUserId;
    while (used.contains(id))
        ++id;
    return id;
}

int RemoveFormula(QStringList &lines, const QString &id, const QString &province, const QString &city)
{
    int removed = 0;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const CustomFormulaFile::Line line = CustomFormulaFile::ParseLine(lines.at(i), int(i) + 1);
        if (line.kind != CustomFormulaFile::Line::Formula)
            continue;
        if (!SameId(line.formula.id, id) || line.province != province.trimmed() || line.city != city.trimmed())
            continue;
        lines.removeAt(i);
        ++removed;
    }
    return removed;
}

void HideId(QStringList &lines, const QString &id)
{
    const QString text = id.trimmed();
    for (QString &raw : lines) {
        const QString line = CustomFormulaFile::TrimmedLine(raw);
        if (isCommentOrBlank(line) || firstField(line) != u"0")
            continue;
        // The reader compares hidden ids as exact texts.
        if (CustomFormulaFile::SplitFields(line).mid(1).contains(text))
            return;
        raw = line.endsWith(u'|') ? line + text : line + u'|' + text;
        return;
    }
    lines << QStringLiteral("0|") + text;
}

Document Load(const QString &path, const QStringList &fallbackLines, TextFile::Encoding fallbackEncoding)
{
    Document d;
    if (QFile::exists(path)) {
        TextFile::Content content = TextFile::read(path);
        d.lines = std::move(content.lines);
        d.encoding = content.encoding;
        d.kept = std::move(content.kept);
    } else {
        d.lines = fallbackLines;
        d.encoding = fallbackEncoding;
    }
    return d;
}

void Save(const QString &path, const Document &document)
{
    TextFile::write(path, document.lines, document.encoding, document.kept);
}

} // namespace CustomFormulaWriter
