#pragma once
// Number texts of the program: the general "%g" text of calculation books and data
// files, rounding to N decimals half away from zero, the fixed-decimals text of grids
// and tool results, the "###0.#####" pattern of evaluated parameters, and reading a
// decimal number typed by the user. The decimal point is always ".".
#include <QString>

namespace NumberText {

// General text: at most 15 significant digits, no trailing zeros and no trailing point;
// fixed notation when the magnitude is at least 0.00001 and the integer part has at most
// 15 digits, else scientific as "1E-6", "-2.5E20". This is also the program's shortest
// decimal text of a number.
QString G(double x);

// Exact rounding of the binary value x to `decimals` decimals, half away from zero,
// written with exactly that many decimals ("0.00" pattern; decimals 0 gives a whole
// number). A zero result carries no minus sign.
QString Fixed(double x, int decimals);

// x as the program shows it (its general text, at most 15 significant digits) rounded
// half away from zero to `decimals` decimals and written with exactly that many. A tie
// is a tie of the shown digits: 0.285 gives 0.29 and 156.7865 gives 156.787 to three,
// although both lie just below the tie in binary.
QString FixedShown(double x, int decimals);
// FixedShown's text added to out (no string of its own: a table of many numbers).
void AppendFixedShown(QString &out, double x, int decimals);

// "###0.#####": at most five decimals (half away from zero on the shown digits),
// trailing zeros and a trailing point dropped, at least one integer digit, no grouping.
QString Pattern5(double x);

// A decimal number as the program accepts it: surrounding blanks ignored, optional sign,
// digits with an optional fraction (".5" and "5." are numbers), optional exponent.
// Anything else (empty text, "1,5", "inf", hex) is no number.
bool TryParse(QStringView text, double *value);

// x written in its general text and read back: the value as the program shows it.
double ThroughText(double x);

} // namespace NumberText

// Number to text with exactly `digits` decimals: x is written in its general text, that
// decimal text is rounded half away from zero to `digits` decimals and written with the
// "0." + zeros pattern. Rounding the decimal text, not the binary value read back from
// it, keeps 0.285 at 0.29 (in binary it is 0.28499999…).
QString FormatDecimals(int digits, double x);

// x written in its general text, rounded half away from zero to N decimals with the
// "0." + zeros pattern (decimal rounding of that text, as FormatDecimals), and read back
// as a number.
double RoundDecimals(int N, double x);
