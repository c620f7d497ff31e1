// How much slower than a quiet machine the tests run here: every limit a test waits within is
// a quiet machine's limit times this factor. The sandbox that starts each test sets
// MORVANE_TIME_FACTOR (from the machine's load unless the caller chose it); a test program run
// by hand without it waits as on a quiet machine. A limit only bounds a wait for a state: a
// test that passes takes no longer for it.
#pragma once

#include <chrono>
#include <cstdlib>

namespace test_time {

inline double Factor()
{
    static const double factor = [] {
        const char* given = std::getenv("MORVANE_TIME_FACTOR");
        const double f = given != nullptr ? std::atof(given) : 1.0;
        return f >= 1.0 ? (f <= 20.0 ? f : 20.0) : 1.0;
    }();
    return factor;
}

template <class Rep, class Period>
std::chrono::milliseconds Scaled(std::chrono::duration<Rep, Period> limit)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    return std::chrono::milliseconds(static_cast<long long>(static_cast<double>(ms) * Factor()));
}
inline int ScaledMs(int milliseconds)
{
    return static_cast<int>(static_cast<double>(milliseconds) * Factor());
}

}  // namespace test_time
