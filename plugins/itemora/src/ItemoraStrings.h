// Itemora's own string table (UTF-8), keyed by its resource numbers.
#pragma once

#include <string>

#include "platform/strings.h"

const StringTable& ItemoraStringTable();
// The text of id in Itemora's table, or empty.
std::string ItemoraText(unsigned id);
