#include "gui/formulas/FormulaPicture.h"

#include "gui/app/AppLook.h"

#include "base/CoreError.h"
#include "base/SafeSave.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

namespace {
QFont pictureFont(int pointSize)
{
    QFont font = AppLook::uiFont(pointSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}
}

QImage DrawFormulaPicture(const FormulaTexts &texts)
{
    // Measure on an image of the same resolution as the one drawn on.
    QImage probe(1, 1, QImage::Format_RGB888);
    const QFont big = pictureFont(20);
    const QFont small = pictureFont(16);
    const QFontMetrics m20(big, &probe);
    const QFontMetrics m16(small, &probe);

    const int wT = m20.horizontalAdvance(texts.top);
    const int w1 = m20.horizontalAdvance(texts.bottom1);
    const int w2 = m16.horizontalAdvance(texts.bottom2);
    const int wB = w1 + w2;
    const int W = wT > wB ? wT : wB;
    const QString L = texts.left + QLatin1Char(' ');
    const QString R = QLatin1Char(' ') + texts.right;
    const int wL = m20.horizontalAdvance(L);
    const int wR = m20.horizontalAdvance(R);
    const int h = m20.height(); // every text at 20 pt has the height of the font

    const int width = wL + W + wR + 8;
    const int H = h + h + 8;
    QImage image(width, H, QImage::Format_RGB888);
    image.fill(Qt::white);

    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    const auto textAt = [&p](int x, int y, const QString &text) {
        p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
    };
    p.setFont(big);
    textAt(4, (H - h) / 2, L);
    textAt(wL + (W - wT) / 2 + 4, (H / 2 - h) / 2, texts.top);
    const int x1 = wL + (W - wB) / 2 + 4;
    const int y1 = (H / 2 + h) / 2 + 2;
    textAt(x1, y1, texts.bottom1);
    textAt(wL + W + 4, (H - h) / 2, R);
    p.setFont(small);
    textAt(x1 + w1, y1, texts.bottom2);

    p.setPen(QPen(Qt::black, 2));
    p.drawLine(wL + 4, H / 2, wL + W + 4, H / 2);
    p.end();
    return image;
}

bool RenderFormulaPicture(const FormulaTexts &texts, const QString &path, QString *error)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    const char *format = ext == QLatin1String("BMP")   ? "BMP"
                         : ext == QLatin1String("JPG") ? "JPG"
                         : ext == QLatin1String("PNG") ? "PNG"
                                                       : nullptr;
    if (!format) {
        if (error)
            *error = QStringLiteral("不支持的图片类型：") + path;
        return false;
    }
    // Encoded in memory first, then written through a safe save: a full disk or a
    // read-only folder leaves an earlier picture of that name as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !DrawFormulaPicture(texts).save(&buffer, format)) {
        if (error)
            *error = QStringLiteral("无法保存图片文件：") + path;
        return false;
    }
    try {
        SafeSave::write(path, bytes);
    } catch (const CoreError &e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

QString ChangeFileExt(const QString &path, const QString &extension)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot > slash)
        return path.left(dot) + extension;
    return path + extension;
}
