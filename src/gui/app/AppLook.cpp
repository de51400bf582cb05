#include "gui/app/AppLook.h"

#include "data/FormulaDatabase.h"

#include "PluvixConfig.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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

namespace {
// The icon on a 64 × 64 grid, as in pluvix.svg, scaled to size pixels.
QPixmap iconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xea, 0xf3, 0xfb));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    const QColor water(0x1e, 0x7b, 0xd1);
    QPainterPath drop;
    drop.moveTo(32, 5);
    drop.cubicTo(32, 5, 21, 18, 21, 25);
    drop.arcTo(QRectF(21, 14, 22, 22), 180, 180);
    drop.cubicTo(43, 18, 32, 5, 32, 5);
    p.setBrush(water);
    p.drawPath(drop);

    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x4a, 0x59, 0x68), 4));
    p.drawEllipse(QPointF(32, 46), 14, 14);
    QPainterPath full;
    full.moveTo(20.2, 49);
    full.arcTo(QRectF(20, 34, 24, 24), 194.5, 151);
    full.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(water);
    p.drawPath(full);
    return pixmap;
}
}

QIcon AppLook::programIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(iconPixmap(size));
    return icon;
}
