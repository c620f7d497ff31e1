// The texts that the shared helpers look up come from Glyphor's own table.
#include "common/ResString.h"
#include "glyphor/dialogs/GlyphorStrings.h"

const StringTable& ModuleStringTable() { return GlyphorStringTable(); }
