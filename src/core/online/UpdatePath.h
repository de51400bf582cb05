#pragma once
// The one rule for a path that an update writes or removes: a path relative to the
// program folder that stays inside it. A line of an install list or the name of an
// archive entry ("\" or "/" between folders) is refused when it is absolute, carries a
// drive letter (any ":") or climbs out with "..".
#include <QString>

namespace UpdatePath {
// The path with "/" separators, "." and empty steps dropped; an empty text for a blank
// line. Throws CoreError("…“line”…") when the path would leave the program folder.
QString Checked(const QString &line, const QString &what);
// True when Checked would accept the line (blank lines included).
bool IsInside(const QString &line);
// The file name's extension without the dot, as written ("EXE", "exe").
QString Extension(const QString &relative);
}
