#pragma once
// Text files as the program reads and writes them: a byte-order mark names UTF-8 or
// UTF-16, otherwise the text is GBK; a file is written back in the encoding it was read
// in, with CR LF line ends, through a safe save (never half-written).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TextFile {
enum class Encoding { Gbk, Utf8Bom, Utf16LE, Utf16BE };

struct Content {
    QStringList lines;
    Encoding encoding = Encoding::Gbk;
};

QString decode(const QByteArray &bytes, Encoding *encoding = nullptr);
QByteArray encode(const QString &text, Encoding encoding);
QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// Throws CoreError when the file cannot be read.
Content read(const QString &path);
// Throws CoreError when the file cannot be written; the old file then stays intact.
void write(const QString &path, const QStringList &lines, Encoding encoding);
}
