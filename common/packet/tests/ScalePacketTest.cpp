/*
 * Checks the frame builders byte for byte against hand-worked frames, and the sends against a fake
 * panel whose procedure records each message, its frame and the four bytes after it.
 * ExpectWellFormed recomputes layout and checksum without the builder's code. Buffers pre-filled
 * with 0xCC show that nothing is written beyond a frame and its tag room, or, for refused calls,
 * anywhere. A FakePanel must stay in place while it is sent to, because its HWND__ points back at
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/packet/ScalePacket.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The carriage return that closes every frame.
constexpr std::uint8_t CR = 13;

// A stand-in for the host's communication panel: records what each message carried,
// the frame and the four tag bytes behind it, as the host copies them into its send slot.
struct PanelRecord {
    UINT message = 0;
    WPARAM wParam = 0;
    Bytes frame;
    Bytes tag;
};
struct FakePanel {
    // Holds Proc and, as owner, this panel; the constructor sets both, so Proc can find the panel
    // from the handle.
    HWND__ hwnd{};
    std::vector<PanelRecord> sent;
    LRESULT result = 0;

    FakePanel() : hwnd{&Proc, this, nullptr} {}
    HWND Handle() { return &hwnd; }

    // Runs for each message sent to the handle; the frame length comes from wParam through
    // CommandLength.
    static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l)
    {
        auto* self = static_cast<FakePanel*>(h->owner);
        const auto* p = reinterpret_cast<const std::uint8_t*>(l);
        const int length = CommandLength(w);
        PanelRecord r;
        r.message = msg;
        r.wParam = w;
        r.frame.assign(p, p + length);
        // Reads four bytes past the frame as the host does, so a buffer without tag room would be
        // overread here.
        r.tag.assign(p + length, p + length + COMMAND_TAG_SIZE);
        self->sent.push_back(r);
        // Whatever result a test sets is what the send returns.
        return self->result;
    }
};

Bytes Frame(const std::uint8_t* p, int length) { return Bytes(p, p + length); }

// The checksum rule read independently of the builder: every byte from the address
// up to and including the ":" before the checksum, modulo 256.
void ExpectWellFormed(const Bytes& f, char command, char kind, std::uint32_t address, int length)
{
    ASSERT_GE(f.size(), 12u);
    EXPECT_EQ(f[0], static_cast<std::uint8_t>(command));
    EXPECT_EQ(f[1], static_cast<std::uint8_t>(kind));
    // Address rebuilt big-endian from bytes 2 to 5.
    EXPECT_EQ((std::uint32_t{f[2]} << 24) | (std::uint32_t{f[3]} << 16) | (std::uint32_t{f[4]} << 8) | f[5], address);
    EXPECT_EQ(f[6], ',');
    EXPECT_EQ((f[7] << 8) | f[8], length);
    EXPECT_EQ(f[9], ':');
    const std::size_t n = f.size();
    EXPECT_EQ(f[n - 3], ':');
    EXPECT_EQ(f[n - 1], CR);
    unsigned sum = 0;
    // The range 2 to n - 3 ends on the colon before the checksum; for a read that colon sits at
    // index 9.
    for (std::size_t i = 2; i <= n - 3; ++i)
        sum += f[i];
    EXPECT_EQ(f[n - 2], sum & 0xFF);
}

TEST(ScalePacket, ReadRequestOfRecordFiveAsItemoraSendsIt)
{
    FakePanel panel;
    // Sixteen bytes: the 12-byte request plus tag room.
    std::uint8_t frame[READ_PACKET_SIZE + COMMAND_TAG_SIZE];
    ASSERT_EQ(BuildReadPacket(PACKET_KIND_PLU, 5, 160, frame, sizeof frame), 12);
    // Scale 0, low 0 and high 5, so the tag is 0 + 10 × 5 = 50.
    SendPacketToScale(panel.Handle(), UM_COMMAND_EVENT, 12, frame, sizeof frame, 0, 0, 5);

    ASSERT_EQ(panel.sent.size(), 1u);
    const Bytes expected = {'R', 'L', 0x00, 0x00, 0x00, 0x05, ',', 0x00, 0xA0, ':', 0x0B, CR};
    EXPECT_EQ(panel.sent[0].frame, expected);
    EXPECT_EQ(panel.sent[0].tag, (Bytes{50, 0, 0, 0}));
    EXPECT_EQ(panel.sent[0].message, static_cast<UINT>(UM_COMMAND_EVENT));
    // Scale 0 leaves the high word empty, so wParam is the length alone.
    EXPECT_EQ(panel.sent[0].wParam, WPARAM{12});
}

struct FrameCase {
    const char* what;
    char command;  // 'W' builds a write of data, 'R' a read of wanted bytes
    char kind;
    std::uint32_t address;
    Bytes data;
    int wanted;
    Bytes expected;
};

TEST(ScalePacket, FramesByteForByte)
{
    // Zero checksums: a read at 0x9A of 0 bytes sums 0x9A + 0x2C + 0x3A = 0x100; a write of 0x5F
    // at 0 sums 0x2C + 0x01 + 0x3A + 0x5F + 0x3A = 0x100. The empty write has its trailer colon
    // right after the header's colon and sums to 0xAA.
    const FrameCase cases[] = {
        {"read, worked example", 'R', 'L', 5, {}, 160,
         {'R', 'L', 0, 0, 0, 5, ',', 0x00, 0xA0, ':', 0x0B, CR}},
        {"read whose checksum is 0", 'R', 'L', 0x9A, {}, 0,
         {'R', 'L', 0, 0, 0, 0x9A, ',', 0, 0, ':', 0x00, CR}},
        {"read of the key table", 'R', 'F', 0x163A98, {}, 432,
         {'R', 'F', 0x00, 0x16, 0x3A, 0x98, ',', 0x01, 0xB0, ':', 0xFF, CR}},
        {"write of two bytes to memory", 'W', 'F', 0x163A98, {0x01, 0x02}, 0,
         {'W', 'F', 0x00, 0x16, 0x3A, 0x98, ',', 0x00, 0x02, ':', 0x01, 0x02, ':', 0x8D, CR}},
        {"write whose checksum is 0", 'W', 'L', 0, {0x5F}, 0,
         {'W', 'L', 0, 0, 0, 0, ',', 0x00, 0x01, ':', 0x5F, ':', 0x00, CR}},
        {"write with zero and high bytes in the data", 'W', 'L', 0xFFFFFFFF, {0x00, 0xFF, 0x0D}, 0,
         {'W', 'L', 0xFF, 0xFF, 0xFF, 0xFF, ',', 0x00, 0x03, ':', 0x00, 0xFF, 0x0D, ':', 0xAB, CR}},
        {"write of nothing", 'W', 'F', 0x01020304, {}, 0,
         {'W', 'F', 0x01, 0x02, 0x03, 0x04, ',', 0, 0, ':', ':', 0xAA, CR}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t frame[64];
        // 0xCC shows any byte written past the size handed to the builder.
        std::memset(frame, 0xCC, sizeof frame);
        const int n = static_cast<int>(c.data.size());
        const int length = c.command == 'W'
                               ? BuildWritePacket(c.kind, c.address, c.data.data(), n, frame, WritePacketBufferSize(n))
                               : BuildReadPacket(c.kind, c.address, c.wanted, frame, 16);
        ASSERT_EQ(length, static_cast<int>(c.expected.size()));
        EXPECT_EQ(Frame(frame, length), c.expected);
        // The tag's room is zeroed with the frame; nothing beyond it is touched.
        EXPECT_EQ(Frame(frame + length, 4), (Bytes{0, 0, 0, 0}));
        EXPECT_EQ(frame[length + 4], 0xCC);
        // A read's length field holds the wanted count, a write's the data length.
        ExpectWellFormed(Frame(frame, length), c.command, c.kind, c.address, c.command == 'W' ? n : c.wanted);
    }
}

TEST(ScalePacket, FrameSizesInUse)
{
    struct SizeCase {
        char kind;
        std::uint32_t address;
        int n;
        int size;
    };
    // Each size is 13 + n; the buffer below gets exactly four more bytes for the tag, the least
    // the builder accepts.
    const SizeCase cases[] = {
        {'L', 0, 160, 173},         // one PLU record
        {'F', 0x163A98, 432, 445},  // the key table
        {'F', 0x100020, 256, 269},  // the largest label block
        {'F', 0x163EFE, 1, 14},
    };
    for (const SizeCase& c : cases) {
        std::vector<std::uint8_t> data(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i)
            data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + 1);
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(c.size + 4), 0xCC);
        ASSERT_EQ(BuildWritePacket(c.kind, c.address, data.data(), c.n, frame.data(), frame.size()), c.size);
        EXPECT_EQ(WritePacketSize(c.n), c.size);
        ExpectWellFormed(Bytes(frame.begin(), frame.begin() + c.size), 'W', c.kind, c.address, c.n);
        // Data begins right after the ten header bytes.
        EXPECT_TRUE(std::equal(data.begin(), data.end(), frame.begin() + 10));
    }
}

struct HeaderCase {
    char command;
    char kind;
    std::uint32_t address;
    int length;
    std::size_t bufferSize;
    int textLength;
};

TEST(ScalePacket, HeaderTextLengthStopsAtTheFirstZeroByte)
{
    // The zero that ends the text: the first address byte after 'R','L' gives 2, the zero length
    // byte of 0x0100 gives 8, the zero in 0x11160098 gives 4; with size 10 there is no zero inside
    // and strnlen stops at the size.
    const HeaderCase cases[] = {
        {'R', 'L', 5, 160, 11, 2},                  // address begins with 0
        {'W', 'L', 0x01020304, 0x0506, 11, 10},     // no zero byte: ends at byte 10
        {'W', 'L', 0x01020304, 0x0506, 10, 10},     // no NUL in the buffer: bounded by its size
        {'W', 'F', 0x11163A98, 0x0100, 16, 8},      // low length byte 0
        {'W', 'F', 0x11160098, 0x0101, 16, 4},      // a zero inside the address
    };
    for (const HeaderCase& c : cases) {
        std::uint8_t buffer[24];
        // Twenty-four bytes so buffer[bufferSize] stays inside the array for sizes up to 16.
        std::memset(buffer, 0xCC, sizeof buffer);
        EXPECT_EQ(BuildPacketHeader(c.command, c.kind, c.address, buffer, c.bufferSize, c.length), c.textLength)
            << std::hex << c.address;
        // The header is whole whatever the text length says.
        const Bytes header = {static_cast<std::uint8_t>(c.command), static_cast<std::uint8_t>(c.kind),
                              static_cast<std::uint8_t>(c.address >> 24), static_cast<std::uint8_t>(c.address >> 16),
                              static_cast<std::uint8_t>(c.address >> 8), static_cast<std::uint8_t>(c.address), ',',
                              static_cast<std::uint8_t>(c.length >> 8), static_cast<std::uint8_t>(c.length), ':'};
        EXPECT_EQ(Frame(buffer, 10), header);
        // All bytes after the header, up to bufferSize, come back zeroed.
        for (std::size_t i = 10; i < c.bufferSize; ++i)
            EXPECT_EQ(buffer[i], 0) << i;
        // The first byte past the given size is untouched.
        EXPECT_EQ(buffer[c.bufferSize], 0xCC);
    }
}

TEST(ScalePacket, AppendChecksumWritesColonSumReturnAndNul)
{
    struct ChecksumCase {
        Bytes data;
        int count;
        Bytes out;
        int result;
    };
    // Second case: 0x9A + 0x2C + 0x3A is 0x100, a zero byte, so the text length is 1. Last case:
    // 0xFF + 0x3A = 0x139 keeps 0x39.
    const ChecksumCase cases[] = {
        {{'R', 'L', 0, 0, 0, 5, ',', 0, 0xA0}, 9, {':', 0x0B, CR, 0}, 3},
        {{'R', 'L', 0, 0, 0, 0x9A, ',', 0, 0}, 9, {':', 0x00, CR, 0}, 1},  // a zero sum still gives three bytes
        {{'W', 'L', 0xFF, 0xFF}, 2, {':', ':', CR, 0}, 3},                  // nothing summed: only 0x3A
        {{'W', 'L', 0xFF, 0xFF}, 3, {':', 0x39, CR, 0}, 3},                 // count limits the sum
    };
    for (const ChecksumCase& c : cases) {
        std::uint8_t out[6];
        std::memset(out, 0xCC, sizeof out);
        // An out size of exactly 4 is the least accepted; out[4] shows no fifth byte is written.
        EXPECT_EQ(AppendChecksum(c.data.data(), out, 4, c.count), c.result);
        EXPECT_EQ(Frame(out, 4), c.out);
        EXPECT_EQ(out[4], 0xCC);
    }
}

TEST(ScalePacket, CommandTagIsLowPlusTenTimesHighLittleEndian)
{
    struct TagCase {
        int low;
        int high;
        CommandTag tag;
        Bytes bytes;
    };
    // 'W' (87) + 10 × 1999 = 20077 = 0x4E6D, stored low byte first; -1 passes through as four 0xFF
    // bytes.
    const TagCase cases[] = {
        {0, 11, 110, {110, 0, 0, 0}},           // first record of a download
        {'G', 11, 181, {181, 0, 0, 0}},         // next record after an acknowledgement
        {0, 1, 10, {10, 0, 0, 0}},              // after a data reply
        {'W', 1999, 20077, {0x6D, 0x4E, 0, 0}}, // read request of the last record
        {-1, 0, -1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {0x01020304, 0, 0x01020304, {0x04, 0x03, 0x02, 0x01}},
    };
    for (const TagCase& c : cases) {
        EXPECT_EQ(MakeCommandTag(c.low, c.high), c.tag);
        FakePanel panel;
        std::uint8_t frame[READ_PACKET_SIZE + COMMAND_TAG_SIZE];
        // A new request each round, so the tag bytes checked come only from this send.
        ASSERT_EQ(BuildReadPacket('L', 0, 160, frame, sizeof frame), READ_PACKET_SIZE);
        SendPacketToScale(panel.Handle(), UM_COMMAND_EVENT, READ_PACKET_SIZE, frame, sizeof frame, 1, c.low, c.high);
        ASSERT_EQ(panel.sent.size(), 1u);
        EXPECT_EQ(panel.sent[0].tag, c.bytes) << c.low << " " << c.high;
        // The tag goes into the sender's own buffer, behind the frame.
        EXPECT_EQ(Frame(frame + READ_PACKET_SIZE, 4), c.bytes);
    }
}

TEST(ScalePacket, ScaleIndexTravelsInTheHighWordOfWParam)
{
    struct SendCase {
        int scale;
        WPARAM wParam;
    };
    // ALL_SCALES is expected to travel as 255 in the high word.
    const SendCase cases[] = {
        {3, 173 | (3u << 16)},
        {ALL_SCALES, 173 | (255u << 16)},
        {0, 173},
        {99, 173 | (99u << 16)},
    };
    std::uint8_t record[160];
    for (int i = 0; i < 160; ++i)
        record[i] = static_cast<std::uint8_t>(i);
    for (const SendCase& c : cases) {
        FakePanel panel;
        panel.result = 7;  // whatever the panel answers comes back
        std::uint8_t frame[WritePacketBufferSize(160)];
        ASSERT_EQ(BuildWritePacket('L', 0, record, 160, frame, sizeof frame), 173);
        // Tag 'G' + 10 × 11 = 71 + 110 = 181, checked below.
        EXPECT_EQ(SendPacketToScale(panel.Handle(), UM_COMMAND_EVENT, 173, frame, sizeof frame, c.scale, 'G', 11), 7);
        ASSERT_EQ(panel.sent.size(), 1u);
        EXPECT_EQ(panel.sent[0].wParam, c.wParam);
        // CommandScaleIndex must read back the scale that was sent.
        EXPECT_EQ(CommandScaleIndex(panel.sent[0].wParam), c.scale);
        EXPECT_EQ(panel.sent[0].frame, Frame(frame, 173));
        EXPECT_EQ(panel.sent[0].tag, (Bytes{181, 0, 0, 0}));
    }
}

TEST(ScalePacket, SendPacketWritesNoTagAndNamesScaleZero)
{
    FakePanel panel;
    std::uint8_t record[160] = {};
    std::uint8_t frame[WritePacketBufferSize(160)];
    ASSERT_EQ(BuildWritePacket('L', 0, record, 160, frame, sizeof frame), 173);
    // Marks the tag room, so a tag written by SendPacket would show.
    std::memset(frame + 173, 0xA5, 4);  // whatever lies behind the frame stays there
    // 0 is the fake panel's default result.
    EXPECT_EQ(SendPacket(panel.Handle(), 1234, 173, frame, sizeof frame), 0);
    ASSERT_EQ(panel.sent.size(), 1u);
    EXPECT_EQ(panel.sent[0].message, 1234u);  // the message that SetCommandEvent gave
    EXPECT_EQ(panel.sent[0].wParam, WPARAM{173});
    EXPECT_EQ(panel.sent[0].frame, Frame(frame, 173));
    EXPECT_EQ(panel.sent[0].tag, (Bytes{0xA5, 0xA5, 0xA5, 0xA5}));
}

TEST(ScalePacket, WithoutAPanelNothingIsSent)
{
    std::uint8_t frame[16];
    // Sixteen bytes, so both sends pass their size checks and only the panel decides the result.
    ASSERT_EQ(BuildReadPacket('L', 1, 160, frame, sizeof frame), 12);
    EXPECT_EQ(SendPacketToScale(nullptr, UM_COMMAND_EVENT, 12, frame, sizeof frame, 0, 0, 1), 0);
    EXPECT_EQ(SendPacket(nullptr, UM_COMMAND_EVENT, 12, frame, sizeof frame), 0);
    // A handle with no procedure is expected to give 0 as well.
    HWND__ deaf{nullptr, nullptr, nullptr};  // a panel without a procedure
    EXPECT_EQ(SendPacket(&deaf, UM_COMMAND_EVENT, 12, frame, sizeof frame), 0);
}

// Whatever would not fit its buffer is refused whole: nothing written, nothing sent.
TEST(ScalePacket, FramesThatDoNotFitAreRefused)
{
    // Enough zeroed source bytes for the 160-byte writes.
    std::uint8_t data[300] = {};
    struct RefuseCase {
        const char* what;
        int (*call)(std::uint8_t* buffer, const std::uint8_t* data);
    };
    // The size cases stop one byte short of the least accepted: 9 for a header (needs 10), 3 for a
    // checksum (needs 4), 176 for a 160-byte write (needs 177), 15 for a read (needs 16).
    const RefuseCase cases[] = {
        {"header into 9 bytes", [](std::uint8_t* b, const std::uint8_t*) { return BuildPacketHeader('W', 'L', 0, b, 9, 0); }},
        {"header with a length beyond 16 bits",
         [](std::uint8_t* b, const std::uint8_t*) { return BuildPacketHeader('W', 'L', 0, b, 11, 0x10000); }},
        {"header with a negative length",
         [](std::uint8_t* b, const std::uint8_t*) { return BuildPacketHeader('W', 'L', 0, b, 11, -1); }},
        {"header into no buffer", [](std::uint8_t*, const std::uint8_t*) { return BuildPacketHeader('W', 'L', 0, nullptr, 11, 0); }},
        {"checksum into 3 bytes", [](std::uint8_t* b, const std::uint8_t* d) { return AppendChecksum(d, b, 3, 10); }},
        {"checksum of a negative count", [](std::uint8_t* b, const std::uint8_t* d) { return AppendChecksum(d, b, 4, -1); }},
        {"checksum of no data", [](std::uint8_t* b, const std::uint8_t*) { return AppendChecksum(nullptr, b, 4, 10); }},
        {"write without room for the tag",
         [](std::uint8_t* b, const std::uint8_t* d) { return BuildWritePacket('L', 0, d, 160, b, 176); }},
        {"write of a negative length", [](std::uint8_t* b, const std::uint8_t* d) { return BuildWritePacket('L', 0, d, -1, b, 200); }},
        {"write of data beyond 16 bits",
         [](std::uint8_t* b, const std::uint8_t* d) { return BuildWritePacket('L', 0, d, 0x10000, b, 200); }},
        {"write of missing data", [](std::uint8_t* b, const std::uint8_t*) { return BuildWritePacket('L', 0, nullptr, 4, b, 200); }},
        {"read without room for the tag", [](std::uint8_t* b, const std::uint8_t*) { return BuildReadPacket('L', 0, 160, b, 15); }},
        {"read of more than 16 bits", [](std::uint8_t* b, const std::uint8_t*) { return BuildReadPacket('L', 0, 0x10000, b, 16); }},
    };
    for (const RefuseCase& c : cases) {
        std::uint8_t buffer[400];
        // Pre-filled with 0xCC, so even a partial write before a refusal is seen.
        std::memset(buffer, 0xCC, sizeof buffer);
        EXPECT_EQ(c.call(buffer, data), -1) << c.what;
        // All 400 bytes are checked, not only the frame's size.
        EXPECT_TRUE(std::all_of(buffer, buffer + sizeof buffer, [](std::uint8_t b) { return b == 0xCC; })) << c.what;
    }
}

TEST(ScalePacket, SendsThatDoNotFitAreRefused)
{
    struct SendRefuseCase {
        const char* what;
        bool tagged;
        int length;
        std::size_t packetSize;
        int scale;
    };
    // A packet size of 15 is one byte short of 12 + 4 for both kinds of send; scales of -1 and
    // 0x10000 do not fit the 16-bit high word.
    const SendRefuseCase cases[] = {
        {"no room for the tag", true, 12, 15, 0},
        {"untagged, but the host reads four bytes behind", false, 12, 15, 0},
        {"negative length", true, -1, 64, 0},
        {"length beyond 16 bits", false, 0x10000, 64, 0},
        {"negative scale", true, 12, 16, -1},
        {"scale beyond 16 bits", true, 12, 16, 0x10000},
    };
    for (const SendRefuseCase& c : cases) {
        FakePanel panel;
        std::uint8_t buffer[64];
        std::memset(buffer, 0xCC, sizeof buffer);
        const LRESULT r = c.tagged ? SendPacketToScale(panel.Handle(), UM_COMMAND_EVENT, c.length, buffer,
                                                       c.packetSize, c.scale, 1, 2)
                                   : SendPacket(panel.Handle(), UM_COMMAND_EVENT, c.length, buffer, c.packetSize);
        EXPECT_EQ(r, -1) << c.what;
        EXPECT_TRUE(panel.sent.empty()) << c.what;
        // Unchanged bytes also show that no tag was written: the checks come before PutTag.
        EXPECT_TRUE(std::all_of(buffer, buffer + sizeof buffer, [](std::uint8_t b) { return b == 0xCC; })) << c.what;
    }
    FakePanel panel;
    // A null frame is refused by the same checks, and nothing reaches the panel.
    EXPECT_EQ(SendPacketToScale(panel.Handle(), UM_COMMAND_EVENT, 12, nullptr, 16, 0, 0, 0), -1);
    EXPECT_EQ(SendPacket(panel.Handle(), UM_COMMAND_EVENT, 12, nullptr, 16), -1);
    EXPECT_TRUE(panel.sent.empty());
}

}  // namespace
