// Opening and closing the port again and again while the far end streams:
// every opening sees an unbroken run of the stream, no reader outlives its
// port, and nothing waits for ever.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "PtyPair.h"
#include "GuiTestSupport.h"
#include "serial/Serial.h"

namespace {

// A count modulo a prime: a loss of any whole number of kernel buffers shows.
constexpr unsigned kPeriod = 251;

class Streamer {
public:
    explicit Streamer(int master) : m_master(master), m_thread([this] { Run(); }) {}
    ~Streamer()
    {
        m_stop = true;
        m_thread.join();
    }
    std::uint64_t Written() const { return m_written; }

private:
    void Run()
    {
        std::uint8_t chunk[700];
        std::uint64_t next = 0;
        while (!m_stop) {
            for (std::size_t i = 0; i < sizeof chunk; ++i)
                chunk[i] = static_cast<std::uint8_t>((next + i) % kPeriod);
            const ssize_t n = ::write(m_master, chunk, sizeof chunk);
            if (n > 0) {
                next += static_cast<std::uint64_t>(n);
                m_written = next;
            } else {
                // Full, or the other end is between openings.
                pollfd pfd{m_master, POLLOUT, 0};
                ::poll(&pfd, 1, 1);
            }
        }
    }

    int m_master;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_written{0};
    std::thread m_thread;
};

TEST(SerialStress, OpenAndCloseTwoHundredTimesWhileTheLineStreams)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    TempProgramDir dir;
    dir.MapPort(1, pty.SlavePath());
    OwnerWindow owner;
    bool closed = false;
    int afterClose = 0;
    owner.onData = [&](OwnerWindow&) {
        if (closed)
            ++afterClose;
    };

    int threadsBefore = -1;
    int descriptorsBefore = -1;
    int threadsAfter = -2;
    int descriptorsAfter = -2;
    std::uint64_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        Streamer streamer(pty.Master());
        for (int opening = 0; opening < 201; ++opening) {
            if (opening == 1) {
                // After one full round the toolkit has started whatever threads it keeps.
                threadsBefore = ThreadCount();
                descriptorsBefore = OpenDescriptorCount();
            }
            owner.received.clear();
            closed = false;
            auto port = std::make_unique<Cserial>(opening % 2 == 0 ? MorvaneSerialSettings() : PelmoraSerialSettings());
            port->SetProgramDirectory(dir.Path());
            port->SetNotify(owner.Hwnd(), UM_SERIAL_DATA, 1055);
            port->SetHandshake(0, 0, 0);
            port->SetLineParameters(0, 19200, 8, ONESTOPBIT, NOPARITY);
            owner.port = port.get();
            ASSERT_EQ(port->OpenPort(), 1) << "opening " << opening << ": " << port->LastErrorText();
            port->StartReader();
            port->ResumeReader();
            const std::size_t want = 200 + static_cast<std::size_t>(opening % 7) * 300;
            ASSERT_TRUE(PumpUntil([&] { return owner.received.size() >= want; }, 5000))
                << "opening " << opening << " got " << owner.received.size();
            // Alternately closed first and destroyed open.
            if (opening % 3 != 0)
                port->ClosePort();
            port.reset();
            closed = true;
            PumpEvents(opening % 10 == 0 ? 5 : 0);

            const std::vector<std::uint8_t>& got = owner.received;
            for (std::size_t i = 1; i < got.size(); ++i)
                ASSERT_EQ(got[i], (got[i - 1] + 1) % kPeriod) << "opening " << opening << ", byte " << i;
            total += got.size();
        }
        PumpEvents(50);
        EXPECT_GT(streamer.Written(), total);
        threadsAfter = ThreadCount();
        descriptorsAfter = OpenDescriptorCount();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(afterClose, 0) << "data delivered after its port was closed";
    EXPECT_EQ(owner.unexpected, 0);
    EXPECT_EQ(threadsAfter, threadsBefore) << "a reader outlived its port";
    EXPECT_EQ(descriptorsAfter, descriptorsBefore);
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("bytes", std::to_string(total));
}

}  // namespace
