// POSTNET: tall and short bars, five a digit, with a check digit.
#include "Symbology.h"

namespace barcode {

namespace {

// Each digit has exactly two ones among its five bars.
const char* const kPatterns[10] = {"11000", "00011", "00101", "00110", "01001",
                                   "01010", "01100", "10001", "10010", "10100"};

}  // namespace

bool EncodePostnet(std::string_view data, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    int sum = 0;
    for (char c : data) {
        if (c < '0' || c > '9')
            return false;
        sum += c - '0';
    }
    std::string d(data);
    // The check brings the digit sum up to a multiple of 10. For "55555", the sum is 25, so the
    // check is '5'.
    if (addCheck != 0)
        d += static_cast<char>('0' + (10 - sum % 10) % 10);
    // POSTNET fills bits, one character a bar, not the width string in elements. A full bar ('1')
    // frames the digits at both ends.
    out.bits.assign(1, '1');
    for (char c : d)
        out.bits += kPatterns[c - '0'];
    out.bits += "1";
    out.data = d;
    out.shown = d;
    return true;
}

}  // namespace barcode
