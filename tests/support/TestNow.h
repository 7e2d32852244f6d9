#pragma once

namespace kt::test {

// The time that tests of dated records set the clock to: 2023-11-15 06:13:20 in Shanghai.
inline constexpr double kNow = 1'700'000'000;

}  // namespace kt::test
