#include "data/CustomPipesFile.h"

#include "base/CoreError.h"
#include "base/Csv.h"
#include "base/IniFile.h"
#include "base/NumberText.h"
#include "base/TextFile.h"
#include "data/FormulaDatabase.h"

#include <QDir>
#include <QSaveFile>

QString CustomPipesFileName() { return QStringLiteral("自定义管道.ini"); }

QString CustomPipesPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(CustomPipesFileName());
}

QStringList SplitDiameterList(const QString &text)
{
    return text.isEmpty() ? QStringList() : Csv::splitAt(text, u'|');
}

PipeCatalogueEntry ReadCustomPipeSection(const IniFile &ini, const QString &section)
{
    PipeCatalogueEntry e;
    e.name = section;
    e.diameters = SplitDiameterList(ini.readString(section, QStringLiteral("Diamter")));
    e.innerDiameters = SplitDiameterList(ini.readString(section, QStringLiteral("InnerDiamter")));
    e.prefix = ini.readString(section, QStringLiteral("Prefix"));
    double n = 0;
    e.roughness = NumberText::TryParse(ini.readString(section, QStringLiteral("CrudeRadio")), &n) ? n : 0;
    e.pipeType = ini.readString(section, QStringLiteral("PipeType"));
    return e;
}

QString JoinDelimitedText(const QStringList &items)
{
    if (items.size() == 1 && items.first().isEmpty())
        return QStringLiteral("\"\"");
    const auto needsQuotes = [](const QString &item) {
        for (const QChar c : item) {
            if (c.unicode() <= u' ' || c == u'"' || c == u'|')
                return true;
        }
        return false;
    };
    QStringList parts;
    parts.reserve(items.size());
    for (const QString &item : items) {
        if (needsQuotes(item))
            parts << u'"' + QString(item).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            parts << item;
    }
    return parts.join(u'|');
}

PipeSectionTexts LoadPipeSectionTexts(const FormulaDatabase &db, const QString &customPath, const QString &name)
{
    PipeSectionTexts t;
    const IniFile ini = IniFile::load(customPath);
    if (ini.exists() && ini.sections().contains(name)) {
        t.diameters = SplitDiameterList(ini.readString(name, QStringLiteral("Diamter")));
        t.innerDiameters = SplitDiameterList(ini.readString(name, QStringLiteral("InnerDiamter")));
        t.prefix = ini.readString(name, QStringLiteral("Prefix"));
        t.roughness = ini.readString(name, QStringLiteral("CrudeRadio"));
        t.pipeType = ini.readString(name, QStringLiteral("PipeType"));
        return t;
    }
    if (const std::optional<PipeRow> row = db.pipe(name)) {
        t.diameters = SplitDiameterList(row->Diamter);
        t.innerDiameters = SplitDiameterList(row->InnerDiamter);
        t.prefix = row->Prefix;
        t.roughness = NumberText::G(row->CrudeRadio);
        t.pipeType = row->PipeType;
    }
    return t;
}

void SaveCustomPipeSection(const QString &path, const QString &name, const PipeSectionTexts &texts)
{
    if (name.trimmed().isEmpty())
        throw CoreError(QStringLiteral("请输入管道材质名称"));
    if (name.trimmed() != name || name.contains(u'[') || name.contains(u']') || name.contains(u'\r')
        || name.contains(u'\n'))
        throw CoreError(QStringLiteral("管道材质名称“%1”不能含方括号、换行或首尾空格").arg(name));

    IniFile ini = IniFile::load(path);
    for (const QString &section : ini.sections()) {
        if (section != name && section.compare(name, Qt::CaseInsensitive) == 0)
            throw CoreError(QStringLiteral("%1中已有仅大小写不同的管道材质“%2”，请换一个名称")
                                .arg(CustomPipesFileName(), section));
    }
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("Diamter"), JoinDelimitedText(texts.diameters)},
        {QStringLiteral("InnerDiamter"), JoinDelimitedText(texts.innerDiameters)},
        {QStringLiteral("Prefix"), texts.prefix},
        {QStringLiteral("CrudeRadio"), texts.roughness},
        {QStringLiteral("PipeType"), texts.pipeType},
    };
    // GBK cannot hold every character: a text that would not read back is refused, not
    // saved with question marks.
    QString written = name;
    for (const auto &[key, value] : values)
        written += u'\n' + value;
    if (TextFile::decode(TextFile::encode(written, ini.encoding())) != written)
        throw CoreError(QStringLiteral("管道参数中有%1无法保存的字符，请修改后再保存").arg(CustomPipesFileName()));
    for (const auto &[key, value] : values)
        ini.setValue(name, key, value);

    const QByteArray bytes = ini.toBytes();

    QSaveFile file(path);
    file.setDirectWriteFallback(false); // never write into the old file itself
    const auto failed = [&] {
        QString reason = file.errorString();
        if (reason.isEmpty() || reason == u"Unknown error")
            reason = QStringLiteral("写入失败（磁盘已满或不可写）");
        return CoreError(QStringLiteral("无法保存文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
    };
    // Unbuffered, so that a short write (a full disk) shows here: through the buffer it
    // can go unnoticed by the commit, which would then put a cut-off file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failed();
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const CoreError error = failed();
            file.cancelWriting();
            throw error;
        }
        done += n;
    }
    if (!file.commit())
        throw failed();
}
