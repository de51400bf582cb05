#include "formulas/CompiledExpression.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "formulas/Evaluator.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define PLUVIX_ZEROUPPER_GNU 1
#elif defined(_MSC_VER) && defined(_M_X64)
#include <immintrin.h>
#include <intrin.h>
#define PLUVIX_ZEROUPPER_MSVC 1
#endif

namespace {

// String work (formatting a number, hashing, wide string routines) may leave the upper
// halves of the vector registers in use; on some processors the scalar arithmetic of
// pow and log that follows then runs several times slower. Clearing them after the
// slow paths keeps the arithmetic of later evaluations at full speed.
#if defined(PLUVIX_ZEROUPPER_GNU)
__attribute__((target("avx"))) void zeroUpperAvx() { _mm256_zeroupper(); }
bool hasAvx()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}
#elif defined(PLUVIX_ZEROUPPER_MSVC)
void zeroUpperAvx() { _mm256_zeroupper(); }
bool hasAvx()
{
    int info[4] = {};
    __cpuid(info, 1);
    const bool osSaves = (info[2] & (1 << 27)) != 0;
    const bool avx = (info[2] & (1 << 28)) != 0;
    return osSaves && avx && (_xgetbv(0) & 6) == 6;
}
#endif

void clearUpperVectorState()
{
#if defined(PLUVIX_ZEROUPPER_GNU) || defined(PLUVIX_ZEROUPPER_MSVC)
    static const bool avx = hasAvx();
    if (avx)
        zeroUpperAvx();
#endif
}

struct ClearUpperOnExit {
    ~ClearUpperOnExit() { clearUpperVectorState(); }
};

enum class Kind : std::uint8_t {
    Formula,   // t then P written in
    Parameter, // upper-cased, logarithms rewritten, P then T written in
};

// The program is register code: registers 0 and 1 hold P and t as the text reads them,
// then one register per place of the evaluator's operand stack. An operand names a
// register or, with NumberBit, one of the numbers and constants of the text. An operator
// reads two operands and writes the place its left operand had on the stack. Numbers,
// constants, P and t never occupy a stack place, so an instruction is run only for what
// can fail or compute: operators, tokens with P or t written into other characters
// (templates), and the first fault met.
enum class Code : std::uint8_t {
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Log,          // logarithm of register b to the base in register a
    LogKnownBase, // the same with a base known when compiling; value is its log
    Template,     // register dst = template a with P and t written in, read as a number
    Fail,         // throw fault a
};

struct Instruction {
    Code code = Code::Fail;
    std::uint32_t dst = 0;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    double value = 0;
};

constexpr std::uint32_t RegisterP = 0;
constexpr std::uint32_t RegisterT = 1;
constexpr std::uint32_t FirstPlace = 2;
constexpr std::uint32_t NumberBit = 0x80000000u; // an operand that is numbers[index]

// The number a slot holds: x written as its general text and read back. A value whose
// text would read differently inside the expression (a sign, an exponent, no number)
// cannot be a slot; the evaluation then goes the text path.
class ReadBack {
public:
    ReadBack() = default;
    ReadBack(const ReadBack &) {} // a copy starts with an empty cache
    ReadBack &operator=(const ReadBack &) { return *this; }

    bool read(double x, double &value) const
    {
        if (std::signbit(x) || !std::isfinite(x))
            return false;
        // A whole number below 10^15 is written with all its digits.
        if (x < 1e15 && double(std::int64_t(x)) == x) {
            value = x;
            return true;
        }
        return cached(x, value);
    }

private:
    // The last value read, kept under a sequence count so that concurrent evaluations
    // see either a whole entry or none.
    static constexpr std::uint64_t NoEntry = 0x7ff8dead0000beefULL;   // a NaN no caller passes
    static constexpr std::uint64_t TextPath = 0x7ff8dead0000cafeULL;  // a NaN no text reads back

    static bool decode(std::uint64_t bits, double &value)
    {
        if (bits == TextPath)
            return false;
        value = std::bit_cast<double>(bits);
        return true;
    }

    bool cached(double x, double &value) const
    {
        const std::uint64_t key = std::bit_cast<std::uint64_t>(x);
        std::uint32_t seq = m_seq.load(std::memory_order_acquire);
        if ((seq & 1) == 0) {
            const std::uint64_t k = m_key.load(std::memory_order_relaxed);
            const std::uint64_t v = m_value.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (k == key && m_seq.load(std::memory_order_relaxed) == seq)
                return decode(v, value);
        }
        std::uint64_t bits = TextPath;
        {
            ClearUpperOnExit clear;
            const QString text = NumberText::G(x);
            if (!text.contains(u'E') && !text.contains(u'e'))
                bits = std::bit_cast<std::uint64_t>(text.toDouble());
        }
        if ((seq & 1) == 0 && m_seq.compare_exchange_strong(seq, seq + 1, std::memory_order_acquire)) {
            m_key.store(key, std::memory_order_relaxed);
            m_value.store(bits, std::memory_order_relaxed);
            m_seq.store(seq + 2, std::memory_order_release);
        }
        return decode(bits, value);
    }

    mutable std::atomic<std::uint32_t> m_seq{0};
    mutable std::atomic<std::uint64_t> m_key{NoEntry};
    mutable std::atomic<std::uint64_t> m_value{0};
};

// Whether the text path's case-insensitive replacement of letter would write into s.
bool writesInto(const QString &s, char letter)
{
    QString probe = s;
    probe.replace(QLatin1Char(letter), QString(), Qt::CaseInsensitive);
    return probe.size() != s.size();
}

} // namespace

struct CompiledExpression::Program {
    QString text;        // as given
    QString read;        // as the evaluator reads it before P and t are written in
    QString refusal;     // set: every evaluation throws this message
    Kind kind = Kind::Formula;
    bool empty = true;   // nothing to read: "无效的表达式"
    bool usesP = false;  // the text has a letter P is written into
    bool usesT = false;
    bool textOnly = false;     // always evaluated through the text
    bool hasValue = false;     // the value is operand result (else 0)
    std::uint32_t result = 0;  // one token: its register; else the last operator's
    std::uint32_t registers = FirstPlace; // P, t and the stack places
    std::vector<double> numbers;
    std::vector<Instruction> code;
    std::vector<QString> templates;
    ReadBack pRead, tRead;

    void compile();
    double evaluate(double P, double t) const;
    double run(double P, double t, double pValue, double tValue) const;
    // r holds the registers.
    double runIn(double *r, double P, double t, double pValue, double tValue) const;
    double templateValue(std::uint32_t index, double P, double t) const;
    QString written(QString expr, double P, double t) const;
    double textPath(double P, double t) const;
};

namespace {
constexpr std::uint32_t LocalRegisters = 48;
}

// P and t written into expr in the text path's order.
QString CompiledExpression::Program::written(QString expr, double P, double t) const
{
    if (kind == Kind::Formula) {
        expr.replace(QLatin1Char('T'), NumberText::G(t), Qt::CaseInsensitive);
        expr.replace(QLatin1Char('P'), NumberText::G(P), Qt::CaseInsensitive);
    } else {
        expr.replace(QLatin1Char('P'), NumberText::G(P), Qt::CaseInsensitive);
        expr.replace(QLatin1Char('T'), NumberText::G(t), Qt::CaseInsensitive);
    }
    return expr;
}

QString CompiledExpression::parameterText(const QString &text)
{
    QString read = text.toUpper();
    read.replace(QStringLiteral("LN"), QStringLiteral("*eg"), Qt::CaseInsensitive);
    read.replace(QStringLiteral("LG"), QStringLiteral("*10g"), Qt::CaseInsensitive);
    return read;
}

void CompiledExpression::Program::compile()
{
    ClearUpperOnExit clear;
    read = text;
    if (kind == Kind::Parameter)
        read = CompiledExpression::parameterText(read);
    usesP = writesInto(read, 'P');
    usesT = writesInto(read, 'T');
    empty = read.isEmpty();
    if (empty)
        return;

    const QStringList tokens = TFormula::ToPostfix(TFormula::WithLeadingZero(read));
    if (std::uint64_t(tokens.size()) >= NumberBit / 2) {
        textOnly = true; // beyond what operands can name
        return;
    }
    const bool single = tokens.size() == 1;
    // The evaluator's own reading of the tokens without P or t, done once here.
    static const TFormula evaluator;
    // The operand stack as it will be when the program runs: the register of each value.
    std::vector<std::uint32_t> stack;
    const auto fail = [this](TFormula::Fault fault) { code.push_back({Code::Fail, 0, std::uint32_t(fault), 0, 0}); };
    for (const QString &token : tokens) {
        const auto place = FirstPlace + std::uint32_t(stack.size());
        if (!single && TFormula::IsOperatorToken(token)) {
            if (stack.size() < 2) {
                fail(TFormula::Fault::Unbalanced);
                break; // nothing after a fault runs
            }
            Instruction op;
            op.b = stack.back();
            stack.pop_back();
            op.a = stack.back();
            stack.pop_back();
            op.dst = place - 2;
            switch (token.front().unicode()) {
            case '+': op.code = Code::Add; break;
            case '-': op.code = Code::Subtract; break;
            case '*': op.code = Code::Multiply; break;
            case '/': op.code = Code::Divide; break;
            case '^': op.code = Code::Power; break;
            default:
                op.code = Code::Log;
                if (op.a & NumberBit) {
                    op.code = Code::LogKnownBase;
                    op.value = std::log(numbers[op.a & ~NumberBit]);
                }
                break;
            }
            code.push_back(op);
            stack.push_back(op.dst);
            registers = std::max(registers, op.dst + 1);
            result = op.dst; // the last operator's value
            hasValue = true;
            continue;
        }

        std::uint32_t operand = 0;
        const bool hasT = writesInto(token, 'T');
        const bool hasP = writesInto(token, 'P');
        if ((hasT || hasP) && token.size() == 1) {
            operand = hasT ? RegisterT : RegisterP;
        } else if (hasT || hasP) {
            templates.push_back(token);
            operand = place;
            code.push_back({Code::Template, place, std::uint32_t(templates.size() - 1), 0, 0});
            registers = std::max(registers, place + 1);
        } else {
            double number = 0;
            if (TFormula::IsNumber(token)) {
                try {
                    number = TFormula::NumberValue(token);
                } catch (const CoreError &) {
                    fail(TFormula::Fault::Overflow);
                    break;
                }
            } else {
                const auto it = evaluator.ConstValue.constFind(token);
                if (it == evaluator.ConstValue.constEnd()) {
                    fail(TFormula::Fault::UnknownToken);
                    break;
                }
                number = it.value();
            }
            operand = NumberBit | std::uint32_t(numbers.size());
            numbers.push_back(number);
        }
        stack.push_back(operand);
        if (single) {
            result = operand; // one token is its own value
            hasValue = true;
        }
    }
}

double CompiledExpression::Program::templateValue(std::uint32_t index, double P, double t) const
{
    ClearUpperOnExit clear;
    // Written in, the token holds digits where its letters were: never a constant's name.
    const QString token = written(templates[index], P, t);
    if (!TFormula::IsNumber(token))
        TFormula::Fail(TFormula::Fault::UnknownToken);
    return TFormula::NumberValue(token);
}

double CompiledExpression::Program::run(double P, double t, double pValue, double tValue) const
{
    if (registers <= LocalRegisters) {
        double local[LocalRegisters];
        return runIn(local, P, t, pValue, tValue);
    }
    std::vector<double> many(registers);
    return runIn(many.data(), P, t, pValue, tValue);
}

double CompiledExpression::Program::runIn(double *r, double P, double t, double pValue, double tValue) const
{
    r[RegisterP] = pValue;
    r[RegisterT] = tValue;
    const double *const k = numbers.data();
    const auto at = [r, k](std::uint32_t i) { return i & NumberBit ? k[i & ~NumberBit] : r[i]; };
    for (const Instruction &in : code) {
        switch (in.code) {
        case Code::Add:
            r[in.dst] = TFormula::Add(at(in.a), at(in.b));
            break;
        case Code::Subtract:
            r[in.dst] = TFormula::Subtract(at(in.a), at(in.b));
            break;
        case Code::Multiply:
            r[in.dst] = TFormula::Multiply(at(in.a), at(in.b));
            break;
        case Code::Divide:
            r[in.dst] = TFormula::Divide(at(in.a), at(in.b));
            break;
        case Code::Power:
            r[in.dst] = TFormula::Power(at(in.a), at(in.b));
            break;
        case Code::Log:
            r[in.dst] = TFormula::Logarithm(at(in.a), at(in.b));
            break;
        case Code::LogKnownBase:
            r[in.dst] = TFormula::Logarithm(at(in.a), in.value, at(in.b));
            break;
        case Code::Template:
            r[in.dst] = templateValue(in.a, P, t);
            break;
        case Code::Fail:
            TFormula::Fail(TFormula::Fault(in.a));
        }
    }
    // One token is its own value; otherwise the last operator's, operands left over
    // ignored, and 0 without operators.
    return hasValue ? at(result) : 0;
}

double CompiledExpression::Program::textPath(double P, double t) const
{
    ClearUpperOnExit clear;
    const TFormula evaluator;
    return evaluator.Calc(written(read, P, t));
}

double CompiledExpression::Program::evaluate(double P, double t) const
{
    if (!refusal.isEmpty())
        throw CoreError(refusal);
    if (empty)
        TFormula::Fail(TFormula::Fault::EmptyExpression);
    double pValue = 0;
    double tValue = 0;
    if (textOnly || (usesP && !pRead.read(P, pValue)) || (usesT && !tRead.read(t, tValue)))
        return textPath(P, t);
    return TFormula::Guarded([&] { return run(P, t, pValue, tValue); });
}

CompiledExpression::CompiledExpression()
    : m(std::make_unique<Program>())
{
}

CompiledExpression::~CompiledExpression() = default;

CompiledExpression::CompiledExpression(const CompiledExpression &other)
    : m(other.m ? std::make_unique<Program>(*other.m) : nullptr)
{
}

CompiledExpression &CompiledExpression::operator=(const CompiledExpression &other)
{
    if (this != &other)
        m = other.m ? std::make_unique<Program>(*other.m) : nullptr;
    return *this;
}

CompiledExpression::CompiledExpression(CompiledExpression &&) noexcept = default;
CompiledExpression &CompiledExpression::operator=(CompiledExpression &&) noexcept = default;

CompiledExpression CompiledExpression::compileFormula(const QString &text)
{
    CompiledExpression e;
    e.m->text = text;
    e.m->kind = Kind::Formula;
    e.m->compile();
    return e;
}

CompiledExpression CompiledExpression::compileParameter(const QString &text)
{
    CompiledExpression e;
    e.m->text = text;
    e.m->kind = Kind::Parameter;
    e.m->compile();
    return e;
}

CompiledExpression CompiledExpression::refused(const QString &text, const QString &message)
{
    CompiledExpression e;
    e.m->text = text;
    e.m->refusal = message;
    return e;
}

double CompiledExpression::evaluate(double P, double t) const
{
    if (!m) // moved from: nothing to read
        TFormula::Fail(TFormula::Fault::EmptyExpression);
    return m->evaluate(P, t);
}

const QString &CompiledExpression::text() const
{
    static const QString none;
    return m ? m->text : none;
}
