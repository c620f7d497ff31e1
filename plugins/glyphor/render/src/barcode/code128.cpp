// Code 128 in sets A, B and C, and the mixed form with escapes.
#include "Symbology.h"

namespace barcode {

namespace {

// Indexed by symbol value 0..105. Entry 106 is the stop pattern, the only one with seven elements,
// so it ends on a bar.
const char* const kPatterns[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

constexpr int kShift = 98, kCodeC = 99, kCodeB = 100, kCodeA = 101, kFnc1 = 102;
constexpr int kStartA = 103, kStartB = 104, kStartC = 105;
// The values are built into a buffer of 50, start and check included.
constexpr std::size_t kMaxValues = 50;

enum Set { A, B, C };

// One character or escape of set A or B at `pos`; -1 when refused.
int ValueAB(std::string_view d, std::size_t& pos, Set set)
{
    // A plain character's value is its code minus 32, so 'A' (65) is 33. Set A takes space.._
    // (0..63) and set B takes space..~ (0..94).
    unsigned char c = static_cast<unsigned char>(d[pos++]);
    if (c != '^') {
        if (set == A)
            return c >= ' ' && c <= '_' ? c - 32 : -1;
        return c >= ' ' && c <= '~' ? c - 32 : -1;
    }
    // A lone '^' at the end of the text is refused.
    if (pos >= d.size())
        return -1;
    unsigned char x = static_cast<unsigned char>(d[pos++]);
    switch (x) {
    case '0': return '^' - 32;
    case '1': return kFnc1;
    // "^2" and "^3" give the same values in both sets. FNC4 is value 101 in set A and 100 in set
    // B, and "^5" (DEL, 95) exists only in set B.
    case '2': return 97;
    case '3': return 96;
    case '4': return set == A ? 101 : 100;  // FNC4
    case '5': return set == B ? 95 : -1;
    default: break;
    }
    // In set A, "^" with '@'..'_' gives values 64..95, the controls NUL..US; for example "^A"
    // gives 65.
    if (set == A && x >= 64 && x <= 95)
        return x;  // NUL..US
    return -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A run of set C digits, paired, with a leading "0" for an odd count.
bool AppendPairs(std::string_view digits, std::string& values)
{
    std::string d;
    // An odd run gets a leading zero, so "123" becomes "0123" and gives values 1 and 23. An empty
    // run adds nothing and succeeds.
    if (digits.size() % 2)
        d = "0";
    d += digits;
    for (std::size_t i = 0; i < d.size(); i += 2) {
        if (!IsDigit(d[i]) || !IsDigit(d[i + 1]))
            return false;
        values += static_cast<char>((d[i] - '0') * 10 + (d[i + 1] - '0'));
    }
    return true;
}

bool Mixed(std::string_view d, std::string& values)
{
    // Mixed text must start with "^6", "^7" or "^8", which choose start code A, B or C.
    if (d.size() < 2 || d[0] != '^')
        return false;
    Set set;
    switch (d[1]) {
    case '6': set = A; values += static_cast<char>(kStartA); break;
    case '7': set = B; values += static_cast<char>(kStartB); break;
    case '8': set = C; values += static_cast<char>(kStartC); break;
    default: return false;
    }
    std::size_t pos = 2;
    while (pos < d.size()) {
        // A set switch or a shift ends the segment.
        if (d[pos] == '^' && pos + 1 < d.size() && d[pos + 1] >= ':' && d[pos + 1] <= '=') {
            char x = d[pos + 1];
            pos += 2;
            if (x == '=') {
                if (set == C || pos >= d.size())
                    return false;  // SHIFT needs set A or B and a character after it
                values += static_cast<char>(kShift);
                // SHIFT reads one character with the other of sets A and B; the set itself does
                // not change.
                int v = ValueAB(d, pos, set == A ? B : A);
                if (v < 0)
                    return false;
                values += static_cast<char>(v);
                continue;
            }
            Set to = x == ':' ? A : x == ';' ? B : C;
            // A switch to the current set would be read as FNC4 or digits:
            // it emits nothing.
            if (to != set)
                values += static_cast<char>(to == A ? kCodeA : to == B ? kCodeB : kCodeC);
            set = to;
            continue;
        }
        if (set == C) {
            // A set C run ends at the next '^'. Each run is padded to an even count on its own.
            std::size_t end = pos;
            while (end < d.size() && d[end] != '^')
                ++end;
            if (end == pos)
                return false;  // set C takes digits and the set switches only
            if (!AppendPairs(d.substr(pos, end - pos), values))
                return false;
            pos = end;
            continue;
        }
        int v = ValueAB(d, pos, set);
        if (v < 0)
            return false;
        values += static_cast<char>(v);
    }
    return true;
}

}  // namespace

bool Code128Values(std::string_view d, int type, std::string& values)
{
    // Cleared first, so on failure the caller's buffer holds only a partial value list.
    values.clear();
    if (d.empty())
        return false;
    switch (type) {
    case CODE128A:
    case CODE128B: {
        Set set = type == CODE128A ? A : B;
        values += static_cast<char>(set == A ? kStartA : kStartB);
        std::size_t pos = 0;
        while (pos < d.size()) {
            int v = ValueAB(d, pos, set);
            if (v < 0)
                return false;
            values += static_cast<char>(v);
        }
        return true;
    }
    case CODE128C:
        values += static_cast<char>(kStartC);
        // Set C reads the whole text as digit pairs, with no escapes.
        return AppendPairs(d, values);
    case CODE128X:
        return Mixed(d, values);
    default:
        return false;
    }
}

bool EncodeCode128(std::string_view data, int type, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    std::string values;
    if (!Code128Values(data, type, values))
        return false;
    if (addCheck == 1) {
        // The start value has weight 1 and each later value has its position as weight, mod 103.
        // For example, start B (104) and then 'A' (33) gives 137 % 103 = 34.
        int sum = static_cast<unsigned char>(values[0]);
        for (std::size_t i = 1; i < values.size(); ++i)
            sum += static_cast<int>(i) * static_cast<unsigned char>(values[i]);
        values += static_cast<char>(sum % 103);
    }
    // The check is already appended, so the limit counts it.
    if (values.size() > kMaxValues)
        return false;
    for (char v : values)
        out.elements += kPatterns[static_cast<unsigned char>(v)];
    // Patterns need no separators: each six-element pattern ends in a space, and the stop ends in
    // a bar.
    out.elements += kPatterns[106];
    // The check value is not added to data here.
    out.data.assign(data);
    if (type == CODE128C) {
        // For set C, the shown text repeats the leading zero that AppendPairs adds for an odd
        // count.
        out.shown = data.size() % 2 ? "0" : "";
        out.shown += data;
    } else {
        out.shown.assign(data);
    }
    return true;
}

}  // namespace barcode
