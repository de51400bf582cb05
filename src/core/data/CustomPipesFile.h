#pragma once
// The custom pipes file "自定义管道.ini" beside the program: one section per material
// with its diameters, calculation diameters, prefix, roughness and pipe type.
#include "model/PipeEntry.h"

#include <QString>
#include <QStringList>

class IniFile;

// "自定义管道.ini" and its place in the program folder.
QString CustomPipesFileName();
QString CustomPipesPath(const QString &programFolder);

// Splits a stored diameter list on every "|", keeping empty items. An empty text is an
// empty list.
QStringList SplitDiameterList(const QString &text);

// The catalogue entry of a custom section (missing keys: empty texts, roughness 0).
PipeCatalogueEntry ReadCustomPipeSection(const IniFile &ini, const QString &section);
