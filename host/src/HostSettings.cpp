/*
 * Keeps the program directory in a fixed 512-byte global and reads and writes decimal integer
 * settings in profile files. Each file path is that directory followed by a tail, so
 * SetProgramDirectory must run first or every path is the bare tail.
 */
#include "HostSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"

char g_szProgramDir[512] = "";

void SetProgramDirectory(const std::string& dir)
{
    std::snprintf(g_szProgramDir, sizeof g_szProgramDir, "%s", dir.c_str());
}

const char* ProgramDirectory() { return g_szProgramDir; }

int ReadIniInt(const char* tail, const char* section, const char* key, int defaultValue)
{
    const std::string path = std::string(g_szProgramDir) + tail;
    char def[32];
    // The default is passed as text, so a missing key reads back as that default: 42 becomes "42",
    // which atoi turns back into 42.
    std::snprintf(def, sizeof def, "%d", defaultValue);
    char buf[512];
    GetPrivateProfileString(section, key, def, buf, sizeof buf, path.c_str());
    return std::atoi(buf);
}

bool WriteIniInt(const char* tail, const char* section, const char* key, int value)
{
    const std::string path = std::string(g_szProgramDir) + tail;
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileString(section, key, text, path.c_str());
}
