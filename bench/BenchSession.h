#pragma once
// The benchmarks' session: the shipped database opened in a program folder of their own,
// 北京-北京 chosen, and the mode-4 inputs as they come with the place's selected formula.
// Ends the program when the database does not open.
#include "calc/CalcModes.h"
#include "calc/CityFormulaList.h"
#include "calc/StormCalcCore.h"
#include "network/NetworkCalc.h"
#include "PluvixConfig.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <iostream>
#include <utility>

namespace BenchSession {
inline void startBeijing(StormCalcCore &core, NetworkInputs &in, const QString &programFolder)
{
    core.setProgramFolder(programFolder);
    if (core.openDatabase(QStringLiteral(PLUVIX_SHIPPED_DB), QByteArray(PLUVIX_DB_KEY)) != FormulaDatabase::OpenResult::Ok) {
        std::cerr << "the shipped database did not open\n";
        std::exit(1);
    }
    const QString place = QStringLiteral("北京");
    core.selectProvince(place);
    core.selectCity(place);
    const CityFormulaView view = LoadCityFormulas(core, place, place, false);
    in.texts = DefaultInputTexts(4);
    in.texts.province = core.currentProvince();
    in.texts.city = core.currentCity();
    in.selectedFormula = view.selectedIndex >= 0 ? view.items.at(view.selectedIndex).formulaIndex : -1;
}

// The CSV pair of a branched network of n segments, a binary tree: node i drains to
// node (i − 1) / 2, the root to the outfall; 2 km of pipes and 6 ha in all, plastic and
// concrete pipes by turns, a start depth at the head nodes. Written into folder; returns the nodes' and the segments' file.
inline std::pair<QString, QString> writeTreeCsv(const QString &folder, int n)
{
    QStringList nodes{QStringLiteral("node,ground_m,kind,x,y")},
        segments{QStringLiteral("segment,from,to,length_m,area_ha,psi,P,extra_ls,material,slope_permille,start_depth_m")};
    for (int i = 0; i < n; ++i) {
        nodes << QStringLiteral("%1,%2,manhole,,").arg(i).arg(100 - 0.001 * i);
        segments << QStringLiteral("s%1,%1,%2,%3,%4,%5,3,0,%6,3,%7")
                        .arg(i)
                        .arg(i == 0 ? QStringLiteral("out") : QString::number((i - 1) / 2))
                        .arg(2000.0 / n)
                        .arg(6.0 / n)
                        .arg(i % 2 ? 0.9 : 0.5)
                        .arg(i % 2 ? QStringLiteral("钢筋混凝土管") : QStringLiteral("HDPE双壁波纹管"))
                        .arg(2 * i + 1 >= n ? QStringLiteral("1.5") : QString());
    }
    nodes << QStringLiteral("out,90,outfall,,");
    const std::pair<QString, QString> files{QDir(folder).filePath(QStringLiteral("nodes.csv")),
                                            QDir(folder).filePath(QStringLiteral("segments.csv"))};
    for (const auto &[path, lines] : {std::pair{files.first, nodes}, std::pair{files.second, segments}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write((lines.join(u'\n') + u'\n').toUtf8()) < 0) {
            std::cerr << "cannot write " << path.toStdString() << '\n';
            std::exit(1);
        }
    }
    return files;
}
} // namespace BenchSession
