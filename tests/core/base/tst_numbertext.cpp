#include "base/NumberText.h"

#include <QtTest>

#include <QRandomGenerator>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <limits>

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void general_data();
    void general();
    void fixed_data();
    void fixed();
    void formatDecimals_data();
    void formatDecimals();
    void formatDecimalsAgreesWithThePlainMethod();
    void roundDecimals_data();
    void roundDecimals();
    void pattern5_data();
    void pattern5();
    void parse_data();
    void parse();
    void parseAgreesWithQt();
};

void TestNumberText::general_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("whole") << 100.0 << "100";
    QTest::newRow("sum noise dropped") << 0.1 + 0.2 << "0.3";
    QTest::newRow("15 significant digits") << 2.0 / 3.0 << "0.666666666666667";
    QTest::newRow("book value") << 156.786 << "156.786";
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("small fixed") << 0.000012345 << "0.000012345";
    QTest::newRow("below 1e-5 scientific") << 0.000001 << "1E-6";
    QTest::newRow("negative scientific") << -0.0000025 << "-2.5E-6";
    QTest::newRow("15 integer digits fixed") << 123456789012345.0 << "123456789012345";
    QTest::newRow("16 integer digits scientific") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("1E15") << 1e15 << "1E15";
    QTest::newRow("large negative") << -2.5e20 << "-2.5E20";
    QTest::newRow("rounding carries") << 999999.9999999999 << "1000000";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NAN";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << "-INF";
}

void TestNumberText::general()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText::G(value), text);
}

void TestNumberText::fixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("exact tie away from zero") << 0.125 << 2 << "0.13";
    QTest::newRow("negative tie away from zero") << -0.125 << 2 << "-0.13";
    QTest::newRow("half to whole") << 2.5 << 0 << "3";
    QTest::newRow("binary value below the tie") << 2.675 << 2 << "2.67";
    QTest::newRow("carry into integer") << 9.9996 << 3 << "10.000";
    QTest::newRow("padding zeros") << 12.3 << 4 << "12.3000";
    QTest::newRow("negative rounds to zero") << -0.001 << 2 << "0.00";
    QTest::newRow("large") << 123456789.0 << 1 << "123456789.0";
}

void TestNumberText::fixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(NumberText::Fixed(value, decimals), text);
}

void TestNumberText::formatDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("text");
    QTest::newRow("tie up") << 0.125 << 2 << "0.13";
    QTest::newRow("negative tie") << -0.125 << 2 << "-0.13";
    // Just below 0.125 in binary, but its general text is 0.125.
    QTest::newRow("through the general text") << std::nextafter(0.125, 0.0) << 2 << "0.13";
    QTest::newRow("sum noise") << 0.1 + 0.2 << 3 << "0.300";
    QTest::newRow("whole number") << 2.5 << 0 << "3";
    QTest::newRow("four decimals") << 12.3 << 4 << "12.3000";
    // Ties of the decimal text round away from zero although the binary value lies
    // just below them (0.285 is 0.28499999…, 1.005 is 1.00499999…).
    QTest::newRow("decimal tie below in binary") << 0.285 << 2 << "0.29";
    QTest::newRow("decimal tie 1.005") << 1.005 << 2 << "1.01";
    QTest::newRow("negative decimal tie") << -0.285 << 2 << "-0.29";
    QTest::newRow("decimal tie to whole") << 2.5000000000000004 << 0 << "3";
}

void TestNumberText::formatDecimals()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, text);
    QCOMPARE(FormatDecimals(digits, value), text);
}

namespace {
// The rule written out plainly: the 15 significant digits of the general text, laid out
// around the point and rounded half away from zero to the decimals asked for.
QString plainFixedShown(double x, int decimals)
{
    if (x == 0)
        x = 0; // no minus sign for -0
    char sci[64];
    std::snprintf(sci, sizeof sci, "%.14e", std::fabs(x));
    std::string digits = std::string(1, sci[0]) + std::string(sci + 2, std::strchr(sci, 'e'));
    const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
    std::string all = exponent >= 0 ? digits : std::string(std::size_t(-exponent), '0') + digits;
    const std::size_t intLen = exponent >= 0 ? std::size_t(exponent) + 1 : 1;
    all.resize(std::max(all.size(), intLen + std::size_t(decimals) + 1), '0');
    const bool up = all[intLen + std::size_t(decimals)] >= '5';
    all.resize(intLen + std::size_t(decimals));
    std::size_t intDigits = intLen;
    if (up) {
        std::size_t i = all.size();
        while (i > 0 && all[i - 1] == '9')
            all[--i] = '0';
        if (i > 0)
            ++all[i - 1];
        else
            all.insert(all.begin(), '1'), ++intDigits;
    }
    std::string out = all.substr(0, intDigits);
    if (decimals > 0)
        out += '.' + all.substr(intDigits);
    if (x < 0 && all.find_first_not_of('0') != std::string::npos)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}
}

// The formatting of a design table's numbers gives the plain rule's text for values of
// every size a table holds, ties, carries into a new digit, and values that round to 0.
void TestNumberText::formatDecimalsAgreesWithThePlainMethod()
{
    QList<double> values = {0.5, 1.5, 2.5, -2.5, 0.125, 0.0005, 9.9995, 99.995, -0.004, 1e-7, 123456789.125,
                            0.1 + 0.2, 1.005, 2.675, 1e20, 9.99999999999999e19, 3e-21, 12345678901234567.0};
    QRandomGenerator random(1213);
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, random.bounded(-8, 12));
        values << (random.generateDouble() - 0.3) * scale;
        // Ties on the shown digits: a few decimals and a five after them.
        values << double(random.bounded(100000)) / 1000.0 + 0.0005;
        // Decimal texts of 1 to 17 digits: the numbers whose shortest text has 15 digits
        // or fewer, and those with 16 or 17 (the formatting takes two ways for them).
        QByteArray text = QByteArray::number(random.bounded(1, 10));
        const int length = random.bounded(0, 17);
        for (int d = 0; d < length; ++d)
            text += char('0' + random.bounded(10));
        text += 'e' + QByteArray::number(random.bounded(-12, 14) - length);
        values << std::strtod(text.constData(), nullptr);
        // Next to a midpoint of the 15th digit: 15 digits and a 5.
        QByteArray midpoint = QByteArray::number(random.bounded(1, 10));
        for (int d = 0; d < 14; ++d)
            midpoint += char('0' + random.bounded(10));
        midpoint += "5e" + QByteArray::number(random.bounded(-20, 0));
        const double m = std::strtod(midpoint.constData(), nullptr);
        values << m << std::nextafter(m, 0.0) << std::nextafter(m, 1e300);
    }
    for (const double x : values) {
        for (int decimals = 0; decimals <= 6; ++decimals)
            QCOMPARE(FormatDecimals(decimals, x), plainFixedShown(x, decimals));
        // The general text is C's 15-digit general text where that is in fixed notation.
        char general[64];
        std::snprintf(general, sizeof general, "%.15g", x);
        if (!std::strchr(general, 'e'))
            QCOMPARE(NumberText::G(x), QString::fromLatin1(general));
    }
}

void TestNumberText::roundDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("N");
    QTest::addColumn<double>("expected");
    QTest::newRow("book q") << 156.78649 << 3 << 156.786;
    QTest::newRow("tie through the general text") << std::nextafter(0.125, 0.0) << 2 << 0.13;
    QTest::newRow("whole") << 2.5 << 0 << 3.0;
    QTest::newRow("negative") << -1.23456 << 2 << -1.23;
    // A q of 156.7865 in the book is a tie at three decimals whatever its binary tail.
    QTest::newRow("book q tie") << 156.7865 << 3 << 156.787;
    QTest::newRow("flow tie") << 12.345 << 2 << 12.35;
    QTest::newRow("flow tie below in binary") << 1.005 << 2 << 1.01;
    QTest::newRow("negative tie") << -0.285 << 2 << -0.29;
    QTest::newRow("noise beyond 15 digits") << 0.1 + 0.2 << 16 << 0.3;
}

void TestNumberText::roundDecimals()
{
    QFETCH(double, value);
    QFETCH(int, N);
    QFETCH(double, expected);
    QCOMPARE(RoundDecimals(N, value), expected);
}

void TestNumberText::pattern5_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("interval variable") << 10.5 + 2.3 << "12.8";
    QTest::newRow("whole") << 1100.0 << "1100";
    QTest::newRow("five decimals rounded") << 0.123456 << "0.12346";
    QTest::newRow("third") << 2.0 / 3.0 << "0.66667";
    QTest::newRow("tiny is zero") << -0.000001 << "0";
    QTest::newRow("no grouping") << 1234567.5 << "1234567.5";
    QTest::newRow("tie at the sixth decimal") << 0.123455 << "0.12346";
    QTest::newRow("tie behind an integer part") << 10.123455 << "10.12346";
}

void TestNumberText::pattern5()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberText::Pattern5(value), text);
}

void TestNumberText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "1.5" << true << 1.5;
    QTest::newRow("blanks around") << " 2 " << true << 2.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("exponent") << "1e5" << true << 100000.0;
    QTest::newRow("negative") << "-3" << true << -3.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
    QTest::newRow("comma") << "1,5" << false << 0.0;
    QTest::newRow("bare exponent") << "1e" << false << 0.0;
    QTest::newRow("infinity word") << "inf" << false << 0.0;
    QTest::newRow("overflow") << "1e999" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
}

void TestNumberText::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 0;
    QCOMPARE(NumberText::TryParse(text, &v), ok);
    if (ok)
        QCOMPARE(v, value);
}

// Every number the program reads is Qt's value bit for bit, whichever path reads it:
// awkward decimals, signs, subnormals, texts longer than the fast path takes, and many
// random decimal texts.
void TestNumberText::parseAgreesWithQt()
{
    QStringList texts = {"0.1", "2.675", "+7", "-0", "-.5", "5.", "1e-320", "4.9e-324", "2.2250738585072011e-308",
                         "1.7976931348623157e308", "123456789012345678901234567890", "9007199254740993",
                         "0.30000000000000004", "1E+2", "-1e-5", QString(70, u'7') + QStringLiteral(".25")};
    QRandomGenerator random(20261213);
    for (int i = 0; i < 20000; ++i) {
        QString t = random.bounded(2) ? QStringLiteral("-") : QString();
        for (int d = random.bounded(1, 12); d > 0; --d)
            t += QChar(u'0' + random.bounded(10));
        if (random.bounded(2)) {
            t += u'.';
            for (int d = random.bounded(0, 12); d > 0; --d)
                t += QChar(u'0' + random.bounded(10));
        }
        if (random.bounded(4) == 0)
            t += QStringLiteral("e%1").arg(random.bounded(-30, 30));
        texts << t;
    }
    for (const QString &text : texts) {
        bool qtOk = false;
        const double qt = text.toDouble(&qtOk);
        double v = 0;
        const bool ok = NumberText::TryParse(text, &v);
        QVERIFY2(ok == (qtOk && std::isfinite(qt)), qPrintable(text));
        if (ok)
            QVERIFY2(std::memcmp(&v, &qt, sizeof v) == 0, qPrintable(text));
    }
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
