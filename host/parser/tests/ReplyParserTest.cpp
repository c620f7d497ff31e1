#include "parser/ReplyParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One call the parser made into the host, in a form that compares and prints well.
struct Call {
    std::string what;  // "result", "write", "resend"
    int scale = 0;
    int letter = 0;
    int code = 0;      // result: code; write: value
    int status = 0;    // result: status; write: tag
    Bytes data;        // write only
    int length = 0;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& c, std::ostream* os)
{
    *os << c.what << "(" << c.scale << ", " << c.letter << ", " << c.code << ", " << c.status << ", len "
        << c.length << ", " << c.data.size() << " bytes)";
}

Call Result(int scale, int letter, int code, int status) { return {"result", scale, letter, code, status, {}, 0}; }
Call Write(int scale, int tag, const Bytes& data)
{
    return {"write", scale, 'W', 0, tag, data, static_cast<int>(data.size())};
}
Call Resend(int scale) { return {"resend", scale, 0, 0, 0, {}, 0}; }
Call Damaged(int scale) { return {"damaged", scale, 0, 0, 0, {}, 0}; }

struct RecordingSink : NetReplySink {
    std::vector<Call> calls;
    int tag = 0;
    void ForwardCodeSetResult(int scale, char letter, int code, int status) override
    {
        calls.push_back(Result(scale, static_cast<unsigned char>(letter), code, status));
    }
    void ForwardCodeWrite(int scale, char letter, int value, int tag_, const void* data, int length) override
    {
        Call c{"write", scale, static_cast<unsigned char>(letter), value, tag_, {}, length};
        if (length > 0) {
            const auto* p = static_cast<const std::uint8_t*>(data);
            c.data.assign(p, p + length);
        }
        calls.push_back(c);
    }
    void ResendSlot(int scale) override { calls.push_back(Resend(scale)); }
    void ReplyDamaged(int scale) override { calls.push_back(Damaged(scale)); }
    int CommandTag(int) override { return tag; }
};

// A data reply; the checksum is the request rule: address to ":" summed, plus 0x3A.
Bytes DataReply(char kind, std::uint32_t address, std::uint8_t lenHi, std::uint8_t lenLo, const Bytes& data,
                int checksumDelta = 0)
{
    Bytes f{'W', static_cast<std::uint8_t>(kind),
            static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
            ',', lenHi, lenLo, ':'};
    f.insert(f.end(), data.begin(), data.end());
    const unsigned sum = FrameChecksum(f.data() + 2, f.size() - 2);
    f.push_back(':');
    f.push_back(static_cast<std::uint8_t>(sum + static_cast<unsigned>(checksumDelta)));
    f.push_back(13);
    return f;
}

Bytes Filled(std::size_t n)
{
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return d;
}

enum class Instance { Net, Serial };

// Feeds a received block the way the panels do: the network panel drops the rest of the
// block after a result of 1, the serial panel parses every byte.
struct Harness {
    Instance instance;
    ReplyParserState st;
    RecordingSink sink;
    std::vector<int> results;

    void Block(const Bytes& block, int scale)
    {
        for (std::uint8_t b : block) {
            const int r = instance == Instance::Net ? ParseReplyByte(st, sink, scale, b)
                                                    : ParseSerialReplyByte(st, sink, scale, b);
            results.push_back(r);
            if (instance == Instance::Net && r == REPLY_DROP_BLOCK)
                break;
        }
    }
};

constexpr int kTag = 0x0102A0B1;

struct Case {
    const char* name;
    Bytes block;
    std::vector<Call> net;      // calls of the network instance (scale 4)
    int netLastResult;          // result for the last byte the network panel fed
    std::size_t netFed;         // bytes the network panel fed before it dropped the block
    std::vector<Call> serial;   // calls of the serial instance (scale 0)
};

const Bytes kAb = B("AB");
const Bytes kSampleData = Bytes{'W', 'F', 0x00, 0x10, 0x00, 0x20, ',', 0x00, 0x02, ':', 'A', 'B', ':', 0x55, 13};

std::vector<Case> Cases()
{
    const Bytes d512 = Filled(512);
    const Bytes full512 = DataReply('L', 7, 0x02, 0x00, d512);
    const Bytes long513 = DataReply('F', 0, 0x02, 0x01, Bytes(513, ' '));  // blanks: the serial side parses on
    const Bytes bad = DataReply('F', 0x00100020, 0x00, 0x02, kAb, -1);
    return {
        {"accepted L drops the block", B("GL\r"), {Result(4, 'G', 'L', 'G')}, 1, 3, {Result(0, 'G', 'L', 'G')}},
        {"accepted F skips bytes up to CR", B("GFx\r"), {Result(4, 'G', 'F', 'G')}, 0, 4,
         {Result(0, 'G', 'F', 'G')}},
        {"accepted M", B("GM\r"), {Result(4, 'G', 'M', 'G')}, 0, 3, {Result(0, 'G', 'M', 'G')}},
        // Neither an acknowledgement nor a refusal: the answer to a write came damaged.
        {"accepted with unknown kind is damaged", B("GX\r"), {Resend(4)}, 1, 2, {Damaged(0)}},
        {"accepted G? is damaged", B("G?\r"), {Resend(4)}, 1, 2, {Damaged(0)}},
        {"a stray G before an acknowledgement", B("GGF\r"), {Result(4, 'G', 'F', 'G')}, 0, 4,
         {Result(0, 'G', 'F', 'G')}},
        {"rejection code 7", Bytes{'N', 7}, {Result(4, 'N', 7, 'N')}, 1, 2, {Result(0, 'N', 7, 'N')}},
        {"rejection code 0xF0", Bytes{'N', 0xF0}, {Result(4, 'N', 240, 'N')}, 1, 2, {Result(0, 'N', -16, 'N')}},
        {"rejection code CR", Bytes{'N', 13}, {Result(4, 'N', 13, 'N')}, 1, 2, {Result(0, 'N', 13, 'N')}},
        {"rejection drops what follows", Bytes{'N', 6} + B("GF\r"), {Result(4, 'N', 6, 'N')}, 1, 2,
         {Result(0, 'N', 6, 'N'), Result(0, 'G', 'F', 'G')}},
        {"data reply with checksum 0x55", kSampleData, {Write(4, kTag, kAb)}, 0, kSampleData.size(),
         {Write(0, kTag, kAb)}},
        {"data reply with a bad checksum", bad, {Resend(4)}, 1, bad.size(), {Damaged(0)}},
        {"data reply of 512 bytes", full512, {Write(4, kTag, d512)}, 0, full512.size(), {Write(0, kTag, d512)}},
        {"data reply of 513 bytes fails at its first data byte", long513, {Resend(4)}, 1, 11, {Damaged(0)}},
        {"data reply of no bytes", DataReply('M', 1, 0x00, 0x00, {}), {Write(4, kTag, {})}, 0, 13,
         {Write(0, kTag, {})}},
        // "W" and no kind is a stray byte: read past without asking again.
        {"data reply with a bad kind", B("WXyz"), {}, 0, 4, {}},
        {"data reply without its comma", Bytes{'W', 'L', 0, 0, 0, 0, ';'}, {Resend(4)}, 1, 7, {Damaged(0)}},
        {"data reply without its colon", Bytes{'W', 'L', 0, 0, 0, 0, ',', 0, 1, ','}, {Resend(4)}, 1, 10, {Damaged(0)}},
        {"data reply without the colon of its trailer", Bytes{'W', 'L', 0, 0, 0, 0, ',', 0, 1, ':', 'A', 'x'},
         {Resend(4)}, 1, 12, {Damaged(0)}},
        {"value reply", B("w1A:3\r"), {Result(4, 'w', 13, 0x1A)}, 0, 6, {Result(0, 'w', kTag, 0x1A)}},
        {"value reply of eight digits", B("wFFFFFFFF:0\r"), {Result(4, 'w', 13, -1)}, 0, 12,
         {Result(0, 'w', kTag, -1)}},
        // Only digits make a value: any other byte ends it unheard, and a reply may start there.
        {"value reply ends at a byte that is no digit", B("wg:\r"), {}, 0, 4, {}},
        {"value reply of more than eight digits is dropped", B("w123456789:0\r"), {}, 0, 13, {}},
        {"value reply with a NUL byte", Bytes{'w', 0, ':', 13}, {}, 0, 4, {}},
        {"value reply without its colon ends at the CR", B("w12\rGF\r"), {Result(4, 'G', 'F', 'G')}, 0, 7,
         {Result(0, 'G', 'F', 'G')}},
        {"stray w before an acknowledgement", B("wGL\r"), {Result(4, 'G', 'L', 'G')}, 1, 4,
         {Result(0, 'G', 'L', 'G')}},
        {"stray w and digits before a rejection", Bytes{'w', '1', ':', 'N', 2}, {Result(4, 'N', 2, 'N')}, 1, 5,
         {Result(0, 'N', 2, 'N')}},
        {"stray W before an acknowledgement", B("WGF\r"), {Result(4, 'G', 'F', 'G')}, 0, 4,
         {Result(0, 'G', 'F', 'G')}},
        {"stray G before a data reply", B("G") + kSampleData, {Write(4, kTag, kAb)}, 0, kSampleData.size() + 1,
         {Write(0, kTag, kAb)}},
        {"acknowledgement that never ends is given up", B("GF") + Bytes(40, 'x') + B("GM\r"),
         {Result(4, 'G', 'M', 'G')}, 0, 45, {Result(0, 'G', 'M', 'G')}},
        {"two accepted F replies in one block", B("GF\rGF\r"),
         {Result(4, 'G', 'F', 'G'), Result(4, 'G', 'F', 'G')}, 0, 6,
         {Result(0, 'G', 'F', 'G'), Result(0, 'G', 'F', 'G')}},
        {"accepted L then anything", B("GL\rGF\r"), {Result(4, 'G', 'L', 'G')}, 1, 3,
         {Result(0, 'G', 'L', 'G'), Result(0, 'G', 'F', 'G')}},
        {"noise before a reply", B("x\r\n7GF\r"), {Result(4, 'G', 'F', 'G')}, 0, 7, {Result(0, 'G', 'F', 'G')}},
        // A length with its top bit set is far above 512: the reply is damaged, and the plug-in
        // must never see a negative length (the checksum here matches an empty body).
        {"data reply of length 0xFFFF", DataReply('F', 0, 0xFF, 0xFF, {}), {Resend(4)}, 1, 11, {Damaged(0)}},
        {"data reply of length 0x8000", DataReply('L', 0, 0x80, 0x00, {}), {Resend(4)}, 1, 11, {Damaged(0)}},
    };
}

class ReplyCases : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyCases, NetworkInstance)
{
    const Case& c = GetParam();
    Harness h{Instance::Net, {}, {}, {}};
    h.sink.tag = kTag;
    h.Block(c.block, 4);
    EXPECT_EQ(h.sink.calls, c.net);
    ASSERT_EQ(h.results.size(), c.netFed);
    EXPECT_EQ(h.results.back(), c.netLastResult);
    for (std::size_t i = 0; i + 1 < h.results.size(); ++i)
        EXPECT_EQ(h.results[i], REPLY_CONTINUE) << "byte " << i;
}

TEST_P(ReplyCases, SerialInstance)
{
    const Case& c = GetParam();
    Harness h{Instance::Serial, {}, {}, {}};
    h.sink.tag = kTag;
    h.Block(c.block, 0);
    EXPECT_EQ(h.sink.calls, c.serial);
    EXPECT_EQ(h.results.size(), c.block.size());
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyCases, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(ReplyParser, SampleChecksumIs0x55)
{
    // The helper and the literal frame agree, so the table's data replies are well formed.
    EXPECT_EQ(DataReply('F', 0x00100020, 0x00, 0x02, kAb), kSampleData);
}

TEST(ReplyParser, NetworkParserIsIdleAfterEveryCase)
{
    // Every block of the table ends a reply or is dropped, so the next block starts clean.
    for (const Case& c : Cases()) {
        Harness h{Instance::Net, {}, {}, {}};
        h.Block(c.block, 1);
        EXPECT_EQ(h.st.state, ReplyParseState::Idle) << c.name;
        h.sink.calls.clear();
        h.Block(B("GF\r"), 1);
        EXPECT_EQ(h.sink.calls, std::vector<Call>{Result(1, 'G', 'F', 'G')}) << c.name;
    }
}

TEST(ReplyParser, StateIsKeptAcrossBlocks)
{
    // A reply cut into pieces by the link is parsed as one, in both instances.
    const Bytes reply = DataReply('L', 5, 0x00, 0xA0, Filled(160));
    for (Instance inst : {Instance::Net, Instance::Serial}) {
        for (std::size_t cut : {std::size_t{1}, std::size_t{9}, std::size_t{10}, std::size_t{100},
                                reply.size() - 2, reply.size() - 1}) {
            Harness h{inst, {}, {}, {}};
            h.sink.tag = 50;
            h.Block(Bytes(reply.begin(), reply.begin() + static_cast<long>(cut)), 2);
            EXPECT_TRUE(h.sink.calls.empty());
            h.Block(Bytes(reply.begin() + static_cast<long>(cut), reply.end()), 2);
            EXPECT_EQ(h.sink.calls, std::vector<Call>{Write(2, 50, Filled(160))}) << "cut at " << cut;
        }
    }
}

TEST(ReplyParser, DamagedReplyIsFollowedByAGoodOne)
{
    // After the network panel drops the rest of a damaged block, the next block starts clean.
    Harness h{Instance::Net, {}, {}, {}};
    h.Block(DataReply('F', 0, 0, 2, kAb, 3) + B("GF\r"), 3);
    EXPECT_EQ(h.sink.calls, std::vector<Call>{Resend(3)});
    h.Block(B("GF\r"), 3);
    EXPECT_EQ(h.sink.calls, (std::vector<Call>{Resend(3), Result(3, 'G', 'F', 'G')}));
}

TEST(ReplyParser, ResetReturnsToIdle)
{
    Harness h{Instance::Net, {}, {}, {}};
    h.Block(Bytes{'W', 'F', 0, 0}, 0);
    EXPECT_EQ(h.st.state, ReplyParseState::DataAddress);
    h.st.Reset();
    EXPECT_EQ(h.st.state, ReplyParseState::Idle);
    h.Block(B("GF\r"), 0);
    EXPECT_EQ(h.sink.calls, std::vector<Call>{Result(0, 'G', 'F', 'G')});
}

// The plug-in may start a new transfer from inside CodeWrite; the panel then resets every
// parser state. The data the plug-in is reading must not change under it.
struct ResettingSink : RecordingSink {
    ReplyParserState* st = nullptr;
    Bytes seenAfterReset;
    void ForwardCodeWrite(int scale, char letter, int value, int tag_, const void* data, int length) override
    {
        st->Reset();
        const auto* p = static_cast<const std::uint8_t*>(data);
        seenAfterReset.assign(p, p + length);
    }
};

TEST(ReplyParser, DataStaysPutWhenTheCallbackResetsTheParser)
{
    ReplyParserState st;
    ResettingSink sink;
    sink.st = &st;
    for (std::uint8_t b : DataReply('L', 0, 0, 160, Filled(160)))
        ParseReplyByte(st, sink, 0, b);
    EXPECT_EQ(sink.seenAfterReset, Filled(160));
    EXPECT_EQ(st.state, ReplyParseState::Idle);
}

// Plug-ins take a whole record from the data whatever the length; past the length it reads 0.
struct WholeBufferSink : RecordingSink {
    Bytes buffer;
    void ForwardCodeWrite(int, char, int, int, const void* data, int) override
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        buffer.assign(p, p + REPLY_DATA_BUFFER);
    }
};

TEST(ReplyParser, DataPastTheLengthReadsAsZero)
{
    for (Instance inst : {Instance::Net, Instance::Serial}) {
        ReplyParserState st;
        WholeBufferSink sink;
        auto feed = [&](const Bytes& reply) {
            for (std::uint8_t b : reply)
                inst == Instance::Net ? ParseReplyByte(st, sink, 0, b) : ParseSerialReplyByte(st, sink, 0, b);
        };
        feed(DataReply('L', 0, 0x02, 0x00, Bytes(512, 0xEE)));
        feed(DataReply('F', 0, 0x00, 0x02, kAb));
        Bytes expected(REPLY_DATA_BUFFER, 0);
        expected[0] = 'A';
        expected[1] = 'B';
        EXPECT_EQ(sink.buffer, expected);
    }
}

TEST(ReplyParser, HexDigitValue)
{
    const struct {
        std::uint8_t b;
        int v;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', 55},
                 {'G', 23}, {':', 10}, {0x00, -48}, {0x2F, -1}, {0xB0, -128}, {0xFF, -49}};
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.b), c.v) << "byte " << int(c.b);
}

}  // namespace

namespace {

Bytes Request(char command, char kind, std::uint32_t address)
{
    return Bytes{static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(kind),
                 static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                 static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), ',', 0, 160, ':'};
}

struct GateCase {
    const char* name;
    Bytes sent;      // empty: nothing was sent
    ReplyInfo reply;
    RequestGate::Verdict verdict;
};

}  // namespace

// Only the answer to the request sent is credited; an answer to it that cannot be used (of
// another kind or address, a record of another length) leaves it owed and is said to be so.
TEST(RequestGate, CreditsOnlyTheReplyToTheRequestSent)
{
    using V = RequestGate::Verdict;
    const GateCase cases[] = {
        {"nothing sent", {}, {'G', 'L', 0}, V::Stale},
        {"write acknowledged", Request('W', 'L', 0), {'G', 'L', 0}, V::Credited},
        {"write acknowledged with another kind", Request('W', 'F', 0x100020), {'G', 'L', 0}, V::Unusable},
        {"write rejected", Request('W', 'L', 0), {'N', 0, 0}, V::Credited},
        {"write answered with data", Request('W', 'L', 0), {'W', 'L', 0}, V::Unusable},
        {"read answered", Request('R', 'L', 17), {'W', 'L', 17, 160}, V::Credited},
        {"read answered with a 20-byte record", Request('R', 'L', 17), {'W', 'L', 17, 20}, V::Unusable},
        {"read answered with an over-long record", Request('R', 'L', 17), {'W', 'L', 17, 161}, V::Unusable},
        {"read answered for another index", Request('R', 'L', 17), {'W', 'L', 16, 160}, V::Unusable},
        {"read answered with another kind", Request('R', 'L', 17), {'W', 'F', 17, 160}, V::Unusable},
        {"read acknowledged", Request('R', 'L', 17), {'G', 'L', 0}, V::Unusable},
        {"read rejected", Request('R', 'L', 17), {'N', 0, 0}, V::Credited},
        {"value after a read", Request('R', 'F', 0x163EFE), {'w', 0, 0}, V::Credited},
        {"frame of another shape", B("XYZ"), {'G', 'M', 0}, V::Credited},
    };
    for (const GateCase& c : cases) {
        RequestGate gate;
        if (!c.sent.empty())
            gate.Sent(c.sent.data(), static_cast<int>(c.sent.size()));
        EXPECT_EQ(gate.Judge(c.reply), c.verdict) << c.name;
        EXPECT_EQ(gate.Outstanding(), !c.sent.empty() && c.verdict != V::Credited) << c.name;
        // One request, one reply: the same answer again is never credited.
        EXPECT_FALSE(gate.Credit(c.reply)) << c.name;
    }
}

// A late or repeated answer to the request before is stale, not a failed answer: a scale that
// doubles its replies must not have every next request sent twice.
TEST(RequestGate, TheAnswerToTheRequestBeforeIsStale)
{
    using V = RequestGate::Verdict;
    RequestGate gate;
    const Bytes first = Request('R', 'L', 1);
    const Bytes second = Request('R', 'L', 2);
    gate.Sent(first.data(), static_cast<int>(first.size()));
    EXPECT_EQ(gate.Judge({'W', 'L', 1, 160}), V::Credited);
    gate.Sent(second.data(), static_cast<int>(second.size()));
    EXPECT_EQ(gate.Judge({'W', 'L', 1, 160}), V::Stale);
    EXPECT_EQ(gate.Judge({'W', 'L', 1, 20}), V::Stale);
    EXPECT_EQ(gate.Judge({'W', 'L', 3, 160}), V::Unusable);
    // A copy of the second keeps the first as the one before.
    gate.Sent(second.data(), static_cast<int>(second.size()));
    EXPECT_EQ(gate.Judge({'W', 'L', 1, 160}), V::Stale);
    EXPECT_EQ(gate.Judge({'W', 'L', 2, 160}), V::Credited);
}

TEST(RequestGate, ANewRequestReplacesTheOldAndForgetSettlesIt)
{
    RequestGate gate;
    const Bytes first = Request('R', 'L', 1);
    const Bytes second = Request('R', 'L', 2);
    gate.Sent(first.data(), static_cast<int>(first.size()));
    const unsigned generation = gate.Generation();
    gate.Sent(second.data(), static_cast<int>(second.size()));
    EXPECT_EQ(gate.Generation(), generation + 1);
    EXPECT_FALSE(gate.Credit({'W', 'L', 1}));  // the answer to the first, late
    EXPECT_TRUE(gate.Credit({'W', 'L', 2}));
    gate.Sent(first.data(), static_cast<int>(first.size()));
    gate.Forget();
    EXPECT_FALSE(gate.Credit({'N', 0, 0}));
}

// One backoff for the same request: after a failed answer the first copy waits the write gap,
// each further one twice the wait before, up to the retry period; after silence the first
// waits the check period. A usable answer, another frame or a new transfer start afresh.
TEST(ResendPacer, TheSameRequestBacksOffFromAtOnceToThePeriod)
{
    using Clock = ResendPacer::Clock;
    using std::chrono::milliseconds;
    const Bytes frame = Request('R', 'L', 1);
    const Bytes other = Request('R', 'L', 2);
    const Clock::time_point t0 = Clock::now();
    const milliseconds gap(1), check(30), retry(300);
    const Clock::time_point atOnce = Clock::time_point::min();
    // Each step happens at t: the frame goes ('s'; 'o' for the other), the scale refuses or
    // answers damaged ('f'), answers usably ('a'), or the transfer starts anew ('n').
    const struct Case {
        const char* name;
        const char* steps;
        const Bytes* next;
        int dueMs;          // after the last step's time; -1: at once
        int silenceMs;      // the frame last sent may go again unanswered this long after it went
    } cases[] = {
        {"refused once", "sf", &frame, 1, 30},
        {"refused twice", "sfsf", &frame, 2, 30},
        {"refused four times", "sfsfsfsf", &frame, 8, 30},
        {"refused twelve times, held at the period", "sfsfsfsfsfsfsfsfsfsfsfsf", &frame, 300, 300},
        {"another request after a refusal", "sf", &other, -1, 30},
        {"answered", "sa", &frame, -1, 30},
        {"refused, then answered, then refused", "sfsfsasf", &frame, 1, 30},
        {"answered, then found unusable", "sfsfsaf", &frame, 4, 30},
        {"a new transfer after refusals", "sfsfsfn", &frame, -1, 30},
        {"unanswered", "s", &frame, -1, 30},
        {"unanswered twice", "ss", &frame, -1, 60},
        {"unanswered five times, held at the period", "sssss", &frame, -1, 300},
        {"refused after silence", "sssf", &frame, 120, 120},
        {"another request after silence", "ssso", &frame, -1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResendPacer pacer;
        pacer.SetPeriods(retry, check, gap);
        EXPECT_EQ(pacer.NotBefore(frame.data(), static_cast<int>(frame.size())), atOnce);
        Clock::time_point t = t0;
        Clock::time_point sentAt = t0;
        for (const char* step = c.steps; *step != 0; ++step) {
            t += milliseconds(1000);
            switch (*step) {
            case 's': pacer.Sent(frame.data(), static_cast<int>(frame.size()), t); sentAt = t; break;
            case 'o': pacer.Sent(other.data(), static_cast<int>(other.size()), t); sentAt = t; break;
            case 'f': pacer.Failed(t); break;
            case 'a': pacer.Answered(); break;
            case 'n': pacer.Forget(); break;
            }
        }
        const Clock::time_point due = c.dueMs < 0 ? atOnce : t + milliseconds(c.dueMs);
        EXPECT_EQ(pacer.NotBefore(c.next->data(), static_cast<int>(c.next->size())), due);
        if (c.steps[std::strlen(c.steps) - 1] != 'n') {
            EXPECT_EQ(pacer.SilenceEnds(), sentAt + milliseconds(c.silenceMs));
        }
    }
}

// A sink that credits nothing: the parser forwards nothing, yet reads every reply to its end.
struct RefusingSink : RecordingSink {
    std::vector<ReplyInfo> asked;
    bool CreditReply(int, const ReplyInfo& reply) override
    {
        asked.push_back(reply);
        return false;
    }
};

TEST(ReplyParser, RepliesThatAnswerNothingAreNotForwarded)
{
    ReplyParserState st;
    RefusingSink sink;
    const Bytes block = B("GF\r") + Bytes{'N', 7} + DataReply('L', 0x01020304, 0, 2, kAb) + B("w5:1\r");
    for (std::uint8_t b : block)
        ParseSerialReplyByte(st, sink, 0, b);
    EXPECT_TRUE(sink.calls.empty());
    ASSERT_EQ(sink.asked.size(), 4u);
    EXPECT_EQ(sink.asked[0].letter, 'G');
    EXPECT_EQ(sink.asked[0].kind, 'F');
    EXPECT_EQ(sink.asked[1].letter, 'N');
    EXPECT_EQ(sink.asked[2].letter, 'W');
    EXPECT_EQ(sink.asked[2].kind, 'L');
    EXPECT_EQ(sink.asked[2].address, 0x01020304u);
    EXPECT_EQ(sink.asked[3].letter, 'w');
    EXPECT_EQ(st.state, ReplyParseState::Idle);
}
