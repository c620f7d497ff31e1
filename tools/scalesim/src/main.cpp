// scalesim <scale list file>: plays every 127.0.0.1 scale of the list until SIGINT or SIGTERM.
// scalesim --pty: plays one scale on a pseudo-terminal and prints the path that
// Config/ComPorts.ini must map the serial panel's COM port to.
// scalesim --older-pty: the same for the older scale that Pelmora talks to.
#include "scalesim/OlderScale.h"
#include "scalesim/ScaleSim.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: scalesim <scale list file>   every 127.0.0.1 scale of the list (Config/Morvane_ip.ini)\n"
    "       scalesim --pty               one scale for Morvane's serial panel on a pseudo-terminal\n"
    "       scalesim --older-pty         the older scale that Pelmora talks to, on a pseudo-terminal,\n"
    "                                    holding PLUs 1 to 3\n"
    "A pseudo-terminal's path is printed; map COM1 to it in Config/ComPorts.ini, section [PORTS].\n"
    "Runs until interrupted (SIGINT or SIGTERM).\n";

// The older scale that the demo starts holds a few PLUs, so that a first upload has
// something to read. The body is the scale's 70 bytes: two names of 28 (centred, space-filled),
// the unit price (4, high first), valid days (2), item code (4), department, container and the
// message number's two bytes.
void AddDemoPlus(scalesim::OlderScale& scale)
{
    const struct {
        int number;
        const char* name;
        std::uint32_t price;
        std::uint16_t days;
        std::uint32_t item;
    } plus[] = {{1, "APPLE", 1200, 7, 10001}, {2, "PEAR", 900, 5, 10002}, {3, "PLUM", 450, 3, 10003}};
    for (const auto& p : plus) {
        std::vector<std::uint8_t> body(56, ' ');
        const std::string name = p.name;
        const std::size_t at = (28 - name.size()) / 2;
        std::copy(name.begin(), name.end(), body.begin() + static_cast<std::ptrdiff_t>(at));
        for (int shift : {24, 16, 8, 0})
            body.push_back(static_cast<std::uint8_t>(p.price >> shift));
        body.push_back(static_cast<std::uint8_t>(p.days >> 8));
        body.push_back(static_cast<std::uint8_t>(p.days));
        for (int shift : {24, 16, 8, 0})
            body.push_back(static_cast<std::uint8_t>(p.item >> shift));
        body.insert(body.end(), {1, 0, 0, 0});  // department 1, no container, no message
        scale.SetPlu(p.number, std::move(body));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string arg = argc == 2 ? argv[1] : "";
    if (arg == "--help" || arg == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // An option we do not know is not a list file's name.
    if (argc != 2 || (arg.size() > 1 && arg[0] == '-' && arg != "--pty" && arg != "--older-pty")) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const bool older = arg == "--older-pty";
    const bool pty = arg == "--pty";
    const auto ports = pty || older ? std::vector<std::uint16_t>{} : scalesim::LocalScalePorts(argv[1]);
    if (!pty && !older && ports.empty()) {
        std::fprintf(stderr, "scalesim: no 127.0.0.1 scale in %s\n", argv[1]);
        return 1;
    }

    // Signals are taken by sigwait below, not by the simulator's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    scalesim::OlderScale olderScale;
    if (older) {
        AddDemoPlus(olderScale);
        const std::string path = olderScale.Start();
        if (path.empty()) {
            std::fprintf(stderr, "scalesim: no pseudo-terminal to be had\n");
            return 1;
        }
        std::printf("scalesim: older scale on %s\n", path.c_str());
        std::fflush(stdout);
        int sig = 0;
        sigwait(&signals, &sig);
        olderScale.Stop();
        return 0;
    }

    scalesim::ScaleSimulator sim;
    int served = 0;
    if (pty) {
        const int scale = sim.AddScale();
        const std::string path = scale >= 0 ? sim.AttachPty(scale) : "";
        if (path.empty()) {
            std::fprintf(stderr, "scalesim: no pseudo-terminal to be had\n");
            return 1;
        }
        std::printf("scalesim: scale on %s\n", path.c_str());
        ++served;
    }
    for (std::uint16_t port : ports) {
        if (sim.AddScale(port) < 0) {
            std::fprintf(stderr, "scalesim: port %u is not free, scale left out\n", port);
            continue;
        }
        std::printf("scalesim: scale on 127.0.0.1:%u\n", port);
        ++served;
    }
    if (served == 0 || !sim.Start())
        return 1;
    std::fflush(stdout);

    int sig = 0;
    sigwait(&signals, &sig);
    sim.Stop();
    return 0;
}
