#pragma once
// What every fuzz target shares: the entry function libFuzzer calls, the check that
// stops the run with a report when a property of the parser does not hold, and the
// input read as text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace Fuzz {

[[noreturn]] inline void fail(const char *file, int line, const char *condition, const QString &detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, qUtf8Printable(detail));
    std::fflush(stderr);
    std::abort();
}

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Consumes the input from the front: small numbers to pick cases, the rest as text.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte()
    {
        if (m_size == 0)
            return 0;
        --m_size;
        return *m_data++;
    }
    // Text up to the next byte 0 (or the end).
    QString field()
    {
        std::size_t n = 0;
        while (n < m_size && m_data[n] != 0)
            ++n;
        const QString s = text(m_data, n);
        const std::size_t used = n < m_size ? n + 1 : n;
        m_data += used;
        m_size -= used;
        return s;
    }
    QByteArray rest()
    {
        const QByteArray b = bytes(m_data, m_size);
        m_data += m_size;
        m_size = 0;
        return b;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};

} // namespace Fuzz

#define FUZZ_CHECK(condition, detail)                                                   \
    do {                                                                                \
        if (!(condition))                                                               \
            ::Fuzz::fail(__FILE__, __LINE__, #condition, (detail));                     \
    } while (0)
