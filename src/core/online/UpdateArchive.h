#pragma once
// Unpacking the downloaded update archive into a folder, keeping the entries' relative
// paths. Every entry name is checked first (UpdatePath): one that is absolute, carries
// a drive letter or climbs out with ".." refuses the whole archive before anything is
// written. Entries are written as plain files (links are not followed or made), and a
// file marked executable in the archive stays executable.
#include <QString>
#include <QStringList>

namespace UpdateArchive {
// The relative paths of the files written, in archive order. Throws CoreError when the
// archive cannot be read, an entry is refused, or a file cannot be written.
QStringList Extract(const QString &zipPath, const QString &folder);
}
