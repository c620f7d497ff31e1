// String tables keyed by the system's resource numbers; one table per deliverable.
#pragma once

#include <cstddef>

struct ResString {
    unsigned id;
    const char* text;  // UTF-8
};

// A text that is ours rather than the system's, so it has both editions' languages.
struct OwnString {
    unsigned id;
    const char* english;  // UTF-8
    const char* korean;   // UTF-8
};

struct StringTable {
    const ResString* entries = nullptr;
    std::size_t count = 0;
    const OwnString* own = nullptr;
    std::size_t ownCount = 0;
    // The text of id, or null: one of our own in the running program's language, else the
    // system's text as it stands.
    const char* Find(unsigned id) const;
};

// The language of the running program's messages. The host's edition (or Pelmora, which is
// Korean) says it once at start; the shared layers that have texts of their own ask for it.
enum class UiLanguage { English, Korean };
void SetUiLanguage(UiLanguage language);
UiLanguage CurrentUiLanguage();
