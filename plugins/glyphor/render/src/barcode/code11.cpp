// Code 11 with its C and K check characters.
#include "Symbology.h"

namespace barcode {

namespace {

// Digits 0..9 and "-" (value 10); narrow "1", wide "3", bar first.
const char* const kPatterns[11] = {"11113", "31113", "13113", "33111", "11313", "31311",
                                   "13311", "11133", "31131", "31111", "11311"};
const char* const kStartStop = "11331";

int ValueOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return c == '-' ? 10 : -1;
}

// Weights run 1, 2, .. maxWeight from the rightmost character, then wrap to 1, and the result is
// the sum mod 11, with 10 written as '-'. For example, "12" gives 2*1 + 1*2 = 4, so '4'. The text
// must be valid already, since a -1 value would enter the sum.
char CheckOf(const std::string& text, int maxWeight)
{
    int sum = 0, w = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sum += w * ValueOf(*it);
        w = w == maxWeight ? 1 : w + 1;
    }
    int v = sum % 11;
    return v == 10 ? '-' : static_cast<char>('0' + v);
}

}  // namespace

bool EncodeCode11(std::string_view data, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    for (char c : data)
        if (ValueOf(c) < 0)
            return false;
    std::string text(data);
    // addCheck 1 adds C only, and 2 or more adds C then K. K is computed over the data plus C, so
    // this order is required.
    if (addCheck >= 1)
        text += CheckOf(text, 10);
    if (addCheck >= 2)
        text += CheckOf(text, 9);
    std::string& e = out.elements;
    e = kStartStop;
    // Each character, and the start pattern, is followed by a narrow space, so the last '1'
    // separates the data from the stop pattern.
    e += '1';
    for (char c : text) {
        e += kPatterns[ValueOf(c)];
        e += '1';
    }
    e += kStartStop;
    out.data = text;
    out.shown = text;
    return true;
}

}  // namespace barcode
