// Opening and closing the port again and again while the far end streams:
// every opening sees an unbroken run of the stream, no reader outlives its
// port, and nothing waits for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "PtyPair.h"
#include "GuiTestSupport.h"
#include "serial/Serial.h"

namespace {

// Each received byte must be the one before it plus one, wrapping to 0 at this value.
constexpr unsigned kPeriod = Streamer::kPeriod;

TEST(SerialStress, OpenAndCloseTwoHundredTimesWhileTheLineStreams)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    TempProgramDir dir;
    dir.MapPort(1, pty.SlavePath());
    OwnerWindow owner;
    bool closed = false;
    int afterClose = 0;
    // Counts deliveries that arrive after a port was reset, because closed is set only after
    // port.reset() and is cleared again before the next port is made.
    owner.onData = [&](OwnerWindow&) {
        if (closed)
            ++afterClose;
    };

    // The before and after values start unequal, so a count that is never taken makes the final
    // comparison fail instead of passing by accident.
    int threadsBefore = -1;
    int descriptorsBefore = -1;
    int threadsAfter = -2;
    int descriptorsAfter = -2;
    std::uint64_t total = 0;
    const auto start = std::chrono::steady_clock::now();
    {
        Streamer streamer(pty.Master());
        // There are 201 openings because opening 0 only warms up and the counts are taken at the
        // start of opening 1, which leaves 200 measured rounds.
        for (int opening = 0; opening < 201; ++opening) {
            if (opening == 1) {
                // After one full round the toolkit has started whatever threads it keeps.
                threadsBefore = ThreadCount();
                descriptorsBefore = OpenDescriptorCount();
            }
            owner.received.clear();
            closed = false;
            // Even openings use one settings set and odd openings the other, so both are opened
            // and closed about a hundred times.
            auto port = std::make_unique<Cserial>(opening % 2 == 0 ? MorvaneSerialSettings() : PelmoraSerialSettings());
            port->SetProgramDirectory(dir.Path());
            port->SetNotify(owner.Hwnd(), UM_SERIAL_DATA, 1055);
            port->SetHandshake(0, 0, 0);
            port->SetLineParameters(0, 19200, 8, ONESTOPBIT, NOPARITY);
            owner.port = port.get();
            ASSERT_EQ(port->OpenPort(), 1) << "opening " << opening << ": " << port->LastErrorText();
            port->StartReader();
            port->ResumeReader();
            // The target is 200 + 300 × (opening % 7), so it ranges from 200 to 2000 bytes;
            // opening 10 gives 10 % 7 = 3, so it waits for 1100 bytes.
            const std::size_t want = 200 + static_cast<std::size_t>(opening % 7) * 300;
            // The wait is bounded, so a stalled reader fails this opening instead of hanging the
            // test.
            ASSERT_TRUE(PumpUntil([&] { return owner.received.size() >= want; }, 5000))
                << "opening " << opening << " got " << owner.received.size();
            // Alternately closed first and destroyed open.
            if (opening % 3 != 0)
                port->ClosePort();
            // When opening % 3 == 0 (0, 3, 6, …) the port is destroyed while still open, so the
            // destructor's own shutdown is exercised as well as ClosePort.
            port.reset();
            closed = true;
            // Every tenth opening runs the event loop briefly, so any delivery still queued for
            // the dead port reaches onData and counts in afterClose.
            PumpEvents(opening % 10 == 0 ? 5 : 0);

            const std::vector<std::uint8_t>& got = owner.received;
            // A dropped or repeated byte within one opening breaks the chain: after 5 must come 6,
            // unless 6 equals kPeriod, in which case 0 must come.
            for (std::size_t i = 1; i < got.size(); ++i)
                ASSERT_EQ(got[i], (got[i - 1] + 1) % kPeriod) << "opening " << opening << ", byte " << i;
            total += got.size();
        }
        PumpEvents(50);
        // The streamer keeps writing between openings while no port reads, so it must have written
        // more than all openings received together.
        EXPECT_GT(streamer.Written(), total);
        // These counts are taken inside the block while the streamer is still alive, so its own
        // thread is counted both before and after.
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
