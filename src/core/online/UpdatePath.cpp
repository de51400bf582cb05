#include "online/UpdatePath.h"

#include "base/CoreError.h"

#include <QStringList>

namespace UpdatePath {

QString Checked(const QString &line, const QString &what)
{
    QString path = line.trimmed();
    path.replace(u'\\', u'/');
    if (path.isEmpty())
        return QString();
    const auto refuse = [&](const QString &why) {
        return CoreError(QStringLiteral("%1“%2”%3，升级已停止，没有改动任何文件").arg(what, line.trimmed(), why));
    };
    if (path.startsWith(u'/'))
        throw refuse(QStringLiteral("是绝对路径"));
    if (path.contains(u':'))
        throw refuse(QStringLiteral("带有盘符"));
    QStringList steps;
    for (const QString &step : path.split(u'/', Qt::SkipEmptyParts)) {
        if (step == QStringLiteral(".."))
            throw refuse(QStringLiteral("指向程序文件夹之外"));
        if (step != QStringLiteral("."))
            steps << step;
    }
    return steps.join(u'/');
}

bool IsInside(const QString &line)
{
    try {
        Checked(line, QString());
        return true;
    } catch (const CoreError &) {
        return false;
    }
}

QString Extension(const QString &relative)
{
    const QString name = relative.section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace UpdatePath
