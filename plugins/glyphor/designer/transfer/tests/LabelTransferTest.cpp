// The label download against scales simulated in the test: frames byte for byte,
// what each scale's memory holds at the end, and replies that answer nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "glyphor/transfer/LabelTransfer.h"

namespace {

// One decoded frame: its target address and its payload.
struct Frame {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
};

// Reads a memory-write frame as a scale does; fails the test on a malformed one.
Frame ParseFrame(const std::uint8_t* f, int length)
{
    Frame out;
    // The layout checked is 'W', 'F', a 4-byte big-endian address, ',', a 2-byte big-endian
    // length, ':', the payload, ':', a checksum and '\r', which is 13 + n bytes in all; a 256-byte
    // payload makes a 269-byte frame.
    EXPECT_GE(length, 13);
    EXPECT_EQ(f[0], 'W');
    EXPECT_EQ(f[1], 'F');
    out.address = (std::uint32_t(f[2]) << 24) | (std::uint32_t(f[3]) << 16) | (std::uint32_t(f[4]) << 8) | f[5];
    EXPECT_EQ(f[6], ',');
    const int n = (f[7] << 8) | f[8];
    EXPECT_EQ(f[9], ':');
    EXPECT_EQ(length, 13 + n);
    EXPECT_LE(n, 256);
    out.data.assign(f + 10, f + 10 + n);
    EXPECT_EQ(f[10 + n], ':');
    unsigned sum = 0;
    // The checksum is the low byte of the sum of every byte from the address through the second
    // ':'.
    for (int i = 2; i <= 10 + n; ++i)
        sum += f[i];
    EXPECT_EQ(f[11 + n], static_cast<std::uint8_t>(sum)) << "checksum";
    EXPECT_EQ(f[12 + n], '\r');
    return out;
}

struct Scale {
    // The memory is sparse: only bytes that some acknowledged frame wrote are present.
    std::map<std::uint32_t, std::uint8_t> memory;
    std::deque<Frame> pending;  // frames sent and not yet answered
    std::vector<Frame> frames;  // every frame received, in order
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> block;  // 32-byte header and rows
};

class LabelTransferTest : public ::testing::Test {
protected:
    CLabelTransfer::Hooks Hooks()
    {
        CLabelTransfer::Hooks h;
        // Records which scale each frame went to, then delivers it; kAllScales, 255 here, delivers
        // to every simulated scale. The hook always returns 0, so every send counts as sent.
        h.send = [this](int scale, std::uint8_t* frame, std::size_t size, int length) {
            EXPECT_GE(size, static_cast<std::size_t>(length) + 4) << "room for the tag";
            const Frame f = ParseFrame(frame, length);
            sentTo.push_back(scale);
            if (scale == CLabelTransfer::kAllScales) {
                for (auto& [index, s] : scales)
                    Receive(s, f);
            } else {
                // operator[] adds any scale the test did not create.
                Receive(scales[scale], f);
            }
            return 0;
        };
        h.notify = [this](int scale) { notified.push_back(scale); };
        h.finish = [this](const std::string& text) { finished.push_back(text); };
        // Unknown numbers report no size, so the transfer never asks for their block.
        h.pictureSize = [this](int number, int& w, int& h2) {
            auto it = pictures.find(number);
            if (it == pictures.end())
                return false;
            w = it->second.width;
            h2 = it->second.height;
            return true;
        };
        h.pictureBlock = [this](int number) {
            // The read is counted before the lookup, so reads of unknown numbers count too.
            ++blockReads[number];
            auto it = pictures.find(number);
            return it == pictures.end() ? std::vector<std::uint8_t>() : it->second.block;
        };
        return h;
    }

    void Receive(Scale& s, const Frame& f)
    {
        // frames keeps the history, and pending holds what the scale will answer, oldest first.
        s.frames.push_back(f);
        s.pending.push_back(f);
    }

    // The scale writes the oldest frame it owes an answer to and acknowledges it.
    bool Ack(CLabelTransfer& t, int index)
    {
        // Memory is written only on acknowledgement, so a frame still pending, or one cleared from
        // pending, never reaches memory.
        Scale& s = scales[index];
        if (s.pending.empty())
            return false;
        const Frame f = s.pending.front();
        s.pending.pop_front();
        for (std::size_t i = 0; i < f.data.size(); ++i)
            s.memory[f.address + static_cast<std::uint32_t>(i)] = f.data[i];
        // OnReply sends this scale's next frame inside this call, so pending gains that frame
        // before Ack returns.
        t.OnReply(index, 'G', 'F', 'G');
        return true;
    }

    void RunToEnd(CLabelTransfer& t)
    {
        // Acknowledges one frame per scale on each pass until a pass finds no scale with a pending
        // frame, so the scales progress interleaved.
        for (bool any = true; any;) {
            any = false;
            for (auto& [index, s] : scales)
                any = Ack(t, index) || any;
        }
    }

    std::vector<std::uint8_t> Memory(int index, std::uint32_t address, std::size_t n)
    {
        std::vector<std::uint8_t> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            auto it = scales[index].memory.find(address + static_cast<std::uint32_t>(i));
            // Missing bytes read as 0xEE, which makes unwritten places fail the comparisons.
            out[i] = it == scales[index].memory.end() ? 0xEE : it->second;
        }
        return out;
    }

    static LabelRecord::Bytes Record()
    {
        LabelRecord::Bytes r{};
        // The pattern i * 7 + 3 mod 256 (byte 0 is 3, byte 1 is 10) makes a chunk written at the
        // wrong offset fail the comparison.
        for (std::size_t i = 0; i < r.size(); ++i)
            r[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return r;
    }

    static Picture MakePicture(int w, int h)
    {
        Picture p;
        p.width = w;
        p.height = h;
        // Uses the same rows rule as the transfer, whole bytes per line; 40 x 60 gives 5 x 60 =
        // 300.
        const int rows = (w + 7) / 8 * h;
        // The 32 header bytes are zero, and the rows depend on the width, so different pictures'
        // rows differ.
        p.block.assign(32 + static_cast<std::size_t>(rows), 0);
        for (int i = 0; i < rows; ++i)
            p.block[32 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 13 + w);
        return p;
    }

    std::map<int, Scale> scales;
    std::map<int, Picture> pictures;
    std::map<int, int> blockReads;  // picture number -> times its block was read
    std::vector<int> sentTo;
    std::vector<int> notified;
    std::vector<std::string> finished;
};

TEST_F(LabelTransferTest, RefusedBeforeAnythingIsSent)
{
    struct Case {
        int label;
        std::vector<int> scaleList;
        std::vector<std::pair<int, int>> pics;
        CLabelTransfer::Refusal refusal;
    };
    using R = CLabelTransfer::Refusal;
    // 113 is the last label number, so 114 and -1 are outside it. Picture 6 is refused while 5 is
    // accepted and 0 is skipped. 100, 150 and -1 all fall outside the scale range, so no scale
    // remains.
    const Case cases[] = {
        {114, {0}, {}, R::LabelNumber},
        {-1, {0}, {}, R::LabelNumber},
        {113, {0}, {}, R::None},
        {11, {0}, {{3, 6}}, R::PictureNumber},
        {11, {0}, {{3, 5}, {4, 0}}, R::None},
        {11, {}, {}, R::NoScale},
        {11, {100, 150, -1}, {}, R::NoScale},
    };
    for (const Case& c : cases) {
        CLabelTransfer t(Hooks());
        EXPECT_EQ(t.Prepare(Record(), c.label, c.scaleList, true, c.pics), c.refusal) << c.label;
        EXPECT_EQ(t.Running(), c.refusal == R::None);
    }
    // No Prepare, refused or accepted, sends anything by itself.
    EXPECT_TRUE(sentTo.empty());
}

TEST_F(LabelTransferTest, RecordToThreeScalesFrameByFrame)
{
    // operator[] creates each simulated scale.
    for (int i : {0, 3, 7})
        scales[i];
    CLabelTransfer t(Hooks());
    // The scales are given out of order, and slots are indexed by scale rather than by position.
    ASSERT_EQ(t.Prepare(Record(), 11, {7, 3, 0}, true, {}), CLabelTransfer::Refusal::None);
    EXPECT_EQ(t.LabelAddress(), 0x1082C0u);
    ASSERT_EQ(t.SendFirst(), 0);
    // The first frame goes once, to all scales together.
    EXPECT_EQ(sentTo, std::vector<int>{255});
    EXPECT_EQ(t.Done(), 768u) << "3 x 256 at once";
    RunToEnd(t);
    const LabelRecord::Bytes record = Record();
    for (int i : {0, 3, 7}) {
        const Scale& s = scales[i];
        // 3,040 bytes make 11 full frames of 256 plus a last one of 3,040 - 2,816 = 224 at offset
        // 2,816.
        ASSERT_EQ(s.frames.size(), 12u) << i;
        for (std::size_t k = 0; k < 11; ++k)
            EXPECT_EQ(s.frames[k].data.size(), 256u);
        EXPECT_EQ(s.frames[11].data.size(), 224u);
        EXPECT_EQ(s.frames[11].address, 0x1082C0u + 2816u);
        EXPECT_EQ(Memory(i, 0x1082C0, 3040), std::vector<std::uint8_t>(record.begin(), record.end())) << i;
    }
    EXPECT_EQ(finished, std::vector<std::string>{"100%"});
    // There is one notify per scale plus the final 255.
    ASSERT_EQ(notified.size(), 4u);
    EXPECT_EQ(notified.back(), 255);
    EXPECT_EQ(t.Done(), t.Total());
    EXPECT_EQ(t.Percent(), 100);
}

TEST_F(LabelTransferTest, PicturesFollowTheRecordInPairOrder)
{
    scales[0];
    pictures[1] = MakePicture(216, 216);  // 27 x 216 = 5,832 row bytes
    // 30 dots is not more than 32, so picture 2 is skipped.
    pictures[2] = MakePicture(10, 3);     // 30 dots: not sent
    pictures[3] = MakePicture(16, 8);
    CLabelTransfer t(Hooks());
    // The pairs place pictures 1, 2 and 3, in that order, on label 0.
    ASSERT_EQ(t.Prepare(Record(), 0, {0}, true, {{0, 1}, {1, 2}, {2, 3}}), CLabelTransfer::Refusal::None);
    ASSERT_EQ(t.SendFirst(), 0);
    RunToEnd(t);
    const Scale& s = scales[0];
    // The frames are 12 for the record, picture 1's header, 23 row frames for 5,832 bytes (22 x
    // 256 + 200), picture 3's header, and its single 16-byte row frame.
    ASSERT_EQ(s.frames.size(), 12u + 1 + 23 + 1 + 1);
    const Frame& h1 = s.frames[12];
    // Headers are 6 bytes apart from 0x1569FA, so picture 1's header is at +6 and picture 3's at
    // +18.
    EXPECT_EQ(h1.address, 0x1569FAu + 6);
    EXPECT_EQ(h1.data, (std::vector<std::uint8_t>{1, 0, 216, 0, 216, 0}));
    EXPECT_EQ(s.frames[13].address, 0x15511Eu + 6400);
    EXPECT_EQ(s.frames[35].data.size(), 5832u - 22 * 256);
    const Frame& h3 = s.frames[36];
    EXPECT_EQ(h3.address, 0x1569FAu + 18);
    EXPECT_EQ(h3.data, (std::vector<std::uint8_t>{3, 0, 16, 0, 8, 0}));
    const auto rows1 = std::vector<std::uint8_t>(pictures[1].block.begin() + 32, pictures[1].block.end());
    EXPECT_EQ(Memory(0, 0x15511E + 6400, rows1.size()), rows1);
    const auto rows3 = std::vector<std::uint8_t>(pictures[3].block.begin() + 32, pictures[3].block.end());
    EXPECT_EQ(Memory(0, 0x15511E + 3 * 6400, rows3.size()), rows3);
    // The scale is notified once, after its last picture, and 255 follows.
    EXPECT_EQ(notified, (std::vector<int>{0, 255})) << "done only after the last picture";
    EXPECT_EQ(t.Done(), t.Total());
}

TEST_F(LabelTransferTest, EachPictureIsReadOnceForEveryScale)
{
    for (int i : {0, 1, 2, 3})
        scales[i];
    pictures[1] = MakePicture(40, 60);  // 300 row bytes: 2 frames
    pictures[2] = MakePicture(16, 8);
    CLabelTransfer t(Hooks());
    // Picture 1 is placed twice and goes twice, as placed.
    ASSERT_EQ(t.Prepare(Record(), 0, {0, 1, 2, 3}, true, {{0, 1}, {1, 2}, {2, 1}, {3, 4}}),
              CLabelTransfer::Refusal::None);
    ASSERT_EQ(t.SendFirst(), 0);
    RunToEnd(t);
    // Picture 1 is read only once, though it is placed twice and sent to four scales.
    EXPECT_EQ(blockReads, (std::map<int, int>{{1, 1}, {2, 1}})) << "picture 4 has no size and is not read";
    const auto rows1 = std::vector<std::uint8_t>(pictures[1].block.begin() + 32, pictures[1].block.end());
    const auto rows2 = std::vector<std::uint8_t>(pictures[2].block.begin() + 32, pictures[2].block.end());
    for (int i : {0, 1, 2, 3}) {
        // The frames are 12 for the record, 3 for picture 1 (header and 2 row frames), 2 for
        // picture 2, and 3 for picture 1 again.
        EXPECT_EQ(scales[i].frames.size(), 12u + 3 + 2 + 3) << i;
        EXPECT_EQ(Memory(i, 0x15511E + 6400, rows1.size()), rows1) << i;
        EXPECT_EQ(Memory(i, 0x15511E + 2 * 6400, rows2.size()), rows2) << i;
        EXPECT_EQ(Memory(i, 0x1569FA + 6, 6), (std::vector<std::uint8_t>{1, 0, 40, 0, 60, 0})) << i;
    }
    EXPECT_EQ(t.Done(), t.Total());
    EXPECT_EQ(finished, std::vector<std::string>{"100%"});
}

TEST_F(LabelTransferTest, RepliesThatAnswerNothingAreIgnored)
{
    scales[0];
    scales[1];
    CLabelTransfer t(Hooks());
    ASSERT_EQ(t.Prepare(Record(), 5, {0, 1}, true, {}), CLabelTransfer::Refusal::None);
    // Before the first frame no scale owes a reply.
    t.OnReply(0, 'G', 'F', 'G');
    EXPECT_TRUE(sentTo.empty());
    ASSERT_EQ(t.SendFirst(), 0);
    // One from a scale that takes no part, or of another kind, moves nothing.
    ASSERT_TRUE(Ack(t, 0));
    const std::size_t frames = scales[0].frames.size();
    t.OnReply(42, 'G', 'F', 'G');
    t.OnReply(0, 'G', 'L', 'G');
    EXPECT_EQ(scales[0].frames.size(), frames);
    // Scale 0 finishes; its late replies do not count it again nor end scale 1.
    while (Ack(t, 0)) {
    }
    EXPECT_EQ(notified, std::vector<int>{0});
    for (int k = 0; k < 3; ++k) {
        t.OnReply(0, 'G', 'F', 'G');
        // A code 6 from a scale that has already finished is ignored too, because its slot is no
        // longer active, so it does not stop scale 1.
        t.OnReply(0, 'N', 6, 'N');
    }
    EXPECT_EQ(notified, std::vector<int>{0});
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(t.ScalesRunning(), 1);
    RunToEnd(t);
    EXPECT_EQ(notified, (std::vector<int>{0, 1, 255}));
    EXPECT_EQ(finished, std::vector<std::string>{"100%"});
    // Once the run is over, Running() is false and the reply is dropped before any slot is looked
    // at.
    t.OnReply(1, 'G', 'F', 'G');
    EXPECT_EQ(notified.size(), 3u);
}

TEST_F(LabelTransferTest, RejectionsSendTheSameFrameAgain)
{
    scales[0];
    pictures[2] = MakePicture(40, 10);
    CLabelTransfer t(Hooks());
    ASSERT_EQ(t.Prepare(Record(), 1, {0}, true, {{0, 2}}), CLabelTransfer::Refusal::None);
    ASSERT_EQ(t.SendFirst(), 0);
    Scale& s = scales[0];
    // The first frame rejected: the same 256 bytes to the same address, to this scale alone.
    s.pending.clear();
    t.OnReply(0, 'N', 1, 'N');
    ASSERT_EQ(s.frames.size(), 2u);
    EXPECT_EQ(s.frames[1].address, s.frames[0].address);
    EXPECT_EQ(s.frames[1].data, s.frames[0].data);
    EXPECT_EQ(sentTo.back(), 0);
    // Through the record, then the picture header rejected: sent again as a header.
    while (s.frames.size() < 14)
        ASSERT_TRUE(Ack(t, 0));
    // The 12 record frames plus the resent one make 13, so the 14th frame is picture 2's header.
    ASSERT_EQ(s.frames.back().data.size(), 6u);
    s.pending.clear();
    t.OnReply(0, 'N', 2, 'N');
    // Picture 2's header is at 0x1569FA + 2 x 6.
    EXPECT_EQ(s.frames.back().address, 0x1569FAu + 12);
    EXPECT_EQ(s.frames.back().data, (std::vector<std::uint8_t>{2, 0, 40, 0, 10, 0}));
    RunToEnd(t);
    const auto rows = std::vector<std::uint8_t>(pictures[2].block.begin() + 32, pictures[2].block.end());
    EXPECT_EQ(Memory(0, 0x15511E + 2 * 6400, rows.size()), rows);
    // The refused frame's bytes were taken back from Done before the frame was resent.
    EXPECT_EQ(t.Done(), t.Total()) << "a frame sent twice counts once";
}

TEST_F(LabelTransferTest, ErrorSixStopsEveryScale)
{
    scales[0];
    scales[1];
    CLabelTransfer t(Hooks());
    ASSERT_EQ(t.Prepare(Record(), 1, {0, 1}, true, {}), CLabelTransfer::Refusal::None);
    ASSERT_EQ(t.SendFirst(), 0);
    EXPECT_EQ(t.FailedScale(), -1);
    // Scale 1 refuses the very first frame.
    t.OnReply(1, 'N', 6, 'N');
    EXPECT_EQ(finished, std::vector<std::string>{"Error#6"});
    EXPECT_EQ(t.FailedScale(), 1);
    EXPECT_EQ(t.FailureCode(), 6);
    // There is no per-scale notify here, only 255.
    EXPECT_EQ(notified, std::vector<int>{255});
    const std::size_t frames = scales[0].frames.size();
    t.OnReply(0, 'G', 'F', 'G');
    // After code 6 every slot is inactive, so scale 0's acknowledgement sends nothing more.
    EXPECT_EQ(scales[0].frames.size(), frames);
}

// Code 6 names every scale it stops short of the whole label, and none that holds it already.
TEST_F(LabelTransferTest, ErrorSixNamesEveryScaleLeftIncomplete)
{
    struct Case {
        const char* what;
        std::vector<int> indices;      // given to Prepare (the panel gives the last row first)
        std::map<int, int> acks;       // frames each scale has acknowledged (-1: every one)
        int refusing;
        std::vector<int> incomplete;
    };
    // In "one scale done", scale 0 acknowledges everything, scale 1 three frames and scale 3 ten,
    // while scale 2 refuses before any. In "a scale on its last frame", scale 0 has acknowledged
    // 11 of its 12 record frames with the last still pending, so it lacks the final 224 bytes.
    const Case cases[] = {
        {"at the first frame", {2, 1, 0}, {}, 1, {0, 1, 2}},
        {"one scale done", {3, 2, 1, 0}, {{0, -1}, {1, 3}, {3, 10}}, 2, {1, 2, 3}},
        {"all but the refusing one done", {4, 0}, {{4, -1}}, 0, {0}},
        {"a scale on its last frame", {1, 0}, {{0, 11}, {1, -1}}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scales.clear();
        notified.clear();
        finished.clear();
        for (int i : c.indices)
            scales[i];
        CLabelTransfer t(Hooks());
        ASSERT_EQ(t.Prepare(Record(), 1, c.indices, true, {}), CLabelTransfer::Refusal::None);
        ASSERT_EQ(t.SendFirst(), 0);
        // A count of -1 acknowledges until Ack finds nothing pending, and the scales are
        // acknowledged one after another in key order.
        for (const auto& [scale, n] : c.acks)
            for (int k = 0; n < 0 || k < n; ++k)
                if (!Ack(t, scale))
                    break;
        // Nothing is reported incomplete before any refusal.
        EXPECT_TRUE(t.IncompleteScales().empty());
        t.OnReply(c.refusing, 'N', 6, 'N');
        EXPECT_EQ(finished, std::vector<std::string>{"Error#6"});
        EXPECT_EQ(t.FailedScale(), c.refusing);
        EXPECT_EQ(t.IncompleteScales(), c.incomplete);
        // A scale named holds less than the record; one not named holds all of it.
        for (int i : c.indices) {
            const bool named = std::find(c.incomplete.begin(), c.incomplete.end(), i) != c.incomplete.end();
            const std::uint32_t base = t.LabelAddress();
            const auto held = Memory(i, base, LabelRecord::kSize);
            const auto record = Record();
            // Memory reads unwritten bytes as 0xEE, so a scale short of any frame fails the
            // comparison.
            EXPECT_EQ(held == std::vector<std::uint8_t>(record.begin(), record.end()), !named) << i;
        }
    }
}

TEST_F(LabelTransferTest, PicturesThatDoNotFitAreNotSentAndProgressStaysBounded)
{
    pictures[1] = MakePicture(216, 216);
    // 400 x 200 claims 50 x 200 = 10,000 row bytes, while picture 1's 5,832 fit.
    pictures[2] = MakePicture(400, 200);  // rows beyond a picture's place
    pictures[3] = MakePicture(64, 64);
    // 64 x 64 claims 8 x 64 = 512 row bytes, but the block holds only 100 after its header.
    pictures[3].block.resize(32 + 100);   // fewer rows than it claims
    std::vector<int> all;
    // There are 100 scales, indices 0 to 99, and all are accepted.
    for (int i = 0; i < 100; ++i) {
        scales[i];
        all.push_back(i);
    }
    CLabelTransfer t(Hooks());
    // Label 113 is the last accepted number.
    ASSERT_EQ(t.Prepare(Record(), 113, all, true, {{0, 1}, {1, 2}, {2, 3}}), CLabelTransfer::Refusal::None);
    ASSERT_EQ(t.SendFirst(), 0);
    int highest = 0;
    for (bool any = true; any;) {
        any = false;
        for (auto& [index, s] : scales) {
            any = Ack(t, index) || any;
            // Percent is sampled after every acknowledgement across all 100 scales, and Done must
            // never pass Total.
            highest = std::max(highest, t.Percent());
            ASSERT_LE(t.Done(), t.Total());
        }
    }
    EXPECT_EQ(highest, 100);
    EXPECT_EQ(t.Done(), t.Total());
    for (int i : {0, 99}) {
        // The frames are 12 for the record, one header and 23 row frames.
        EXPECT_EQ(scales[i].frames.size(), 12u + 1 + 23) << "only picture 1 goes";
        // Nothing reached picture 2's rows place.
        EXPECT_EQ(scales[i].memory.count(0x15511E + 2 * 6400), 0u);
    }
    EXPECT_EQ(finished, std::vector<std::string>{"100%"});
}

}  // namespace
