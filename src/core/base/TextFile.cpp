#include "base/TextFile.h"

#include "base/CoreError.h"
#include "base/SafeSave.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <optional>

namespace TextFile {

namespace {

bool isPlainAscii(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// False at the first byte that cannot stand where it stands in UTF-8 (a lead byte
// without its continuation bytes, a stray continuation byte, C0, C1, F5–FF): a GBK text
// fails within its first Chinese character, before a whole decode is tried.
bool utf8Shaped(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80)
            continue;
        const int follow = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (follow < 0 || end - p < follow)
            return false;
        for (int k = 0; k < follow; ++k)
            if ((*p++ & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// The text of bytes when they are valid UTF-8 throughout.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    if (!utf8Shaped(bytes))
        return std::nullopt;
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = dec.decode(bytes);
    if (dec.hasError())
        return std::nullopt;
    return text;
}

// Splits at CR LF, LF or CR; a line end after the last line adds no empty line.
QList<QByteArray> splitLines(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.mid(start));
    return lines;
}

// The same cut for decoded text, in one pass (a file of 100 000 sections has 600 000
// lines): each line's start and length.
QList<std::pair<qsizetype, qsizetype>> cutText(QStringView text)
{
    QList<std::pair<qsizetype, qsizetype>> lines;
    lines.reserve(text.count(u'\n') + 1);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append({start, i - start});
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append({start, n - start});
    return lines;
}

// The lines in GBK, a line found in kept as stored. lossless (when given) tells whether
// every other line comes back the same: GBK cannot hold every character ("?" instead).
QByteArray composeGbk(const QStringList &lines, const KeptLines &kept, bool *lossless = nullptr)
{
    // Each stored line is used once, in the order the lines stood.
    QHash<QString, qsizetype> used;
    QByteArray bytes;
    for (const QString &line : lines) {
        const auto it = kept.constFind(line);
        qsizetype *next = it != kept.constEnd() ? &used[line] : nullptr;
        if (next && *next < it->size()) {
            bytes += it->at((*next)++);
        } else {
            const QByteArray encoded = toGbk(line);
            if (lossless && *lossless && fromGbk(encoded) != line)
                *lossless = false;
            bytes += encoded;
        }
        bytes += "\r\n";
    }
    return bytes;
}
} // namespace

#ifdef Q_OS_WIN
// Qt for Windows is built without ICU and so has no GBK converter; Windows has code page
// 936 itself, whatever the user's own code page is.
QByteArray toGbk(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    if (text.isEmpty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length = int(text.size());
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, "?", &usedDefault);
    QByteArray bytes(n, Qt::Uninitialized);
    WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), n, "?", &usedDefault);
    if (ok)
        *ok = !usedDefault;
    return bytes;
}

QString fromGbk(const QByteArray &bytes, bool *ok)
{
    if (ok)
        *ok = true;
    if (bytes.isEmpty())
        return {};
    const int length = int(bytes.size());
    int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.constData(), length, nullptr, 0);
    const DWORD flags = n > 0 ? MB_ERR_INVALID_CHARS : 0; // not GBK throughout: U+FFFD where it fails
    if (n <= 0)
        n = MultiByteToWideChar(936, 0, bytes.constData(), length, nullptr, 0);
    QString text(n, Qt::Uninitialized);
    MultiByteToWideChar(936, flags, bytes.constData(), length, reinterpret_cast<wchar_t *>(text.data()), n);
    if (ok)
        *ok = flags != 0;
    return text;
}
#else
QByteArray toGbk(const QString &text, bool *ok)
{
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(text);
    if (ok)
        *ok = !enc.hasError();
    return bytes;
}

QString fromGbk(const QByteArray &bytes, bool *ok)
{
    QStringDecoder dec("GBK", QStringDecoder::Flag::Stateless); // a cut-off last character shows
    const QString text = dec.decode(bytes);
    if (ok)
        *ok = !dec.hasError();
    return text;
}
#endif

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
    } else if (isPlainAscii(bytes)) {
        text = QString::fromLatin1(bytes); // GBK's single bytes are ASCII
    } else if (std::optional<QString> utf8 = strictUtf8(bytes)) {
        e = Encoding::Utf8;
        text = std::move(*utf8);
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
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf16LE:
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case Encoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case Encoding::Gbk:
        break;
    }
    return toGbk(text);
}

Content parse(const QByteArray &bytes)
{
    Content content;
    const QString text = decode(bytes, &content.encoding);
    if (content.encoding != Encoding::Gbk || isPlainAscii(bytes) || toGbk(text) == bytes) {
        const QList<std::pair<qsizetype, qsizetype>> cut = cutText(text);
        content.lines.reserve(cut.size());
        for (const auto &[start, length] : cut)
            content.lines.append(text.sliced(start, length));
        return content;
    }
    // Some bytes are neither UTF-8 nor GBK. The lines are cut from the bytes and each
    // decoded on its own, so a stray lead byte at a line's end cannot swallow the line
    // end; a line that does not come back the same keeps its bytes.
    for (const QByteArray &raw : splitLines(bytes)) {
        const QString line = fromGbk(raw);
        content.lines.append(line);
        if (!isPlainAscii(raw) && toGbk(line) != raw)
            content.kept[line].append(raw);
    }
    return content;
}

Lines parseLines(const QByteArray &bytes)
{
    Lines out;
    out.text = decode(bytes, &out.encoding);
    if (out.encoding != Encoding::Gbk || isPlainAscii(bytes) || toGbk(out.text) == bytes) {
        out.lines = cutText(out.text);
        return out;
    }
    // As parse: each line decoded on its own, the lines then laid end to end.
    out.text.clear();
    for (const QByteArray &raw : splitLines(bytes)) {
        const QString line = fromGbk(raw);
        out.lines.append({out.text.size(), line.size()});
        out.text += line;
        out.text += u'\n';
    }
    return out;
}

QByteArray compose(const QStringList &lines, Encoding encoding, const KeptLines &kept)
{
    if (kept.isEmpty() || encoding != Encoding::Gbk) {
        QString text;
        for (const QString &line : lines)
            text += line + QStringLiteral("\r\n");
        return encode(text, encoding);
    }
    return composeGbk(lines, kept);
}

QByteArray composeToReadBack(const QStringList &lines, Encoding encoding, const KeptLines &kept)
{
    if (encoding != Encoding::Gbk)
        return compose(lines, encoding, kept);
    // A text GBK cannot hold, and GBK bytes that are valid UTF-8 as well ("省" alone is
    // CA A1, which would read back as another character), are written as UTF-8 with a
    // byte-order mark: the text then reads back as written.
    bool lossless = true;
    const QByteArray bytes = composeGbk(lines, kept, &lossless);
    if (!lossless || (!isPlainAscii(bytes) && strictUtf8(bytes)))
        return compose(lines, Encoding::Utf8Bom);
    return bytes;
}

Content read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    return parse(file.readAll());
}

Content readAtMost(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CoreError(QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    if (file.size() > maxBytes)
        throw CoreError(QStringLiteral("文件 %1 有 %2 MB，超过 %3 MB 的上限，没有读取")
                            .arg(path)
                            .arg(QString::number(double(file.size()) / (1 << 20), 'f', 1))
                            .arg(maxBytes >> 20));
    return parse(file.readAll());
}

QString shortened(const QString &text, qsizetype shown)
{
    if (text.size() <= shown)
        return text;
    return text.left(shown) + QStringLiteral("……（共%1个字符）").arg(text.size());
}

void write(const QString &path, const QStringList &lines, Encoding encoding, const KeptLines &kept)
{
    SafeSave::write(path, composeToReadBack(lines, encoding, kept));
}

} // namespace TextFile
