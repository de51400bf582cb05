#include "base/IniFile.h"

#include "base/CoreError.h"
#include "base/TextFile.h"

#include <QFile>
#include <QSet>

namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString valueText(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    const bool needsQuotes = !value.isEmpty()
        && (isBlank(value.front()) || isBlank(value.back())
            || ((value.front() == u'"' || value.front() == u'\'') && value.size() >= 2
                && value.back() == value.front()));
    return needsQuotes ? u'"' + value + u'"' : value;
}

bool sameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

IniFile::Line IniFile::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    // The trimmed bounds [b, e) of a part of the text.
    const auto trim = [&](qsizetype b, qsizetype e) {
        while (b < e && isBlank(text[b]))
            ++b;
        while (e > b && isBlank(text[e - 1]))
            --e;
        return std::pair{b, e};
    };
    const auto [b, e] = trim(0, text.size());
    if (b < e && text[b] == u'[') {
        const qsizetype close = text.indexOf(u']', b + 1);
        const auto [nb, ne] = trim(b + 1, close < 0 || close >= e ? e : close);
        line.isSection = true;
        line.nameAt = int(nb);
        line.nameLength = int(ne - nb);
        return line;
    }
    if (b < e && text[b] == u';')
        return line;
    const qsizetype eq = text.indexOf(u'=', b);
    if (eq <= b || eq >= e)
        return line;
    const auto [kb, ke] = trim(b, eq);
    if (kb == ke)
        return line;
    line.isKey = true;
    line.nameAt = int(kb);
    line.nameLength = int(ke - kb);
    auto [vb, ve] = trim(eq + 1, e);
    if (ve - vb >= 2 && (text[vb] == u'"' || text[vb] == u'\'') && text[ve - 1] == text[vb]) {
        ++vb;
        --ve;
        line.quoted = true;
    }
    line.valueAt = int(vb);
    line.valueLength = int(ve - vb);
    return line;
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    IniFile ini;
    TextFile::Content content = TextFile::parse(bytes);
    ini.m_encoding = content.encoding;
    ini.m_kept = std::move(content.kept);
    ini.m_lines.reserve(content.lines.size());
    for (const QString &l : std::as_const(content.lines))
        ini.m_lines.append(parseLine(l));
    ini.m_exists = true;
    return ini;
}

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return IniFile();
    if (!file.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    if (file.size() > MaxFileBytes)
        throw CoreError(QStringLiteral("文件“%1”有 %2 MB，超过 %3 MB 的上限，没有读取")
                            .arg(path)
                            .arg(file.size() >> 20)
                            .arg(MaxFileBytes >> 20));
    return parse(file.readAll());
}

QStringList IniFile::sections() const
{
    QStringList names;
    QSet<QStringView> seen;
    for (const Line &l : m_lines) {
        if (l.isSection && !seen.contains(l.name())) {
            seen.insert(l.name());
            names << l.name().toString();
        }
    }
    return names;
}

void IniFile::buildIndex() const
{
    m_exactIndex.clear();
    m_exactIndex.reserve(m_lines.size() / 4);
    // From the last line up, so that the first header of a name is the one kept.
    for (int i = int(m_lines.size()) - 1; i >= 0; --i)
        if (m_lines[i].isSection)
            m_exactIndex.insert(m_lines[i].name(), i);
    m_indexed = true;
}

bool IniFile::hasSection(const QString &section) const { return findSection(section) >= 0; }

int IniFile::findSection(const QString &section) const
{
    if (!m_indexed)
        buildIndex();
    // An exactly spelled section wins over one that differs in case.
    if (const auto exact = m_exactIndex.constFind(QStringView(section)); exact != m_exactIndex.cend())
        return *exact;
    if (!m_foldedIndexed) {
        m_foldedIndex.clear();
        for (int i = int(m_lines.size()) - 1; i >= 0; --i)
            if (m_lines[i].isSection)
                m_foldedIndex.insert(m_lines[i].name().toString().toCaseFolded(), i);
        m_foldedIndexed = true;
    }
    return m_foldedIndex.value(section.toCaseFolded(), -1);
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    for (int i = sectionLine + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (m_lines[i].isKey && sameName(m_lines[i].name(), key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    return m_lines[k].value().toString();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    return value(section, key).value_or(def);
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const std::optional<QString> v = value(section, key);
    if (!v)
        return def;
    const QString t = v->trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    if (i == t.size())
        return def;
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t[j] < u'0' || t[j] > u'9')
            return def;
    }
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    return ok ? n : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const QString text = valueText(value);
    const int s = findSection(section);
    dropIndex(); // lines are added or replaced below
    if (s < 0) {
        m_lines.append(parseLine(u'[' + section + u']'));
        m_lines.append(parseLine(key + u'=' + text));
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        m_lines[k] = parseLine(m_lines[k].name().toString() + u'=' + text);
        return;
    }
    // After the last non-blank line of the section, so that a blank line separating it
    // from the next section stays where it is.
    int insertAt = s + 1;
    for (int i = s + 1; i < m_lines.size() && !m_lines[i].isSection; ++i) {
        if (!trimBlanks(m_lines[i].text).isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, parseLine(key + u'=' + text));
}

void IniFile::setInteger(const QString &section, const QString &key, int value)
{
    setValue(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::lines() const
{
    QStringList texts;
    for (const Line &l : m_lines)
        texts << l.text;
    return texts;
}

QByteArray IniFile::toBytes() const
{
    return TextFile::composeToReadBack(lines(), m_encoding, m_kept);
}

void IniFile::save(const QString &path) const
{
    TextFile::write(path, lines(), m_encoding, m_kept);
}

void IniFile::writeValue(const QString &path, const QString &section, const QString &key, const QString &value)
{
    IniFile ini = load(path);
    ini.setValue(section, key, value);
    ini.save(path);
}
