#pragma once
// The texts of the segment grid: 20 columns, one segment a row (grid row r shows list
// item r − 1), column 0 the segment label "r-(r+1)". The window copies these texts into
// its grid and the command-line tool prints them, so both show the same.
#include "model/TDetailCalcData.h"

#include <QList>
#include <QString>

#include <array>

inline constexpr int SegmentColumnCount = 20;
using SegmentRowTexts = std::array<QString, SegmentColumnCount>;

// The header texts of the 20 columns.
const std::array<QString, SegmentColumnCount> &SegmentColumnHeaders();

// The label of grid row r (1-based): "1-2" for row 1; the segment's name in messages.
QString SegmentLabel(int row);

// Columns 1–19 of one segment (column 0 stays empty). Zero means |value| ≤ 1e-12.
// calcByInner: column 15 of a pipe shows the inner diameter, else the nominal one.
SegmentRowTexts SegmentCells(const TDetailCalcData &s, bool calcByInner);

// The data rows of a grid: rows[r − 1] is grid row r.
using SegmentGridTexts = QList<SegmentRowTexts>;

// Writes list items into grid rows firstRow..lastRow (1-based) and labels every data
// row. The grid grows (with empty rows) to hold lastRow. As the grid always did, row 1
// column 3 is set to "0.0000" before each row's cells are written, so it reads
// "0.0000" unless row 1 itself was written last with a zero transfer area. Rows beyond
// the list are only labelled.
void RenderSegmentRows(SegmentGridTexts &rows, const SegmentList &list, int firstRow, int lastRow,
                       bool calcByInner);
