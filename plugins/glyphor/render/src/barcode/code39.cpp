// Code 39 with its mod-43 check character, and the full-ASCII form.
#include "Symbology.h"

#include <cstring>

namespace barcode {

namespace {

// A character's value is its index in this string, 0 to 42: digits 0 to 9, letters 10 to 35, then
// '-' 36, '.' 37, space 38, '$' 39, '/' 40, '+' 41 and '%' 42. The same value picks the pattern in
// kPatterns and feeds the mod-43 check sum.
const char kSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// Nine elements a character, narrow "1" and wide "3", bar first.
const char* const kPatterns[43] = {
    "111331311", "311311113", "113311113", "313311111", "111331113", "311331111", "113331111", "111311313",
    "311311311", "113311311", "311113113", "113113113", "313113111", "111133113", "311133111", "113133111",
    "111113313", "311113311", "113113311", "111133311", "311111133", "113111133", "313111131", "111131133",
    "311131131", "113131131", "111111333", "311111331", "113111331", "111131331", "331111113", "133111113",
    "333111111", "131131113", "331131111", "133131111", "131111313", "331111311", "133111311", "131313111",
    "131311131", "131113131", "111313131"};
// The start and stop pattern frames every symbol at both ends. It has no entry in kSet, so it can
// never be taken as a data character.
const char* const kStar = "131131311";

int ValueOf(char c)
{
    // strchr finds the terminator for '\0' and would return 43, one past the end of kPatterns.
    // This guard makes NUL an invalid character instead.
    if (c == 0)
        return -1;
    const char* p = std::strchr(kSet, c);
    return p ? static_cast<int>(p - kSet) : -1;
}

// The published full-ASCII text of one ASCII character.
void FullAscii(unsigned char c, std::string& t)
{
    // Appends the shift character and then the letter. Both are in kSet, so the text built here
    // always passes ValueOf.
    auto pair = [&](char shift, char letter) {
        t += shift;
        t += letter;
    };
    if (c == 0)
        pair('%', 'U');
    else if (c <= 26)
        pair('$', static_cast<char>('A' + c - 1));
    else if (c <= 31)
        pair('%', static_cast<char>('A' + c - 27));
    else if (c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
        t += static_cast<char>(c);
    else if (c >= '!' && c <= ',')
        pair('/', static_cast<char>('A' + c - '!'));
    else if (c == '/')
        pair('/', 'O');
    else if (c == ':')
        pair('/', 'Z');
    else if (c >= ';' && c <= '?')
        pair('%', static_cast<char>('F' + c - ';'));
    else if (c == '@')
        pair('%', 'V');
    else if (c >= '[' && c <= '_')
        pair('%', static_cast<char>('K' + c - '['));
    else if (c == '`')
        pair('%', 'W');
    else if (c >= 'a' && c <= 'z')
        pair('+', static_cast<char>('A' + c - 'a'));
    else if (c >= '{' && c <= '~')
        pair('%', static_cast<char>('P' + c - '{'));
    else
        pair('%', 'T');  // DEL
}

}  // namespace

// out is reset first, so every false return leaves an empty Encoded. It fails on empty data, on an
// escape that ResolveAsciiEscapes rejects, or in plain mode on any character outside kSet. In
// full-ASCII mode every ASCII byte maps to set characters, for example tab (9) becomes "$I".
bool EncodeCode39(std::string_view data, bool fullAscii, std::uint8_t addCheck, Encoded& out)
{
    out = Encoded{};
    if (data.empty())
        return false;
    std::string text;
    if (fullAscii) {
        std::string ascii;
        if (!ResolveAsciiEscapes(data, ascii))
            return false;
        for (char c : ascii)
            FullAscii(static_cast<unsigned char>(c), text);
    } else {
        text.assign(data);
        for (char c : text)
            if (ValueOf(c) < 0)
                return false;
    }
    std::string check;
    // Sums the values of the encoded text, so in full-ASCII mode the shift characters count too.
    // For "A+B$I" the sum is 10 + 41 + 11 + 39 + 18 = 119, and 119 % 43 = 33 gives 'X'.
    if (addCheck != 0) {
        int sum = 0;
        for (char c : text)
            sum += ValueOf(c);
        check = kSet[sum % 43];
        text += check;
    }
    std::string& e = out.elements;
    e = kStar;
    // A narrow gap follows the start pattern and each character, so the last gap sits just before
    // the closing kStar.
    e += '1';
    for (char c : text) {
        e += kPatterns[ValueOf(c)];
        e += '1';
    }
    e += kStar;
    // data is the typed input plus the check character, if any. In full-ASCII mode the check is a
    // kSet character computed over the shift text, not over the typed text.
    out.data.assign(data);
    out.data += check;
    // The full-ASCII text shows the data as typed, without the check.
    out.shown = fullAscii ? std::string(data) : out.data;
    return true;
}

}  // namespace barcode
