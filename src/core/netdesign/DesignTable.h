#pragma once
// The design table of a computed network, one segment a row in the document's order:
// the texts the window's grid, the command line's TSV and the books show.
#include "netdesign/NetworkDesign.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace DesignTable {

// The column names (管段, 起点, 终点, … 汇流时间min, 设计流量L/s, 管径mm, 流速m/s,
// 上端管内底标高m, 下端管内底标高m …).
const QStringList &Columns();
// The cells of segment j (empty where not computed, elevations empty without ground
// levels); the last column says which rule governed or why the segment failed.
QStringList Row(const NetworkDocument &doc, const NetworkDesignResult &r, int j);
// Row's cells as one line of TSV (tabs between the cells, a line feed after them) added to
// out: no string per cell.
void AppendTsvRow(QString &out, const NetworkDocument &doc, const NetworkDesignResult &r, int j);
// All rows.
QList<QStringList> Rows(const NetworkDocument &doc, const NetworkDesignResult &r);
// The checks as lines "where<TAB>rule<TAB>value<TAB>limit<TAB>message".
QStringList CheckLines(const NetworkDesignResult &r);

// A value and the limit it breaks, each to `decimals` decimals, or to more (up to 6)
// where those texts would read the same: a velocity of 0.7496 m/s against 0.75 m/s
// reads "0.7496" and "0.7500", never "0.75 小于 0.75".
std::pair<QString, QString> ApartTexts(double value, double limit, int decimals);

} // namespace DesignTable
