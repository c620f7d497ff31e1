// MSI (modified Plessey) with its mod-10 and mod-11 check digits.
#include "Symbology.h"

namespace barcode {

namespace {

// Doubles every other digit, starting with the rightmost, and adds the digits of each product. For
// "1234": 8 + 3 + 4 + 1 = 16, so the check is '4'.
char Mod10(const std::string& d)
{
    int sum = 0;
    bool doubled = true;  // the rightmost digit is doubled
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        int v = *it - '0';
        if (doubled) {
            v *= 2;
            v = v / 10 + v % 10;
        }
        sum += v;
        doubled = !doubled;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Weights cycle 2 to 7 from the right. For "1234": 4·2 + 3·3 + 2·4 + 1·5 = 30, 30 % 11 = 8 and 11
// − 8 = 3 give '3'. The final % 10 keeps the result a digit when the remainder is 0.
char Mod11(const std::string& d)
{
    int sum = 0, w = 2;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        sum += (*it - '0') * w;
        w = w == 7 ? 2 : w + 1;
    }
    return static_cast<char>('0' + (11 - sum % 11) % 10);
}

}  // namespace

bool EncodeMsi(std::string_view data, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    for (char c : data)
        if (c < '0' || c > '9')
            return false;
    std::string d(data);
    // The check digits by setting: 1 mod 10, 2 mod 11, 3 10+10, 4 11+10, 5 10+11, 6 11+11.
    switch (addCheck) {
    case 0: break;
    case 1: d += Mod10(d); break;
    case 2: d += Mod11(d); break;
    // The second check digit is computed over the data with the first check already appended.
    case 3: d += Mod10(d); d += Mod10(d); break;
    case 4: d += Mod11(d); d += Mod10(d); break;
    case 5: d += Mod10(d); d += Mod11(d); break;
    // Setting 6 and every value above it take two mod-11 digits.
    default: d += Mod11(d); d += Mod11(d); break;
    }
    std::string& e = out.elements;
    e = "31";
    for (char c : d) {
        int v = c - '0';
        // Four bits a digit, most significant first: "31" for a one and "13" for a zero, framed by
        // the "31" start and the "131" stop.
        for (int bit = 3; bit >= 0; --bit)
            e += (v >> bit) & 1 ? "31" : "13";
    }
    e += "131";
    out.data = d;
    out.shown = d;
    return true;
}

}  // namespace barcode
