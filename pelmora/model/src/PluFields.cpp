#include "pelmora/model/PluFields.h"

#include <algorithm>
#include <cstring>

namespace pelmora {

PluFieldDesc MakeField(const char* caption, char code, char type, int length, int decimals, const char* key)
{
    PluFieldDesc f{};
    std::strncpy(f.caption, caption, sizeof f.caption - 1);
    f.code = code;
    f.type = type;
    f.length = static_cast<std::uint8_t>(length);
    f.decimals = static_cast<std::uint8_t>(decimals);
    std::strncpy(f.key, key, sizeof f.key - 1);
    return f;
}

namespace {

// Captions in code page 949.
constexpr char kCapPluNo[] = "PLU \xB9\xF8\xC8\xA3";                   // PLU 번호
constexpr char kCapName1[] = "\xC0\xCC\xB8\xA7 1";                     // 이름 1
constexpr char kCapName2[] = "\xC0\xCC\xB8\xA7 2";                     // 이름 2
constexpr char kCapPrice[] = "\xB4\xDC\xB0\xA1";                       // 단가
constexpr char kCapValid[] = "\xC0\xAF\xC8\xBF\xC0\xCF";               // 유효일
constexpr char kCapItem[] = "\xBE\xC6\xC0\xCC\xC5\xDB \xC4\xDA\xB5\xE5";  // 아이템 코드
constexpr char kCapDept[] = "\xBA\xCE\xB9\xAE \xC4\xDA\xB5\xE5";       // 부문 코드
constexpr char kCapContainer[] = "\xBF\xEB\xB1\xE2";                   // 용기
constexpr char kCapMessage[] = "\xB8\xDE\xBD\xC3\xC1\xF6 \xB9\xF8\xC8\xA3";  // 메시지 번호
constexpr char kCapIngredient[] = "\xBC\xBA\xBA\xD0 \xB9\xF8\xC8\xA3";  // 성분 번호

FieldTable Build(bool upload)
{
    FieldTable t;
    const PluFieldDesc fields[] = {
        MakeField(kCapPluNo, 'p', 'w', 4, 0, "PLUID"),
        MakeField(kCapName1, 'N', 'S', 28, 0, "NAME1"),
        MakeField(kCapName2, 'N', 'S', 28, 0, "NAME2"),
        MakeField(kCapPrice, 'P', 'l', 8, 0, "PLUPRICE"),
        MakeField(kCapValid, 'w', 'w', 3, 0, "VALIDDATE"),
        MakeField(kCapItem, 'i', 'l', upload ? 6 : 5, 0, "ITEMCODE"),
        MakeField(kCapDept, 'T', 'w', 2, 0, "PARTCODE"),
        MakeField(kCapContainer, 'g', 'w', 3, 0, "ORIGINCODE"),
        MakeField(upload ? kCapIngredient : kCapMessage, 'g', 'l', 4, 0, "Message No"),
    };
    for (const PluFieldDesc& f : fields)
        t.entries[t.count++] = f;
    return t;
}

}  // namespace

FieldTable GetPluFieldTable() { return Build(false); }
FieldTable GetPluFieldTable2() { return Build(true); }

int GetRecordSize(const FieldTable& table)
{
    int size = 0;
    for (int k = 0; k < std::min<int>(table.count, kMaxFieldEntries); ++k) {
        const PluFieldDesc& f = table[k];
        size += f.type == 'S' ? f.length : f.type == 'l' ? 4 : f.type == 'w' ? 2 : 0;
    }
    return size;
}

std::uint32_t FieldMaximum(const PluFieldDesc& field) { return field.type == 'w' ? 0xFFFF : 0x7FFFFFFF; }

bool IsContainerField(const PluFieldDesc& field)
{
    return std::string_view(field.key, strnlen(field.key, sizeof field.key)) == "ORIGINCODE";
}

bool ContainerCodeFits(const PluFieldDesc& field, std::string_view text)
{
    return !IsContainerField(field) || DigitsValue(text, FieldMaximum(field)) <= kContainerMaximum;
}

std::uint32_t DigitsValue(std::string_view text, std::uint32_t maximum)
{
    std::uint64_t value = 0;
    for (char c : text)
        if (c >= '0' && c <= '9')
            value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(c - '0'), maximum);
    return static_cast<std::uint32_t>(value);
}

std::string FormatScaled(std::uint32_t value, int decimals)
{
    const std::string digits = std::to_string(value);
    if (decimals <= 0)
        return digits;
    const auto places = static_cast<std::size_t>(decimals);
    const std::string padded = digits.size() <= places ? std::string(places + 1 - digits.size(), '0') + digits : digits;
    const std::size_t point = padded.size() - places;
    return padded.substr(0, point) + "." + padded.substr(point);
}

}  // namespace pelmora
