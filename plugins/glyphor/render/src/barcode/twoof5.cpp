// The 2-of-5 family: interleaved, standard (industrial), matrix and IATA.
#include "Symbology.h"

namespace barcode {

namespace {

// Five elements a digit, "0" narrow and "1" wide ("NNWWN" for 0).
const char* const kPatterns[10] = {"00110", "10001", "01001", "11000", "00101",
                                   "10100", "01100", "00011", "10010", "01010"};

bool AllDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Weights 3 and 1 (or 4 and 9) from the rightmost digit.
int WeightedSum(const std::string& d, int rightWeight, int otherWeight)
{
    int sum = 0, w = rightWeight;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        sum += (*it - '0') * w;
        w = w == rightWeight ? otherWeight : rightWeight;
    }
    return sum;
}

char CheckDigit(int type, const std::string& d, std::uint8_t addCheck)
{
    if (type == I2OF5 && addCheck == 2)
        return static_cast<char>('0' + (10 - WeightedSum(d, 4, 9) % 10) % 10);
    if (type == I2OF5 && addCheck != 3)
        return static_cast<char>('0' + (10 - WeightedSum(d, 3, 1) % 10) % 10);
    return static_cast<char>('0' + WeightedSum(d, 3, 1) % 10);
}

// A bar only, followed by the narrow space.
void Bar(std::string& e, char wide)
{
    e += wide == '1' ? '3' : '1';
    e += '2';
}

}  // namespace

bool EncodeTwoOfFive(std::string_view data, int type, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (!AllDigits(data) || type < I2OF5 || type > IATA2OF5)
        return false;
    std::string d(data);
    if (addCheck != 0)
        d += CheckDigit(type, d, addCheck);
    out.data = d;
    std::string& e = out.elements;
    switch (type) {
    case I2OF5:
        // Digits go in pairs: an odd count is encoded (and shown) with a
        // leading "0" that the data does not get.
        if (d.size() % 2)
            d.insert(d.begin(), '0');
        e = "1212";
        for (std::size_t i = 0; i < d.size(); i += 2) {
            const char* bars = kPatterns[d[i] - '0'];
            const char* spaces = kPatterns[d[i + 1] - '0'];
            for (int k = 0; k < 5; ++k) {
                e += bars[k] == '1' ? '3' : '1';
                e += spaces[k] == '1' ? '4' : '2';
            }
        }
        e += "3212";
        break;
    case S2OF5:
        for (char w : {'1', '1', '0'})
            Bar(e, w);
        for (char c : d)
            for (int k = 0; k < 5; ++k)
                Bar(e, kPatterns[c - '0'][k]);
        for (char w : {'1', '0', '1'})
            Bar(e, w);
        break;
    case M2OF5:
        e = "311111";
        for (char c : d) {
            for (int k = 0; k < 5; ++k)
                e += kPatterns[c - '0'][k] == '1' ? '3' : '1';
            e += '1';
        }
        e += "311111";
        break;
    default:  // IATA2OF5
        for (char w : {'0', '0'})
            Bar(e, w);
        for (char c : d)
            for (int k = 0; k < 5; ++k)
                Bar(e, kPatterns[c - '0'][k]);
        for (char w : {'1', '0'})
            Bar(e, w);
        break;
    }
    out.shown = d;  // the digits as encoded
    return true;
}

}  // namespace barcode
