#include "SimulatedScales.h"

#include <cstdio>

#include "platform/profile.h"

std::string AddNetScales(scalesim::ScaleSimulator& sim, int n)
{
    std::string list = "[IPLIST]\n";
    for (int i = 0; i < n; ++i) {
        sim.AddScale();
        char line[64];
        std::snprintf(line, sizeof line, "IP%03d=127.0.0.1:%u,Scale.S%d\n", i, sim.Port(i), i);
        list += line;
    }
    return list;
}

std::string NetSettings(int editorId, const std::string& more)
{
    return "[STARTUP]\nLASTID=" + std::to_string(editorId) + "\n[COMMUNICATION]\nNetwork Type=1\n" + more;
}

std::string SerialSettings(int editorId, const std::string& more)
{
    return "[STARTUP]\nLASTID=" + std::to_string(editorId) +
           "\n[COMMUNICATION]\nNetwork Type=2\nRS232C port=1\nRS232C speed=19200\n" + more;
}

void MapCom1(const std::filesystem::path& programDir, const std::string& ptyPath)
{
    WritePrivateProfileString("PORTS", "COM1", ptyPath.c_str(), (programDir.string() + "\\Config\\ComPorts.ini").c_str());
}
