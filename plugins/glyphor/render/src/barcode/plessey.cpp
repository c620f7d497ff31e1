// Plessey with its CRC check of eight bits.
#include "Symbology.h"

#include <vector>

namespace barcode {

namespace {

// Only digits and uppercase 'A' to 'F' are accepted. Lowercase letters are rejected.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void Digit(std::string& e, int v)
{
    // Plessey sends bits least significant first, the reverse of MSI's order.
    for (int bit = 0; bit < 4; ++bit)
        e += (v >> bit) & 1 ? "31" : "13";
}

}  // namespace

bool EncodePlessey(std::string_view data, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    std::vector<int> values;
    for (char c : data) {
        int v = HexValue(c);
        if (v < 0)
            return false;
        values.push_back(v);
    }
    std::string text(data);
    if (addCheck != 0) {
        // Data bits, least significant first, and eight zero bits, divided
        // by x^8 + x^7 + x^6 + x^5 + x^3 + 1.
        static const int kGenerator[9] = {1, 1, 1, 1, 0, 1, 0, 0, 1};
        std::vector<int> bits;
        for (int v : values)
            for (int bit = 0; bit < 4; ++bit)
                bits.push_back((v >> bit) & 1);
        std::size_t n = bits.size();
        bits.resize(n + 8, 0);
        // Long division over GF(2) in place: wherever a one bit remains, the generator is XORed in
        // starting at that bit. When the loop ends, the eight appended bits hold the remainder,
        // and the data bits are all zero.
        for (std::size_t i = 0; i < n; ++i)
            if (bits[i])
                for (int j = 0; j < 9; ++j)
                    bits[i + j] ^= kGenerator[j];
        // The remainder splits into two hex digits, read least significant bit first. They are
        // appended to the values and, as uppercase hex, to the text.
        for (int k = 0; k < 2; ++k) {
            int v = 0;
            for (int bit = 0; bit < 4; ++bit)
                v |= bits[n + 4 * k + bit] << bit;
            values.push_back(v);
            text += "0123456789ABCDEF"[v];
        }
    }
    std::string& e = out.elements;
    // Fixed start and stop patterns frame the digits.
    e = "31311331";
    for (int v : values)
        Digit(e, v);
    e += "331311313";
    out.data = text;
    out.shown = text;
    return true;
}

}  // namespace barcode
