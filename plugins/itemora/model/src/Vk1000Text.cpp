#include "itemora/model/Vk1000Text.h"

#include <array>
#include <cstring>

namespace itemora {

namespace {

// Code page 857 to code page 1254: Ç Ğ Ü Ö Ş İ ç ğ ü ö ş ı.
constexpr std::array<std::pair<unsigned char, unsigned char>, 12> kTurkish = {{
    {0x80, 0xC7}, {0xA6, 0xD0}, {0x9A, 0xDC}, {0x99, 0xD6}, {0x9E, 0xDE}, {0x98, 0xDD},
    {0x87, 0xE7}, {0xA7, 0xF0}, {0x81, 0xFC}, {0x94, 0xF6}, {0x9F, 0xFE}, {0x8D, 0xFD},
}};

// The buffers of the reader: a line piece of 255 bytes and its NUL, and 40 fields.
constexpr std::size_t kPieceBytes = 255;
constexpr std::size_t kMaxFields = 40;

// Where each field of a line goes in the list (-1: nowhere; the tare has no column).
constexpr int kFieldColumns[] = {0, 1, 2, 4, 5, -1, 6, 7, 10};
constexpr int kPriceField = 3;

}  // namespace

void MapTurkishLetters(int mode, char* buffer, int length)
{
    if (mode != 1 || buffer == nullptr)
        return;
    const std::size_t n = length == 0 ? std::strlen(buffer) : static_cast<std::size_t>(length < 0 ? 0 : length);
    for (std::size_t i = 0; i < n; ++i)
        for (const auto& [from, to] : kTurkish)
            if (static_cast<unsigned char>(buffer[i]) == from) {
                buffer[i] = static_cast<char>(to);
                break;
            }
}

void TrimRight(char* text)
{
    if (text == nullptr)
        return;
    for (std::size_t n = std::strlen(text); n > 0 && static_cast<unsigned char>(text[n - 1]) <= 32; --n)
        text[n - 1] = '\0';
}

PluRows ReadVk1000Text(std::string_view bytes, const DecimalSettings& decimals)
{
    PluRows rows;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // One piece as text mode reads it: CR LF becomes LF; up to and with the line feed.
        char piece[kPieceBytes + 1] = {};
        std::size_t length = 0;
        while (length < kPieceBytes && pos < bytes.size()) {
            char c = bytes[pos++];
            if (c == '\r' && pos < bytes.size() && bytes[pos] == '\n')
                c = bytes[pos++];
            piece[length++] = c;
            if (c == '\n')
                break;
        }
        // A piece that begins with a NUL reads as empty and ends the file.
        length = std::strlen(piece);
        if (length == 0)
            break;
        MapTurkishLetters(1, piece, static_cast<int>(length));

        std::array<std::array<char, kPieceBytes + 1>, kMaxFields> fields{};
        std::size_t field = 0, at = 0;
        for (std::size_t i = 0; i < length && field < kMaxFields; ++i) {
            if (piece[i] == '\t') {
                TrimRight(fields[field].data());
                ++field;
                at = 0;
            } else {
                fields[field][at++] = piece[i];
            }
        }
        if (field < kMaxFields)
            TrimRight(fields[field].data());

        PluRow row;
        for (std::size_t f = 0; f < std::size(kFieldColumns); ++f) {
            if (kFieldColumns[f] < 0)
                continue;
            std::string text = fields[f].data();
            // A missing price stays empty, as every other missing field does.
            if (static_cast<int>(f) == kPriceField && !text.empty())
                text = FormatDecimal(text, DECIMAL_PRICE, false, decimals);
            row[static_cast<std::size_t>(kFieldColumns[f])] = std::move(text);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace itemora
