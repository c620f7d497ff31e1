// Code 93 and its full-ASCII form.
#include "Symbology.h"

#include <cstring>

namespace barcode {

namespace {

// Values 0 to 42 are indices in this string. kPatterns has four more entries, 43 to 46, for the
// shift symbols named below.
const char kSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
const char* const kPatterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};
// These shift values index kPatterns directly, the same as character values do.
constexpr int kShiftDollar = 43, kShiftPercent = 44, kShiftSlash = 45, kShiftPlus = 46;
// The same pattern serves as start and stop. The encoder adds one more narrow bar after the
// closing one.
const char* const kStartStop = "111141";

int ValueOf(char c)
{
    // As in ValueOf for Code 39: without this, strchr would match the terminator and return 43,
    // which is the '$' shift value.
    if (c == 0)
        return -1;
    const char* p = std::strchr(kSet, c);
    return p ? static_cast<int>(p - kSet) : -1;
}

// The published full-ASCII pair (or single value) of an ASCII character.
void FullAscii(unsigned char c, std::string& values)
{
    // Stores symbol values, not characters: the shift value and then the letter's value from kSet.
    auto pair = [&](int shift, char letter) {
        values += static_cast<char>(shift);
        values += static_cast<char>(ValueOf(letter));
    };
    if (c == 0)
        pair(kShiftPercent, 'U');
    else if (c <= 26)
        pair(kShiftDollar, static_cast<char>('A' + c - 1));
    else if (c <= 31)
        pair(kShiftPercent, static_cast<char>('A' + c - 27));
    else if (ValueOf(static_cast<char>(c)) >= 0)
        values += static_cast<char>(ValueOf(static_cast<char>(c)));  // the Code 93 set, "$%/+" included
    else if (c >= '!' && c <= ',')
        pair(kShiftSlash, static_cast<char>('A' + c - '!'));
    else if (c == ':')
        pair(kShiftSlash, 'Z');
    else if (c >= ';' && c <= '?')
        pair(kShiftPercent, static_cast<char>('F' + c - ';'));
    else if (c == '@')
        pair(kShiftPercent, 'V');
    else if (c >= '[' && c <= '_')
        pair(kShiftPercent, static_cast<char>('K' + c - '['));
    else if (c == '`')
        pair(kShiftPercent, 'W');
    else if (c >= 'a' && c <= 'z')
        pair(kShiftPlus, static_cast<char>('A' + c - 'a'));
    else if (c >= '{' && c <= '~')
        pair(kShiftPercent, static_cast<char>('P' + c - '{'));
    else
        pair(kShiftPercent, 'T');  // DEL
}

// Weights run 1, 2, 3 and so on from the rightmost value and go back to 1 after maxWeight. For the
// values 10, 11 with maxWeight 20, the sum is 11·1 + 10·2 = 31, giving 31 % 47 = 31.
int Weighted(const std::string& values, int maxWeight)
{
    int sum = 0, w = 1;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        sum += w * static_cast<unsigned char>(*it);
        w = w == maxWeight ? 1 : w + 1;
    }
    return sum % 47;
}

}  // namespace

// Turns the caret escapes into raw ASCII for both full-ASCII encoders. "^0" gives '^' and "^5"
// gives DEL. "^" followed by a byte from 64 to 95 gives that byte minus 64, so "^I" is tab and
// "^@" is NUL. Any other follower fails, as does any unescaped byte outside 32 to 126.
bool ResolveAsciiEscapes(std::string_view d, std::string& ascii)
{
    ascii.clear();
    for (std::size_t i = 0; i < d.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(d[i]);
        if (c == '^') {
            // A caret as the last byte has nothing to escape, so the data is rejected.
            if (i + 1 >= d.size())
                return false;
            unsigned char x = static_cast<unsigned char>(d[++i]);
            if (x == '0')
                ascii += '^';
            else if (x == '5')
                ascii += '\x7F';
            else if (x >= 64 && x <= 95)
                ascii += static_cast<char>(x - 64);
            else
                return false;
            continue;
        }
        if (c < ' ' || c > '~')
            return false;
        ascii += static_cast<char>(c);
    }
    return true;
}

bool EncodeCode93(std::string_view data, bool fullAscii, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    std::string values;
    if (fullAscii) {
        std::string ascii;
        if (!ResolveAsciiEscapes(data, ascii))
            return false;
        for (char c : ascii)
            FullAscii(static_cast<unsigned char>(c), values);
    } else {
        for (char c : data) {
            int v = ValueOf(c);
            if (v < 0)
                return false;
            values += static_cast<char>(v);
        }
    }
    if (addCheck != 0) {
        // The first check (weights up to 20) is appended before the second (weights up to 15) is
        // computed. That way the second check covers the data and the first check, so these two
        // lines must stay in this order.
        values += static_cast<char>(Weighted(values, 20));
        values += static_cast<char>(Weighted(values, 15));
    }
    // Each value adds six element widths. The values are always below 47, so the kPatterns index
    // stays in range.
    out.elements = kStartStop;
    for (char v : values)
        out.elements += kPatterns[static_cast<unsigned char>(v)];
    out.elements += kStartStop;
    out.elements += '1';  // the final bar
    // data and shown both keep the input as typed, without the two check values.
    out.data.assign(data);
    out.shown.assign(data);
    return true;
}

}  // namespace barcode
