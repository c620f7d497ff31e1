// EAN-13, EAN-8, UPC-A and UPC-E with their 2- and 5-digit add-ons.
#include "Symbology.h"

namespace barcode {

namespace {

// Left-hand odd set (A), starting with a space; the even set (B) is each
// pattern reversed; the right-hand set is the odd set starting with a bar.
const char* const kOdd[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};
// Each even pattern is the odd pattern reversed, for example "3211" and "1123" for 0.
const char* const kEven[10] = {"1123", "1222", "2212", "1141", "2311", "1321", "4111", "2131", "3121", "2113"};
// EAN-13 parity of digits 2..7 by the first digit ('B' = even).
const char* const kEan13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// UPC-E parity by check digit, number system 0; number system 1 is the inverse.
const char* const kUpcE0Parity[10] = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                      "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};
// EAN-5 parity by its check value.
const char* const kAddOn5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                       "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void Digit(std::string& e, char d, char parity)
{
    // Only the widths are chosen here. Whether a digit starts with a space or a bar depends on the
    // guard before it: after "111" the next element is a space, and after the centre "11111" it is
    // a bar. That is why the right half can reuse the odd set under 'A'.
    e += parity == 'B' ? kEven[d - '0'] : kOdd[d - '0'];
}

// Main digits plus check: with addCheck the check is computed and
// appended; without it the data must already carry it.
bool WithCheck(std::string_view main, std::size_t bodyLength, std::uint8_t addCheck, std::string& full)
{
    if (!AllDigits(main))
        return false;
    if (addCheck != 0) {
        if (main.size() != bodyLength)
            return false;
        full.assign(main);
        full += EanCheckDigit(main);
    } else {
        if (main.size() != bodyLength + 1)
            return false;
        full.assign(main);
    }
    return true;
}

int Count(const std::string& e)
{
    // Marks are element counts, so each mark is the index of the next element in out.elements.
    return static_cast<int>(e.size());
}

bool Finish(std::string_view addOn, const std::string& full, Encoded& out)
{
    // marks[6] and marks[7] bracket the add-on. Without one, both equal the end of the main
    // symbol.
    out.marks[6] = out.marks[7] = Count(out.elements);
    out.data = full;
    out.shown = full;
    if (!addOn.empty()) {
        // A single element of width 9 is the gap, so the add-on's start "112" begins with a bar.
        out.elements += '9';  // gap of nine modules
        out.marks[6] = Count(out.elements);
        if (!AppendEanAddOn(addOn, out.elements))
            return false;
        out.marks[7] = Count(out.elements);
        // data separates the add-on with a space, but shown joins it straight on.
        out.data += ' ';
        out.data += addOn;
        out.shown += addOn;
    }
    out.hasMarks = true;
    return true;
}

}  // namespace

// Weights alternate 3 and 1 from the rightmost digit, since 4 − 3 = 1 and 4 − 1 = 3. For
// "9638507": 7·3 + 0 + 5·3 + 8 + 3·3 + 6 + 9·3 = 86, and (10 − 6) % 10 gives '4'.
char EanCheckDigit(std::string_view digits)
{
    int sum = 0, weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool AppendEanAddOn(std::string_view addOn, std::string& e)
{
    // Only 2 or 5 digits are accepted. For any other length, e must not be used, since Finish has
    // already appended the gap.
    if (!AllDigits(addOn) || (addOn.size() != 2 && addOn.size() != 5))
        return false;
    const char* parity;
    char two[3] = {};
    if (addOn.size() == 2) {
        static const char* const kTwo[4] = {"AA", "AB", "BA", "BB"};
        // Two digits take their parity from the value mod 4, so "12" gives 12 % 4 = 0 and "AA".
        int value = (addOn[0] - '0') * 10 + (addOn[1] - '0');
        two[0] = kTwo[value % 4][0];
        two[1] = kTwo[value % 4][1];
        parity = two;
    } else {
        // For "52495": 3·(5 + 4 + 5) + 9·(2 + 9) = 141, and 141 % 10 = 1 selects "BABAA".
        int v = 3 * ((addOn[0] - '0') + (addOn[2] - '0') + (addOn[4] - '0')) + 9 * ((addOn[1] - '0') + (addOn[3] - '0'));
        parity = kAddOn5Parity[v % 10];
    }
    e += "112";
    for (std::size_t i = 0; i < addOn.size(); ++i) {
        if (i > 0)
            e += "11";
        Digit(e, addOn[i], parity[i]);
    }
    return true;
}

bool EncodeEan13(std::string_view main, std::string_view addOn, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    std::string full;
    if (!WithCheck(main, 12, addCheck, full))
        return false;
    std::string& e = out.elements;
    e = "111";
    // marks[1] is after the left guard, [2] after the left half, [3] after the centre guard, [4]
    // after the right half and [5] after the end guard.
    out.marks[1] = Count(e);
    // The first digit is not drawn. It only picks the parity of the next six digits.
    const char* parity = kEan13Parity[full[0] - '0'];
    for (int i = 1; i <= 6; ++i)
        Digit(e, full[i], parity[i - 1]);
    out.marks[2] = Count(e);
    e += "11111";
    out.marks[3] = Count(e);
    for (int i = 7; i <= 12; ++i)
        Digit(e, full[i], 'A');
    out.marks[4] = Count(e);
    e += "111";
    out.marks[5] = Count(e);
    return Finish(addOn, full, out);
}

bool EncodeEan8(std::string_view main, std::string_view addOn, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    std::string full;
    if (!WithCheck(main, 7, addCheck, full))
        return false;
    std::string& e = out.elements;
    e = "111";
    out.marks[1] = Count(e);
    for (int i = 0; i < 4; ++i)
        Digit(e, full[i], 'A');
    out.marks[2] = Count(e);
    e += "11111";
    out.marks[3] = Count(e);
    for (int i = 4; i < 8; ++i)
        Digit(e, full[i], 'A');
    out.marks[4] = Count(e);
    e += "111";
    out.marks[5] = Count(e);
    return Finish(addOn, full, out);
}

bool EncodeUpcA(std::string_view main, std::string_view addOn, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    std::string full;
    if (!WithCheck(main, 11, addCheck, full))
        return false;
    std::string& e = out.elements;
    e = "111";
    Digit(e, full[0], 'A');
    // marks[1] comes after the first digit, so that digit lies inside the range the guards' long
    // bars cover.
    out.marks[1] = Count(e);  // the first digit keeps long bars
    for (int i = 1; i < 6; ++i)
        Digit(e, full[i], 'A');
    out.marks[2] = Count(e);
    e += "11111";
    out.marks[3] = Count(e);
    for (int i = 6; i < 11; ++i)
        Digit(e, full[i], 'A');
    out.marks[4] = Count(e);  // the check digit keeps long bars
    Digit(e, full[11], 'A');
    e += "111";
    out.marks[5] = Count(e);
    return Finish(addOn, full, out);
}

// Returns an empty string unless d is six digits. For "654321" with number system 0, the last
// digit 1 selects the first case, giving "0" + "65" + "1" + "0000" + "432" = "06510000432", from
// which the check is computed.
std::string ExpandUpcE(std::string_view d, int numberSystem)
{
    if (d.size() != 6 || !AllDigits(d))
        return {};
    std::string x(1, static_cast<char>('0' + numberSystem));
    switch (d[5]) {
    case '0': case '1': case '2':
        x += d.substr(0, 2);
        x += d[5];
        x += "0000";
        x += d.substr(2, 3);
        break;
    case '3':
        x += d.substr(0, 3);
        x += "00000";
        x += d.substr(3, 2);
        break;
    case '4':
        x += d.substr(0, 4);
        x += "00000";
        x += d[4];
        break;
    default:
        x += d.substr(0, 5);
        x += "0000";
        x += d[5];
        break;
    }
    return x;
}

bool EncodeUpcE(std::string_view main, std::string_view addOn, int numberSystem, std::uint8_t addCheck,
                Encoded& out)
{
    out = Encoded{};
    // Six digits when the check is computed, or seven when the data carries it as its last digit.
    if (!AllDigits(main) || main.size() != (addCheck != 0 ? 6u : 7u))
        return false;
    std::string expanded = ExpandUpcE(main.substr(0, 6), numberSystem);
    if (expanded.empty())
        return false;
    char check = addCheck != 0 ? EanCheckDigit(expanded) : main[6];
    std::string full(main.substr(0, 6));
    full += check;
    std::string& e = out.elements;
    e = "111";
    out.marks[1] = Count(e);
    // The check digit is not drawn. It is carried only by the parity of the six digits, and number
    // system 1 swaps every 'A' and 'B'.
    const char* parity = kUpcE0Parity[check - '0'];
    for (int i = 0; i < 6; ++i) {
        char p = parity[i];
        if (numberSystem == 1)
            p = p == 'A' ? 'B' : 'A';
        Digit(e, full[i], p);
    }
    out.marks[2] = Count(e);
    // A six-element end guard follows the only half. Marks 3, 4 and 5 coincide because there is no
    // centre guard and no right half.
    e += "111111";
    out.marks[3] = out.marks[4] = out.marks[5] = Count(e);
    return Finish(addOn, full, out);
}

}  // namespace barcode
