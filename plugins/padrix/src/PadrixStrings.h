// Padrix's own string table (UTF-8), keyed by its resource numbers.
#pragma once

#include <string>

#include "platform/strings.h"

const StringTable& PadrixStringTable();
// The text of id in Padrix's table, or empty.
std::string PadrixText(unsigned id);
