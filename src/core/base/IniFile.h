#pragma once
// INI files as the program keeps them (settings, custom pipes): sections in square
// brackets, "key=value" lines, read and written back in the encoding TextFile finds
// (a byte-order mark, else UTF-8 when the text is UTF-8, else GBK); a line whose bytes
// are neither is written back as stored unless its key is changed.
// Section and key names match without regard to letter case (an exactly spelled
// section wins over one that differs in case); values are trimmed and lose one pair of
// surrounding quotes. Changing a key rewrites only that key's line: every other
// section, key, comment and blank line stays as it was, and the file is written back
// in the encoding it was read in through a safe save (a GBK file as UTF-8 with a
// byte-order mark when GBK would not give a value back as set: see TextFile).
#include "base/TextFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class IniFile {
public:
    using Encoding = TextFile::Encoding;

    IniFile() = default;

    // The largest file load() reads; a larger one is refused with a message.
    static constexpr qint64 MaxFileBytes = qint64(32) << 20;

    // Reads path. A missing file gives an empty INI (exists() false); a file that
    // exists but cannot be read or is larger than MaxFileBytes throws CoreError.
    static IniFile load(const QString &path);
    // Reads INI text from bytes (encoding detected as for a file).
    static IniFile parse(const QByteArray &bytes);

    bool exists() const { return m_exists; }
    Encoding encoding() const { return m_encoding; }

    // Section names in file order, each once (the first spelling seen).
    QStringList sections() const;
    bool hasSection(const QString &section) const;

    // The value of key in section, or nullopt when either is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    // A decimal integer (optional sign); missing or not a number: def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Read as an integer, non-zero is true; missing or not a number: def.
    bool readBool(const QString &section, const QString &key, bool def) const;

    // Sets key in section: replaces the key's line when present, else adds the line
    // at the end of the section, else adds the section at the end of the file. Line
    // breaks in the value become blanks; a value with surrounding blanks or quotes is
    // written quoted so that it reads back unchanged.
    void setValue(const QString &section, const QString &key, const QString &value);
    void setInteger(const QString &section, const QString &key, int value);
    void setBool(const QString &section, const QString &key, bool value);

    // The lines of the file as they will be written.
    QStringList lines() const;
    // The whole text with CR LF line ends, encoded as read (GBK for a new file).
    QByteArray toBytes() const;
    // Writes the file through SafeSave: the old file stays whole when anything fails
    // (a full disk included). Throws CoreError naming the file and the reason.
    void save(const QString &path) const;

    // Reads path, sets one key and saves it back.
    static void writeValue(const QString &path, const QString &section, const QString &key,
                           const QString &value);

private:
    // One line of the file. The section name, key and value are places in the line's
    // own text (no copies), so that a large file costs one string per line.
    struct Line {
        QString text;            // the line as it stands in the file
        bool isSection = false;  // a section header: name is the section
        bool isKey = false;      // a key line: name is the key, then its value
        bool quoted = false;     // the value lost one pair of surrounding quotes
        int nameAt = 0, nameLength = 0;
        int valueAt = 0, valueLength = 0; // trimmed, quotes removed
        QStringView name() const { return QStringView(text).mid(nameAt, nameLength); }
        QStringView value() const { return QStringView(text).mid(valueAt, valueLength); }
    };
    static Line parseLine(const QString &text);
    int findSection(const QString &section) const; // line index of the header, or -1
    int findKey(int sectionLine, const QString &key) const;
    // The first header line of every section name as spelled (views into the lines'
    // texts), built once when a section is first looked up, and in folded case when a
    // name is first missed; both are dropped when lines change. Reading every section
    // of a large file takes time linear in its lines.
    void buildIndex() const;
    void dropIndex() { m_indexed = m_foldedIndexed = false; }

    QList<Line> m_lines;
    mutable QHash<QStringView, int> m_exactIndex;
    mutable QHash<QString, int> m_foldedIndex;
    mutable bool m_indexed = false;
    mutable bool m_foldedIndexed = false;
    Encoding m_encoding = Encoding::Gbk;
    TextFile::KeptLines m_kept; // lines whose bytes are neither UTF-8 nor GBK
    bool m_exists = false;
};
