#pragma once
// Text files as the program reads and writes them: a byte-order mark names UTF-8 or
// UTF-16; without one, a text that is valid UTF-8 and not plain ASCII is UTF-8, any
// other text GBK. A file is written back in the encoding it was read in, with CR LF
// line ends, through SafeSave (never half-written). A line whose bytes are neither
// (they do not come back the same from GBK) is kept as it was stored as long as the
// program leaves that line's text alone.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace TextFile {
enum class Encoding { Gbk, Utf8Bom, Utf16LE, Utf16BE, Utf8 };

// Lines whose stored bytes the decoding could not carry: the text they read as → their
// bytes (without the line end), in file order when several read the same.
using KeptLines = QHash<QString, QList<QByteArray>>;

struct Content {
    QStringList lines;
    Encoding encoding = Encoding::Gbk;
    KeptLines kept;
};

QString decode(const QByteArray &bytes, Encoding *encoding = nullptr);
QByteArray encode(const QString &text, Encoding encoding);
// GBK (code page 936) both ways, the same on every system: Qt's converter where Qt has
// one (with ICU, as on Linux), Windows' own code page 936 where it has none. ok (when
// given) is false when a character has no GBK form (written as "?") or the bytes are no
// GBK (read as U+FFFD).
QByteArray toGbk(const QString &text, bool *ok = nullptr);
QString fromGbk(const QByteArray &bytes, bool *ok = nullptr);

// The lines of a whole text (CR LF, LF or CR ends; the last line's end is optional),
// with its encoding and the lines to keep byte for byte.
Content parse(const QByteArray &bytes);
// The same cut for a file read once, as its whole text and the place of every line in it
// (no string per line: a file of 10 000 rows).
struct Lines {
    QString text;
    QList<std::pair<qsizetype, qsizetype>> lines; // start and length of each line
    Encoding encoding = Encoding::Gbk;
    QStringView line(qsizetype i) const { return QStringView(text).sliced(lines.at(i).first, lines.at(i).second); }
};
Lines parseLines(const QByteArray &bytes);
// The lines joined with CR LF and encoded; a line found in kept is written as stored.
// GBK writes "?" for a character it cannot hold.
QByteArray compose(const QStringList &lines, Encoding encoding, const KeptLines &kept = {});
// As compose, for a file this program reads back: a GBK text is written as UTF-8 with a
// byte-order mark instead when GBK cannot hold one of its characters or its GBK bytes
// would read as UTF-8 (as other characters), so that it always reads back as written.
QByteArray composeToReadBack(const QStringList &lines, Encoding encoding, const KeptLines &kept = {});

// Throws CoreError when the file cannot be read.
Content read(const QString &path);
// As read, and refuses (CoreError naming the size and the limit) a file larger than
// maxBytes before it is read.
Content readAtMost(const QString &path, qint64 maxBytes);

// A text as a message quotes it: at most its first shown characters, then
// "……（共N个字符）", so that a huge field never fills a message.
QString shortened(const QString &text, qsizetype shown = 80);
// Writes composeToReadBack's bytes. Throws CoreError naming the file and the reason
// when it cannot be written; the old file then stays as it was.
void write(const QString &path, const QStringList &lines, Encoding encoding, const KeptLines &kept = {});
}
