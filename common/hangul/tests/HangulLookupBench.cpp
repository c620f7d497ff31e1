// Compares the indexed code lookup with a linear search of the same table, over every
// syllable code of both sides, and prints the speed-up measured in this run.
#include "common/hangul/HangulText.h"

#include <chrono>
#include <cstdio>

namespace {

int LinearFind(std::uint16_t code, bool scaleSide)
{
    for (int i = 0; i < hangul::kSyllableCount; ++i)
        if ((scaleSide ? hangul::kCodeTable[i].scale : hangul::kCodeTable[i].pc) == code)
            return i;
    return -1;
}

template <typename Find>
double NanosecondsPerLookup(Find find, int rounds, long long& checksum)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < hangul::kSyllableCount; ++i) {
            checksum += find(hangul::kCodeTable[i].pc, false);
            checksum += find(hangul::kCodeTable[i].scale, true);
        }
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (2.0 * hangul::kSyllableCount * rounds);
}

}  // namespace

int main()
{
    long long indexedSum = 0, linearSum = 0;
    const int indexedRounds = 200;
    const int linearRounds = 2;
    const double indexed = NanosecondsPerLookup(
        [](std::uint16_t code, bool scaleSide) {
            return scaleSide ? hangul::FindScaleCode(code) : hangul::FindPcCode(code);
        },
        indexedRounds, indexedSum);
    const double linear = NanosecondsPerLookup(LinearFind, linearRounds, linearSum);

    // Both searches must have found the same entries.
    if (indexedSum / indexedRounds != linearSum / linearRounds) {
        std::printf("indexed and linear lookups disagree\n");
        return 1;
    }
    std::printf("Hangul code lookup over %d codes: indexed %.2f ns, linear search %.1f ns a lookup; speed-up %.0fx\n",
                2 * hangul::kSyllableCount, indexed, linear, indexed > 0 ? linear / indexed : 0.0);
    return 0;
}
