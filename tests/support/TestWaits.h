#pragma once

// How long a test waits for something that is bound to happen: an answer over loopback,
// a request the screen sends, a worker's result. A wait ends as soon as its condition
// holds, so only a failing test waits the whole time; the bound is generous because the
// sanitizer build on a machine busy with other builds answers many times slower.
//
// Included by the test registry and the stand-in server header, so every test and test
// environment has it: the QtTest waits that take no time-out use this bound too.
#include <QTest>

namespace kt::test {

inline constexpr int kWaitMs = 60000;

}  // namespace kt::test

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kt::test::kWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kt::test::kWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kt::test::kWaitMs)
