// The link's protocol with a clock and a port of the test's own: no windows, no waiting.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "pelmora/model/ScaleLink.h"

namespace {

using namespace pelmora;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Recorder : LinkEvents {
    std::vector<std::string> status;
    std::vector<Bytes> plus;
    std::vector<Bytes> frames;
    std::vector<int> steps;
    int uploadEnds = 0;
    std::vector<bool> downloadEnds;
    void Status(const std::string& text) override { status.push_back(text); }
    void UploadedPlu(const std::uint8_t* r, std::size_t n) override { plus.emplace_back(r, r + n); }
    void UploadEnded() override { ++uploadEnds; }
    void SaleFrame(const std::uint8_t* f, std::size_t n) override { frames.emplace_back(f, f + n); }
    void DownloadStep(int row) override { steps.push_back(row); }
    void DownloadEnded(bool ok) override { downloadEnds.push_back(ok); }
};

// A port that keeps each byte with the time it was written, and fails from a count on.
struct Port : LinkPort {
    Clock::time_point* now = nullptr;
    Bytes written;
    std::vector<Clock::time_point> times;
    std::size_t failFrom = SIZE_MAX;
    bool WriteByte(std::uint8_t b) override
    {
        if (written.size() >= failFrom)
            return false;
        written.push_back(b);
        times.push_back(*now);
        return true;
    }
};

struct Fixture {
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
    Recorder events;
    Port port;
    ScaleLink link{events, [this] { return now; }};
    Fixture()
    {
        port.now = &now;
        link.SetPort(&port);
    }
};

Bytes Frame(std::uint8_t fill, std::size_t a5At = 0)
{
    Bytes f(kSaleFrameBytes, fill);
    f[0] = 0xA5;
    if (a5At != 0)
        f[a5At] = 0xA5;
    return f;
}

// Feeds the stream in two blocks split at `cut`.
void FeedSplit(ScaleLink& link, const Bytes& stream, std::size_t cut)
{
    link.Receive(stream.data(), cut);
    link.Receive(stream.data() + cut, stream.size() - cut);
}

TEST(ScaleLinkSale, EveryFrameInOrderWhereverTheBlocksSplit)
{
    struct Case {
        const char* name;
        std::vector<Bytes> parts;   // concatenated into the stream
        std::vector<Bytes> frames;  // expected
    };
    const Bytes noise{0x00, 0x13, 'w', 0x01};
    const Bytes whole = Frame(0x44);
    const Bytes half(whole.begin(), whole.begin() + 40);
    const std::vector<Case> cases = {
        {"one frame", {Frame(0x11)}, {Frame(0x11)}},
        {"two frames in one block", {Frame(0x11), Frame(0x22)}, {Frame(0x11), Frame(0x22)}},
        {"three, one holding 0xA5", {Frame(0x11), Frame(0x22, 10), Frame(0x33, 83)},
         {Frame(0x11), Frame(0x22, 10), Frame(0x33, 83)}},
        {"noise before and between", {noise, Frame(0x11), noise, Frame(0x22, 1)}, {Frame(0x11), Frame(0x22, 1)}},
        {"a frame not yet complete waits", {Frame(0x11), half}, {Frame(0x11)}},
    };
    for (const Case& c : cases) {
        Bytes stream;
        for (const Bytes& p : c.parts)
            stream.insert(stream.end(), p.begin(), p.end());
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            Fixture f;
            FeedSplit(f.link, stream, cut);
            EXPECT_EQ(f.events.frames, c.frames) << c.name << " cut at " << cut;
            EXPECT_LE(f.link.Pending(), kSaleFrameBytes);
        }
        Fixture f;  // one byte at a time
        for (std::uint8_t b : stream)
            f.link.Receive(&b, 1);
        EXPECT_EQ(f.events.frames, c.frames) << c.name << " byte by byte";
    }
}

TEST(ScaleLinkSale, BufferStaysBoundedUnderALongStream)
{
    Fixture f;
    Bytes stream;
    for (int i = 0; i < 200; ++i) {
        const Bytes fr = Frame(static_cast<std::uint8_t>(i), 5 + i % 70);
        stream.insert(stream.end(), fr.begin(), fr.end());
    }
    f.link.Receive(stream.data(), stream.size());
    ASSERT_EQ(f.events.frames.size(), 200u);
    EXPECT_EQ(f.events.frames[199], Frame(199, 5 + 199 % 70));
    EXPECT_EQ(f.link.Pending(), 0u);
}

// The older scale as the link sees it: PLU memory and its answers.
struct Responder {
    std::map<int, Bytes> memory;  // number -> 72-byte record
    std::map<int, int> answerAs;  // number asked -> number answered
    std::size_t seen = 0;
    std::vector<int> asked;

    Bytes Answer(const Bytes& written)
    {
        Bytes out;
        while (seen < written.size()) {
            if (written.size() - seen >= 2 && written[seen] == 0xA5 && written[seen + 1] == 0x05) {
                out.push_back('w');
                out.push_back(0x01);
                seen += 2;
            } else if (written.size() - seen >= 2) {
                const int n = (written[seen] << 8) | written[seen + 1];
                seen += 2;
                asked.push_back(n);
                auto it = memory.find(n);
                if (it == memory.end()) {
                    out.insert(out.end(), {0, 0});
                } else {
                    const int as = answerAs.count(n) ? answerAs[n] : n;
                    out.push_back(static_cast<std::uint8_t>(as >> 8));
                    out.push_back(static_cast<std::uint8_t>(as));
                    out.insert(out.end(), it->second.begin(), it->second.end());
                }
            } else {
                break;
            }
        }
        return out;
    }
};

Bytes Record(int n)
{
    Bytes r(kPluAnswerSize - 2, static_cast<std::uint8_t>(0x30 + n));
    r[0] = static_cast<std::uint8_t>(n >> 8);
    r[1] = static_cast<std::uint8_t>(n);
    return r;
}

// Runs an upload, handing the answers over in blocks of `chunk` bytes (carried over between
// answers, so that a block may end inside one).
void RunUpload(Fixture& f, Responder& scale, std::size_t chunk)
{
    ASSERT_TRUE(f.link.StartUpload());
    Bytes pending;
    for (int guard = 0; guard < 100000 && f.link.Uploading(); ++guard) {
        const Bytes more = scale.Answer(f.port.written);
        pending.insert(pending.end(), more.begin(), more.end());
        if (pending.empty())
            break;
        const std::size_t n = std::min(chunk, pending.size());
        const Bytes block(pending.begin(), pending.begin() + n);
        pending.erase(pending.begin(), pending.begin() + n);
        f.link.Receive(block.data(), block.size());
    }
}

TEST(ScaleLinkUpload, PlusOneToThreeAskOneToNineInAnyBlocking)
{
    for (std::size_t chunk : {1u, 2u, 3u, 5u, 73u, 74u, 75u, 4096u}) {
        Fixture f;
        Responder scale;
        for (int n = 1; n <= 3; ++n)
            scale.memory[n] = Record(n);
        RunUpload(f, scale, chunk);
        EXPECT_EQ(scale.asked, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "blocks of " << chunk;
        EXPECT_EQ(f.events.plus, (std::vector<Bytes>{Record(1), Record(2), Record(3)})) << "blocks of " << chunk;
        EXPECT_EQ(f.events.uploadEnds, 1);
        EXPECT_FALSE(f.link.Uploading());
        EXPECT_EQ(f.link.GetState(), ScaleLink::Idle);
    }
}

TEST(ScaleLinkUpload, AnAnswerForAnotherNumberIsNotStoredAndTheNextIsAsked)
{
    Fixture f;
    Responder scale;
    for (int n = 1; n <= 9; ++n)
        scale.memory[n] = Record(n);
    scale.answerAs[8] = 7;
    RunUpload(f, scale, 4096);
    EXPECT_EQ(f.events.plus, (std::vector<Bytes>{Record(1), Record(2), Record(3), Record(4), Record(5), Record(6),
                                                 Record(7), Record(9)}));
    ASSERT_GE(scale.asked.size(), 9u);
    EXPECT_EQ(scale.asked[8], 9);
}

TEST(ScaleLinkUpload, ASilentScaleEndsTheUploadAfterTheTimeOut)
{
    struct Case {
        const char* name;
        Bytes answer;  // what the scale says before falling silent
    };
    const std::vector<Case> cases = {
        {"no ready answer", {}},
        {"ready, then nothing", {'w', 0x01}},
        {"half a record", {'w', 0x01, 0x00, 0x01, 0x55}},
    };
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.link.StartUpload());
        f.link.Receive(c.answer.data(), c.answer.size());
        f.now += kAnswerTimeout - milliseconds(1);
        f.link.Poll();
        EXPECT_TRUE(f.link.Uploading()) << c.name;
        f.now += milliseconds(1);
        f.link.Poll();
        EXPECT_FALSE(f.link.Uploading()) << c.name;
        EXPECT_EQ(f.events.uploadEnds, 1) << c.name;
        ASSERT_FALSE(f.events.status.empty());
        EXPECT_EQ(f.events.status.back(), "PLU-UPLOAD [0001] no answer from the scale") << c.name;
    }
}

TEST(ScaleLinkUpload, DisconnectEndsTheUploadAndSaleCaptureResumes)
{
    Fixture f;
    ASSERT_TRUE(f.link.StartUpload());
    const Bytes ready{'w', 0x01};
    f.link.Receive(ready.data(), ready.size());
    f.link.Disconnect();
    EXPECT_FALSE(f.link.Uploading());
    EXPECT_EQ(f.events.uploadEnds, 1);
    EXPECT_FALSE(f.link.StartUpload());  // no port
    f.link.SetPort(&f.port);
    const Bytes frame = Frame(0x66);
    f.link.Receive(frame.data(), frame.size());
    EXPECT_EQ(f.events.frames.size(), 1u);
}

std::vector<DownloadRow> Rows(int count, std::size_t size)
{
    std::vector<DownloadRow> rows;
    for (int r = 1; r <= count; ++r) {
        const Bytes body(size - 4, static_cast<std::uint8_t>(r));
        rows.push_back({r, PluWriteCommand(r, body.data(), body.size())});
    }
    return rows;
}

TEST(ScaleLinkDownload, EveryByteIsPacedAndEveryRowPausesAfterwards)
{
    for (std::size_t rowSize : {kPluAnswerSize, std::size_t{164}}) {
        Fixture f;
        const auto start = f.now;
        ASSERT_TRUE(f.link.StartDownload(Rows(3, rowSize)));
        // A timer that fires late by 3 ms each time.
        for (int guard = 0; guard < 100000 && f.link.Downloading(); ++guard) {
            f.now = *f.link.NextDue() + milliseconds(3);
            f.link.Poll();
        }
        ASSERT_EQ(f.port.written.size(), 3 * rowSize);
        for (std::size_t i = 0; i < f.port.written.size(); ++i) {
            const auto due = start + kBytePause * i + (kRowPause + kStepPause) * (i / rowSize);
            EXPECT_GE(f.port.times[i], due) << i;
            EXPECT_LE(f.port.times[i], due + milliseconds(3)) << i;
        }
        EXPECT_EQ(f.port.written[0], 0xA5);
        EXPECT_EQ(f.port.written[1], 0x02);
        EXPECT_EQ(f.port.written[rowSize + 3], 2);  // the second row's number, low byte
        EXPECT_EQ(f.events.steps, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(f.events.downloadEnds, std::vector<bool>{true});
        EXPECT_GE(f.now - start, 3 * (kBytePause * rowSize + kRowPause) + 2 * kStepPause);
    }
}

TEST(ScaleLinkDownload, AFailedWriteEndsTheDownloadAsFailed)
{
    Fixture f;
    f.port.failFrom = 80;
    ASSERT_TRUE(f.link.StartDownload(Rows(3, kPluAnswerSize)));
    for (int guard = 0; guard < 100000 && f.link.Downloading(); ++guard) {
        f.now = *f.link.NextDue();
        f.link.Poll();
    }
    EXPECT_EQ(f.port.written.size(), 80u);
    EXPECT_EQ(f.events.downloadEnds, std::vector<bool>{false});
    EXPECT_EQ(f.events.steps, std::vector<int>{1});
    EXPECT_EQ(f.events.status.back(), "Download failed: the port could not be written");
}

TEST(ScaleLinkDownload, NoRowsEndsAtOnceAndNoPortRefuses)
{
    Fixture f;
    EXPECT_TRUE(f.link.StartDownload({}));
    EXPECT_EQ(f.events.downloadEnds, std::vector<bool>{true});
    EXPECT_TRUE(f.port.written.empty());
    f.link.SetPort(nullptr);
    EXPECT_FALSE(f.link.StartDownload(Rows(1, kPluAnswerSize)));
}

}  // namespace
