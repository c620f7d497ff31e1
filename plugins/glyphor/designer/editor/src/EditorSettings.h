// The label editor's settings and the paths made from them: where labels are
// kept, which font file the engine reads, whether the editor can start.
#pragma once

#include <string>

struct EditorSettings {
    std::string labelFolder;   // [PATH] LABEL made absolute (system form, "\" separators)
    std::string fontFilePath;  // [PATH] FONT made absolute
    int priceLength = 7;
    int priceDecimals = 0;
    int weightDecimals = 0;
    std::string dateFormat = "YY-MM-DD";
    int retryTick = 0;
};

// "\Config\Morvane.ini" of the program directory.
std::string SettingsFile(const std::string& programDir);
// Every value read anew from the settings file.
EditorSettings ReadEditorSettings(const std::string& programDir);

// A [PATH] LABEL value made absolute: empty gives "<dir>\Label"; a value with a
// drive or one starting at this system's root stays; anything else lies under
// the program directory.
std::string LabelFolderFrom(const std::string& programDir, const std::string& value);
// A [PATH] FONT value made absolute: a value without a drive (and not from the
// root) follows the program directory directly.
std::string FontPathFrom(const std::string& programDir, const std::string& value);

// Creates every missing folder of path (a file's folder when isFile); false
// when one could not be made.
bool CreateFolderPath(const std::string& path, bool isFile);
// The label folder is there (made when missing) and the font file is a file
// whose name holds ".rom" in any case.
bool CheckLabelFolderAndFont(const EditorSettings& settings);
