#pragma once
// Zip archives written with deflate: every entry a file at the path its name gives,
// names stored in UTF-8 with the zip format's UTF-8 flag, so that Chinese file names
// read back the same in any unpacker.
#include <QByteArray>
#include <QList>
#include <QString>

namespace ZipWriter {
struct Entry {
    QString name; // "/" separates folders
    QByteArray content;
};

// The archive's bytes. Throws CoreError.
QByteArray Write(const QList<Entry> &entries);
// The archive written to path (complete or not at all). Throws CoreError.
void WriteFile(const QString &path, const QList<Entry> &entries);
}
