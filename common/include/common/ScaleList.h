// The scale list file ("\Config\Morvane_ip.ini", [IPLIST] IP000 to IP199) as the host reads it;
// the simulated scales read it through the same code, so that the two cannot drift apart.
#pragma once

#include <string>
#include <vector>

#include "common/PluginApi.h"

constexpr int SCALE_LIST_KEYS = 200;

// Builds a ScaleEntry (state closed) from a list value "address:port,kind.name", or returns
// false when it is not usable: no address, a port outside 1 to 65535, or an octet above 255
// (either would wrap into another scale's address or port).
bool MakeScaleEntry(const char* value, ScaleEntry& entry);

// The usable entries of the list file at path, in key order; empty when it cannot be read.
std::vector<ScaleEntry> ReadScaleListFile(const std::string& path);
