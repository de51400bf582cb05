#include "base/TextFile.h"

#include "base/CoreError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace TextFile {

QByteArray toGbk(const QString &text)
{
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

QString decode(const QByteArray &bytes, Encoding *encoding)
{
    Encoding e = Encoding::Gbk;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        e = Encoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        e = Encoding::Utf16LE;
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        e = Encoding::Utf16BE;
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else {
        text = fromGbk(bytes);
    }
    if (encoding)
        *encoding = e;
    return text;
}

QByteArray encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8Bom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf16LE:
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case Encoding::Gbk:
        break;
    }
    return toGbk(text);
}

Content read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    Content content;
    QString text = decode(file.readAll(), &content.encoding);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    content.lines = text.split(u'\n');
    if (!content.lines.isEmpty() && content.lines.last().isEmpty())
        content.lines.removeLast(); // the line end of the last line
    return content;
}

void write(const QString &path, const QStringList &lines, Encoding encoding)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CoreError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    file.write(encode(text, encoding));
    if (!file.commit())
        throw CoreError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}

} // namespace TextFile
