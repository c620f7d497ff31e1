// Records with every byte set, as another program or a scale may hold them: random bytes,
// valid only where the PLU list shows a field.
#pragma once

#include <cstring>
#include <random>
#include <string>

#include "common/hangul/HangulText.h"
#include "itemora/model/PluRecord.h"

namespace itemora {

// A name of at most 30 bytes of letters and whole Hangul syllables, in the PC code or the
// scale's; the field's other bytes are 0, as written names are.
inline void PutRandomName(std::mt19937& random, char* field, bool scaleCode)
{
    std::memset(field, 0, 31);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 30)(random);
    std::size_t at = 0;
    while (at < length) {
        if (at + 2 <= length && random() % 2 == 0) {
            const hangul::CodePair& pair = hangul::kCodeTable[random() % hangul::kSyllableCount];
            const std::uint16_t code = scaleCode ? pair.scale : pair.pc;
            field[at++] = static_cast<char>(code >> 8);
            field[at++] = static_cast<char>(code & 0xFF);
        } else {
            field[at++] = static_cast<char>('!' + random() % 94);
        }
    }
}

inline PluRecord FullRecord(std::mt19937& random, std::int32_t pluNo, bool scaleCode)
{
    PluRecord record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(1 + random() % 255);
    record.pluNo = pluNo;
    PutRandomName(random, record.name1, scaleCode);
    PutRandomName(random, record.name2, scaleCode);
    PutRandomName(random, record.name3, scaleCode);
    return record;
}

inline std::string Bytes(const PluRecord& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// The bytes the list does not show: the record with every shown field cleared.
inline std::string HiddenBytes(PluRecord record)
{
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (int k = 0; k < kPluFieldCount; ++k)
        if (kPluFieldTable[k].visible != 0)
            std::memset(bytes + PluFieldOffset(k), 0, PluFieldSize(k));
    return Bytes(record);
}

}  // namespace itemora
