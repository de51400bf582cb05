#include "gui/app/AppLook.h"

#include "data/FormulaDatabase.h"

#include "PluvixConfig.h"

#include <QUrl>

namespace {
QFont withFamilies(const QStringList &families)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QStringList sansFamilies()
{
    return {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Noto Sans SC")};
}
}

namespace AppLook {
QFont uiFont(int pointSize)
{
    QFont font = withFamilies(sansFamilies());
    font.setPointSize(pointSize);
    return font;
}

QFont uiFontPixels(int pixels)
{
    QFont font = withFamilies(sansFamilies());
    font.setPixelSize(pixels);
    return font;
}

QFont serifFontPixels(int pixels)
{
    QFont font = withFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                               QStringLiteral("Noto Serif SC")});
    font.setPixelSize(pixels);
    return font;
}

QString siteHost()
{
    const QUrl url(QStringLiteral(PLUVIX_SITE));
    return url.host().isEmpty() ? QStringLiteral(PLUVIX_SITE) : url.host();
}

QString applicationTitle()
{
    return QStringLiteral("岚泽汇川 ") + siteHost();
}

QString mainCaption()
{
    return QStringLiteral("岚泽汇川 (%1) Ver%2").arg(siteHost(), QLatin1String(FormulaDatabase::ProgramVersion));
}
}
