// The program directory and the host's integer settings.
#pragma once

#include <string>

// The folder of the executable without a trailing separator (512 bytes, as plug-ins get it).
extern char g_szProgramDir[512];
void SetProgramDirectory(const std::string& dir);
const char* ProgramDirectory();

// Settings file and scale list file tails under the program directory.
constexpr const char* kSettingsTail = "\\Config\\Morvane.ini";
constexpr const char* kScaleListTail = "\\Config\\Morvane_ip.ini";

// A decimal integer from the file (program directory + tail); text that is not a number gives 0.
int ReadIniInt(const char* tail, const char* section, const char* key, int defaultValue);
bool WriteIniInt(const char* tail, const char* section, const char* key, int value);
