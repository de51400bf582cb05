// The settings file. Input: one byte of switches, the texts of the inputs (fields ended
// by a byte 0), then the old file's bytes. Checked: an INI read and written back keeps
// every line; one key set changes only its own line and reads back its value; settings
// saved over the old file load back the same, and a refused save leaves the file byte
// for byte.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/IniFile.h"
#include "data/Settings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString asStored(QString v)
{
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

QString field(const QString &stored) { return IsBlankText(stored) ? QString() : stored; }

void checkIniRoundTrip(const QByteArray &old, const QString &value, std::uint8_t pick)
{
    IniFile ini = IniFile::parse(old);
    const QStringList lines = ini.lines();
    // Written, read and written again: the same bytes (a line whose bytes do not decode
    // is kept as stored, not as the text it reads as).
    const QByteArray once = ini.toBytes();
    FUZZ_CHECK(IniFile::parse(once).toBytes() == once, QStringLiteral("bytes changed by reading and writing"));

    static const char16_t *sections[] = {u"LASTDATA", u"OPTIONS", u"lastdata", u"塑料管"};
    static const char16_t *keys[] = {u"省", u"市", u"重现期", u"Diamter"};
    const QString section = QString::fromUtf16(sections[pick & 3]);
    const QString key = QString::fromUtf16(keys[(pick >> 2) & 3]);
    ini.setValue(section, key, value);
    const QStringList changed = ini.lines();
    // One line replaced, one inserted, or a section header and the line appended.
    const qsizetype added = changed.size() - lines.size();
    bool onlyItsLine = false;
    if (added == 0) {
        qsizetype differ = 0;
        for (qsizetype i = 0; i < lines.size(); ++i)
            differ += lines.at(i) != changed.at(i);
        onlyItsLine = differ <= 1;
    } else if (added == 1) {
        for (qsizetype j = 0; j < changed.size() && !onlyItsLine; ++j) {
            QStringList without = changed;
            without.removeAt(j);
            onlyItsLine = without == lines;
        }
    } else if (added == 2) {
        onlyItsLine = changed.mid(0, lines.size()) == lines;
    }
    FUZZ_CHECK(onlyItsLine, QStringLiteral("setting one key changed other lines"));
    FUZZ_CHECK(ini.value(section, key) == asStored(value), QStringLiteral("set, then read: ") + value);

    IniFile written;
    try {
        written = IniFile::parse(ini.toBytes());
    } catch (const CoreError &e) {
        Fuzz::fail(__FILE__, __LINE__, "written INI reads", e.message());
    }
    FUZZ_CHECK(written.value(section, key) == asStored(value),
               QStringLiteral("written, then read: “%1” gives “%2”").arg(value, written.value(section, key).value_or(QStringLiteral("(none)"))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::Input in(data, size);
    const std::uint8_t switches = in.byte();
    StoredSettings s;
    s.showAreaDefine = switches & 1;
    s.scrollCalcBookToEnd = switches & 2;
    s.showMainFormulaOnly = switches & 4;
    s.calcByInner = switches & 8;
    s.calcMode = (switches >> 4) % 6;
    s.pipeIndex = int(in.byte()) - 2;
    s.formulaIndex = int(in.byte()) - 2;
    QString *texts[] = {&s.province, &s.city, &s.repeatYear, &s.stormTime, &s.flowK, &s.flowArea,
                        &s.runoffCoefficient, &s.hengGuanPoDu, &s.xuanDiaoGuanPoDu, &s.pipeNum,
                        &s.gouKuan, &s.gouCuCaoXiShu, &s.bianPoXiShu};
    for (QString *t : texts)
        *t = in.field();
    const QByteArray old = in.rest();

    checkIniRoundTrip(old, s.province, switches);

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("options.ini"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(old) == old.size(), path);
    }
    const StoredSettings before = LoadSettings(path);
    try {
        SaveSettings(path, s);
    } catch (const CoreError &e) {
        FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("an error without a message"));
        FUZZ_CHECK(readAll(path) == old, QStringLiteral("a refused save changed the file: ") + e.message());
        return 0;
    }
    const StoredSettings r = LoadSettings(path);
    const auto same = [](const QString &a, const QString &b, const char *what) {
        FUZZ_CHECK(a == b, QStringLiteral("%1: saved “%2”, loaded “%3”").arg(QLatin1String(what), a, b));
    };
    same(asStored(s.province), r.province, "province");
    same(asStored(s.city), r.city, "city");
    same(field(asStored(s.repeatYear)), r.repeatYear, "P");
    same(field(asStored(s.stormTime)), r.stormTime, "t");
    same(field(asStored(s.flowK)), r.flowK, "k");
    same(field(asStored(s.flowArea)), r.flowArea, "F");
    same(field(asStored(s.runoffCoefficient)), r.runoffCoefficient, "psi");
    same(field(asStored(s.hengGuanPoDu)), r.hengGuanPoDu, "slope");
    same(field(asStored(s.xuanDiaoGuanPoDu)), r.xuanDiaoGuanPoDu, "hanging slope");
    same(field(asStored(s.pipeNum)), r.pipeNum, "pipes");
    same(asStored(s.gouKuan), r.gouKuan, "ditch width");
    same(asStored(s.gouCuCaoXiShu), r.gouCuCaoXiShu, "ditch roughness");
    same(field(asStored(s.bianPoXiShu)), r.bianPoXiShu, "side slope");
    FUZZ_CHECK(r.showAreaDefine == s.showAreaDefine && r.scrollCalcBookToEnd == s.scrollCalcBookToEnd
                   && r.showMainFormulaOnly == s.showMainFormulaOnly && r.calcByInner == s.calcByInner,
               QStringLiteral("switches"));
    FUZZ_CHECK(r.pipeIndex == s.pipeIndex && r.formulaIndex == s.formulaIndex, QStringLiteral("indexes"));
    FUZZ_CHECK(r.calcMode == (CalcModeToApply(s.calcMode) ? s.calcMode : before.calcMode), QStringLiteral("mode"));
    return 0;
}
