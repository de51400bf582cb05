#include "base/NumberText.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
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

// The significant digits of a positive magnitude as its general text shows them (at
// most 15, correctly rounded, no trailing zeros) and the decimal exponent of the first:
// 156.7865 gives "1567865" and 2. digits holds at least 17 characters; returns how many
// were written.
int significantDigits(double magnitude, char *digits, int &exponent)
{
    // Reads "d.ddde±x" (or "de±x") into digits and exponent.
    const auto read = [&](const char *begin, const char *end) {
        int n = 0;
        const char *p = begin;
        for (; p < end && *p != 'e'; ++p)
            if (*p != '.')
                digits[n++] = *p;
        exponent = p < end ? std::atoi(p + 1) : 0;
        while (n > 1 && digits[n - 1] == '0')
            --n;
        return n;
    };
    char buf[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // The shortest text that reads back as the value (for a normal number):
    // - With at most 15 digits it is also the value correctly rounded to 15: the value
    //   lies within half a unit of its last bit of that text, less than half a unit of the
    //   15th digit.
    // - With 16 or 17 it rounds to 15 digits as the value does, unless it is itself a
    //   midpoint of the 15th digit (a 16th digit 5 and nothing after): a midpoint between
    //   it and the value would read back as the value and be shorter or closer, and the
    //   shortest text is the shortest, then the closest.
    if (magnitude >= std::numeric_limits<double>::min()) {
        const auto shortest = std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific);
        *shortest.ptr = '\0';
        int n = read(buf, shortest.ptr);
        if (n <= 15)
            return n;
        if (!(n == 16 && digits[15] == '5')) {
            const bool up = digits[15] >= '5';
            n = 15;
            if (up) {
                int i = 14;
                while (i >= 0 && digits[i] == '9')
                    digits[i--] = '0';
                if (i >= 0) {
                    ++digits[i];
                } else {
                    digits[0] = '1';
                    n = 1;
                    ++exponent;
                }
            }
            while (n > 1 && digits[n - 1] == '0')
                --n;
            return n;
        }
    }
    // "d.ddddddddddddddde±x": 15 significant digits, correctly rounded.
    const auto result = std::to_chars(buf, buf + sizeof buf - 1, magnitude, std::chars_format::scientific, 14);
    *result.ptr = '\0';
    return read(buf, result.ptr);
#else
    const int length = std::snprintf(buf, sizeof buf, "%.14e", magnitude);
    return read(buf, buf + length);
#endif
}

// Rounds the decimal expansion intPart.fraction half away from zero to `decimals`
// decimals and writes it with exactly that many. A zero result carries no minus sign.
QString roundExpansion(bool negative, std::string intPart, std::string fraction, int decimals)
{
    if (fraction.size() < std::size_t(decimals) + 1)
        fraction.resize(std::size_t(decimals) + 1, '0');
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

} // namespace

namespace NumberText {

QString G(double x)
{
    if (!std::isfinite(x))
        return nonFinite(x);
    if (x == 0)
        return QStringLiteral("0");

    const bool negative = x < 0;
    char digitBuffer[24];
    int exponent = 0;
    const std::string digits(digitBuffer, std::size_t(significantDigits(std::fabs(x), digitBuffer, exponent)));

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

    // The exact decimal expansion of the value, far enough past the rounding digit that
    // a tie is seen as a tie and never invented by the printer's own rounding.
    const int extra = 40;
    const double magnitude = std::fabs(x);
    const int len = std::snprintf(nullptr, 0, "%.*f", decimals + extra, magnitude);
    std::vector<char> buf(std::size_t(len) + 1);
    std::snprintf(buf.data(), buf.size(), "%.*f", decimals + extra, magnitude);
    const std::string text(buf.data());
    const auto point = text.find('.');
    return roundExpansion(std::signbit(x), text.substr(0, point), text.substr(point + 1), decimals);
}

void AppendFixedShown(QString &out, double x, int decimals)
{
    if (!std::isfinite(x)) {
        out += nonFinite(x);
        return;
    }
    if (decimals < 0)
        decimals = 0;

    // The general text's 15 significant digits laid out around the point: zeros before the
    // first significant digit (the integer "0" and the fraction's leading zeros when the
    // exponent is negative), the digits, then zeros. They are rounded half away from zero
    // on one buffer of digits, without strings: a design table of 10 000 segments formats
    // a quarter of a million numbers.
    char digits[24] = {'0'};
    int count = 1;
    int exponent = 0;
    if (x != 0)
        count = significantDigits(std::fabs(x), digits, exponent);
    const int intLen = exponent >= 0 ? exponent + 1 : 1;
    const int lead = exponent >= 0 ? 0 : -exponent;
    const int kept = intLen + decimals;
    const auto digitAt = [&](int position) {
        const int i = position - lead;
        return i >= 0 && i < count ? digits[i] : '0';
    };
    // buf[0] takes a carried 1; the kept digits follow.
    QVarLengthArray<char, 64> buf(kept + 1);
    buf[0] = '0';
    for (int i = 0; i < kept; ++i)
        buf[i + 1] = digitAt(i);
    if (digitAt(kept) >= '5') {
        int i = kept;
        while (buf[i] == '9')
            buf[i--] = '0';
        ++buf[i];
    }
    const int first = buf[0] == '0' ? 1 : 0;
    bool zero = true;
    for (int i = first; i <= kept; ++i)
        zero = zero && buf[i] == '0';
    out.reserve(out.size() + kept + 3);
    if (std::signbit(x) && !zero) // a zero result carries no minus sign
        out += u'-';
    if (intLen + 1 <= kept) {
        out += QLatin1StringView(buf.data() + first, intLen + 1 - first);
        out += u'.';
        out += QLatin1StringView(buf.data() + intLen + 1, kept - intLen);
    } else {
        out += QLatin1StringView(buf.data() + first, kept + 1 - first);
    }
}

QString FixedShown(double x, int decimals)
{
    QString out;
    AppendFixedShown(out, x, decimals);
    return out;
}

QString Pattern5(double x)
{
    QString text = FixedShown(x, 5);
    if (!std::isfinite(x))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// [+-]? (digits [. digits?] | . digits) ([eE] [+-]? digits)? over the whole text.
static bool isDecimalNumber(QStringView s)
{
    const auto digit = [&](qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; };
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype mantissa = 0;
    while (digit(i))
        ++i, ++mantissa;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (digit(i))
            ++i, ++mantissa;
    }
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (digit(i))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    return i == s.size();
}

bool TryParse(QStringView text, double *value)
{
    const QStringView trimmed = text.trimmed();
    if (!isDecimalNumber(trimmed))
        return false;
    // The text is plain ASCII now. It is read by the standard library's correctly rounded
    // conversion, which gives Qt's value at a fraction of its cost (data files hold a
    // quarter of a million numbers); anything it does not take whole, such as a value out
    // of range, is left to Qt's reading.
    double v = 0;
    bool ok = false;
    const qsizetype start = trimmed.startsWith(u'+') ? 1 : 0;
    const qsizetype n = trimmed.size() - start;
    char ascii[64];
    if (n < qsizetype(sizeof ascii)) {
        for (qsizetype i = 0; i < n; ++i)
            ascii[i] = char(trimmed[start + i].unicode());
        const auto [end, error] = std::from_chars(ascii, ascii + n, v);
        ok = error == std::errc() && end == ascii + n;
    }
    if (!ok)
        v = trimmed.toDouble(&ok);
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
    return NumberText::FixedShown(x, digits);
}

double RoundDecimals(int N, double x)
{
    if (!std::isfinite(x))
        return x;
    double result = x;
    NumberText::TryParse(NumberText::FixedShown(x, N), &result);
    return result;
}
