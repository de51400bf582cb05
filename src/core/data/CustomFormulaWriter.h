#pragma once
// Changes to the lines of the custom formula file: a user formula gets the smallest free
// id from 50001, a changed formula replaces its line (a changed database formula keeps
// the database id), a deleted database formula joins the hidden-ids line "0|id|…".
// Comment lines, blank lines and lines of other places stay as they are. The document
// is written back whole in the encoding it was read in (GBK with CR LF for a new file),
// through SafeSave.
#include "base/TextFile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace CustomFormulaWriter {

constexpr int FirstUserId = 50001;
constexpr int FirstUserIdBound = 50000; // ids below are database formulas

// What one formula line holds.
struct FormulaFields {
    QString id;
    QString province;
    QString city;
    int type = 0;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
};

// "id|province|city|type|a1|c|a1c|b|n": nothing quoted, no blanks added.
QString FormulaLine(const FormulaFields &f);

// Why a field cannot be written so that it reads back the same: it holds "|", a line
// break or another control character, or it begins with a double quote. label names
// the field in the text ("[省/直辖市]").
std::optional<QString> FieldProblem(const QString &text, const QString &label);

// Whether the first field of a line names id: the same whole number, or else the same
// text without regard to letter case (as the formula list compares ids).
bool SameId(const QString &field, const QString &id);

// The smallest whole number from 50001 up that is not the first field of any line that
// is neither blank nor a comment.
int NextFreeId(const QStringList &lines);

// Removes every formula line of id whose province and city are the given place; returns
// how many went.
int RemoveFormula(QStringList &lines, const QString &id, const QString &province, const QString &city);

// Adds id to the first hidden-ids line, or appends "0|id" when there is none. An id the
// line already lists is not added twice.
void HideId(QStringList &lines, const QString &id);

// The file as it is changed: its lines, the encoding it was read in and the lines kept
// byte for byte.
struct Document {
    QStringList lines;
    TextFile::Encoding encoding = TextFile::Encoding::Gbk;
    TextFile::KeptLines kept;
};

// Reads path when the file exists; otherwise the document of fallbackLines (the lines
// the session read before) in fallbackEncoding. Throws CoreError.
Document Load(const QString &path, const QStringList &fallbackLines = {},
              TextFile::Encoding fallbackEncoding = TextFile::Encoding::Gbk);
// Throws CoreError naming the file; the old file then stays as it was.
void Save(const QString &path, const Document &document);

}
