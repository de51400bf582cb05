#include "online/UpdateAnswer.h"

#include "base/CoreError.h"

bool UpdateAnswer::isNewerThan(const QString &current) const
{
    bool ok = false;
    const double mine = current.trimmed().toDouble(&ok);
    return ok && versionNumber > mine;
}

QStringList SplitUpdateFields(const QString &text)
{
    QString joined = text;
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    QStringList fields;
    qsizetype i = 0;
    const qsizetype n = joined.size();
    while (true) {
        QString field;
        if (i < n && joined.at(i) == u'"') {
            // Quoted: up to the closing quote; what follows it up to the next "|" is kept too.
            ++i;
            while (i < n) {
                if (joined.at(i) == u'"') {
                    if (i + 1 < n && joined.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += joined.at(i++);
            }
        }
        while (i < n && joined.at(i) != u'|')
            field += joined.at(i++);
        fields << field;
        if (i >= n)
            break;
        ++i; // the "|"
    }
    return fields;
}

UpdateAnswer ParseUpdateAnswer(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    const qsizetype end = text.indexOf(QStringLiteral("@@@@"));
    if (end < 0)
        throw CoreError(QStringLiteral("升级服务器的回答无法识别（缺少结束标记）"));
    const QStringList fields = SplitUpdateFields(text.left(end));
    if (fields.size() < 2)
        throw CoreError(QStringLiteral("升级服务器的回答不完整（缺少版本号或下载地址）"));

    UpdateAnswer answer;
    answer.version = fields.at(0).trimmed();
    bool ok = false;
    answer.versionNumber = answer.version.toDouble(&ok);
    if (!ok)
        throw CoreError(QStringLiteral("升级服务器给出的版本号“%1”不是数字").arg(answer.version));
    answer.archiveUrl = fields.at(1).trimmed();
    answer.notes = fields.mid(2);
    return answer;
}
