#include "formulas/PlaceLists.h"

#include "data/FormulaDatabase.h"
#include "data/CustomFormulaFile.h"
#include "formulas/Pinyin.h"

#include "base/TextFile.h"

#include <algorithm>

namespace PlaceLists {

QByteArray SortKey(const QString &name)
{
    // GB2312's first level (the common characters) is ordered by full pinyin, so its
    // codes order characters as a pinyin dictionary does; the second level (rare
    // characters, ordered by radical) follows the first under the same initial. A
    // character is compared by class first: punctuation and blanks, digits, Chinese
    // characters, Latin letters, anything else. Full-width forms are compared as their
    // ASCII letters and case is ignored, as a Chinese collation does. Readings that
    // differ by place are taken as place names have them: 长 is chang (长沙, 长春),
    // 重 of 重庆 is chong.
    QByteArray key;
    key.reserve(name.size() * 4);
    const bool chongqing = name.startsWith(QStringLiteral("重庆"));
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t u = name.at(i).unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            u = char16_t(u - 0xFEE0);
        else if (u == 0x3000)
            u = u' ';
        if (u < 0x80) {
            const char c = char(u);
            if (c >= 'a' && c <= 'z')
                key.append('\4').append(char(c - 'a' + 'A'));
            else if (c >= 'A' && c <= 'Z')
                key.append('\4').append(c);
            else if (c >= '0' && c <= '9')
                key.append('\2').append(c);
            else
                key.append('\1').append(c);
            continue;
        }
        if (i == 0 && chongqing) {
            // 重 of 重庆 reads chong: it is placed as 崇 (chong, B3E7).
            key.append("\3C\xB3\xE7");
            continue;
        }
        if (!QChar::isSurrogate(u)) {
            bool ok = false;
            const QByteArray gbk = TextFile::toGbk(QString(QChar(u)), &ok);
            if (ok && gbk.size() == 2) {
                const char letter = PinyinInitialOf(static_cast<unsigned char>(gbk.at(0)),
                                                    static_cast<unsigned char>(gbk.at(1)));
                if (letter >= 'A' && letter <= 'Z') {
                    key.append('\3').append(letter).append(gbk);
                    continue;
                }
            }
        }
        key.append('\5').append(char(u >> 8)).append(char(u & 0xFF));
    }
    return key;
}

QStringList SortedUnique(const QStringList &names)
{
    // Names are ordered by their pinyin key; names with one key are kept once.
    QList<std::pair<QByteArray, QString>> keyed;
    keyed.reserve(names.size());
    for (const QString &name : names)
        keyed.append({SortKey(name), name});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList unique;
    QByteArray last;
    for (const auto &[key, name] : keyed)
        if (unique.isEmpty() || key != last) {
            unique << name;
            last = key;
        }
    return unique;
}

PlaceList WithInitials(const QStringList &sortedNames)
{
    PlaceList list;
    for (const QString &name : sortedNames)
        list.append({PinyinInitials(name), name});
    return list;
}

PlaceList BuildProvinceList(const FormulaDatabase &db, const CustomFormulaFile::Content &custom)
{
    QStringList names = db.provinces();
    for (const auto &l : custom.formulas)
        names << l.province;
    return WithInitials(SortedUnique(names));
}

PlaceList BuildCityList(const FormulaDatabase &db, const QString &province, const CustomFormulaFile::Content &custom)
{
    const QStringList &hidden = custom.hiddenIds;
    QStringList names;
    for (const auto &[city, id] : db.cities(province))
        if (!hidden.contains(id))
            names << city.trimmed();
    for (const auto &l : custom.formulas)
        if (l.province == province)
            names << l.city;
    return WithInitials(SortedUnique(names));
}

QStringList Names(const PlaceList &list)
{
    QStringList names;
    for (const PlaceEntry &e : list)
        names << e.name;
    return names;
}

bool Contains(const PlaceList &list, const QString &name)
{
    return std::any_of(list.begin(), list.end(), [&](const PlaceEntry &e) { return e.name == name; });
}

QStringList Filter(const PlaceList &list, const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return Names(list);
    QString upper;
    for (QChar ch : typed.trimmed())
        upper += (ch.unicode() < 128) ? ch.toUpper() : ch;
    // Zone names carry their part in parentheses, "深圳(西部流域)": the initials are
    // compared without such punctuation, so that SZX finds it.
    const QString typedKey = PinyinInitials(upper);
    const QString key = LettersAndDigits(typedKey);
    QStringList names;
    for (const PlaceEntry &e : list)
        if (key.isEmpty() ? e.initials.startsWith(typedKey, Qt::CaseSensitive)
                          : LettersAndDigits(e.initials).startsWith(key, Qt::CaseSensitive))
            names << e.name;
    return names;
}

QString LettersAndDigits(const QString &initials)
{
    QString kept;
    for (const QChar c : initials)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            kept += c;
    return kept;
}

} // namespace PlaceLists
