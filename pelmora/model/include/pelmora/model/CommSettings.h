// Pelmora's communication settings: the 16 bytes of "Config\Pelmora.cfg".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"

namespace pelmora {

struct CommSettings {
    std::uint8_t linkKind = 1;
    std::uint8_t portIndex = 0;  // 0 for COM1
    std::uint32_t baudRate = 9600;
    std::uint16_t localPort = 2100;    // of the network module
    std::uint16_t secondPort = 3001;
    std::uint16_t controlPort = 0xFFFF;

    friend bool operator==(const CommSettings&, const CommSettings&) = default;
};

inline constexpr std::size_t kCommSettingsSize = 16;
using CommSettingsBytes = std::array<std::uint8_t, kCommSettingsSize>;

// The file's bytes, little-endian; the two reserved words are 0.
CommSettingsBytes EncodeCommSettings(const CommSettings& settings);
// Each value the program cannot use falls back to its default: a link kind other than 0 or 1,
// a port past COM4, a speed the lists do not offer, a network port of 0. Fewer than 16 bytes
// give the defaults.
CommSettings DecodeCommSettings(const std::uint8_t* data, std::size_t size);

// folder + "\Config\Pelmora.cfg" as a real path.
std::string CommConfigPath(const std::string& folder);
// Makes the Config folder; a missing file is written with the defaults, an existing one read.
CommSettings LoadCommConfig(const std::string& folder);
// Makes the Config folder and replaces the file.
FileWriteResult SaveCommConfig(const std::string& folder, const CommSettings& settings);

}  // namespace pelmora
