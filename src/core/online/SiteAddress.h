#pragma once
// The product site the program talks to (update check, formula sharing) and the rule
// for every address it fetches from or sends to: https with certificate checks, or
// plain http only to this machine itself (a loopback host), which is how tests serve.
#include <QString>
#include <QUrl>

// The site of the build setting PLUVIX_SITE joined with path ("/update.txt", or a path
// with a query).
QUrl SiteUrl(const QString &path);

// True when the program may use url: scheme https, or http with the host 127.0.0.1,
// ::1 or localhost. Otherwise false, with the reason in Chinese in *why when given.
bool IsAllowedRemoteUrl(const QUrl &url, QString *why = nullptr);
