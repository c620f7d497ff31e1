#include "pelmora/model/CommSettings.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pelmora/model/PluFiles.h"
#include "platform/paths.h"

namespace pelmora {

namespace {

constexpr std::uint32_t kSpeeds[] = {9600, 14400, 19200, 38400, 57600, 115200};
constexpr int kPortCount = 4;

std::uint32_t Little(const std::uint8_t* at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | at[i];
    return v;
}

void PutLittle(std::uint8_t* at, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        at[i] = static_cast<std::uint8_t>(v);
}

void MakeConfigFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(ResolvePath(folder + "\\Config"), ec);
}

}  // namespace

CommSettingsBytes EncodeCommSettings(const CommSettings& s)
{
    CommSettingsBytes b{};
    b[0] = s.linkKind;
    b[1] = s.portIndex;
    PutLittle(&b[4], s.baudRate, 4);
    PutLittle(&b[8], s.localPort, 2);
    PutLittle(&b[10], s.secondPort, 2);
    PutLittle(&b[12], s.controlPort, 2);
    return b;
}

CommSettings DecodeCommSettings(const std::uint8_t* data, std::size_t size)
{
    CommSettings s;
    if (size < kCommSettingsSize)
        return s;
    const CommSettings defaults;
    s.linkKind = data[0] <= 1 ? data[0] : defaults.linkKind;
    s.portIndex = data[1] < kPortCount ? data[1] : defaults.portIndex;
    const std::uint32_t speed = Little(data + 4, 4);
    s.baudRate = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds) ? speed : defaults.baudRate;
    const auto port = [&](int at, std::uint16_t fallback) {
        const auto v = static_cast<std::uint16_t>(Little(data + at, 2));
        return v != 0 ? v : fallback;
    };
    s.localPort = port(8, defaults.localPort);
    s.secondPort = port(10, defaults.secondPort);
    s.controlPort = port(12, defaults.controlPort);
    return s;
}

std::string CommConfigPath(const std::string& folder) { return ResolvePath(folder + "\\Config\\Pelmora.cfg"); }

CommSettings LoadCommConfig(const std::string& folder)
{
    MakeConfigFolder(folder);
    const std::string path = CommConfigPath(folder);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        const CommSettings defaults;
        SaveCommConfig(folder, defaults);
        return defaults;
    }
    // The record's bytes and no more: the name may lead to something far larger, or endless.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return CommSettings{};
    std::uint8_t bytes[kCommSettingsSize];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    return DecodeCommSettings(bytes, n);
}

FileWriteResult SaveCommConfig(const std::string& folder, const CommSettings& settings)
{
    MakeConfigFolder(folder);
    const CommSettingsBytes b = EncodeCommSettings(settings);
    return ReplaceFileContents(CommConfigPath(folder), b.data(), b.size());
}

}  // namespace pelmora
