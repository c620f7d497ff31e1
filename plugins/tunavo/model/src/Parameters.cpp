#include "tunavo/model/Parameters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ScaleText.h"
#include "common/packet/ScalePacket.h"
#include "platform/cp949.h"
#include "platform/profile.h"

namespace tunavo {

const char* const kMonthKeys[kMonthCount] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kWeekdayKeys[kWeekdayCount] = {"Sun", "Mon", "Tue", "Wen", "Thu", "Fri", "Sat"};

const ParameterBlock kBlocks[kBlockCount] = {
    {0x163F62, 60, kHead1Offset, 20},
    {0x163F9E, 60, kShop1Offset, 40},
    {0x163EFE, 100, kSymbolOffset, 60},
    {0x163FE4, 180, kMonthOffset, 80},
    {0x164098, 105, kWeekdayOffset, 90},
};

namespace {

constexpr const char* kLineKeys[4] = {"Head 1", "Head 2", "Shop 1", "Shop 2"};

std::string Read(const char* key, const char* fallback, const std::string& path)
{
    char value[kValueBuffer] = {};
    GetPrivateProfileString(kParameterSection, key, fallback, value, sizeof value, path.c_str());
    return value;
}

std::string SymbolKey(int i)
{
    char key[16];
    std::snprintf(key, sizeof key, "Symbol%d", i + 1);
    return key;
}

void PutText(ParameterImage& image, std::size_t offset, std::size_t size, const std::string& text)
{
    char field[kValueBuffer] = {};
    // A longer text is cut at its field's size, never inside a two-byte character.
    const std::size_t n = cp949::FitLength(text.data(), text.size(), size);
    std::memcpy(field, text.data(), n);
    ToScaleText(reinterpret_cast<char*>(image.data() + offset), field, static_cast<int>(size));
}

std::string GetText(const std::uint8_t* data, std::size_t size)
{
    char field[kValueBuffer] = {};
    FromScaleText(reinterpret_cast<const char*>(data), field, static_cast<int>(size));
    return std::string(field, strnlen(field, size));
}

}  // namespace

ParameterSettings DefaultParameterSettings()
{
    ParameterSettings s;
    for (int i = 0; i < kMonthCount; ++i)
        s.months[static_cast<std::size_t>(i)] = kMonthKeys[i];
    for (int i = 0; i < kWeekdayCount; ++i)
        s.weekdays[static_cast<std::size_t>(i)] = kWeekdayKeys[i];
    return s;
}

ParameterSettings LoadParameterSettings(const std::string& path)
{
    ParameterSettings s;
    for (int i = 0; i < kMonthCount; ++i)
        s.months[static_cast<std::size_t>(i)] = Read(kMonthKeys[i], kMonthKeys[i], path);
    for (int i = 0; i < kWeekdayCount; ++i)
        s.weekdays[static_cast<std::size_t>(i)] = Read(kWeekdayKeys[i], kWeekdayKeys[i], path);
    for (int i = 0; i < kSymbolCount; ++i)
        s.symbols[static_cast<std::size_t>(i)] = Read(SymbolKey(i).c_str(), "", path);
    s.head1 = Read(kLineKeys[0], "", path);
    s.head2 = Read(kLineKeys[1], "", path);
    s.shop1 = Read(kLineKeys[2], "", path);
    s.shop2 = Read(kLineKeys[3], "", path);
    return s;
}

bool SaveParameterSettings(const ParameterSettings& s, const std::string& path)
{
    const auto write = [&](const char* key, const std::string& value) {
        return WritePrivateProfileString(kParameterSection, key, value.c_str(), path.c_str());
    };
    for (int i = 0; i < kMonthCount; ++i)
        if (!write(kMonthKeys[i], s.months[static_cast<std::size_t>(i)]))
            return false;
    for (int i = 0; i < kWeekdayCount; ++i)
        if (!write(kWeekdayKeys[i], s.weekdays[static_cast<std::size_t>(i)]))
            return false;
    for (int i = 0; i < kSymbolCount; ++i)
        if (!write(SymbolKey(i).c_str(), s.symbols[static_cast<std::size_t>(i)]))
            return false;
    return write(kLineKeys[0], s.head1) && write(kLineKeys[1], s.head2) && write(kLineKeys[2], s.shop1) &&
           write(kLineKeys[3], s.shop2);
}

int ReadRetryTick(const std::string& path)
{
    char value[kValueBuffer] = {};
    GetPrivateProfileString("TIME", "TIME_RETRY", "", value, sizeof value, path.c_str());
    // The number's leading blanks are skipped and what follows it ignored: trimmed, as the
    // value is meant, and 0 when empty.
    return std::atoi(value);
}

ParameterImage BuildParameterImage(const ParameterSettings& s)
{
    ParameterImage image{};
    PutText(image, kShop1Offset, kLineSize, s.shop1);
    PutText(image, kShop2Offset, kLineSize, s.shop2);
    PutText(image, kHead1Offset, kLineSize, s.head1);
    PutText(image, kHead2Offset, kLineSize, s.head2);
    for (std::size_t i = 0; i < kSymbolCount; ++i)
        PutText(image, kSymbolOffset + i * kSymbolSize, kSymbolSize, s.symbols[i]);
    for (std::size_t i = 0; i < kMonthCount; ++i)
        PutText(image, kMonthOffset + i * kWordSize, kWordSize, s.months[i]);
    for (std::size_t i = 0; i < kWeekdayCount; ++i)
        PutText(image, kWeekdayOffset + i * kWordSize, kWordSize, s.weekdays[i]);
    return image;
}

int LowestBlock(unsigned mask)
{
    for (int b = 0; b < kBlockCount; ++b)
        if ((mask & (1u << b)) != 0)
            return b;
    return -1;
}

std::vector<std::uint8_t> BlockWriteFrame(const ParameterImage& image, int block)
{
    if (block < 0 || block >= kBlockCount)
        return {};
    const ParameterBlock& b = kBlocks[block];
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(WritePacketBufferSize(b.length)));
    if (BuildWritePacket(PACKET_KIND_MEMORY, b.address, image.data() + b.offset, b.length, frame.data(),
                         frame.size()) < 0)
        return {};
    return frame;
}

std::vector<std::uint8_t> BlockReadFrame(int block)
{
    if (block < 0 || block >= kBlockCount)
        return {};
    const ParameterBlock& b = kBlocks[block];
    std::vector<std::uint8_t> frame(READ_PACKET_SIZE + COMMAND_TAG_SIZE);
    if (BuildReadPacket(PACKET_KIND_MEMORY, b.address, b.length, frame.data(), frame.size()) < 0)
        return {};
    return frame;
}

int FrameLength(const std::vector<std::uint8_t>& buffer)
{
    return buffer.size() >= COMMAND_TAG_SIZE ? static_cast<int>(buffer.size()) - COMMAND_TAG_SIZE : 0;
}

bool TakeBlock(ParameterSettings& s, int block, const void* data, int length)
{
    if (block < 0 || block >= kBlockCount || data == nullptr || length != kBlocks[block].length)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    switch (block) {
    case BLOCK_HEADS:
        s.head1 = GetText(bytes, kLineSize);
        s.head2 = GetText(bytes + kLineSize, kLineSize);
        break;
    case BLOCK_SHOPS:
        s.shop1 = GetText(bytes, kLineSize);
        s.shop2 = GetText(bytes + kLineSize, kLineSize);
        break;
    case BLOCK_SYMBOLS:
        for (std::size_t i = 0; i < kSymbolCount; ++i)
            s.symbols[i] = GetText(bytes + i * kSymbolSize, kSymbolSize);
        break;
    case BLOCK_MONTHS:
        for (std::size_t i = 0; i < kMonthCount; ++i)
            s.months[i] = GetText(bytes + i * kWordSize, kWordSize);
        break;
    case BLOCK_WEEKDAYS:
        for (std::size_t i = 0; i < kWeekdayCount; ++i)
            s.weekdays[i] = GetText(bytes + i * kWordSize, kWordSize);
        break;
    default:
        return false;
    }
    return true;
}

}  // namespace tunavo
