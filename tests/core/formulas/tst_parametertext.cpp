// Parameter texts that do not read completely are refused, by name, when the formula is
// prepared and again when it is evaluated; well-formed texts, the shipped interval
// variables among them, still compute.
#include "base/CoreError.h"
#include "formulas/ParameterText.h"
#include "formulas/PreparedFormula.h"

#include <QtTest>

#include <cmath>

namespace {

TFormulaObject beijingLike()
{
    TFormulaObject f;
    f.Formula_Type = 0x1111; // q, L/(s·ha), style one, lg
    f.a1 = QStringLiteral("2001");
    f.c = QStringLiteral("0.811");
    f.b = QStringLiteral("8");
    f.n = QStringLiteral("0.711");
    return f;
}

} // namespace

class TestParameterText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formulas_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty: computes as the well-formed formula
        QTest::newRow("well formed") << "b" << "8" << "";
        QTest::newRow("blanks around") << "b" << " 8 " << "";
        QTest::newRow("signed b") << "b" << "+8" << "";
        QTest::newRow("bracketed b") << "b" << "(4+4)" << "";
        QTest::newRow("digit before a bracket multiplies") << "a1" << "2001(1)" << "";
        QTest::newRow("surplus )") << "b" << "8)" << "公式参数 b“8)”有误：括号不配对";
        QTest::newRow("unclosed (") << "b" << "(8" << "公式参数 b“(8”有误：括号不配对";
        QTest::newRow("brackets side by side") << "b" << "(8)(9)" << "公式参数 b“(8)(9)”有误";
        QTest::newRow("numbers side by side") << "b" << "8 9" << "公式参数 b“8 9”有误";
        QTest::newRow("empty brackets") << "n" << "()" << "公式参数 n“()”有误：括号内为空";
        QTest::newRow("empty n") << "n" << "" << "公式参数 n“”有误";
        QTest::newRow("operator without operand") << "n" << "0.711*" << "公式参数 n“0.711*”有误";
        QTest::newRow("P glued to digits") << "b" << "P2" << "公式参数 b“P2”有误";
        QTest::newRow("number before lg(P)") << "a1" << "2001lg(P)" << "公式参数 a1“2001lg(P)”有误";
        QTest::newRow("c 0 is not used") << "c" << "0" << "";
    }
    void formulas()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, error);
        TFormulaObject good = beijingLike();
        PreparedFormula::prepare(good);
        const double expected = PreparedFormula::prepare(good).program.evaluate(5, 10);
        QVERIFY(std::fabs(expected - 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711)) < 1e-9);

        TFormulaObject f = beijingLike();
        QString *target = field == u"a1" ? &f.a1 : field == u"c" ? &f.c : field == u"b" ? &f.b : &f.n;
        *target = text;
        const PreparedFormula p = PreparedFormula::prepare(f);
        if (error.isEmpty()) {
            QVERIFY2(!p.parameterError, qPrintable(p.parameterError.value_or(QString())));
            if (field != u"c")
                QCOMPARE(p.program.evaluate(5, 10), expected);
            return;
        }
        QVERIFY(p.parameterError);
        QVERIFY2(p.parameterError->startsWith(error), qPrintable(*p.parameterError));
        try {
            const double q = p.program.evaluate(5, 10);
            QFAIL(qPrintable(QStringLiteral("gave %1").arg(q)));
        } catch (const CoreError &e) {
            QCOMPARE(e.message(), *p.parameterError);
        }
    }

    // The free form: c over a1c, both written in P and t.
    void freeForm_data()
    {
        QTest::addColumn<QString>("numerator");
        QTest::addColumn<QString>("denominator");
        QTest::addColumn<QString>("error");
        QTest::newRow("well formed") << "2001*(1+0.811*lgP)" << "(t+8)^0.711" << "";
        QTest::newRow("empty numerator") << "" << "(t+8)^0.711" << "公式参数 c“”有误";
        QTest::newRow("number glued to lgP") << "2001*(1+0.811lgP)" << "(t+8)^0.711" << "公式参数 c";
        QTest::newRow("over zero") << "2001" << "0" << "出错：除数为0";
        QTest::newRow("over a zero difference") << "2001" << "t-t" << "出错：除数为0";
    }
    void freeForm()
    {
        QFETCH(QString, numerator);
        QFETCH(QString, denominator);
        QFETCH(QString, error);
        TFormulaObject f;
        f.Formula_Type = 0x1111;
        f.a1 = QStringLiteral("@");
        f.c = numerator;
        f.a1c = denominator;
        const PreparedFormula p = PreparedFormula::prepare(f);
        if (error.isEmpty()) {
            QVERIFY(!p.parameterError);
            const double q = p.program.evaluate(5, 10);
            QVERIFY(std::fabs(q - 2001 * (1 + 0.811 * std::log10(5.0)) / std::pow(18.0, 0.711)) < 1e-9);
            return;
        }
        try {
            const double q = p.program.evaluate(5, 10);
            QFAIL(qPrintable(QStringLiteral("gave %1").arg(q)));
        } catch (const CoreError &e) {
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
        }
    }

    // Interval variables are read as their own evaluation reads them.
    void intervalVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("shipped a1") << "(167*(10.929+3.729LN(P-2.317)))" << true;
        QTest::newRow("shipped a1, log first") << "(167*(34.746LN(P-0.107)-8.805))" << true;
        QTest::newRow("lg") << "(10.5+2.3LGP)" << true;
        QTest::newRow("surplus )") << "(10.5+2.3LGP))" << false;
        QTest::newRow("number glued to P") << "(10.5+2.3P)" << false;
        QTest::newRow("no operator before a bracket") << "(10.5+2.3(P))" << false;
        QTest::newRow("empty brackets") << "(10.5+())" << false;
    }
    void intervalVariables()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QCOMPARE(!CheckParameterText(text, ParameterReading::Interval), reads);
        TFormulaObject f = beijingLike();
        f.a1 = text;
        f.b = QStringLiteral("(8)");
        f.n = QStringLiteral("(0.711)");
        const PreparedFormula p = PreparedFormula::prepare(f);
        QVERIFY(p.interval);
        QCOMPARE(!p.parameterError, reads);
        if (!reads) {
            QVERIFY(p.parameterError->startsWith(QStringLiteral("公式参数 a1")));
            QVERIFY_THROWS_EXCEPTION(CoreError, p.parameters[0]->evaluate(5, 10));
        }
    }
};

QTEST_APPLESS_MAIN(TestParameterText)
#include "tst_parametertext.moc"
