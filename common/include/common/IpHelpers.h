// Dotted-quad and scale list parsers that the host and every plug-in carry.
#pragma once

#include <cstdint>

extern "C" {
// First octet in the lowest byte; a field above 255 spills into the next byte.
std::uint32_t ParseIpAddress(const char* text);
// First octet in the highest byte.
std::uint32_t ParseIpAddressHost(const char* text);
// "address:port,kind.name" -> the port, or 0 when the value is not usable.
int ParseScaleEntry(const char* value, std::uint32_t* address, std::uint8_t* kindFlag);
}
