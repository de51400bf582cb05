#include "app/NumberText.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QString nonFinite(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Adds one to the last digit of a text of decimal digits; returns true when the carry
// runs out of the front ("999" becomes "000").
bool incrementDigits(std::string &digits)
{
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

} // namespace

namespace NumberText {

QString G(double x)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (x == 0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: "-d.dddddddddddddde±XX".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    std::string s(buf);
    const bool negative = s.front() == '-';
    if (negative)
        s.erase(0, 1);
    const auto ePos = s.find('e');
    const int exponent = std::stoi(s.substr(ePos + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out;
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const auto intLen = std::size_t(exponent) + 1;
            if (digits.size() <= intLen) {
                out = digits + std::string(intLen - digits.size(), '0');
            } else {
                out = digits.substr(0, intLen) + '.' + digits.substr(intLen);
            }
        } else {
            out = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
    }
    if (negative)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString Fixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (decimals < 0)
        decimals = 0;
    const bool negative = std::signbit(x);
    const double magnitude = std::fabs(x);

    // The exact decimal expansion of the value, far enough past the rounding digit that
    // a tie is seen as a tie and never invented by the printer's own rounding.
    const int extra = 40;
    const int len = std::snprintf(nullptr, 0, "%.*f", decimals + extra, magnitude);
    std::vector<char> buf(std::size_t(len) + 1);
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals + extra, magnitude);
    const std::string text(buf.data());
    const auto point = text.find('.');
    std::string intPart = text.substr(0, point);
    std::string fraction = text.substr(point + 1);

    const bool roundUp = fraction[std::size_t(decimals)] >= '5';
    fraction.resize(std::size_t(decimals));
    if (roundUp) {
        std::string all = intPart + fraction;
        if (incrementDigits(all))
            all.insert(all.begin(), '1');
        intPart = all.substr(0, all.size() - fraction.size());
        fraction = all.substr(all.size() - fraction.size());
    }

    std::string out = intPart;
    if (decimals > 0)
        out += '.' + fraction;
    const bool isZero = out.find_first_not_of("0.") == std::string::npos;
    if (negative && !isZero)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

QString Pattern5(double x)
{
    QString text = Fixed(x, 5);
    if (!std::isfinite(x))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

bool TryParse(const QString &text, double *value)
{
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    const double v = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

double ThroughText(double x)
{
    double v = x;
    if (std::isfinite(x))
        TryParse(G(x), &v);
    return v;
}

} // namespace NumberText

QString FormatDecimals(int digits, double x)
{
    const double v = NumberText::ThroughText(x);
    if (!std::isfinite(v))
        return NumberText::Fixed(v, digits);
    const double f = std::pow(10.0, -digits);
    const double rounded = v >= 0 ? f * std::trunc(v / f + 0.5) : f * std::trunc(v / f - 0.5);
    return NumberText::Fixed(rounded, digits);
}

double RoundDecimals(int N, double x)
{
    const double v = NumberText::ThroughText(x);
    if (!std::isfinite(v))
        return v;
    double result = v;
    NumberText::TryParse(NumberText::Fixed(v, N), &result);
    return result;
}
