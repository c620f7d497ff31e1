// The order of the sortable list: how two cell texts compare, and the quicksort
// that orders rows by it. The rule is chosen for each compared pair, so the
// comparison is no strict weak order; the sort keeps its indices in bounds
// whatever the comparison says.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace glyphor {

// Reads a text as a date and time; true when the whole text is one.
using DateReader = std::function<bool(const std::string& text, double& when)>;

// -1, 0 or 1: both hexadecimal integers (unsigned 32-bit), else both numbers
// (nothing or a single "%" after them), else both dates, else bytes as unsigned.
int CompareCellTexts(const std::string& a, const std::string& b, const DateReader& readDate = {});

// The text as the C library's unsigned base-16 conversion reads it, cut to 32 bits
// as a 32-bit conversion saturates; false when the text is not wholly that number.
bool ReadHexCell(const std::string& text, unsigned& value);
// The text as a floating-point number with nothing, or one "%", after it.
bool ReadNumberCell(const std::string& text, double& value);

// Sorts rows[low..high] (positions in rows) by compare(rowA, rowB), ascending or
// descending: a quicksort on the middle element.
void SortRowIndexes(std::vector<long>& rows, long low, long high, bool ascending,
                    const std::function<int(long, long)>& compare);

}  // namespace glyphor
