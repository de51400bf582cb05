#pragma once
// The formula as a picture: the symbol, the numerator over a bar, the denominator with
// its exponent in smaller type, and the unit, drawn black on white and saved as BMP,
// JPG or PNG.
#include <QImage>
#include <QString>

struct FormulaTexts {
    QString left;    // "q=" or "i="
    QString top;     // numerator
    QString bottom1; // "(t+b)"
    QString bottom2; // exponent n
    QString right;   // unit
};

// The picture: texts at 20 pt (exponent 16 pt) in 微软雅黑, the wider of the two lines
// setting the width of the bar, 4 px margins.
QImage DrawFormulaPicture(const FormulaTexts &texts);

// Draws and saves by the extension of path (".bmp" a 24-bit bitmap, ".jpg" a JPEG of the
// encoder's default quality, ".png"; any letter case) through a safe save. Returns false
// with a reason in error when the file cannot be written; an old file of that name then
// stays as it was.
bool RenderFormulaPicture(const FormulaTexts &texts, const QString &path, QString *error = nullptr);

// The path with its extension replaced by (or, without one, extended with) extension,
// which starts with ".".
QString ChangeFileExt(const QString &path, const QString &extension);
