// The simulated scale's answers as the host's own reply parser reads them.
#include "common/FrameChecksum.h"
#include "parser/ReplyParser.h"
#include "scalesim/ScaleSim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scalesim;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs request frames through an in-process ScaleSimulator with FeedBytes and pushes every reply
// byte into the host's ParseReplyByte, so each case checks which sink calls the host would make
// for the simulator's answer. Seen holds one call as a comparable value, and Sink appends the
// calls in the order they arrive. Each case gets a fresh simulator seeded with 180 'm' bytes at
// 0x163FE4 and Record(3) at PLU index 0, and then its fault plan.
struct Seen {
    std::string what;
    int letter = 0, code = 0, status = 0;
    Bytes data;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a Seen in failure messages, showing the data only by its size.
void PrintTo(const Seen& s, std::ostream* os)
{
    *os << s.what << "(" << s.letter << ", " << s.code << ", " << s.status << ", " << s.data.size() << " bytes)";
}

struct Sink : NetReplySink {
    std::vector<Seen> seen;
    // A short reply fills letter, code and status in that order; an acknowledgement is expected as
    // 'G', the data kind, then 'G'.
    void ForwardCodeSetResult(int, char letter, int code, int status) override
    {
        seen.push_back({"result", letter, code, status, {}});
    }
    // A data reply puts value in the code field and tag in status, and keeps a copy of the
    // payload.
    void ForwardCodeWrite(int, char letter, int value, int tag, const void* data, int length) override
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        seen.push_back({"write", letter, value, tag, Bytes(p, p + length)});
    }
    void ResendSlot(int) override { seen.push_back({"resend", 0, 0, 0, {}}); }
    // Every data reply case expects 110 as its tag.
    int CommandTag(int) override { return 110; }
};

// Command, kind, big-endian 32-bit address, ',', big-endian 16-bit length, ':', the data, a second
// ':' only for writes, then checksum and CR.
Bytes Frame(char command, char kind, std::uint32_t address, std::uint16_t length, const Bytes& data)
{
    Bytes f{static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(kind),
            static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), ',',
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), ':'};
    f.reserve(f.size() + data.size() + 3);
    f.insert(f.end(), data.begin(), data.end());
    if (command == 'W')
        f.push_back(':');
    // The span starts at the first address byte and, being size minus 3 long, stops before the
    // last ':'; a read's 10 header bytes give a span of 7.
    f.push_back(FrameChecksum(f.data() + 2, f.size() - 3));
    f.push_back(13);
    return f;
}

// PLU_RECORD_SIZE spaces, with 1 first and then the number's low 16 bits little-endian: 12 gives
// 1, 12, 0.
Bytes Record(std::uint32_t pluNo)
{
    Bytes r(PLU_RECORD_SIZE, 0x20);
    r[0] = 1;
    r[1] = static_cast<std::uint8_t>(pluNo);
    r[2] = static_cast<std::uint8_t>(pluNo >> 8);
    return r;
}

struct Case {
    const char* name;
    FaultPlan plan;
    Bytes frame;
    std::vector<Seen> expected;
};

TEST(ScaleSimWithHostParser, AnswersReadAsTheHostExpects)
{
    const Bytes words(180, 'm');
    const Case cases[] = {
        {"memory write", {}, Frame('W', 'F', 0x163F62, 60, Bytes(60, 'h')), {{"result", 'G', 'F', 'G', {}}}},
        {"PLU write", {}, Frame('W', 'L', 0, 160, Record(12)), {{"result", 'G', 'L', 'G', {}}}},
        {"memory read", {}, Frame('R', 'F', 0x163FE4, 180, {}), {{"write", 'W', 0, 110, words}}},
        {"PLU read", {}, Frame('R', 'L', 0, 160, {}), {{"write", 'W', 0, 110, Record(3)}}},
        {"PLU read of an empty index", {}, Frame('R', 'L', 1, 160, {}), {{"result", 'N', 7, 'N', {}}}},
        {"rejection", {Fault::Reject, 6, 1}, Frame('W', 'F', 0x10, 2, Bytes{1, 2}), {{"result", 'N', 6, 'N', {}}}},
        {"damaged data reply", {Fault::Damage, 7, 1}, Frame('R', 'F', 0x163FE4, 180, {}), {{"resend", 0, 0, 0, {}}}},
        {"damaged acknowledgement", {Fault::Damage, 7, 1}, Frame('W', 'F', 0x10, 2, Bytes{1, 2}), {}},
        {"duplicated acknowledgement", {Fault::Duplicate, 7, 1}, Frame('W', 'F', 0x10, 2, Bytes{1, 2}),
         {{"result", 'G', 'F', 'G', {}}, {"result", 'G', 'F', 'G', {}}}},
        {"silence", {Fault::Silent, 7, 1}, Frame('W', 'F', 0x10, 2, Bytes{1, 2}), {}},
        {"bad checksum", {}, Bytes{'W', 'F', 0, 0, 0, 0x10, ',', 0, 1, ':', 9, ':', 0, 13},
         {{"result", 'N', REJECT_BAD_FRAME, 'N', {}}}},
    };
    for (const Case& c : cases) {
        ScaleSimulator sim;
        const int scale = sim.AddScale(0);
        ASSERT_GE(scale, 0);
        sim.WriteMemory(scale, 0x163FE4, words);
        sim.SetPluRecord(scale, 0, Record(3));
        sim.SetFault(scale, c.plan);
        const Bytes reply = sim.FeedBytes(scale, c.frame.data(), c.frame.size());
        ReplyParserState st;
        Sink sink;
        for (std::uint8_t b : reply)
            ParseReplyByte(st, sink, 0, b);
        EXPECT_EQ(sink.seen, c.expected) << c.name;
        // Every case, the silent and damaged ones too, must leave the parser Idle.
        EXPECT_EQ(st.state, ReplyParseState::Idle) << c.name;
    }
}

}  // namespace
