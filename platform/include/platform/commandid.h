// Command identifiers of the system and the toolkit's range.
#pragma once

// The toolkit takes command ids below 0x7FFF only: the system's larger ids
// are moved down by 0x4000, clear of every other id in use.
constexpr int ToolkitId(int systemId) { return systemId > 0x7FFE ? systemId - 0x4000 : systemId; }
