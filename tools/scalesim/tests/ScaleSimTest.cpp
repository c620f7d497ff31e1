/*
 * Tests the scale simulator from outside: over loopback TCP with a blocking Client, over its
 * pseudo-terminal with LineEnd, and as the built scalesim program through ScaleSimProgram. Request
 * frames and expected data replies are built here from the frame layout rather than taken from the
 * simulator, so each reply is checked against bytes derived independently. Fixture tests share one
 * started scale at index 0 whose memory reads as zeros until written. Each test then checks
 * memory, PLU record placement, the frame log, injected faults or connection handling through the
 * simulator's accessors. The last tests cover the scale list file and the program's output, exit
 * codes and usage text.
 */
#include "BuildPaths.h"
#include "scalesim/OlderScale.h"
#include "scalesim/ScaleSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ScaleSimProgram.h"
#include "common/FrameChecksum.h"

#include <algorithm>
#include <map>
#include <set>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace scalesim;
using namespace std::chrono_literals;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The string's bytes, without a terminator.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes the left side by value and appends to that copy, so the caller's operands stay unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// For a write of 4 data bytes, the 15 bytes so far give a span of 12, indices 2 to 13, stopping
// before the final ':' at index 14.
std::uint8_t Checksum(const Bytes& frameUpToColon)
{
    // Every byte from the first address byte up to the ":" before the checksum, which counts as 0x3A.
    return FrameChecksum(frameUpToColon.data() + 2, frameUpToColon.size() - 3);
}

// Ten bytes: command, kind, big-endian address, ',', big-endian length, ':'; 0x163A98 becomes 00
// 16 3A 98.
Bytes Header(char command, char kind, std::uint32_t address, std::uint16_t length)
{
    return {static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(kind),
            static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), ',',
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), ':'};
}

// Header, data, ':', checksum, CR: 13 bytes plus the data, so 432 data bytes make 445. A nonzero
// checksumDelta is added to the right checksum, wrapping in 8 bits, to build a frame that must
// fail its check.
Bytes WriteFrame(char kind, std::uint32_t address, const Bytes& data, int checksumDelta = 0)
{
    Bytes f = Header('W', kind, address, static_cast<std::uint16_t>(data.size())) + data + Bytes{':'};
    return f + Bytes{static_cast<std::uint8_t>(Checksum(f) + checksumDelta), 13};
}

// A read carries no data and no second ':', so it is always 12 bytes, and its checksum stops
// before the header ':'.
Bytes ReadFrame(char kind, std::uint32_t address, std::uint16_t length)
{
    Bytes f = Header('R', kind, address, length);
    return f + Bytes{Checksum(f), 13};
}

// The data reply a scale must give for these bytes, built independently of the simulator.
Bytes ExpectedDataReply(char kind, std::uint32_t address, const Bytes& data)
{
    // A data reply has a write frame's layout, so its length is 13 plus the data: 193 for 180
    // bytes.
    Bytes f = Header('W', kind, address, static_cast<std::uint16_t>(data.size())) + data + Bytes{':'};
    return f + Bytes{Checksum(f), 13};
}

// Byte i is i*13+seed modulo 256; because 13 is odd, any 256 consecutive bytes all differ, and
// different seeds let writes be told apart.
Bytes Pattern(std::size_t n, int seed)
{
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(seed));
    return d;
}

// Byte 0 is 1 and bytes 1 to 4 hold the PLU number little-endian; the rest is Pattern, so the seed
// tells two records of one number apart.
Bytes PluRecord(std::uint32_t pluNo, int seed)
{
    Bytes r = Pattern(PLU_RECORD_SIZE, seed);
    r[0] = 1;
    r[1] = static_cast<std::uint8_t>(pluNo);
    r[2] = static_cast<std::uint8_t>(pluNo >> 8);
    r[3] = static_cast<std::uint8_t>(pluNo >> 16);
    r[4] = static_cast<std::uint8_t>(pluNo >> 24);
    return r;
}

// A plain blocking loopback client standing in for the host.
class Client {
public:
    explicit Client(std::uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Client() { ::close(fd_); }
    bool Connected() const { return connected_; }

    void Send(const Bytes& b)
    {
        std::size_t off = 0;
        while (off < b.size()) {
            // Loops because send may take only part of the buffer; MSG_NOSIGNAL makes a link the
            // scale has closed return an error instead of raising SIGPIPE, and any error ends the
            // send silently.
            const ssize_t n = ::send(fd_, b.data() + off, b.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += static_cast<std::size_t>(n);
        }
    }

    // Up to n bytes, waiting at most timeout for each piece; closed is set on end of stream.
    Bytes Receive(std::size_t n, std::chrono::milliseconds timeout = 2000ms)
    {
        Bytes out;
        std::uint8_t buf[1024];
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            // A quiet timeout ends the wait with what has come so far, so a missing reply shows as
            // a short result rather than a hang.
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
                break;
            // Never reads past n, so the bytes of a following reply stay in the socket for the
            // next call.
            const ssize_t r = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            // Zero means the scale closed the link; an error is treated the same way.
            if (r <= 0) {
                closed_ = true;
                break;
            }
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }
    bool Closed() const { return closed_; }

    // The caller must know the reply length: 3 for an acknowledgement, 2 for a rejection, and 13
    // plus the data for a data reply.
    Bytes Ask(const Bytes& frame, std::size_t replyLength)
    {
        Send(frame);
        return Receive(replyLength);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// An acknowledgement is 'G', the data kind and CR; a rejection is 'N' and its code, with no CR.
const Bytes kAckF = B("GF\r");
const Bytes kAckL = B("GL\r");
Bytes Reject(std::uint8_t code) { return {'N', code}; }

class ScaleSimTest : public ::testing::Test {
protected:
    // The first scale must get index 0, and Start must succeed before any test connects.
    void SetUp() override
    {
        scale_ = sim_.AddScale(0);
        ASSERT_EQ(scale_, 0);
        ASSERT_TRUE(sim_.Start());
    }
    struct HeldRecord {
        int index;
        Bytes record;
    };
    // The scale holds these records at these indices, and no others.
    void ExpectPluRecords(const std::vector<HeldRecord>& expected)
    {
        // Checks each listed index and then the count, so a record stored at any unlisted index
        // also fails.
        for (const auto& e : expected)
            EXPECT_EQ(sim_.PluRecord(scale_, e.index), e.record) << e.index;
        EXPECT_EQ(sim_.PluCount(scale_), static_cast<int>(expected.size()));
    }
    ScaleSimulator sim_;
    int scale_ = -1;
};

TEST_F(ScaleSimTest, WriteFrameLandsInMemory)
{
    Client c(sim_.Port(scale_));
    ASSERT_TRUE(c.Connected());
    const Bytes table = Pattern(432, 5);
    const Bytes frame = WriteFrame('F', 0x163A98, table);
    // 10 header bytes, 432 data bytes, then ':', checksum and CR.
    ASSERT_EQ(frame.size(), 445u);
    EXPECT_EQ(c.Ask(frame, 3), kAckF);
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x163A98, 432), table);
    // The bytes just before and after the block are still zero, so the write touched exactly its
    // length.
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x163A97, 1), Bytes{0});
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x163A98 + 432, 1), Bytes{0});

    // The log keeps the raw bytes, the parsed header fields, the checksum verdict and the reply
    // sent.
    const auto frames = sim_.Frames(scale_);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, frame);
    EXPECT_EQ(frames[0].command, 'W');
    EXPECT_EQ(frames[0].kind, 'F');
    EXPECT_EQ(frames[0].address, 0x163A98u);
    EXPECT_EQ(frames[0].length, 432);
    EXPECT_TRUE(frames[0].checksumOk);
    EXPECT_EQ(frames[0].reply, kAckF);
}

TEST_F(ScaleSimTest, ReadFrameGetsDataReplyWithChecksum)
{
    const Bytes block = Pattern(180, 9);
    sim_.WriteMemory(scale_, 0x163FE4, block);
    Client c(sim_.Port(scale_));
    const Bytes reply = c.Ask(ReadFrame('F', 0x163FE4, 180), 180 + 13);
    EXPECT_EQ(reply, ExpectedDataReply('F', 0x163FE4, block));
    // A block that crosses a page of the memory image reads back whole too.
    sim_.WriteMemory(scale_, 0xFFF0, Pattern(512, 1));
    // 0xFFF0 plus 512 runs past 0x10000; 512 is also the longest read accepted, since 513 is
    // rejected in the unsound-frame test.
    EXPECT_EQ(c.Ask(ReadFrame('F', 0xFFF0, 512), 525), ExpectedDataReply('F', 0xFFF0, Pattern(512, 1)));
}

TEST_F(ScaleSimTest, PluRecordsArePlacedByTheirNumber)
{
    Client c(sim_.Port(scale_));
    // Writers always send record address 0.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(42, 1)), 3), kAckL);
    // A new number takes the next index, 1.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(7, 2)), 3), kAckL);
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(42, 3)), 3), kAckL);  // replaces the first
    EXPECT_EQ(sim_.PluCount(scale_), 2);
    EXPECT_EQ(sim_.PluRecord(scale_, 0), PluRecord(42, 3));
    EXPECT_EQ(sim_.PluRecord(scale_, 1), PluRecord(7, 2));
    // Finds a record by its number wherever it sits; a number that is not held gives no value.
    EXPECT_EQ(sim_.PluRecordByNumber(scale_, 7), PluRecord(7, 2));
    EXPECT_FALSE(sim_.PluRecordByNumber(scale_, 8).has_value());

    // Reads address records by index; an empty index is rejected with code 7.
    EXPECT_EQ(c.Ask(ReadFrame('L', 1, 160), 173), ExpectedDataReply('L', 1, PluRecord(7, 2)));
    EXPECT_EQ(c.Ask(ReadFrame('L', 2, 160), 2), Reject(REJECT_NO_RECORD));
    // An index far beyond any record is rejected the same way.
    EXPECT_EQ(c.Ask(ReadFrame('L', 70000, 160), 2), Reject(REJECT_NO_RECORD));
}

TEST_F(ScaleSimTest, PluWritesFollowRecordsSetInPlace)
{
    // Records set by the test, with a gap and one later replaced by another number.
    sim_.SetPluRecord(scale_, 0, PluRecord(5, 0));
    sim_.SetPluRecord(scale_, 2, PluRecord(9, 0));
    Client c(sim_.Port(scale_));
    // 11 is held nowhere, so it takes the lowest free index, 1.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(11, 1)), 3), kAckL);  // the gap
    // Indices 0 to 2 are now taken, so 12 lands at 3.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(12, 1)), 3), kAckL);  // after the last
    sim_.SetPluRecord(scale_, 3, PluRecord(20, 0));                     // 12 is gone
    // With 12 held nowhere, it takes the lowest free index, which is now 4.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(12, 2)), 3), kAckL);
    // 20 is held at 3 and is replaced there, just as 9 is replaced at 2 in the next write.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(20, 2)), 3), kAckL);
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(9, 2)), 3), kAckL);
    ExpectPluRecords({{0, PluRecord(5, 0)}, {1, PluRecord(11, 1)}, {2, PluRecord(9, 2)}, {3, PluRecord(20, 2)},
                      {4, PluRecord(12, 2)}});
}

TEST_F(ScaleSimTest, PluWritesGoToTheLowestIndexThatHoldsTheirNumber)
{
    // One number set at three indices; the lowest then set to another number, and a lower
    // one set to it: each write goes where the number is first held at that moment.
    sim_.SetPluRecord(scale_, 2, PluRecord(7, 0));
    sim_.SetPluRecord(scale_, 4, PluRecord(7, 0));
    sim_.SetPluRecord(scale_, 6, PluRecord(7, 0));
    Client c(sim_.Port(scale_));
    // 7 is held at 2, 4 and 6; the write replaces index 2.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(7, 1)), 3), kAckL);
    EXPECT_EQ(sim_.PluRecord(scale_, 2), PluRecord(7, 1));
    sim_.SetPluRecord(scale_, 2, PluRecord(8, 0));
    // Index 2 now holds 8, so 7 is first held at 4.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(7, 2)), 3), kAckL);
    EXPECT_EQ(sim_.PluRecord(scale_, 4), PluRecord(7, 2));
    sim_.SetPluRecord(scale_, 4, PluRecord(9, 0));
    sim_.SetPluRecord(scale_, 6, PluRecord(9, 0));  // 7 is held nowhere now
    // With 7 held nowhere, it takes the lowest free index, 0.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(7, 3)), 3), kAckL);
    EXPECT_EQ(sim_.PluRecord(scale_, 0), PluRecord(7, 3));
    sim_.SetPluRecord(scale_, 1, PluRecord(9, 1));
    // 9 is held at 1, 4 and 6; only 1 is replaced, so 4 and 6 keep their seed-0 records.
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(9, 2)), 3), kAckL);
    ExpectPluRecords({{0, PluRecord(7, 3)}, {1, PluRecord(9, 2)}, {2, PluRecord(8, 0)}, {4, PluRecord(9, 0)},
                      {6, PluRecord(9, 0)}});
}

TEST_F(ScaleSimTest, FramesAreCountedWithTheLogOff)
{
    Client c(sim_.Port(scale_));
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(42, 1)), 3), kAckL);
    ASSERT_EQ(sim_.Frames(scale_).size(), 1u);
    sim_.KeepFrameLog(false);
    // Turning the log off also empties it.
    EXPECT_TRUE(sim_.Frames(scale_).empty());
    // Replies, memory and faults are as with the log; only the log stays empty.
    sim_.SetFault(scale_, FaultPlan(Fault::Reject, REJECT_BAD_FRAME, 1));
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(43, 1)), 2), Reject(REJECT_BAD_FRAME));
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(43, 2)), 3), kAckL);
    EXPECT_EQ(c.Ask(ReadFrame('L', 1, 160), 173), ExpectedDataReply('L', 1, PluRecord(43, 2)));
    // Four frames are counted: the one from before the log went off and the three since, the first
    // of which was rejected. So KeepFrameLog does not reset FrameCount.
    EXPECT_TRUE(sim_.WaitForFrames(scale_, 4, 2s));
    EXPECT_EQ(sim_.FrameCount(scale_), 4u);
    EXPECT_TRUE(sim_.Frames(scale_).empty());
    // 42 sits at 0 and 43 at 1; the rejected write of 43 stored nothing.
    EXPECT_EQ(sim_.PluCount(scale_), 2);
    // A scale added meanwhile keeps no log either.
    const int later = sim_.AddScale(0);
    ASSERT_EQ(later, 1);
    Client d(sim_.Port(later));
    EXPECT_EQ(d.Ask(WriteFrame('F', 0x100, Pattern(8, 1)), 3), kAckF);
    EXPECT_TRUE(sim_.WaitForFrames(later, 1, 2s));
    EXPECT_TRUE(sim_.Frames(later).empty());

    // ClearFrames resets the count as well as the log.
    sim_.ClearFrames(scale_);
    EXPECT_EQ(sim_.FrameCount(scale_), 0u);
    sim_.KeepFrameLog(true);
    const Bytes frame = WriteFrame('F', 0x200, Pattern(4, 2));
    EXPECT_EQ(c.Ask(frame, 3), kAckF);
    ASSERT_TRUE(sim_.WaitForFrames(scale_, 1, 2s));
    const auto frames = sim_.Frames(scale_);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, frame);
    EXPECT_EQ(sim_.FrameCount(scale_), 1u);
}

TEST_F(ScaleSimTest, FullPluMemoryRejectsWithCode7)
{
    // Fills every index with the numbers 1 to PLU_CAPACITY, with 1 at index 0.
    for (int i = 0; i < PLU_CAPACITY; ++i)
        sim_.SetPluRecord(scale_, i, PluRecord(static_cast<std::uint32_t>(i + 1), 0));
    Client c(sim_.Port(scale_));
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(5000, 1)), 2), Reject(REJECT_NO_RECORD));
    EXPECT_EQ(c.Ask(WriteFrame('L', 0, PluRecord(10, 1)), 3), kAckL);  // an existing number still fits
    // Number 10 sits at index 9, since index i holds i + 1.
    EXPECT_EQ(sim_.PluRecord(scale_, 9), PluRecord(10, 1));
}

// A frame that must be rejected, and the code expected for it.
struct BadFrame {
    const char* name;
    Bytes frame;
    std::uint8_t code;
};

TEST_F(ScaleSimTest, UnsoundFramesAreRejectedAndChangeNothing)
{
    Bytes noComma = WriteFrame('F', 0x100, Pattern(4, 1));
    // Index 6 is the ',' after the four address bytes.
    noComma[6] = ';';
    Bytes noColon = WriteFrame('F', 0x100, Pattern(4, 1));
    // Index 9 is the header ':' after the length.
    noColon[9] = ';';
    Bytes noTrailerColon = WriteFrame('F', 0x100, Pattern(4, 1));
    // With 4 data bytes, the second ':' is at 10 + 4 = 14.
    noTrailerColon[14] = '.';
    Bytes noCr = WriteFrame('F', 0x100, Pattern(4, 1));
    // The closing CR becomes LF.
    noCr.back() = 10;
    // Broken framing, oversize data and a 65535 length are bad frames. Well-formed frames that ask
    // past the memory, read more than 512 bytes, name an unknown kind or carry a PLU record not of
    // PLU_RECORD_SIZE are out of range; MEMORY_SIZE - 2 with 4 bytes runs 2 bytes past the end.
    const BadFrame cases[] = {
        {"bad checksum", WriteFrame('F', 0x100, Pattern(4, 1), 1), REJECT_BAD_FRAME},
        {"no comma", noComma, REJECT_BAD_FRAME},
        {"no colon", noColon, REJECT_BAD_FRAME},
        {"no trailer colon", noTrailerColon, REJECT_BAD_FRAME},
        {"no carriage return", noCr, REJECT_BAD_FRAME},
        {"more data than a frame carries", WriteFrame('F', 0x100, Pattern(1025, 1)), REJECT_BAD_FRAME},
        {"longest length field", WriteFrame('F', 0x100, Pattern(65535, 1)), REJECT_BAD_FRAME},
        {"write past the memory", WriteFrame('F', MEMORY_SIZE - 2, Pattern(4, 1)), REJECT_OUT_OF_RANGE},
        {"write at the top address", WriteFrame('F', 0xFFFFFFFF, Pattern(4, 1)), REJECT_OUT_OF_RANGE},
        {"read longer than a reply", ReadFrame('F', 0x100, 513), REJECT_OUT_OF_RANGE},
        {"unknown data kind", WriteFrame('X', 0x100, Pattern(4, 1)), REJECT_OUT_OF_RANGE},
        {"PLU record of the wrong size", WriteFrame('L', 0, Pattern(100, 1)), REJECT_OUT_OF_RANGE},
    };
    Client c(sim_.Port(scale_));
    for (const BadFrame& bf : cases) {
        // Cleared for each case, so the bad frame is log entry 0 and the follow-up read is entry
        // 1.
        sim_.ClearFrames(scale_);
        EXPECT_EQ(c.Ask(bf.frame, 2), Reject(bf.code)) << bf.name;
        // The link is still in step: a sound frame right after is served.
        EXPECT_EQ(c.Ask(ReadFrame('F', 0x100, 4), 17), ExpectedDataReply('F', 0x100, Bytes(4, 0))) << bf.name;
        // The log is read only after both entries are in it.
        ASSERT_TRUE(sim_.WaitForFrames(scale_, 2, 2s)) << bf.name;
        EXPECT_EQ(sim_.Frames(scale_)[0].reply, Reject(bf.code)) << bf.name;
    }
    // After every case, memory and PLU records are as they started.
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x100, 4), Bytes(4, 0));
    EXPECT_EQ(sim_.ReadMemory(scale_, MEMORY_SIZE - 2, 2), Bytes(2, 0));
    EXPECT_EQ(sim_.PluCount(scale_), 0);
}

TEST_F(ScaleSimTest, NoiseAndSplitFramesAreHandled)
{
    Client c(sim_.Port(scale_));
    const Bytes frame = WriteFrame('F', 0x200, Pattern(30, 4));
    // Noise before a frame is skipped; a frame sent in pieces is one frame.
    c.Send(B("\r\nxyz"));
    // Pieces of 7 bytes with a pause between them make the scale see the frame across several
    // reads.
    for (std::size_t i = 0; i < frame.size(); i += 7) {
        c.Send(Bytes(frame.begin() + static_cast<long>(i),
                     frame.begin() + static_cast<long>(std::min(frame.size(), i + 7))));
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(c.Receive(3), kAckF);
    // Two frames in one piece get two replies, in order.
    EXPECT_EQ(c.Ask(WriteFrame('F', 0x300, Pattern(2, 1)) + ReadFrame('F', 0x200, 30), 3 + 43),
              kAckF + ExpectedDataReply('F', 0x200, Pattern(30, 4)));
    // Three frames are logged: the noise before the first is not logged as a frame.
    EXPECT_EQ(sim_.Frames(scale_).size(), 3u);
}

struct FaultCase {
    const char* name;
    FaultPlan plan;
    Bytes frame;
    Bytes reply;        // what the host receives
    bool closed;        // the scale closed the link
    bool written;       // the frame's data reached the memory
};

TEST_F(ScaleSimTest, InjectedFaultsDoWhatTheySay)
{
    const Bytes data = Pattern(8, 3);
    const Bytes write = WriteFrame('F', 0x5000, data);
    Bytes damagedRead = ExpectedDataReply('F', 0x5000, data);
    // The second-to-last byte is the checksum; adding one makes the data reply fail its check.
    damagedRead[damagedRead.size() - 2] = static_cast<std::uint8_t>(damagedRead[damagedRead.size() - 2] + 1);
    // Damaging a short reply zeroes its first byte yet keeps the write; Drop closes the link with
    // no reply and no write; Silent and Reject leave memory as it was.
    const FaultCase cases[] = {
        {"reject", {Fault::Reject, 6, 1}, write, Reject(6), false, false},
        {"silent", {Fault::Silent, 7, 1}, write, {}, false, false},
        {"drop", {Fault::Drop, 7, 1}, write, {}, true, false},
        {"damage a short reply", {Fault::Damage, 7, 1}, write, Bytes{0, 'F', 13}, false, true},
        {"damage a data reply", {Fault::Damage, 7, 1}, ReadFrame('F', 0x5000, 8), damagedRead, false, false},
        {"duplicate", {Fault::Duplicate, 7, 1}, write, kAckF + kAckF, false, true},
    };
    for (const FaultCase& fc : cases) {
        // Reads need the data in memory; writes start from zeros, so written can be checked.
        sim_.WriteMemory(scale_, 0x5000, fc.frame[0] == 'R' ? data : Bytes(8, 0));
        sim_.ClearFrames(scale_);
        sim_.SetFault(scale_, fc.plan);
        // A new link for each case, since Drop closes the previous one.
        Client c(sim_.Port(scale_));
        c.Send(fc.frame);
        ASSERT_TRUE(sim_.WaitForFrames(scale_, 1, 2s)) << fc.name;
        // Asks for one byte more than expected, with a short wait, so any extra reply byte would
        // show.
        const Bytes got = c.Receive(fc.reply.size() + 1, 300ms);
        EXPECT_EQ(got, fc.reply) << fc.name;
        EXPECT_EQ(c.Closed(), fc.closed) << fc.name;
        if (fc.frame[0] == 'W') {
            EXPECT_EQ(sim_.ReadMemory(scale_, 0x5000, 8), fc.written ? data : Bytes(8, 0)) << fc.name;
        }
        const auto frames = sim_.Frames(scale_);
        ASSERT_EQ(frames.size(), 1u) << fc.name;
        EXPECT_EQ(frames[0].fault, fc.plan.fault) << fc.name;
        EXPECT_EQ(frames[0].reply, fc.reply) << fc.name;
        // The plan was for one frame: the next one is served soundly.
        EXPECT_EQ(sim_.GetFault(scale_).fault, Fault::None) << fc.name;
        // After a drop the link is gone, so only open links are asked again; the read must return
        // whatever memory now holds.
        if (!fc.closed) {
            EXPECT_EQ(c.Ask(ReadFrame('F', 0x5000, 8), 21),
                      ExpectedDataReply('F', 0x5000, sim_.ReadMemory(scale_, 0x5000, 8)))
                << fc.name;
        }
    }
}

TEST_F(ScaleSimTest, FaultWithoutCountLastsUntilChanged)
{
    // A count of -1 keeps the plan for every frame until SetFault replaces it.
    sim_.SetFault(scale_, {Fault::Reject, 3, -1});
    Client c(sim_.Port(scale_));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Ask(WriteFrame('F', 0x10, Pattern(2, i)), 2), Reject(3));
    // An empty plan serves soundly again.
    sim_.SetFault(scale_, {});
    EXPECT_EQ(c.Ask(WriteFrame('F', 0x10, Pattern(2, 9)), 3), kAckF);
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x10, 2), Pattern(2, 9));
}

TEST_F(ScaleSimTest, FaultAfterSoundFramesHitsOnlyItsFrames)
{
    FaultPlan plan(Fault::Reject, 4, 2);
    // after lets two sound frames through first; then count 2 frames are rejected, and then the
    // plan ends.
    plan.after = 2;
    sim_.SetFault(scale_, plan);
    Client c(sim_.Port(scale_));
    const Bytes expected[] = {kAckF, kAckF, Reject(4), Reject(4), kAckF};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.Ask(WriteFrame('F', 0x20 + 2 * i, Pattern(2, i)), expected[i].size()), expected[i]) << i;
    // The rejected frames stored nothing; the others landed.
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x22, 2), Pattern(2, 1));
    // Frames 2 and 3, at 0x24 and 0x26, were rejected, so both stay zero.
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x24, 4), Bytes(4, 0));
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x28, 2), Pattern(2, 4));
    EXPECT_EQ(sim_.GetFault(scale_).fault, Fault::None);
}

TEST_F(ScaleSimTest, SlowReplyComesAfterItsDelayAndKeepsItsPlace)
{
    // The fourth field is the delay before the reply.
    sim_.SetFault(scale_, {Fault::Slow, 7, 1, 150ms});
    Client c(sim_.Port(scale_));
    const auto start = std::chrono::steady_clock::now();
    // A second frame right behind the slow one is answered after it, in order.
    c.Send(WriteFrame('F', 0x40, Pattern(2, 1)) + ReadFrame('F', 0x40, 2));
    // 3 bytes for the acknowledgement and 15 for the 2-byte data reply; the read's reply waits
    // behind the slow one.
    EXPECT_EQ(c.Receive(3 + 15), kAckF + ExpectedDataReply('F', 0x40, Pattern(2, 1)));
    // At least the delay passed before both replies were in.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    const auto frames = sim_.Frames(scale_);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].fault, Fault::Slow);
    EXPECT_EQ(frames[1].fault, Fault::None);
}

TEST_F(ScaleSimTest, SlowReplyToALinkThatClosedIsNeverSent)
{
    sim_.SetFault(scale_, {Fault::Slow, 7, 1, 100ms});
    {
        Client c(sim_.Port(scale_));
        c.Send(WriteFrame('F', 0x50, Pattern(2, 2)));
        // The client closes once the frame is logged, before the slow reply is due.
        ASSERT_TRUE(sim_.WaitForFrames(scale_, 1, 2s));
    }
    // The scale goes on serving: the next link is answered at once, and only once.
    Client again(sim_.Port(scale_));
    EXPECT_EQ(again.Ask(WriteFrame('F', 0x52, Pattern(2, 3)), 3), kAckF);
    // No late slow reply turns up on the new link.
    EXPECT_TRUE(again.Receive(1, 300ms).empty());
    // The slow frame's data still landed at 0x50, next to the second frame's at 0x52.
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x50, 4), Pattern(2, 2) + Pattern(2, 3));
}

TEST_F(ScaleSimTest, NoiseGoesJustBeforeTheReply)
{
    // 20 frames, with 99 in the seed position used by the mixed plan.
    sim_.SetFault(scale_, {Fault::Noise, 7, 20, 0ms, {}, 0, 99});
    Client c(sim_.Port(scale_));
    std::set<std::size_t> lengths;
    for (int i = 0; i < 20; ++i) {
        c.Send(WriteFrame('F', 0x60, Pattern(2, i)));
        ASSERT_TRUE(sim_.WaitForFrames(scale_, static_cast<std::size_t>(i) + 1, 2s));
        const Bytes reply = sim_.Frames(scale_).back().reply;
        // Between 1 and 3 noise bytes come before the 3-byte acknowledgement.
        ASSERT_GE(reply.size(), 4u);
        ASSERT_LE(reply.size(), 6u);
        lengths.insert(reply.size() - 3);
        EXPECT_EQ(Bytes(reply.end() - 3, reply.end()), kAckF);
        // Every byte before the acknowledgement is one of NOISE_BYTES.
        for (std::size_t k = 0; k + 3 < reply.size(); ++k)
            EXPECT_NE(std::find(std::begin(NOISE_BYTES), std::end(NOISE_BYTES), reply[k]), std::end(NOISE_BYTES));
        // The host receives exactly what the log recorded.
        EXPECT_EQ(c.Receive(reply.size()), reply);
    }
    // Over 20 frames with this seed, each noise length from 1 to 3 occurs.
    EXPECT_EQ(lengths, (std::set<std::size_t>{1, 2, 3}));
    // Noise changed no data: the last write landed.
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x60, 2), Pattern(2, 19));
}

TEST_F(ScaleSimTest, MixedFaultsFollowTheirSeedAndChance)
{
    // The same seed gives the same faults; about the chance asked for, drawn from the mix only.
    const auto run = [this](std::uint32_t seed) {
        sim_.ClearFrames(scale_);
        // -1 keeps the plan for the whole run; with 30 as the chance, the counts below expect
        // between 100 and 180 of 200 frames to be unfaulted.
        sim_.SetFault(scale_, {Fault::Mixed, 1, -1, 0ms, {Fault::Reject, Fault::Noise, Fault::Duplicate}, 30, seed});
        Client c(sim_.Port(scale_));
        std::vector<Fault> drawn;
        for (int i = 0; i < 200; ++i) {
            c.Send(WriteFrame('F', 0x70, Pattern(2, i)));
            // A frame that never reaches the log ends the run early, which the size check on first
            // catches.
            if (!sim_.WaitForFrames(scale_, static_cast<std::size_t>(i) + 1, 2s))
                break;
            const ReceivedFrame f = sim_.Frames(scale_).back();
            drawn.push_back(f.fault);
            // Reads exactly the logged reply, so the next frame's reply starts clean.
            c.Receive(f.reply.size());
        }
        return drawn;
    };
    const std::vector<Fault> first = run(7);
    ASSERT_EQ(first.size(), 200u);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
    std::map<Fault, int> counts;
    for (Fault f : first)
        ++counts[f];
    EXPECT_GT(counts[Fault::None], 100);
    EXPECT_LT(counts[Fault::None], 180);
    EXPECT_GT(counts[Fault::Reject], 0);
    EXPECT_GT(counts[Fault::Noise], 0);
    EXPECT_GT(counts[Fault::Duplicate], 0);
    // No kind outside None and the three in the mix was drawn.
    EXPECT_EQ(counts.size(), 4u);
}

TEST_F(ScaleSimTest, ScaleTakesANewConnectionAfterADrop)
{
    sim_.SetFault(scale_, {Fault::Drop, 7, 1});
    {
        Client c(sim_.Port(scale_));
        c.Send(WriteFrame('F', 0x20, Pattern(2, 1)));
        // Drop closes the link without sending a byte.
        EXPECT_TRUE(c.Receive(1).empty());
        EXPECT_TRUE(c.Closed());
    }
    Client again(sim_.Port(scale_));
    EXPECT_EQ(again.Ask(WriteFrame('F', 0x20, Pattern(2, 1)), 3), kAckF);
    // Both links count, the dropped one included.
    EXPECT_EQ(sim_.AcceptedConnections(scale_), 2);
}

TEST_F(ScaleSimTest, LinksBeyondTheLimitAreClosed)
{
    std::vector<std::unique_ptr<Client>> links;
    for (std::size_t i = 0; i < MAX_CONNECTIONS; ++i)
        links.push_back(std::make_unique<Client>(sim_.Port(scale_)));
    // Waits until the scale has accepted all of them, so the extra link is the one beyond
    // MAX_CONNECTIONS.
    ASSERT_TRUE(sim_.WaitForConnections(scale_, static_cast<int>(MAX_CONNECTIONS), 2s));
    Client extra(sim_.Port(scale_));
    // It is closed without any byte sent.
    EXPECT_TRUE(extra.Receive(1).empty());
    EXPECT_TRUE(extra.Closed());
    // The links that were taken still work.
    EXPECT_EQ(links.back()->Ask(WriteFrame('F', 0x30, Pattern(2, 1)), 3), kAckF);
    // The refused link did not take a place.
    EXPECT_EQ(sim_.OpenConnections(scale_), static_cast<int>(MAX_CONNECTIONS));
}

// The host's end of the simulated scale's pseudo-terminal, opened as a serial port would be.
class LineEnd {
public:
    explicit LineEnd(const std::string& path)
    {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and
        // O_NONBLOCK keeps the open from waiting; reads wait through poll.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        // Raw mode turns off echo and the CR, LF and control-character handling of a cooked line;
        // if the attributes cannot be read, the line keeps its current settings.
        if (fd_ >= 0 && ::tcgetattr(fd_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~LineEnd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    // Writes the frame in one call and returns empty on a short write; an empty frame only reads.
    // The reading works like Client::Receive, with quiet as the wait for each piece.
    Bytes Ask(const Bytes& frame, std::size_t replyLength, std::chrono::milliseconds quiet = 2000ms)
    {
        if (::write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
            return {};
        Bytes out;
        std::uint8_t buf[1024];
        while (out.size() < replyLength) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
                break;
            const ssize_t r = ::read(fd_, buf, std::min(sizeof buf, replyLength - out.size()));
            if (r <= 0)
                break;
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

private:
    int fd_ = -1;
};

TEST_F(ScaleSimTest, AnswersOnAPseudoTerminalFromTheSameMemory)
{
    // An index with no scale gives an empty path.
    EXPECT_EQ(sim_.AttachPty(5), "");
    const std::string path = sim_.AttachPty(scale_);
    ASSERT_FALSE(path.empty());
    // Attaching twice gives the same terminal.
    EXPECT_EQ(sim_.AttachPty(scale_), path);
    EXPECT_EQ(sim_.PtyPath(scale_), path);
    LineEnd line(path);
    ASSERT_TRUE(line.Ok());

    // CR and bytes that a cooked line would change travel unchanged both ways.
    const Bytes data{13, 10, 3, 0x11, 0x13, 0x7F, 0xFF, 0};
    EXPECT_EQ(line.Ask(WriteFrame('F', 0x4000, data), 3), kAckF);
    EXPECT_EQ(sim_.ReadMemory(scale_, 0x4000, data.size()), data);
    // What the line wrote, a network link reads back: one scale, one memory.
    Client c(sim_.Port(scale_));
    EXPECT_EQ(c.Ask(ReadFrame('F', 0x4000, 8), 21), ExpectedDataReply('F', 0x4000, data));
    sim_.WriteMemory(scale_, 0x4100, Pattern(4, 2));
    EXPECT_EQ(line.Ask(ReadFrame('F', 0x4100, 4), 17), ExpectedDataReply('F', 0x4100, Pattern(4, 2)));
    // A checksum that is one off is rejected on the line too.
    EXPECT_EQ(line.Ask(WriteFrame('F', 0x4000, data, 1), 2), Reject(REJECT_BAD_FRAME));
    // Both links log into the one scale: the line's three frames and the network read.
    EXPECT_EQ(sim_.Frames(scale_).size(), 4u);
}

TEST_F(ScaleSimTest, FaultsOnThePseudoTerminal)
{
    LineEnd line(sim_.AttachPty(scale_));
    ASSERT_TRUE(line.Ok());
    const Bytes write = WriteFrame('F', 0x6000, Pattern(4, 5));
    const struct {
        const char* name;
        FaultPlan plan;
        Bytes reply;
    } cases[] = {
        {"reject", {Fault::Reject, 9, 1}, Reject(9)},
        {"silent", {Fault::Silent, 7, 1}, {}},
        {"drop: nothing answered, the line stays", {Fault::Drop, 7, 1}, {}},
        {"damage", {Fault::Damage, 7, 1}, Bytes{0, 'F', 13}},
        {"duplicate", {Fault::Duplicate, 7, 1}, kAckF + kAckF},
    };
    for (const auto& fc : cases) {
        sim_.SetFault(scale_, fc.plan);
        // Drop leaves the line open, unlike a network link, so every case can be followed by a
        // sound frame on the same line.
        EXPECT_EQ(line.Ask(write, fc.reply.size() + 1, 300ms), fc.reply) << fc.name;
        // The next frame on the same line is served soundly.
        EXPECT_EQ(line.Ask(write, 3), kAckF) << fc.name;
    }
}

TEST(ScaleSimScales, EachScaleHasItsOwnMemory)
{
    ScaleSimulator sim;
    const int a = sim.AddScale(0);
    const int b = sim.AddScale(0);
    ASSERT_TRUE(sim.Start());
    // Each scale listens on its own port.
    ASSERT_NE(sim.Port(a), sim.Port(b));
    Client ca(sim.Port(a));
    Client cb(sim.Port(b));
    EXPECT_EQ(ca.Ask(WriteFrame('F', 0x40, B("aa")), 3), kAckF);
    EXPECT_EQ(cb.Ask(WriteFrame('F', 0x40, B("bb")), 3), kAckF);
    EXPECT_EQ(sim.ReadMemory(a, 0x40, 2), B("aa"));
    EXPECT_EQ(sim.ReadMemory(b, 0x40, 2), B("bb"));
    // A port that another scale holds makes AddScale return -1.
    EXPECT_EQ(sim.AddScale(sim.Port(a)), -1);  // a port already taken
    sim.Stop();
    EXPECT_EQ(sim.ReadMemory(a, 0x40, 2), B("aa"));  // still readable after the stop
}

std::string WriteListFile(const std::string& name, const std::string& text)
{
    // Written in the build's artifact directory, in binary mode so CR LF line ends reach the file
    // as written.
    const std::string path = std::string(ARTIFACT_DIR_BUILD) + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ScaleList, LocalScalesOfTheListFile)
{
    const std::string path = WriteListFile("scalesim_list.ini",
                                           "[General]\r\nIP001=127.0.0.1:9999,L.other\r\n"
                                           "[iplist]\r\n"
                                           "IP000=127.0.0.1:8001,Label.front\r\n"
                                           "IP001=192.168.0.10:8002,Label.remote\r\n"
                                           "ip003 = 127.0.0.1:8003\r\n"
                                           "IP004=127.0.0.1:0,C.portless\r\n"
                                           "IP005=127.0.0.1\r\n"
                                           "IP006=127.0.0.1:73539,L.wraps\r\n"  // no such port: left out
                                           "IP007=127.0.0.300:8007,L.octet\r\n"  // no such address
                                           "IP003=127.0.0.1:8100\r\n"           // a second IP003 is ignored
                                           "IP199=127.0.0.1:8199,C.last\r\n"
                                           "IP200=127.0.0.1:8200,L.beyond\r\n");
    // The host lists exactly these scales from the same file.
    EXPECT_EQ(LocalScalePorts(path), (std::vector<std::uint16_t>{8001, 8003, 8199}));
    // A missing file gives no ports.
    EXPECT_TRUE(LocalScalePorts(path + ".missing").empty());
}

std::uint16_t FreePort()
{
    // The scale is never started; the port that AddScale(0) got is returned for the program to
    // take.
    ScaleSimulator probe;
    const int s = probe.AddScale(0);
    return probe.Port(s);  // released when probe goes
}

// The scalesim program of the build.
class Program : public ScaleSimProgram {
public:
    // The scalesim binary in the build's program directory.
    explicit Program(const std::vector<std::string>& args)
        : ScaleSimProgram(std::string(PROGRAM_DIR_BUILD) + "/scalesim", args)
    {
    }
};

TEST(ScaleSimProgram, ServesTheScalesOfTheListFile)
{
    const std::uint16_t port = FreePort();
    ASSERT_NE(port, 0);
    // LF line ends and an upper-case section name.
    const std::string path = WriteListFile("scalesim_program.ini", "[IPLIST]\nIP000=127.0.0.1:" +
                                                                       std::to_string(port) + ",L.demo\n");
    Program program({path});
    ASSERT_TRUE(program.Started());
    // The line comes once the scale listens.
    ASSERT_EQ(program.ReadLine(), "scalesim: scale on 127.0.0.1:" + std::to_string(port));
    Client c(port);
    ASSERT_TRUE(c.Connected());
    EXPECT_EQ(c.Ask(WriteFrame('F', 0x100020, Pattern(256, 2)), 3), kAckF);
    // SIGTERM ends it with exit code 0.
    EXPECT_EQ(program.Wait(SIGTERM), 0);
}

TEST(ScaleSimProgram, ServesAScaleOnAPseudoTerminal)
{
    struct PtyCase {
        const char* option;
        const char* prefix;
    };
    const PtyCase cases[] = {{"--pty", "scalesim: scale on "}, {"--older-pty", "scalesim: older scale on "}};
    for (const PtyCase& c : cases) {
        SCOPED_TRACE(c.option);
        Program program({c.option});
        ASSERT_TRUE(program.Started());
        const std::string text = program.ReadLine();
        // rfind at position 0 tests that the line starts with the prefix; the rest of the line is
        // the terminal path.
        ASSERT_EQ(text.rfind(c.prefix, 0), 0u) << text;
        const std::string path = text.substr(std::string(c.prefix).size());
        LineEnd line(path);
        ASSERT_TRUE(line.Ok()) << path;
        if (std::string(c.option) == "--pty") {
            EXPECT_EQ(line.Ask(WriteFrame('F', 0x100020, Pattern(64, 2)), 3), kAckF);
        } else {
            // The start of a read: the older scale says it is ready for the number.
            EXPECT_EQ(line.Ask({0xA5, 0x05}, 2), B("w\x01"));
        }
        EXPECT_EQ(program.Wait(SIGTERM), 0);
    }
}

// The older scale sends the sale frames asked for each time a line comes on its input: as
// many as asked, one sale after another, each of a PLU it holds.
TEST(ScaleSimProgram, TheOlderScaleSendsSalesOnRequest)
{
    Program program({"--older-pty", "--sales", "3"});
    ASSERT_TRUE(program.Started());
    const std::string prefix = "scalesim: older scale on ";
    const std::string text = program.ReadLine();
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    LineEnd line(text.substr(prefix.size()));
    ASSERT_TRUE(line.Ok());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(program.Input("\n"));
        // An empty frame only reads, here three sale frames.
        const Bytes frames = line.Ask({}, 3 * OLDER_SALE_FRAME);
        ASSERT_EQ(frames.size(), 3u * OLDER_SALE_FRAME) << round;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint8_t* f = frames.data() + k * OLDER_SALE_FRAME;
            EXPECT_EQ(f[0], 0xA5);
            // Bytes 1 and 2 hold a big-endian number that runs 1, 2, 3 in each round.
            EXPECT_EQ(f[1] << 8 | f[2], 1 + static_cast<int>(k)) << round;
        }
        // Each round ends with a line that counts the sales.
        EXPECT_EQ(program.ReadLine(), "scalesim: 3 sales sent");
    }
    EXPECT_EQ(program.Wait(SIGTERM), 0);
}

TEST(ScaleSimProgram, RefusesASaleCountItCannotSend)
{
    // Zero, a number above 1000, something that is not a number, and a number with trailing text
    // are all refused.
    for (const char* count : {"0", "1001", "x", "3x"}) {
        Program program({"--older-pty", "--sales", count});
        ASSERT_TRUE(program.Started());
        // Reads to the end of the stream, so it returns once the program has ended.
        const std::string err = program.ReadAll(true);
        EXPECT_EQ(program.Wait(), 2) << count;
        EXPECT_EQ(err, "scalesim: --sales takes a number from 1 to 1000\n") << count;
    }
}

// Asked for help it says how it is used, on its standard output; what it does not know it
// refuses with the same text on its error output, and serves nothing.
TEST(ScaleSimProgram, TellsItsUsage)
{
    struct UsageCase {
        std::vector<std::string> args;
        int code;
        bool onError;
    };
    // Help exits 0 with the usage on standard output; no arguments, an unknown option, or --pty
    // with an extra argument exits 2 with the usage on error output.
    const UsageCase cases[] = {
        {{"--help"}, 0, false}, {{"-h"}, 0, false}, {{}, 2, true}, {{"--serial"}, 2, true}, {{"--pty", "x"}, 2, true}};
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        Program program(c.args);
        ASSERT_TRUE(program.Started());
        const std::string out = program.ReadAll(false);
        const std::string err = program.ReadAll(true);
        EXPECT_EQ(program.Wait(), c.code);
        const std::string& usage = c.onError ? err : out;
        EXPECT_EQ(usage.rfind("usage: scalesim <scale list file>", 0), 0u) << usage;
        EXPECT_NE(usage.find("--older-pty"), std::string::npos);
        EXPECT_NE(usage.find("--older-pty --sales N"), std::string::npos);
        EXPECT_NE(usage.find("Config/ComPorts.ini"), std::string::npos);
        // The other stream stays empty.
        EXPECT_EQ((c.onError ? out : err), "");
    }
}

}  // namespace
