#pragma once
// The lines of the custom formula file "自定义暴雨强度公式.txt": user formulas, changed
// database formulas and the hidden-formula line.
#include "base/TextFile.h"
#include "model/FormulaObject.h"

#include <QString>
#include <QStringList>

namespace CustomFormulaFile {
QString FileName(); // "自定义暴雨强度公式.txt"

// Splits a trimmed line at every "|"; a field that begins with a double quote is read
// as a quoted field (quotes removed, a doubled quote stands for one).
QStringList SplitFields(const QString &line);

struct Line {
    enum Kind { Ignored, Hidden, Formula, Bad } kind = Ignored;
    QStringList hiddenIds; // Hidden: the ids after the leading "0", untrimmed
    QString province;      // Formula
    QString city;          // Formula
    TFormulaObject formula; // Formula: A_title "自定义"
    QString error;         // Bad: what is wrong
};
// lineNumber (from 1) names the line in the error text of a bad line. A formula line
// is bad when it has fewer than nine fields, its type is not a decimal integer, or its
// province or city name holds a tab or another control character.
Line ParseLine(const QString &rawLine, int lineNumber);

// A line as an error text quotes it: at most its first 80 characters.
QString QuotedLine(const QString &line);
// The errors as one text to show: the first 10, then how many more lines are bad.
QString ErrorSummary(const QStringList &errors);

// Ids of the first hidden-formula line; empty without one.
QStringList HiddenIds(const QStringList &lines);

// The whole file read once: its lines as stored, the formula lines parsed in file
// order, the hidden ids and the lines that could not be read.
struct Content {
    QStringList lines;
    TextFile::Encoding encoding = TextFile::Encoding::Gbk;
    QList<Line> formulas;  // the Formula lines, in file order
    QStringList hiddenIds; // of the first hidden-formula line
    QStringList errors;    // one text per bad line
};
Content Parse(const QStringList &lines, TextFile::Encoding encoding = TextFile::Encoding::Gbk);
// A line as the reader sees it: blanks and control characters at both ends removed.
QString TrimmedLine(const QString &raw);
}
