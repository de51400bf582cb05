#include "formulas/PlaceLists.h"

#include "data/FormulaDatabase.h"
#include "data/CustomFormulaFile.h"
#include "formulas/Pinyin.h"

#include <QCollator>

#include <algorithm>

namespace PlaceLists {

QStringList SortedUnique(const QStringList &names)
{
    // Chinese collation orders names by pinyin; names equal under it are kept once.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QStringList sorted = names;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QStringList unique;
    for (const QString &name : sorted)
        if (unique.isEmpty() || collator.compare(unique.last(), name) != 0)
            unique << name;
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
