#pragma once
// The Excel calculation book of the detailed calculation: the workbook template carried
// as the resource :/CALCBOOK, filled in by replacing its placeholders, one sheet row and
// three shared strings per segment (segment r's material, diameter and label are the
// strings 3r + 28, 3r + 29 and 3r + 30), zipped again with deflate. The cells receive
// the grid texts as shown; every inserted text is escaped. A numeric column takes a
// shown number as a number, an empty text as an empty cell and any other text (the
// W×H of a ditch) as a text cell, so that spreadsheet programs open it without repair.
#include "network/NetworkCalc.h"
#include "network/SegmentRows.h"

#include <QByteArray>
#include <QString>

struct CalcBookContent {
    QString province;     // the pickers' province and city
    QString city;
    double repeatYear = 0; // A_重现期 of the calculation state
    QString formulaText;   // A_显示公式 of the current formula
    QString material;      // the main window's material
    SegmentGridTexts rows; // the grid's data rows as shown (rows[r − 1] is grid row r)
};

// The content of the session's last network calculation: its current place (the place
// whose formula list is loaded), P, the current formula's display text, the default
// material of in and the grid rows.
CalcBookContent CalcBookContentOf(const StormCalcCore &core, const NetworkInputs &in, const SegmentGridTexts &rows);

// Why the grid cannot be exported, as the window says it ("没有计算结果可以输出！" for a
// grid without data rows, "请先计算，然后再输出结果！" when the last row shows no
// concentration time); empty when it can.
QString CalcBookRefusal(const SegmentGridTexts &rows);

// The proposed file name "广东-广州 室外详算结果.xlsx".
QString CalcBookProposedName(const QString &province, const QString &city);
// The chosen name with its extension made ".xlsx" ("a.txt" → "a.xlsx", "a" → "a.xlsx").
QString CalcBookTargetPath(const QString &chosen);

// The template package :/CALCBOOK. Throws CoreError when the program lacks it.
QByteArray CalcBookTemplate();

// The workbook of content, made from templateZip. Throws CoreError on a refusal or a
// template without its parts.
QByteArray BuildCalcBook(const CalcBookContent &content, const QByteArray &templateZip);

// Builds the workbook and writes it to target through a temporary file beside it that
// replaces the target only when complete; nothing else is written anywhere. Throws
// CoreError (a refusal, a broken template, a file that cannot be written); the target
// is then as it was.
void ExportCalcBook(const CalcBookContent &content, const QString &target,
                    const QByteArray &templateZip = CalcBookTemplate());
