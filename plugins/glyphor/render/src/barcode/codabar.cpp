// Codabar with its mod-16 check character.
#include "Symbology.h"

#include <cstring>

namespace barcode {

namespace {

// The index of a character here is its value in the check sum. The first 16 characters are also
// the only possible check characters, and A..D take values 16..19.
const char kSet[] = "0123456789-$:/.+ABCD";
const char* const kPatterns[20] = {"1111133", "1111331", "1113113", "3311111", "1131131", "3111131", "1311113",
                                   "1311311", "1331111", "3113111", "1113311", "1133111", "3111313", "3131113",
                                   "3131311", "1131313", "1133131", "1313113", "1113133", "1113331"};

int ValueOf(char c)
{
    // strchr also matches the terminating NUL, which would give index 20, past kPatterns; this
    // test refuses a NUL instead.
    if (c == 0)
        return -1;
    const char* p = std::strchr(kSet, c);
    return p ? static_cast<int>(p - kSet) : -1;
}

}  // namespace

bool EncodeCodabar(std::string_view data, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    int sum = 0;
    for (char c : data) {
        int v = ValueOf(c);
        if (v < 0)
            return false;
        sum += v;
    }
    std::string text(data);
    // The check makes the sum a multiple of 16. For example, a sum of 35 gives 35 % 16 = 3, then
    // 16 - 3 = 13, which is '/'. It goes before the last character, so with one character of data
    // it ends up first.
    if (addCheck != 0)
        text.insert(text.end() - 1, kSet[(16 - sum % 16) % 16]);
    std::string& e = out.elements;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A narrow space separates characters; every pattern is seven elements, starting and
        // ending with a bar.
        if (i > 0)
            e += '1';
        e += kPatterns[ValueOf(text[i])];
    }
    out.data = text;
    out.shown = text;
    return true;
}

}  // namespace barcode
