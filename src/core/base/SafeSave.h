#pragma once
// The one way the program replaces a file it writes (settings, custom formulas, custom
// pipes, data files): the bytes go into a temporary file beside it, every write and the
// flush are checked, and only a complete file is renamed over the old one. On any
// failure the temporary file is dropped, the old file stays byte for byte, and a
// CoreError names the file and the reason.
#include <QByteArray>
#include <QString>

namespace SafeSave {
// Throws CoreError("无法保存文件“path”：reason").
void write(const QString &path, const QByteArray &bytes);
}
