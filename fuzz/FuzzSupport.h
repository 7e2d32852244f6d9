#pragma once

#include "kit/core/Clock.h"
#include "kit/core/Value.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every target shares: the input as bytes and a check that stops the run with a
// finding (libFuzzer keeps the input that broke it).
namespace kt::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char* what, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what);
    std::abort();
}

// A text field as the app keeps it: never longer than any field may be.
inline bool isFieldText(const QString& text)
{
    return !text.isNull() && text.size() <= kit::kMaxTextFieldLength;
}

// A description for a log or a label stays within its cap (and the cut mark).
inline bool isBoundedDescription(const QString& text)
{
    return text.size() <= kit::kDescribeMaxLength + 64;
}

}  // namespace kt::fuzz

#define KT_FUZZ_CHECK(condition)                              \
    do {                                                      \
        if (!(condition))                                     \
            ::kt::fuzz::fail(#condition, __FILE__, __LINE__); \
    } while (false)

// Relative times ("3分钟前", "今天") are read against the clock: a target that reads them
// runs on a fixed one, so that a finding repeats.
#define KT_FUZZ_FIXED_CLOCK()                            \
    extern "C" int LLVMFuzzerInitialize(int*, char***)   \
    {                                                    \
        static kit::VirtualClock clock(1'700'000'000.0); \
        return 0;                                        \
    }
