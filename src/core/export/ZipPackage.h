#pragma once
// A zip package held in memory as its file entries in archive order (directory entries
// are not files and are skipped). Reading takes any zip archive; writing compresses
// every entry with deflate and writes no directory entries.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using ZipEntries = QList<QPair<QString, QByteArray>>; // entry name ("/" separators), content

// The file entries of an archive. Throws CoreError when it is no readable zip archive.
ZipEntries ReadZip(const QByteArray &archive);

// An archive of the entries, each compressed with deflate. Throws CoreError.
QByteArray WriteZip(const ZipEntries &entries);
