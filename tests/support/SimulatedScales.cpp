/*
 * Builds the settings text the host reads in tests against simulated scales, filters the frames a
 * scale received, and maps COM1 to a pseudo-terminal; each function stands alone and keeps no
 * state.
 */
#include "SimulatedScales.h"

#include <cstdio>

#include "platform/profile.h"

std::string AddNetScales(scalesim::ScaleSimulator& sim, int n)
{
    std::string list = "[IPLIST]\n";
    for (int i = 0; i < n; ++i) {
        sim.AddScale();
        char line[64];
        // Entries are numbered with three digits from 000, each pointing at the port sim gives
        // scale i: with n of 2, IP000 names Scale.S0 and IP001 names Scale.S1.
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

std::vector<scalesim::ReceivedFrame> WithoutLateResends(const std::vector<scalesim::ReceivedFrame>& frames,
                                                        std::chrono::milliseconds minGap, bool refusalsAnswer)
{
    std::vector<scalesim::ReceivedFrame> kept;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i > 0) {
            const scalesim::ReceivedFrame& last = frames[i - 1];
            // A copy is dropped only when the frame just before it got a nonempty reply with a
            // right sum, under no fault or only Slow, and, unless refusalsAnswer, not starting
            // with 'N'.
            const bool sound = (last.fault == scalesim::Fault::None || last.fault == scalesim::Fault::Slow) &&
                               last.checksumOk && !last.reply.empty() && (refusalsAnswer || last.reply.front() != 'N');
            if (sound && frames[i].bytes == last.bytes && frames[i].received - last.received >= minGap)
                continue;
        }
        kept.push_back(frames[i]);
    }
    return kept;
}

void MapCom1(const std::filesystem::path& programDir, const std::string& ptyPath)
{
    WritePrivateProfileString("PORTS", "COM1", ptyPath.c_str(), (programDir.string() + "\\Config\\ComPorts.ini").c_str());
}
