#pragma once
// Small text cuts used where segment values are read back from the texts the grid
// shows (the segment dialog's modify command, older data files).
#include <QString>

// The text between startMarker and the next endMarker after it. An empty startMarker
// starts at the beginning; an absent one starts at index (its length − 1), as the
// 1-based cut "position + length" gives for position 0; an empty or absent endMarker
// runs to the end. "矩形明沟 n=0.013" with "n=" and " " gives "0.013".
QString TextBetween(const QString &text, const QString &startMarker, const QString &endMarker);

// The decimal digits of text in order ("DN300" gives "300"), and the other characters
// in order ("DN300" gives "DN").
QString DigitsOf(const QString &text);
QString NonDigitsOf(const QString &text);
