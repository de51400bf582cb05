#pragma once
// Stand-in for the pipe catalogue until it reaches this branch (then removed).
#include "app/FormulaDatabase.h"

#include <QStringList>

inline const QStringList &DitchKinds()
{
    static const QStringList kinds = {QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"), QStringLiteral("矩形暗沟"),
                                      QStringLiteral("梯形暗沟")};
    return kinds;
}
inline bool IsDitch(const QString &name)
{
    for (const QString &k : DitchKinds())
        if (name.contains(k))
            return true;
    return false;
}
inline bool IsTrapezoidDitch(const QString &name) { return IsDitch(name) && name.contains(QStringLiteral("梯形")); }
inline void SetDitchItems(QStringList &list, bool remove)
{
    const bool ends = (list.isEmpty() ? QString() : list.last()).compare(DitchKinds().last(), Qt::CaseInsensitive) == 0;
    if (remove && ends)
        list.resize(list.size() - 4);
    else if (!remove && !ends)
        list += DitchKinds();
}
inline QString CustomPipesPath(const QString &folder) { return folder + QStringLiteral("自定义管道.ini"); }
class PipeCatalogue {
public:
    PipeCatalogue(FormulaDatabase &db, const QString &) : m_db(&db) {}
    QStringList LoadPipeMaterials() const
    {
        QStringList names;
        for (const PipeRow &row : m_db->pipes())
            names << row.PipeName;
        return names;
    }

private:
    FormulaDatabase *m_db;
};
