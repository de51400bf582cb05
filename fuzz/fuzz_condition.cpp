// The P–t conditions of formulas. Input: two bytes choosing P and t, then the condition
// as UTF-8. Checked: a condition read once holds exactly where the condition read each
// time does (or both fail with the same message), and a period is finite or an error.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "formulas/Conditions.h"

#include <cmath>

namespace {
const double kValues[] = {1, 2, 3, 5, 10, 20, 50, 100, 0.5, 0.25, 0.001, 120, 1.5, 2.75, 30, 45, 60, 180, 1440, 0};

template <typename F>
QString attempt(F &&f, bool &value)
{
    try {
        value = f();
        return {};
    } catch (const CoreError &e) {
        FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("an error without a message"));
        return e.message();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Fuzz::Input in(data, size);
    constexpr std::size_t n = sizeof kValues / sizeof kValues[0];
    const double P = kValues[in.byte() % n];
    const double t = kValues[in.byte() % n];
    const QString condition = QString::fromUtf8(in.rest());

    bool once = false, each = false;
    const QString onceError = attempt([&] { return ParsedCondition::parse(condition).holds(P, t); }, once);
    const QString eachError = attempt([&] { return ConditionHolds(condition, P, t); }, each);
    const QString where = QStringLiteral("“%1” P=%2 t=%3").arg(condition, NumberText::G(P), NumberText::G(t));
    FUZZ_CHECK(onceError == eachError, where + QStringLiteral(": ") + onceError + QStringLiteral(" / ") + eachError);
    FUZZ_CHECK(!onceError.isEmpty() || once == each, where);
    if (condition.isEmpty())
        FUZZ_CHECK(onceError.isEmpty() && once, QStringLiteral("the empty condition must hold"));

    try {
        const double period = ConditionPeriod(condition);
        FUZZ_CHECK(std::isfinite(period), where + QStringLiteral(": period ") + QString::number(period));
    } catch (const CoreError &) {
    }
    return 0;
}
