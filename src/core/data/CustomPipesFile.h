#pragma once
// The custom pipes file "自定义管道.ini" beside the program: one section per material
// with its diameters, calculation diameters, prefix, roughness and pipe type.
#include "model/PipeEntry.h"

#include <QString>
#include <QStringList>

class FormulaDatabase;
class IniFile;

// "自定义管道.ini" and its place in the program folder.
QString CustomPipesFileName();
QString CustomPipesPath(const QString &programFolder);

// Splits a stored diameter list on every "|", keeping empty items. An empty text is an
// empty list.
QStringList SplitDiameterList(const QString &text);

// The catalogue entry of a custom section (missing keys: empty texts, roughness 0).
PipeCatalogueEntry ReadCustomPipeSection(const IniFile &ini, const QString &section);

// The items joined by "|" as delimited text: an item holding a blank, a control
// character, a double quote or "|" is written in double quotes with its inner quotes
// doubled; a list of one empty item is written as two double quotes.
QString JoinDelimitedText(const QStringList &items);

// The texts of one material as the pipe editor shows and saves them.
struct PipeSectionTexts {
    QStringList diameters;      // nominal diameters, as typed
    QStringList innerDiameters; // calculation diameters, same rows
    QString prefix;
    QString roughness;          // "CrudeRadio" as typed
    QString pipeType;
};

// The texts of material name: the custom section of exactly that name when the file at
// customPath has one, else the database row (roughness in its general text), else
// empty texts. Throws CoreError when the file exists but cannot be read.
PipeSectionTexts LoadPipeSectionTexts(const FormulaDatabase &db, const QString &customPath, const QString &name);

// Writes the section name of the custom pipes file at path (made when missing) with the
// keys Diamter, InnerDiamter, Prefix, CrudeRadio and PipeType; every other section and
// line stays as it was. The file is replaced only when the whole new text is written:
// on any failure the old file stays as it was and CoreError says why. Refused: an empty
// name, a name with square brackets or line breaks, a name that differs from a section
// of the file only in letter case, and texts the file's encoding cannot hold.
void SaveCustomPipeSection(const QString &path, const QString &name, const PipeSectionTexts &texts);
