#pragma once

// What every fuzz target shares: a broken invariant stops the run with the reason, so that
// libFuzzer keeps the input that broke it.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, what)                                                                     \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, (what));   \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Fuzz input read as UTF-8 text; invalid sequences become U+FFFD.
inline QString text(const uint8_t *data, size_t size) { return QString::fromUtf8(bytes(data, size)); }

} // namespace fuzz
