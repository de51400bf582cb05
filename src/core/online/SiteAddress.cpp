#include "online/SiteAddress.h"

#include "PluvixConfig.h"

#include <QHostAddress>

QUrl SiteUrl(const QString &path)
{
    QString site = QStringLiteral(PLUVIX_SITE);
    while (site.endsWith(u'/'))
        site.chop(1);
    return QUrl(site + (path.startsWith(u'/') ? path : u'/' + path));
}

static bool IsLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool IsAllowedRemoteUrl(const QUrl &url, QString *why)
{
    auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("网址“%1”无效").arg(url.toString()));
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme == u"http" && IsLoopbackHost(url.host()))
        return true;
    return refuse(QStringLiteral("网址“%1”不是安全连接（https），程序不使用它").arg(url.toString()));
}
