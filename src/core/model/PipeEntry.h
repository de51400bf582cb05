#pragma once
// One pipe material of the catalogue, as the database or the custom pipes file holds it.
#include <QString>
#include <QStringList>

// One pipe material. The two diameter lists are kept as texts (split on "|", empty
// items kept) and read as numbers when a sizing uses them.
struct PipeCatalogueEntry {
    QString name;
    QStringList diameters;      // nominal diameters in mm, stored order
    QStringList innerDiameters; // calculation diameters in mm, same positions
    QString prefix;             // shown before a diameter, e.g. "dn"
    double roughness = 0;       // Manning n
    QString pipeType;           // "塑料管", "铸铁管" or "钢管"
};
