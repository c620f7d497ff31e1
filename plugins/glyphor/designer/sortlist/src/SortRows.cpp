/*
 * Orders the rows of a sortable list. CompareCellTexts picks, for each pair of cell texts, the
 * first rule that both texts pass: 32-bit hexadecimal integers, then decimal numbers with an
 * optional trailing per cent sign, then dates through a reader the caller supplies, then raw
 * bytes. SortRowIndexes quicksorts a vector of row values with any such comparison and passes the
 * comparison row values, never positions, so the caller maps rows to texts. The rule is chosen per
 * pair, so the order need not be transitive, and the sort keeps its scans inside its range and
 * stops even then.
 */
#include "glyphor/sortlist/SortRows.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace glyphor {

// Accepts only a whole text that is one hexadecimal integer: optional leading blanks, one sign,
// and the "0x" prefix that strtoull takes. "-2" wraps to 0xFFFFFFFE, and a magnitude above 32 bits
// saturates at 0xFFFFFFFF whatever the sign.
bool ReadHexCell(const std::string& text, unsigned& value)
{
    const char* s = text.c_str();
    const char* p = s;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The magnitude alone, so that a sign never hides an overflow.
    if (*p == '\0' || *p == '+' || *p == '-' || std::isspace(static_cast<unsigned char>(*p)))
        return false;
    // Cleared so that an ERANGE seen below comes from this call alone.
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(p, &end, 16);
    // Any trailing character refuses the text, e.g. "5 " or "12g", and so does an embedded NUL,
    // which would end the C string early.
    if (end == p || *end != '\0' || text.find('\0') != std::string::npos)
        return false;
    if (errno == ERANGE || magnitude > 0xFFFFFFFFull) {
        value = 0xFFFFFFFFu;
        return true;
    }
    const unsigned v = static_cast<unsigned>(magnitude);
    value = negative ? 0u - v : v;
    return true;
}

// Succeeds when strtod consumes the whole text, or all of it but one trailing "%". "20%" reads 20,
// but "20%%" fails; leading blanks and exponents pass as strtod allows.
bool ReadNumberCell(const std::string& text, double& value)
{
    if (text.find('\0') != std::string::npos)
        return false;
    const char* s = text.c_str();
    char* end = nullptr;
    value = std::strtod(s, &end);
    if (end == s)
        return false;
    return *end == '\0' || std::strcmp(end, "%") == 0;
}

namespace {
// Built on operator< alone and returns -1, 0 or 1; two values neither below the other count as
// equal.
template <class T>
int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
}  // namespace

// Example: "10" against "2.5" fails the hex rule because of the '.', so both read as numbers and
// 10 > 2.5 gives 1. "10" against "20" is decided as hex, 16 < 32, and gives -1.
int CompareCellTexts(const std::string& a, const std::string& b, const DateReader& readDate)
{
    unsigned ua = 0, ub = 0;
    if (ReadHexCell(a, ua) && ReadHexCell(b, ub))
        return Sign(ua, ub);
    double da = 0, db = 0;
    if (ReadNumberCell(a, da) && ReadNumberCell(b, db))
        return Sign(da, db);
    // The reader may be an empty function, so it is tested before it is called.
    if (readDate && readDate(a, da) && readDate(b, db))
        return Sign(da, db);
    // memcmp compares unsigned bytes, so bytes above 0x7F sort after ASCII; on a common prefix the
    // sizes decide and the shorter text comes first.
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return Sign(a.size(), b.size());
}

// Sorts rows[low..high], both ends included, in place; a range not inside the vector is left
// untouched.
void SortRowIndexes(std::vector<long>& rows, long low, long high, bool ascending,
                    const std::function<int(long, long)>& compare)
{
    if (low < 0 || high >= static_cast<long>(rows.size()))
        return;
    while (low < high) {
        // The pivot is a row value, not a position, so the swaps below never change it.
        const long pivot = rows[static_cast<size_t>(low + (high - low) / 2)];
        auto before = [&](long row) {
            const int c = compare(row, pivot);
            return ascending ? c < 0 : c > 0;
        };
        auto after = [&](long row) {
            const int c = compare(row, pivot);
            return ascending ? c > 0 : c < 0;
        };
        long i = low, j = high;
        while (i <= j) {
            // The bound checks keep the scans inside the range even when the comparison claims
            // that every row lies before or after the pivot.
            while (i <= high && before(rows[static_cast<size_t>(i)]))
                ++i;
            while (j >= low && after(rows[static_cast<size_t>(j)]))
                --j;
            // Rows equal to the pivot stop both scans and are swapped, which splits long runs of
            // equal keys. When i meets j, both still step past that row.
            if (i <= j) {
                if (i != j)
                    std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
        // A comparison that answers differently for the same pair could leave a
        // side as large as the whole; stop rather than go round for ever.
        if (j >= high || i <= low)
            return;
        // The smaller side first by recursion, the larger by the loop: the stack stays shallow.
        if (j - low < high - i) {
            if (low < j)
                SortRowIndexes(rows, low, j, ascending, compare);
            low = i;
        } else {
            if (i < high)
                SortRowIndexes(rows, i, high, ascending, compare);
            high = j;
        }
    }
}

}  // namespace glyphor
