#pragma once
// The province and city lists of the place pickers: names from the database and the
// custom formula file, each with its pinyin initials, in pinyin order.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class FormulaDatabase;
namespace CustomFormulaFile {
struct Content;
}

struct PlaceEntry {
    QString initials;
    QString name;
};
using PlaceList = QList<PlaceEntry>;

namespace PlaceLists {
// The program's own pinyin order, the same on every system: the sort key of a name.
QByteArray SortKey(const QString &name);
// Sorted by SortKey; names with one key (differing in case or width only) kept once.
QStringList SortedUnique(const QStringList &names);
PlaceList WithInitials(const QStringList &sortedNames);
PlaceList BuildProvinceList(const FormulaDatabase &db, const CustomFormulaFile::Content &custom);
PlaceList BuildCityList(const FormulaDatabase &db, const QString &province, const CustomFormulaFile::Content &custom);
QStringList Names(const PlaceList &list);
bool Contains(const PlaceList &list, const QString &name);
// The typing filter: blank text gives every name; otherwise the names whose initials
// begin with PinyinInitials(text trimmed, letters upper-cased), both compared without
// punctuation and blanks (a text of punctuation alone is compared as it is).
QStringList Filter(const PlaceList &list, const QString &typed);
// The ASCII letters and digits of initials, in order.
QString LettersAndDigits(const QString &initials);
}
