// The compiled expression against the text path it replaces: for every formula and
// interval parameter of the shipped database over the P–t grid, and for a table of texts
// and values where the reading rules of the evaluator have their corners. Equal means
// the same bits, or the same error message.
#include "TestSupport.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "data/FormulaDatabase.h"
#include "formulas/CompiledExpression.h"
#include "formulas/Evaluator.h"
#include "formulas/Intensity.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// What an evaluation gave: a value or an error message.
struct Outcome {
    bool failed = false;
    double value = 0;
    QString message;
};

Outcome outcomeOf(const std::function<double()> &evaluate)
{
    Outcome o;
    try {
        o.value = evaluate();
    } catch (const CoreError &e) {
        o.failed = true;
        o.message = e.message();
    }
    return o;
}

QString describe(const Outcome &o)
{
    return o.failed ? QStringLiteral("error \"%1\"").arg(o.message)
                    : QStringLiteral("%1").arg(o.value, 0, 'g', 17);
}

bool same(const Outcome &a, const Outcome &b)
{
    if (a.failed || b.failed)
        return a.failed == b.failed && a.message == b.message;
    return std::memcmp(&a.value, &b.value, sizeof(double)) == 0;
}

// The text path of a composed formula: t and P written into the text, then read.
Outcome textFormula(const QString &text, double P, double t)
{
    return outcomeOf([&] {
        TFormulaObject f;
        f.A_计算公式 = text;
        return EvaluateIntensity(f, P, t);
    });
}

// The raw value of a parameter text as EvaluateParameterExpression reads it (before
// its "###0.#####" text): upper-cased, LN and LG turned into the log operator, then P and
// T written in.
Outcome textParameterRaw(const QString &text, double P, double t)
{
    return outcomeOf([&] {
        QString expr = text.toUpper();
        expr.replace(QStringLiteral("LN"), QStringLiteral("*eg"), Qt::CaseInsensitive);
        expr.replace(QStringLiteral("LG"), QStringLiteral("*10g"), Qt::CaseInsensitive);
        expr.replace(QLatin1Char('P'), NumberText::G(P), Qt::CaseInsensitive);
        expr.replace(QLatin1Char('T'), NumberText::G(t), Qt::CaseInsensitive);
        return TFormula().Calc(expr);
    });
}

// The parameter's text as the program shows it, or the error.
QString parameterText(const std::function<QString()> &evaluate)
{
    try {
        return evaluate();
    } catch (const CoreError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

QList<double> gridPeriods()
{
    QList<double> P;
    for (int y = 1; y <= 20; ++y)
        P << y;
    for (int y = 25; y <= 50; y += 5)
        P << y;
    return P;
}

QList<double> gridDurations()
{
    QList<double> t;
    for (int m = 1; m <= 120; ++m)
        t << m;
    return t;
}

// Values off the whole-number grid: fractions read back from 15 digits, the edges of the
// fixed notation, scientific texts, signs and no number at all.
QList<double> oddValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {0.5, 2.5, 1.0 / 3, 0.1 + 0.2, 5.0000000000000001e-3, 0.00001, 0.0000099999999999999995,
            1e-6, 123456789012345.67, 999999999999999.9, 1e15, 1e20, 0, -0.0, -1, -2.5, -1e-7,
            inf, -inf, std::numeric_limits<double>::quiet_NaN()};
}

struct ShippedFormula {
    QString where;
    TFormulaObject record;
};

} // namespace

class TestCompiledExpression : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shippedFormulas();
    void shippedIntervalParameters();
    void shippedIntervalFormulasComposed();
    void texts_data();
    void texts();
    void parameterTexts_data();
    void parameterTexts();
    void valuesOffTheGrid();
    void copies();

private:
    QList<ShippedFormula> m_formulas;
};

void TestCompiledExpression::initTestCase()
{
    FormulaDatabase db;
    QCOMPARE(db.open(TestSupport::shippedDatabase(), TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
    for (const QString &province : db.provinces()) {
        QStringList seen;
        for (const auto &[city, id] : db.cities(province)) {
            Q_UNUSED(id);
            if (seen.contains(city))
                continue;
            seen << city;
            for (const TFormulaObject &f : db.cityFormulas(city, province))
                m_formulas << ShippedFormula{province + u'/' + city + QStringLiteral(" id ") + f.id, f};
        }
    }
    db.close();
    QVERIFY(m_formulas.size() > 100);
}

// Every composed formula of the shipped database, over P 1…20, 25…50 and t 1…120.
void TestCompiledExpression::shippedFormulas()
{
    const QList<double> periods = gridPeriods();
    const QList<double> durations = gridDurations();
    int failures = 0; // the text path's own errors met, compared as messages
    for (const ShippedFormula &s : std::as_const(m_formulas)) {
        TFormulaObject f = s.record;
        ComposeFormula(f);
        QVERIFY2(!f.A_计算公式.isEmpty(), qPrintable(s.where));
        const CompiledExpression compiled = CompiledExpression::compileFormula(f.A_计算公式);
        QCOMPARE(compiled.text(), f.A_计算公式);
        for (const double P : periods)
            for (const double t : durations) {
                const Outcome text = textFormula(f.A_计算公式, P, t);
                const Outcome fast = outcomeOf([&] { return compiled.evaluate(P, t); });
                if (!same(text, fast))
                    QFAIL(qPrintable(QStringLiteral("%1 %2 P=%3 t=%4: text path %5, compiled %6")
                                         .arg(s.where, f.A_计算公式)
                                         .arg(P)
                                         .arg(t)
                                         .arg(describe(text), describe(fast))));
                failures += text.failed;
            }
    }
    qInfo("%d evaluations of the text path failed and were matched", failures);
}

// The bracketed parameters of interval formulas: their "###0.#####" text as the program
// writes it and the raw value before it.
void TestCompiledExpression::shippedIntervalParameters()
{
    const QList<double> periods = gridPeriods();
    const QList<double> durations = gridDurations();
    int parameters = 0;
    for (const ShippedFormula &s : std::as_const(m_formulas)) {
        if (!HasIntervalVariables(s.record))
            continue;
        for (const QString &text : {s.record.a1, s.record.c, s.record.a1c, s.record.b, s.record.n}) {
            if (text.trimmed().isEmpty())
                continue;
            ++parameters;
            const CompiledExpression compiled = CompiledExpression::compileParameter(text);
            for (const double P : periods)
                for (const double t : durations) {
                    const QString shown = parameterText([&] { return EvaluateParameterExpression(text, P, t); });
                    const QString shownFast =
                        parameterText([&] { return NumberText::Pattern5(compiled.evaluate(P, t)); });
                    const Outcome raw = textParameterRaw(text, P, t);
                    const Outcome fast = outcomeOf([&] { return compiled.evaluate(P, t); });
                    if (shown != shownFast || !same(raw, fast))
                        QFAIL(qPrintable(QStringLiteral("%1 %2 P=%3 t=%4: text path %5 (%6), compiled %7 (%8)")
                                             .arg(s.where, text)
                                             .arg(P)
                                             .arg(t)
                                             .arg(shown, describe(raw), shownFast, describe(fast))));
                }
        }
    }
    QVERIFY(parameters > 0);
}

// An interval formula composed from its parameter values (as the calculation does it
// for each P and t): numbers of up to five decimals, negative b, written into the text.
void TestCompiledExpression::shippedIntervalFormulasComposed()
{
    int composed = 0;
    for (const ShippedFormula &s : std::as_const(m_formulas)) {
        if (!HasIntervalVariables(s.record))
            continue;
        for (const double P : {2.0, 5.0, 10.0, 50.0})
            for (const double t : {1.0, 5.0, 17.0, 120.0}) {
                TFormulaObject working;
                QString book;
                try {
                    EvaluateIntervalVariables(s.record, working, P, t, book);
                } catch (const CoreError &) {
                    continue; // a parameter outside its interval: nothing composed
                }
                ComposeFormula(working);
                ++composed;
                const CompiledExpression compiled = CompiledExpression::compileFormula(working.A_计算公式);
                const Outcome text = textFormula(working.A_计算公式, P, t);
                const Outcome fast = outcomeOf([&] { return compiled.evaluate(P, t); });
                QVERIFY2(same(text, fast), qPrintable(QStringLiteral("%1 %2 P=%3 t=%4: text path %5, compiled %6")
                                                          .arg(s.where, working.A_计算公式)
                                                          .arg(P)
                                                          .arg(t)
                                                          .arg(describe(text), describe(fast))));
            }
    }
    QVERIFY(composed > 0);
}

void TestCompiledExpression::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("P");
    QTest::addColumn<double>("t");

    const QString nested = QString(200, u'(') + QStringLiteral("t+P") + QString(200, u')');
    QString chain = QStringLiteral("t");
    for (int i = 0; i < 100; ++i) // 100 sums waiting on the stack
        chain = QStringLiteral("(t+1)/(") + chain + u')';
    const QString pi(QChar(0x220F));

    struct Row {
        const char *name;
        QString text;
        double P, t;
    };
    const Row rows[] = {
        {"storm formula", "2001*(1+0.811*(10gP))/(t+8)^(0.711)", 3, 10},
        {"storm formula, fractions", "2001*(1+0.811*(10gP))/(t+8)^(0.711)", 2.5, 1.0 / 3},
        {"lower and upper letters", "p*T+P*t", 3, 7},
        {"leading minus", "-t*2", 2, 5},
        {"leading plus", "+P", 2, 5},
        {"leading space hides the sign", " -t", 2, 5},
        {"minus after an operator", "2*-t", 2, 5},
        {"minus after a bracket", "2*(-t)", 2, 5},
        {"unclosed bracket", "(t+1", 2, 5},
        {"unclosed bracket after an operator fault", "(10g(t-t)", 2, 5},
        {"surplus closing bracket", "t+1)*P", 2, 5},
        {"closing bracket empties the stack", "t)*(2", 2, 5},
        {"operator alone", "*", 2, 5},
        {"open bracket alone", "(", 2, 5},
        {"operators only", "*/", 2, 5},
        {"sign alone", "-", 2, 5},
        {"number glued before t", "2t", 2, 5},
        {"number glued after P", "P2", 3, 5},
        {"letters glued", "Pt", 3, 5},
        {"glued with a fraction", "2t", 2, 2.25},
        {"glued into an exponent", "1Et", 2, 5},
        {"glued after a point", "1.t", 2, 25},
        {"glued twice", "tt", 2, 12},
        {"glued after a sum", "(t+1)*2t", 2, 5},
        {"glued to a name", "xt", 2, 5},
        {"space glues", "2 t", 2, 5},
        {"spaces vanish", " ( t + P ) * 2 ", 2, 5},
        {"t alone", "t", 2, 5},
        {"P alone", "p", 7, 5},
        {"number alone", "42.5", 7, 5},
        {"constant alone", pi, 7, 5},
        {"scientific t", "t+1", 2, 1e-6},
        {"scientific large t", "t*2", 2, 1e20},
        {"scientific P in a logarithm", "10gP", 1e-7, 5},
        {"scientific t glued", "2t", 2, 1e-6},
        {"negative t", "t+1", 2, -5},
        {"negative t first", "t*P", 2, -5},
        {"negative P in a logarithm", "10gP", -2, 5},
        {"negative zero", "t^(0-1)", 2, -0.0},
        {"infinite t", "t+1", 2, std::numeric_limits<double>::infinity()},
        {"no number t", "2*t", 2, std::numeric_limits<double>::quiet_NaN()},
        {"negative t unused", "P*2", 3, -5},
        {"negative t after a fault", "1e-5+t", 2, -5},
        {"empty", "", 2, 5},
        {"spaces only", "   ", 2, 5},
        {"empty brackets", "()", 2, 5},
        {"operands without operator", "(t)(P)", 2, 5},
        {"operand after the last operator", "(t+1)(P)", 2, 5},
        {"unknown after the last operator", "(t+1)(xyz)", 2, 5},
        {"unknown token", "t*xyz", 2, 5},
        {"unknown after an operator fault", "10g(t-t)+xyz", 2, 5},
        {"unknown before an operator fault", "xyz+10g(t-t)", 2, 5},
        {"unknown after underflow", "2*-t+xyz", 2, 5},
        {"exponent split by minus", "1e-5*t", 2, 5},
        {"division by zero", "t/(P-P)", 2, 5},
        {"zero over zero", "(t-t)/0", 2, 5},
        {"lg of zero", "10g(t-t)", 2, 5},
        {"log base one", "1gt", 2, 5},
        {"log base negative", "(0-2)gt", 2, 5},
        {"log base t", "tg100", 2, 10},
        {"log base one from t", "tg100", 2, 1},
        {"zero to a negative power", "(t-t)^(0-P)", 2, 5},
        {"negative to a fraction", "(0-t)^0.5", 2, 5},
        {"negative to a whole power", "(0-t)^P", 3, 5},
        {"power overflow", "t^400", 2, 10},
        {"number overflow", "1e999*t", 2, 5},
        {"glued overflow", "9e99t", 2, 9},
        {"constants", "e^t*" + pi, 2, 2},
        {"constants are case-sensitive", "E*t", 2, 5},
        {"power left-associative", "t^P^2", 3, 2},
        {"log left-associative", "2gtgP", 3, 256},
        {"deep brackets", nested, 2, 5},
        {"deep operand stack", chain, 2, 5},
        {"deep operand stack with a fault", chain + QStringLiteral("+10g0"), 2, 5},
    };
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.text << r.P << r.t;
}

// Texts with the corners of the reading rules, each against EvaluateIntensity.
void TestCompiledExpression::texts()
{
    QFETCH(QString, text);
    QFETCH(double, P);
    QFETCH(double, t);
    const CompiledExpression compiled = CompiledExpression::compileFormula(text);
    const Outcome expected = textFormula(text, P, t);
    const Outcome got = outcomeOf([&] { return compiled.evaluate(P, t); });
    QVERIFY2(same(expected, got),
             qPrintable(QStringLiteral("text path %1, compiled %2").arg(describe(expected), describe(got))));
}

void TestCompiledExpression::parameterTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("P");
    QTest::addColumn<double>("t");
    QTest::newRow("interval a1") << "(167*(36.041-2.610LN(P-0.574)))" << 5.0 << 10.0;
    QTest::newRow("outside its interval") << "(167*(30.321-2.097LN(P-6.737)))" << 2.0 << 10.0;
    QTest::newRow("lower-case lg and t") << "(10+2lg(p)+t)" << 3.0 << 7.5;
    QTest::newRow("upper-cased e is no constant") << "(e*P)" << 3.0 << 5.0;
    QTest::newRow("g of the text is no operator") << "(10gP)" << 3.0 << 5.0;
    QTest::newRow("ln alone") << "LN(T)" << 3.0 << 5.0;
    QTest::newRow("lg with a leading sign") << "-LG(P)" << 3.0 << 5.0;
    QTest::newRow("glued P") << "(2P+T)" << 3.0 << 5.0;
    QTest::newRow("scientific P") << "(1+LN(P))" << 1e-6 << 5.0;
    QTest::newRow("negative T") << "(T+P)" << 3.0 << -5.0;
    QTest::newRow("fraction read back") << "(LG(P)*T)" << 1.0 / 7 << 2.0 / 3;
    QTest::newRow("empty") << "" << 3.0 << 5.0;
}

// Parameter texts against EvaluateParameterExpression: the shown text and the raw value.
void TestCompiledExpression::parameterTexts()
{
    QFETCH(QString, text);
    QFETCH(double, P);
    QFETCH(double, t);
    const CompiledExpression compiled = CompiledExpression::compileParameter(text);
    QCOMPARE(parameterText([&] { return NumberText::Pattern5(compiled.evaluate(P, t)); }),
             parameterText([&] { return EvaluateParameterExpression(text, P, t); }));
    const Outcome expected = textParameterRaw(text, P, t);
    const Outcome got = outcomeOf([&] { return compiled.evaluate(P, t); });
    QVERIFY2(same(expected, got),
             qPrintable(QStringLiteral("text path %1, compiled %2").arg(describe(expected), describe(got))));
}

// One compiled formula evaluated for a run of values that alternate between whole
// numbers, fractions, scientific and negative values and back: each evaluation gives the
// text path's outcome for its own P and t, whatever came before.
void TestCompiledExpression::valuesOffTheGrid()
{
    const QString text = QStringLiteral("2001*(1+0.811*(10gP))/(t+8)^(0.711)+0*2t");
    const CompiledExpression compiled = CompiledExpression::compileFormula(text);
    const QList<double> values = oddValues();
    for (const double P : values)
        for (const double t : values)
            for (const double tt : {t, 3.0, t}) { // the same t again after another value
                const Outcome expected = textFormula(text, P, tt);
                const Outcome got = outcomeOf([&] { return compiled.evaluate(P, tt); });
                QVERIFY2(same(expected, got), qPrintable(QStringLiteral("P=%1 t=%2: text path %3, compiled %4")
                                                             .arg(P, 0, 'g', 17)
                                                             .arg(tt, 0, 'g', 17)
                                                             .arg(describe(expected), describe(got))));
            }
}

// A copy evaluates as its original, also after the original moved away; a default
// expression is the empty text.
void TestCompiledExpression::copies()
{
    CompiledExpression original = CompiledExpression::compileFormula(QStringLiteral("(t+P)*2.5"));
    QCOMPARE(original.evaluate(1.5, 2.25), 9.375);
    const CompiledExpression copy = original;
    CompiledExpression assigned;
    assigned = copy;
    const CompiledExpression moved = std::move(original);
    for (const CompiledExpression *e : std::initializer_list<const CompiledExpression *>{&copy, &assigned, &moved}) {
        QCOMPARE(e->text(), QStringLiteral("(t+P)*2.5"));
        QCOMPARE(e->evaluate(1.5, 2.25), 9.375);
        QCOMPARE(e->evaluate(4, 6), 25.0);
    }
    const Outcome empty = outcomeOf([] { return CompiledExpression().evaluate(1, 1); });
    QVERIFY(same(empty, textFormula(QString(), 1, 1)));
}

QTEST_APPLESS_MAIN(TestCompiledExpression)
#include "tst_compiledexpression.moc"
