// The expression evaluator and its compiled form. Input: two bytes choosing P and t,
// then the expression as UTF-8. Checked: every value is finite or a CoreError, and the
// compiled formula and parameter give the text path's value or message exactly.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "formulas/CompiledExpression.h"
#include "formulas/Evaluator.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace {

// P and t come from this table of 24 values, each picked by one input byte modulo 24: a byte of 25
// gives index 1, so 2, and a missing byte reads as 0, so 1.
const double kValues[] = {1, 2, 3, 5, 10, 20, 50, 100, 0.5, 0.25, 0.001, 120, 1.5, 2.75, 33.3333333,
                          1e15, 1e16, 1e-7, -1, 0, 0.1, 7, 1440, 1e300};

// Holds either a value or the message of the CoreError that was thrown instead.
struct Outcome {
    std::optional<double> value;
    QString error;
};

template <typename F>
Outcome outcome(F &&f)
{
    Outcome o;
    try {
        o.value = f();
    } catch (const CoreError &e) {
        o.error = e.message();
    }
    return o;
}

QString describe(const QString &text, double P, double t, const Outcome &a, const Outcome &b)
{
    const auto show = [](const Outcome &o) {
        return o.value ? QString::number(*o.value, 'g', 17) : QStringLiteral("error ") + o.error;
    };
    return QStringLiteral("text “%1” P=%2 t=%3: compiled %4, text path %5")
        .arg(text, NumberText::G(P), NumberText::G(t), show(a), show(b));
}

void same(const QString &text, double P, double t, const Outcome &compiled, const Outcome &reference)
{
    FUZZ_CHECK(!compiled.value || std::isfinite(*compiled.value), describe(text, P, t, compiled, reference));
    FUZZ_CHECK(compiled.value.has_value() == reference.value.has_value(), describe(text, P, t, compiled, reference));
    if (compiled.value) {
        // Values are compared by their bytes, not with ==, so 0.0 and -0.0 count as different and
        // the compiled form must match the text path to the last bit.
        FUZZ_CHECK(std::memcmp(&*compiled.value, &*reference.value, sizeof(double)) == 0,
                   describe(text, P, t, compiled, reference));
    } else {
        FUZZ_CHECK(compiled.error == reference.error, describe(text, P, t, compiled, reference));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::Input in(data, size);
    constexpr std::size_t n = sizeof kValues / sizeof kValues[0];
    const double P = kValues[in.byte() % n];
    const double t = kValues[in.byte() % n];
    const QByteArray raw = in.rest();
    const QString text = QString::fromUtf8(raw);
    const TFormula evaluator;

    // The expression is first evaluated as typed, with P and t left in; it must give a finite
    // value or a CoreError with a message.
    const Outcome plain = outcome([&] { return evaluator.Calc(text); });
    FUZZ_CHECK(!plain.value || std::isfinite(*plain.value), describe(text, P, t, plain, plain));
    FUZZ_CHECK(plain.value || !plain.error.isEmpty(), describe(text, P, t, plain, plain));

    // The formula: t then P written in.
    const Outcome formula = outcome([&] { return CompiledExpression::compileFormula(text).evaluate(P, t); });
    // The reference for the compiled formula is plain text substitution: every T or t, then every
    // P or p, replaced by the number as NumberText::G writes it, and the result evaluated.
    const Outcome formulaText = outcome([&] {
        QString e = text;
        e.replace(QLatin1Char('T'), NumberText::G(t), Qt::CaseInsensitive);
        e.replace(QLatin1Char('P'), NumberText::G(P), Qt::CaseInsensitive);
        return evaluator.Calc(e);
    });
    same(text, P, t, formula, formulaText);

    // The parameter text: upper-cased, logarithms rewritten, P then T written in.
    const Outcome parameter = outcome([&] { return CompiledExpression::compileParameter(text).evaluate(P, t); });
    const Outcome parameterText = outcome([&] {
        // The parameter reference starts from parameterText and writes in P before T, the reverse
        // of the formula path, so each compiled form is held to its own text rewriting.
        QString e = CompiledExpression::parameterText(text);
        e.replace(QLatin1Char('P'), NumberText::G(P), Qt::CaseInsensitive);
        e.replace(QLatin1Char('T'), NumberText::G(t), Qt::CaseInsensitive);
        return evaluator.Calc(e);
    });
    same(text, P, t, parameter, parameterText);
    return 0;
}
