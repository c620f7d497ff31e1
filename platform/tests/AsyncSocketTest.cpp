/*
 * Tests that CAsyncSocket reports connect, send, receive and close through its event callbacks,
 * and that these are delivered while the loop is pumped. LoggingSocket records each callback as a
 * "name error" string. Peer is a blocking loopback listener that accepts one link, sends raw bytes
 * to it and reads from it. Connected starts a connect, pumps until the first send event, and only
 * then accepts, so the accept does not block. RunLoopFor pumps for a fixed time so that a test can
 * check that an unwanted event did not arrive.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/asyncsocket.h"
#include "platform/timer.h"

namespace {

// Bounds each PumpUntil wait; a test waits this long only when the awaited event never comes.
constexpr int kLimitMs = 10000;

// The events in the order they came, e.g. "connect 0", "send 0", "receive 0", "close 0".
class LoggingSocket : public CAsyncSocket {
public:
    std::vector<std::string> events;
    // When set, it replaces ReadAll in OnReceive, so a test can leave bytes unread or destroy the
    // socket from inside the handler.
    std::function<void()> onReceive;  // reads everything when empty

    std::string received;
    // Counts events by prefix: rfind with position 0 matches only at the start, so Count("send")
    // counts both "send 0" and "send 104".
    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e.rfind(event, 0) == 0 ? 1 : 0;
        return n;
    }
    void ReadAll()
    {
        char buffer[4096];
        // Drains what is available in 4096-byte pieces and stops at the first result of zero or
        // less.
        for (int n; (n = Receive(buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
    }

protected:
    void OnConnect(int error) override { events.push_back("connect " + std::to_string(error)); }
    void OnSend(int error) override { events.push_back("send " + std::to_string(error)); }
    void OnClose(int error) override { events.push_back("close " + std::to_string(error)); }
    void OnReceive(int error) override
    {
        events.push_back("receive " + std::to_string(error));
        if (onReceive)
            onReceive();
        else
            ReadAll();
    }
};

// A listener on 127.0.0.1 and the one link it accepted, on plain blocking sockets.
class Peer {
public:
    // The receive buffer is set on the listener before bind and listen, so the accepted link
    // starts with it.
    explicit Peer(int receiveBuffer = 0)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        // The zero-initialised port of 0 lets the kernel pick a free port, which getsockname then
        // reads back.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t length = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
    }
    ~Peer()
    {
        CloseLink();
        ::close(m_listen);
    }
    unsigned Port() const { return m_port; }
    // The link of a client that connected already waits in the backlog.
    bool Accept()
    {
        // Blocking; callers use it only after the client's connect has completed.
        m_link = ::accept(m_listen, nullptr, nullptr);
        return m_link >= 0;
    }
    // MSG_NOSIGNAL keeps a send to a closed link from raising SIGPIPE.
    void Send(const std::string& bytes) { ::send(m_link, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // What has arrived, without waiting.
    std::size_t ReadAvailable()
    {
        // Shared scratch space; only the byte count is kept.
        static char buffer[65536];
        std::size_t total = 0;
        // With MSG_DONTWAIT, recv returns -1 as soon as nothing is waiting, which ends the loop.
        for (ssize_t n; (n = ::recv(m_link, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            total += static_cast<std::size_t>(n);
        return total;
    }
    void CloseLink()
    {
        // Setting the link to -1 makes a second call a no-op, so the destructor does not close it
        // twice.
        if (m_link >= 0)
            ::close(m_link);
        m_link = -1;
    }

private:
    int m_listen = -1;
    int m_link = -1;
    unsigned m_port = 0;
};

// Runs the loop for a while: what should not happen has had its chance.
void RunLoopFor(int milliseconds)
{
    bool over = false;
    // The timer sets over at the deadline; pumping until then gives stray events their chance.
    CPreciseTimer marker([&] { over = true; });
    marker.StartAt(CPreciseTimer::Clock::now() + std::chrono::milliseconds(milliseconds));
    ASSERT_TRUE(PumpUntil([&] { return over; }, kLimitMs));
}

std::unique_ptr<LoggingSocket> Connected(Peer& peer)
{
    auto s = std::make_unique<LoggingSocket>();
    EXPECT_TRUE(s->Create());
    EXPECT_TRUE(s->Connect("127.0.0.1", peer.Port()));
    // The first send event follows a completed connect, so the peer's backlog already holds the
    // link.
    EXPECT_TRUE(PumpUntil([&] { return s->Count("send") == 1; }, kLimitMs));
    EXPECT_TRUE(peer.Accept());
    return s;
}

TEST(AsyncSocket, ConnectComesFromTheLoopAndTheSendEventFollowsIt)
{
    Peer peer;
    LoggingSocket s;
    ASSERT_TRUE(s.Create());
    ASSERT_TRUE(s.Connect("127.0.0.1", peer.Port()));
    EXPECT_TRUE(s.events.empty());  // never from inside the call
    ASSERT_TRUE(PumpUntil([&] { return s.events.size() >= 2; }, kLimitMs));
    EXPECT_EQ(s.events, (std::vector<std::string>{"connect 0", "send 0"}));
    EXPECT_TRUE(s.IsConnected());
}

TEST(AsyncSocket, BytesArriveThroughReceiveEvents)
{
    Peer peer;
    auto s = Connected(peer);
    peer.Send("G");
    ASSERT_TRUE(PumpUntil([&] { return s->received == "G"; }, kLimitMs));
    peer.Send("F\r");
    ASSERT_TRUE(PumpUntil([&] { return s->received == "GF\r"; }, kLimitMs));
    EXPECT_EQ(s->Count("send"), 1);  // no send event without a send that had to wait
    EXPECT_EQ(s->Count("close"), 0);
}

TEST(AsyncSocket, NoMoreReceiveEventsUntilTheHandlerReads)
{
    Peer peer;
    auto s = Connected(peer);
    // An empty handler leaves the three bytes unread on the socket.
    s->onReceive = [] {};  // leaves the bytes waiting
    peer.Send("abc");
    ASSERT_TRUE(PumpUntil([&] { return s->Count("receive") == 1; }, kLimitMs));
    RunLoopFor(30);
    EXPECT_EQ(s->Count("receive"), 1);
    char one = 0;
    // Reading one byte leaves "bc" waiting, which must produce a second receive event.
    ASSERT_EQ(s->Receive(&one, 1), 1);  // reading asks for the next event, and bytes still wait
    EXPECT_EQ(one, 'a');
    ASSERT_TRUE(PumpUntil([&] { return s->Count("receive") == 2; }, kLimitMs));
}

TEST(AsyncSocket, PeerThatClosesGivesOneCloseAfterItsLastBytes)
{
    Peer peer;
    auto s = Connected(peer);
    peer.Send("last");
    peer.CloseLink();
    ASSERT_TRUE(PumpUntil([&] { return s->Count("close") == 1; }, kLimitMs));
    EXPECT_EQ(s->received, "last");
    EXPECT_EQ(s->events.back(), "close 0");
    EXPECT_FALSE(s->IsConnected());
    RunLoopFor(30);
    EXPECT_EQ(s->Count("close"), 1);
    // After the close, a send fails with -1 and ENOTCONN.
    EXPECT_EQ(s->Send("x", 1), -1);
    EXPECT_EQ(s->GetLastError(), ENOTCONN);
}

TEST(AsyncSocket, ConnectsThatFailAreReported)
{
    unsigned closedPort = 0;
    {
        // The Peer is destroyed at the end of this scope, so nothing listens on its port and a
        // connect to it is refused.
        Peer gone;
        closedPort = gone.Port();
    }
    LoggingSocket refused;
    ASSERT_TRUE(refused.Create());
    // Refused at once or from the loop, as the system decides; never taken for a link.
    if (refused.Connect("127.0.0.1", closedPort)) {
        ASSERT_TRUE(PumpUntil([&] { return !refused.events.empty(); }, kLimitMs));
        EXPECT_EQ(refused.events, std::vector<std::string>{"connect " + std::to_string(ECONNREFUSED)});
    } else {
        EXPECT_EQ(refused.GetLastError(), ECONNREFUSED);
    }
    EXPECT_FALSE(refused.IsConnected());

    const struct {
        const char* address;
        unsigned port;
    } bad[] = {{"scale.local", 8000}, {"127.0.0.1", 70000}, {nullptr, 8000}};
    for (const auto& b : bad) {
        LoggingSocket s;
        ASSERT_TRUE(s.Create());
        EXPECT_FALSE(s.Connect(b.address, b.port)) << (b.address != nullptr ? b.address : "null");
        EXPECT_EQ(s.GetLastError(), EINVAL);
    }
    LoggingSocket notCreated;
    // Connect without Create must fail.
    EXPECT_FALSE(notCreated.Connect("127.0.0.1", closedPort));
}

TEST(AsyncSocket, SendThatHadToWaitGivesASendEventOnceThePeerReads)
{
    // A 4096-byte receive buffer on the peer makes the client's sends fill up after a few chunks.
    Peer peer(4096);
    auto s = Connected(peer);
    const std::string chunk(65536, 'x');
    std::size_t sent = 0;
    // Sends 64 KiB chunks until one is short; a partial count or -1 both compare less than 65536
    // and stop the loop, with 1000 tries as the limit.
    for (int i = 0; i < 1000; ++i) {
        const int n = s->Send(chunk.data(), static_cast<int>(chunk.size()));
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        if (n < static_cast<int>(chunk.size()))
            break;
    }
    ASSERT_GT(sent, 0u);
    EXPECT_EQ(s->Count("send"), 1);  // the one after the connect
    std::size_t read = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Reading on the peer frees room, which should bring the second send event.
            read += peer.ReadAvailable();
            return s->Count("send") == 2;
        },
        kLimitMs));
    // Reading goes on until every byte the client sent has arrived.
    ASSERT_TRUE(PumpUntil(
        [&] {
            read += peer.ReadAvailable();
            return read >= sent;
        },
        kLimitMs));
    EXPECT_EQ(read, sent);
    EXPECT_EQ(s->Count("send"), 2);
}

TEST(AsyncSocket, HandlerMayDestroyTheSocket)
{
    Peer peer;
    auto s = Connected(peer);
    LoggingSocket* raw = s.get();
    // The handler destroys its own socket while inside the callback.
    raw->onReceive = [&] { s.reset(); };
    peer.Send("bye");
    peer.CloseLink();
    ASSERT_TRUE(PumpUntil([&] { return s == nullptr; }, kLimitMs));
    RunLoopFor(30);  // the loop goes on without the socket's source
}

}  // namespace
