// The platform layer's own texts, in the running program's language.
#pragma once

#include <string>

enum class PlatformText {
    SaveAsCaption,
    AlreadyExists,  // "%s": the file's name
    FieldLimit,     // "%s": the field's size in bytes
    CharRefused,    // "%s": the character
    KeysUnknownError,
    KeysNoError,
    KeysNoToolkit,
    KeysNotStarted,
    KeysBadRecord,
    KeysAlreadyRegistered,
};

// The text in the program's language, with "%s" replaced by what.
std::string PlatformString(PlatformText id, const std::string& what = std::string());

struct StringTable;
// The table behind PlatformString, for the tests that check both languages.
const StringTable& PlatformStringTable();
