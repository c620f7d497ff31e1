// The older scale on its pseudo-terminal, driven from the line end as the host would.
#include "scalesim/OlderScale.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace scalesim;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

class Line {
public:
    explicit Line(const std::string& path)
    {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios t{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~Line()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Ok() const { return m_fd >= 0; }
    void Write(const Bytes& b) { ASSERT_EQ(::write(m_fd, b.data(), b.size()), static_cast<ssize_t>(b.size())); }
    // Reads until count bytes came or nothing came for quiet.
    Bytes Read(std::size_t count, std::chrono::milliseconds quiet = 1000ms)
    {
        Bytes out;
        while (out.size() < count) {
            pollfd in{m_fd, POLLIN, 0};
            if (::poll(&in, 1, static_cast<int>(quiet.count())) <= 0)
                break;
            std::uint8_t buf[512];
            const ssize_t n = ::read(m_fd, buf, std::min(sizeof buf, count - out.size()));
            if (n <= 0)
                break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

private:
    int m_fd = -1;
};

Bytes Body(std::uint8_t fill)
{
    return Bytes(OLDER_PLU_BODY, fill);
}

TEST(OlderScale, ReadsAnswerFromMemoryAndWritesFillIt)
{
    OlderScale scale;
    const std::string path = scale.Start();
    ASSERT_FALSE(path.empty());
    Line line(path);
    ASSERT_TRUE(line.Ok());
    scale.SetPlu(3, Body(0x33));

    struct Case {
        int number;
        Bytes answer;
    };
    Bytes three{0x00, 0x03, 0x00, 0x03};
    const Bytes body = Body(0x33);
    three.insert(three.end(), body.begin(), body.end());
    for (const Case& c : {Case{3, three}, Case{4, {0x00, 0x00}}, Case{0x0102, {0x00, 0x00}}}) {
        line.Write({0xA5, 0x05});
        EXPECT_EQ(line.Read(2), (Bytes{'w', 0x01}));
        line.Write({static_cast<std::uint8_t>(c.number >> 8), static_cast<std::uint8_t>(c.number)});
        EXPECT_EQ(line.Read(c.answer.size()), c.answer) << c.number;
    }
    EXPECT_EQ(scale.Asked(), (std::vector<int>{3, 4, 0x0102}));

    // A PLU write and an ingredient write, in blocks that split both.
    Bytes stream{0x13, 0xA5, 0x02, 0x03, 0xE8};
    const Bytes plu = Body(0x77);
    stream.insert(stream.end(), plu.begin(), plu.end());
    stream.insert(stream.end(), {0xA5, 0x00, 0x00, 0xC8});
    const Bytes text(OLDER_INGREDIENT_TEXT, 'k');
    stream.insert(stream.end(), text.begin(), text.end());
    for (std::size_t at = 0; at < stream.size(); at += 7) {
        line.Write(Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 7)));
    }
    ASSERT_TRUE(scale.WaitUntil([](const OlderScale& s) { return s.Ingredient(200).has_value(); }, 5s));
    EXPECT_EQ(scale.Plu(1000), plu);
    EXPECT_EQ(scale.Ingredient(200), text);
    EXPECT_EQ(scale.Stray(), 1u);
}

TEST(OlderScale, FaultsSilenceAndDamageTheAnswers)
{
    OlderScale scale;
    const std::string path = scale.Start();
    ASSERT_FALSE(path.empty());
    Line line(path);
    scale.SetFault(OlderFault::Silent);
    line.Write({0xA5, 0x05});
    EXPECT_TRUE(line.Read(2, 200ms).empty());
    line.Write({0x00, 0x01});
    EXPECT_TRUE(line.Read(2, 200ms).empty());
    EXPECT_EQ(scale.Asked(), std::vector<int>{1});

    scale.SetFault(OlderFault::Damage);
    line.Write({0xA5, 0x05});
    EXPECT_EQ(line.Read(2), (Bytes{'w', 0xFE}));
}

TEST(OlderScale, FaultsShortenRejectOrSlowTheAnswerToARead)
{
    OlderScale scale;
    const std::string path = scale.Start();
    ASSERT_FALSE(path.empty());
    Line line(path);
    scale.SetPlu(1, Bytes(OLDER_PLU_BODY, 0x31));
    const auto ask = [&] {
        line.Write({0xA5, 0x05});
        EXPECT_EQ(line.Read(2), (Bytes{'w', 0x01}));
        line.Write({0x00, 0x01});
    };
    scale.SetFault(OlderFault::Short);
    ask();
    EXPECT_EQ(line.Read(64).size(), 64u);
    EXPECT_TRUE(line.Read(1, 200ms).empty());

    scale.SetFault(OlderFault::Reject);
    ask();
    EXPECT_EQ(line.Read(2), (Bytes{0x00, 0xFF}));

    scale.SetFault(OlderFault::Slow);
    const auto start = std::chrono::steady_clock::now();
    ask();
    EXPECT_EQ(line.Read(74, 10s).size(), 74u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 76 * 30ms);  // the ready pair as well
}

TEST(OlderScale, SaleFramesGoOutInOneBlock)
{
    OlderScale scale;
    const std::string path = scale.Start();
    ASSERT_FALSE(path.empty());
    Line line(path);
    Bytes frames;
    for (std::uint8_t k : {1, 2, 3}) {
        const Bytes f = OlderScale::SaleFrame({k, 0xA5, k});
        ASSERT_EQ(f.size(), static_cast<std::size_t>(OLDER_SALE_FRAME));
        frames.insert(frames.end(), f.begin(), f.end());
    }
    scale.SetFault(OlderFault::Damage);  // a fault of the answers, not of the frames
    ASSERT_TRUE(scale.Send(frames));
    EXPECT_EQ(line.Read(frames.size()), frames);
}

}  // namespace
