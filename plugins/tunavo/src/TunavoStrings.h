// Tunavo's own string table (UTF-8, English), keyed by its resource numbers.
#pragma once

#include <string>

#include "platform/strings.h"

const StringTable& TunavoStringTable();
// The text of id in Tunavo's table, or empty.
std::string TunavoText(unsigned id);
