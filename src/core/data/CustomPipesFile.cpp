#include "data/CustomPipesFile.h"

#include "base/IniFile.h"
#include "base/NumberText.h"

#include <QDir>

QString CustomPipesFileName() { return QStringLiteral("自定义管道.ini"); }

QString CustomPipesPath(const QString &programFolder)
{
    return QDir(programFolder).filePath(CustomPipesFileName());
}

QStringList SplitDiameterList(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(u'|');
}

PipeCatalogueEntry ReadCustomPipeSection(const IniFile &ini, const QString &section)
{
    PipeCatalogueEntry e;
    e.name = section;
    e.diameters = SplitDiameterList(ini.readString(section, QStringLiteral("Diamter")));
    e.innerDiameters = SplitDiameterList(ini.readString(section, QStringLiteral("InnerDiamter")));
    e.prefix = ini.readString(section, QStringLiteral("Prefix"));
    double n = 0;
    e.roughness = NumberText::TryParse(ini.readString(section, QStringLiteral("CrudeRadio")), &n) ? n : 0;
    e.pipeType = ini.readString(section, QStringLiteral("PipeType"));
    return e;
}
