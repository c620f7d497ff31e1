// String tables keyed by the system's resource numbers; one table per deliverable.
#pragma once

#include <cstddef>

struct ResString {
    unsigned id;
    const char* text;  // UTF-8
};

struct StringTable {
    const ResString* entries = nullptr;
    std::size_t count = 0;
    // The text of id, or null.
    const char* Find(unsigned id) const;
};
