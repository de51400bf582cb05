// The custom pipes file. Input: a material name and its texts (fields ended by a byte
// 0), then the file's bytes. Checked: every section reads with a finite roughness; a
// section saved over the file reads back with the texts saved, every other line stays,
// and a refused save leaves the file byte for byte.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/IniFile.h"
#include "data/CustomPipesFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text as the file gives it back: line breaks become blanks.
QString asStored(QString v)
{
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

bool plainItems(const QStringList &items)
{
    if (items.size() == 1 && items.first().isEmpty())
        return false;
    for (const QString &item : items)
        for (const QChar c : item)
            if (c.unicode() <= u' ' || c == u'"' || c == u'|')
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::Input in(data, size);
    const QString name = in.field();
    PipeSectionTexts texts;
    texts.diameters = in.field().split(u',');
    texts.innerDiameters = in.field().split(u',');
    texts.prefix = in.field();
    texts.roughness = in.field();
    texts.pipeType = in.field();
    const QByteArray old = in.rest();

    const IniFile before = IniFile::parse(old);
    for (const QString &section : before.sections()) {
        const PipeCatalogueEntry e = ReadCustomPipeSection(before, section);
        FUZZ_CHECK(std::isfinite(e.roughness), section);
    }

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("自定义管道.ini"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(old) == old.size(), path);
    }
    try {
        SaveCustomPipeSection(path, name, texts);
    } catch (const CoreError &e) {
        FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("an error without a message"));
        FUZZ_CHECK(readAll(path) == old, QStringLiteral("a refused save changed the file: ") + e.message());
        return 0;
    }
    const IniFile after = IniFile::load(path);
    FUZZ_CHECK(after.sections().contains(name), name);
    const QString where = QStringLiteral("section “%1”").arg(name);
    FUZZ_CHECK(after.readString(name, QStringLiteral("Prefix")) == asStored(texts.prefix), where + texts.prefix);
    FUZZ_CHECK(after.readString(name, QStringLiteral("CrudeRadio")) == asStored(texts.roughness), where + texts.roughness);
    FUZZ_CHECK(after.readString(name, QStringLiteral("PipeType")) == asStored(texts.pipeType), where + texts.pipeType);
    if (plainItems(texts.diameters))
        FUZZ_CHECK(SplitDiameterList(after.readString(name, QStringLiteral("Diamter"))) == texts.diameters, where);
    if (plainItems(texts.innerDiameters))
        FUZZ_CHECK(SplitDiameterList(after.readString(name, QStringLiteral("InnerDiamter"))) == texts.innerDiameters, where);

    // Every other line stays as it stood: less the lines of the five keys, the new file
    // has the old lines in their order (as read from the old file written back, so that
    // a line whose bytes do not decode compares as it reads from the middle of a file),
    // and at most the new section's header after them.
    const auto others = [](const QStringList &lines) {
        QStringList kept;
        for (const QString &line : lines) {
            bool key = false;
            for (const char *k : {"Diamter", "InnerDiamter", "Prefix", "CrudeRadio", "PipeType"})
                key = key || line.trimmed().startsWith(QLatin1String(k), Qt::CaseInsensitive);
            if (!key)
                kept << line;
        }
        return kept;
    };
    const QStringList oldLines = others(IniFile::parse(before.toBytes()).lines());
    QStringList newLines = others(after.lines());
    if (newLines.size() == oldLines.size() + 1 && newLines.last() == u'[' + name + u']')
        newLines.removeLast();
    FUZZ_CHECK(newLines == oldLines, QStringLiteral("other lines changed:\n") + oldLines.join(u'\n')
                                         + QStringLiteral("\n---\n") + newLines.join(u'\n'));
    return 0;
}
