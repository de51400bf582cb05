#pragma once
// The intensity–duration–frequency view of a place: q against t from 1 to 180 minutes
// for the recurrence periods 1, 2, 3, 5, 10, 20, 30, 50 and 100 years (the curves), and
// the same at 5, 10, 15, 20, 30, 45, 60, 90, 120, 150 and 180 minutes (the table), in
// L/(s·ha), mm/min or mm/h. A value the place's formula or route does not give is
// missing, with the reason kept once in the notes.
#include "design/IntensityRelation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct IdfTable {
    QString place;       // "北京-北京"
    QString formula;     // the formula's display text or the route's name
    QList<double> periods;      // P, years (columns)
    QList<double> durations;    // t, minutes (rows)
    // values[row][column]: q in L/(s·ha); empty where nothing was computed.
    std::vector<std::vector<std::optional<double>>> values;
    QStringList notes;   // "P=100年: reason", each distinct reason once

    std::optional<double> at(int row, int column, IntensityUnit unit) const;
};

// 1, 2, 3, 5, 10, 20, 30, 50, 100.
const QList<double> &IdfPeriods();
// 5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180.
const QList<double> &IdfTableDurations();
// 1, 2, …, 180.
QList<double> IdfCurveDurations();

// Evaluates the relation at every period and duration.
IdfTable BuildIdfTable(const IntensityRelation &relation, const QList<double> &periods = IdfPeriods(),
                       const QList<double> &durations = IdfTableDurations());

// A value of the table as shown: L/(s·ha) with 2 decimals, mm/min with 4, mm/h with 2;
// "—" for a missing value.
QString IdfValueText(const std::optional<double> &value, IntensityUnit unit);

// The table as tab-separated text: a header "t(min)" and "P=1年" …, one line per
// duration, LF line ends. The clipboard and the command-line tool take this text.
QString IdfTableText(const IdfTable &table, IntensityUnit unit);
