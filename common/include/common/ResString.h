// Message texts from the calling deliverable's string table.
#pragma once

#include <string>

#include "platform/strings.h"

// Each deliverable defines its own table; the text of id, or empty when there is none.
const StringTable& ModuleStringTable();
std::string* LoadResString(std::string* out, unsigned id);
std::string LoadResString(unsigned id);
