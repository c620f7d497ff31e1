/*
 * Measures timed rounds after one uncounted round, returns their median, and prints the time of 10
 * scales against 1 with their ratio.
 */
#include "BenchRounds.h"

#include <algorithm>
#include <cstdio>
#include <vector>

double MedianOfRounds(int rounds, const std::function<double(int round)>& round)
{
    std::vector<double> times;
    for (int r = -1; r < rounds; ++r) {
        const double ms = round(r);
        if (r >= 0)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    // With 4 times sorted, index 2 (the upper middle) is taken; no counted rounds gives 0.
    return times.empty() ? 0.0 : times[times.size() / 2];
}

void PrintOneAndTen(const std::string& what, int rounds, double one, double ten)
{
    std::printf("%s (median of %d): 1 scale %.1f ms, 10 scales %.1f ms; 10 scales / 1 scale = %.2f "
                "(target 1.5 at most)\n",
                what.c_str(), rounds, one, ten, one > 0 ? ten / one : 0.0);
}
