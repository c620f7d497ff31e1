// A timed run: the test plug-in sends 2000 frames to each scale, every next frame
// from inside the acknowledgement, first to one simulated scale, then to ten.
// It prints the ratio of the two times and the time per frame against the write
// gap and the loopback round trip; it asserts only that every frame arrived.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "Panels.h"
#include "HostFixture.h"
#include "NetSupport.h"
#include "SimulatedScales.h"
#include "scalesim/ScaleSim.h"

namespace {

constexpr int kFrames = 2000;
constexpr double kWriteGapMs = 1.0;  // a link takes a write at most once a millisecond
using Clock = std::chrono::steady_clock;

// The first frame, as the plug-in builds its later ones.
Bytes FirstFrame()
{
    return WritePacket('F', 0x100000, Pattern(16, 0));
}

// One frame and its acknowledgement on a plain blocking socket, averaged.
double LoopbackRoundTripMs(std::uint16_t port, int rounds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const Bytes frame = FirstFrame();
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        std::uint8_t reply[8];
        size_t got = 0;
        while (got < 3) {
            const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::close(fd);
    return ms / rounds;
}

class NetBench : public HostFixture {
protected:
    // Seconds for kFrames frames to each of n scales, all running side by side.
    double Run(int n)
    {
        auto sim = std::make_unique<scalesim::ScaleSimulator>();
        const std::string list = AddNetScales(*sim, n);
        EXPECT_TRUE(sim->Start());
        WriteScaleList(list);
        WriteSettings(NetSettings(1, "[TIME]\nTIME_RETRY=5000\nTIME_CHECK=1500\n"));
        InstallPlugin("Itemora");
        Start();
        TestPluginExports plugin;
        EXPECT_TRUE(plugin.Bind((m_dir / "Itemora.so").string()));
        plugin.AutoSent(-1);
        CNetPanel* net = m_frame->NetPanel();

        const auto allStopped = [&] {
            for (int i = 0; i < n; ++i)
                if (net->Scale(i).state != SCALE_STOPPED)
                    return false;
            return true;
        };
        // A loop of its own that waits in the toolkit as the program does, not in a test's sleep.
        wxGUIEventLoop loop;
        wxTimer watch;
        const auto start = Clock::now();
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (allStopped() || Clock::now() - start > std::chrono::seconds(60))
                loop.Exit();
        });
        plugin.Send(SCALE_ALL, FirstFrame(), 0);
        watch.Start(5);
        loop.Run();
        watch.Stop();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const bool done = allStopped();
        EXPECT_TRUE(done);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(plugin.AutoSent(i), kFrames) << i;
            EXPECT_EQ(sim->Frames(i).size(), static_cast<size_t>(kFrames)) << i;
        }
        if (n == 1)
            m_roundTripMs = LoopbackRoundTripMs(sim->Port(0), 500);
        Stop();
        sim.reset();
        return seconds;
    }

    double m_roundTripMs = 0;
};

TEST_F(NetBench, TenScalesSideBySide)
{
    unsetenv("TESTPLUGIN_LOG");  // no log file: only the link is timed
    setenv("TESTPLUGIN_AUTOSEND", std::to_string(kFrames).c_str(), 1);
    const double one = Run(1);
    const double ten = Run(10);
    unsetenv("TESTPLUGIN_AUTOSEND");
    const double perFrameMs = one * 1000.0 / kFrames;
    std::printf("net_bench: %d frames a scale, each sent from inside the acknowledgement\n", kFrames);
    std::printf("net_bench: 1 scale %.3f s, 10 scales %.3f s, ratio 10/1 = %.2f (target at most 1.5)\n", one, ten,
                ten / one);
    std::printf("net_bench: time per frame to one scale %.3f ms, %.2fx the 1 ms write gap (target at most 1.3 ms)\n",
                perFrameMs, perFrameMs / kWriteGapMs);
    std::printf("net_bench: loopback round trip %.3f ms, the time per frame is %.1fx that\n", m_roundTripMs,
                m_roundTripMs > 0 ? perFrameMs / m_roundTripMs : 0.0);
    std::printf("net_bench: (each link keeps its writes at least 1 ms apart)\n");
}

}  // namespace
