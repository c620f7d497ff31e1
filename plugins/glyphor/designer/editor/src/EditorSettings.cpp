/*
 * Reads the editor's settings from an ini file under the program folder and turns its folder and
 * font values into full paths, then checks that the label folder and the font file are usable.
 * ReadEditorSettings builds the file name with SettingsFile and reads each key through Read, with
 * a default for a missing key. Folder and font values pass through LabelFolderFrom and
 * FontPathFrom. Paths are joined with backslashes and go through ResolvePath before the file
 * system is asked about them.
 */
#include "EditorSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {

// Each value read from the settings file must fit in this many bytes, counting its terminator.
constexpr unsigned kValueBytes = 512;

std::string Read(const std::string& file, const char* section, const char* key, const std::string& defaultValue)
{
    // Zero-filled so the buffer holds a terminated string even if the profile call copies nothing.
    char buffer[kValueBytes] = {};
    GetPrivateProfileString(section, key, defaultValue.c_str(), buffer, sizeof buffer, file.c_str());
    return buffer;
}

// A drive, or this system's root: the value names its own place.
bool IsAbsolute(const std::string& value, bool driveByColonOnly)
{
    // A leading '/' is treated as a root on this system. Otherwise a colon marks a drive: a font
    // value needs only ':', a label value needs ":\\". For example, "C:Label" is absolute as a
    // font path but not as a label folder.
    if (!value.empty() && value[0] == '/')
        return true;
    return value.find(driveByColonOnly ? ":" : ":\\") != std::string::npos;
}

}  // namespace

std::string SettingsFile(const std::string& programDir) { return programDir + "\\Config\\Morvane.ini"; }

std::string LabelFolderFrom(const std::string& programDir, const std::string& value)
{
    if (value.empty())
        return programDir + "\\Label";
    if (IsAbsolute(value, false))
        return value;
    // Exactly one backslash joins the two parts: both "Labels" and "\\Labels" give programDir +
    // "\\Labels".
    return value[0] == '\\' ? programDir + value : programDir + "\\" + value;
}

std::string FontPathFrom(const std::string& programDir, const std::string& value)
{
    // A relative value is appended unchanged, so it must start with a backslash, as
    // "\\Fonts\\x.rom" does. An empty value gives programDir itself.
    return IsAbsolute(value, true) ? value : programDir + value;
}

EditorSettings ReadEditorSettings(const std::string& programDir)
{
    const std::string file = SettingsFile(programDir);
    EditorSettings s;
    s.labelFolder = LabelFolderFrom(programDir, Read(file, "PATH", "LABEL", programDir + "\\Label"));
    s.fontFilePath = FontPathFrom(programDir, Read(file, "PATH", "FONT", programDir + "\\Fonts\\DOD-FNT-00-ENG-01.rom"));
    s.priceLength = std::atoi(Read(file, "SCALE", "Price Length", "7").c_str());
    s.priceDecimals = std::atoi(Read(file, "SCALE", "Price Decimal Point", "0").c_str());
    s.weightDecimals = std::atoi(Read(file, "SCALE", "Weight Decimal Point", "0").c_str());
    s.dateFormat = Read(file, "SCALE", "DATEFORMAT", "YY-MM-DD");
    std::string retry = Read(file, "TIME", "TIME_RETRY", "");
    // Trailing whitespace is trimmed, so an empty or blank value gives a tick of 0.
    while (!retry.empty() && std::isspace(static_cast<unsigned char>(retry.back())))
        retry.pop_back();
    s.retryTick = std::atoi(retry.empty() ? "0" : retry.c_str());
    return s;
}

bool CreateFolderPath(const std::string& path, bool isFile)
{
    std::string folder = path;
    if (isFile) {
        // Only the folder part is made. A name with no separator is refused, and "a\\b\\c.rom"
        // becomes "a\\b".
        const std::size_t cut = folder.find_last_of("\\/");
        if (cut == std::string::npos)
            return false;
        folder.resize(cut);
    }
    // Also catches a file directly under the root, such as "\\c.rom", where the cut leaves
    // nothing.
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::create_directories(ResolvePath(folder), ec);
    // Succeeds when the folder exists afterwards, including when it was already there.
    return !ec && fs::is_directory(ResolvePath(folder), ec);
}

bool CheckLabelFolderAndFont(const EditorSettings& settings)
{
    std::error_code ec;
    const std::string folder = ResolvePath(settings.labelFolder);
    if (!fs::exists(folder, ec))
        CreateFolderPath(settings.labelFolder, false);
    const std::string font = ResolvePath(settings.fontFilePath);
    if (!fs::exists(font, ec) || fs::is_directory(font, ec))
        return false;
    std::string lower = settings.fontFilePath;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Case-insensitive, so "Other.ROM" passes. The text is searched anywhere in the path.
    return lower.find(".rom") != std::string::npos;
}
