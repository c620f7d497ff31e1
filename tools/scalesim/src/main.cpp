// scalesim <scale list file>: plays every 127.0.0.1 scale of the list until SIGINT or SIGTERM.
#include "scalesim/ScaleSim.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: scalesim <Morvane_ip.ini>\n");
        return 2;
    }
    const auto ports = scalesim::LocalScalePorts(argv[1]);
    if (ports.empty()) {
        std::fprintf(stderr, "scalesim: no 127.0.0.1 scale in %s\n", argv[1]);
        return 1;
    }

    // Signals are taken by sigwait below, not by the simulator's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    scalesim::ScaleSimulator sim;
    int served = 0;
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
