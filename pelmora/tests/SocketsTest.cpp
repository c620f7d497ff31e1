// Pelmora's network classes against peers on the loopback address only: nothing a test sends
// leaves this machine, broadcasts included.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/listbox.h>

#include "GuiTestSupport.h"
#include "Sockets.h"
#include "common/IpHelpers.h"

namespace {

using namespace pelmora;

// Upper bound in milliseconds for each PumpUntil wait; a wait ends as soon as its condition holds,
// so this bound only matters on a slow or stuck run.
constexpr int kWaitMs = 10000;

// One message as Proc received it, kept in arrival order so that Count and Last can be checked
// after pumping.
struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// An owner window that notes every message; a hook may read the sender's buffer meanwhile.
struct Owner {
    // Links the embedded HWND__ back to this Owner, so a message sent to &hwnd reaches Proc and
    // lands in messages; Proc dereferences h->owner, so the Owner must outlive any client holding
    // &hwnd.
    Owner()
    {
        hwnd.proc = &Owner::Proc;
        hwnd.owner = this;
    }
    // The message is stored before onMessage runs, so a hook that calls Count or Last already sees
    // it; the return value is always 0.
    static LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l)
    {
        auto* self = static_cast<Owner*>(h->owner);
        self->messages.push_back({msg, w, l});
        if (self->onMessage)
            self->onMessage(self->messages.back());
        return 0;
    }
    // Matches on the message id alone; wParam and lParam are ignored, so messages from two senders
    // sharing one Owner are counted together.
    int Count(UINT msg) const
    {
        int n = 0;
        for (const Message& m : messages)
            n += m.msg == msg ? 1 : 0;
        return n;
    }
    // Searches from the newest end, so repeated messages yield the latest; nullptr when none came,
    // which the tests dereference only after a wait has shown at least one.
    const Message* Last(UINT msg) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->msg == msg)
                return &*it;
        return nullptr;
    }
    HWND__ hwnd{};
    std::vector<Message> messages;
    // Empty by default; the async test replaces it mid-test, once the connect messages have been
    // checked.
    std::function<void(const Message&)> onMessage;
};

// A socket of the test's own on 127.0.0.1, closed at the end of the scope.
struct Fd {
    // The default of -1 owns nothing; a test that closes a descriptor by hand sets fd to -1 so the
    // destructor does not close it a second time.
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Copying is deleted so that two Fd objects never close the same descriptor.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int fd;
};

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Reads back the port the system assigned; getsockname's result is unchecked, so a socket that was
// never bound yields 0.
int BoundPort(int fd)
{
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

// An address with its first octet in the highest byte, turned to the lowest.
std::uint32_t SwapOctets(std::uint32_t a) { return (a >> 24) | ((a >> 8) & 0xFF00u) | ((a << 8) & 0xFF0000u) | (a << 24); }

// A listener on a port the system picks.
int Listen(Fd& fd)
{
    fd.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(0);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a void function; a failed bind
    // then surfaces as a later failure in the test.
    EXPECT_EQ(::bind(fd.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    // A backlog of 4 lets a client's Connect finish before the test calls accept.
    EXPECT_EQ(::listen(fd.fd, 4), 0);
    return BoundPort(fd.fd);
}

// A port nobody listens on: bound and let go again.
int UnusedPort(int type)
{
    // Binding to port 0 makes the system hand out a free port, and the Fd closes it at return;
    // nothing listens there afterwards, though the port is only known to be free at this moment.
    Fd fd(::socket(AF_INET, type, 0));
    const sockaddr_in a = Loopback(0);
    ::bind(fd.fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return BoundPort(fd.fd);
}

std::string ReadPeer(int fd, std::size_t want)
{
    std::string got;
    // A five-second receive timeout makes recv fail instead of blocking, so a short read returns
    // fewer than want bytes and the comparison fails rather than hangs.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4096];
    while (got.size() < want) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(PelmoraSockets, TheThreadedClientReceivesWritesAndHearsTheClose)
{
    Fd listener;
    const int port = Listen(listener);
    Owner owner;
    // The 42 comes back as lParam of the client's messages, checked after the receive and the
    // close.
    CTcpClientThread client(&owner.hwnd, 42);
    std::string received;
    std::vector<int> blocks;
    // The bytes are copied while the message is being handled, when Received and ReceivedLength
    // describe that block; blocks keeps each length for the bound check.
    owner.onMessage = [&](const Message& m) {
        if (m.msg == UM_TCP_RECEIVE) {
            received.append(reinterpret_cast<const char*>(client.Received()), client.ReceivedLength());
            blocks.push_back(client.ReceivedLength());
        }
    };
    ASSERT_EQ(client.Connect("127.0.0.1", port), 0);
    EXPECT_TRUE(client.Running());
    Fd peer(::accept(listener.fd, nullptr, nullptr));
    ASSERT_GE(peer.fd, 0);

    // More than one buffer's worth comes in blocks of at most 1024 bytes, in order.
    std::string sent;
    // 3000 bytes cycling a to z; with blocks of at most 1024 that is at least three blocks, since
    // 3000 exceeds 2 × 1024.
    for (int i = 0; i < 3000; ++i)
        sent.push_back(static_cast<char>('a' + i % 26));
    ASSERT_EQ(::send(peer.fd, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
    // Waits on the byte total rather than a count of blocks, since TCP may split or join the data
    // differently on each run.
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= sent.size(); }, kWaitMs));
    EXPECT_EQ(received, sent);
    for (int n : blocks)
        EXPECT_LE(n, CTcpClientThread::kBufferSize);
    EXPECT_EQ(owner.Last(UM_TCP_RECEIVE)->lParam, 42);

    EXPECT_EQ(client.Write("abc", 3), 0);
    EXPECT_EQ(client.WriteByte(0xA5), 0);
    // WriteByte sends one byte, so the peer reads "abc" followed by 0xA5, four bytes in all.
    EXPECT_EQ(ReadPeer(peer.fd, 4), "abc\xA5");

    ::close(peer.fd);
    // Marks the descriptor closed so Fd's destructor leaves it alone; the client's thread should
    // then see end of stream.
    peer.fd = -1;
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(UM_TCP_CLOSE) == 1; }, kWaitMs));
    EXPECT_EQ(owner.Last(UM_TCP_CLOSE)->lParam, 42);
}

TEST(PelmoraSockets, TheThreadedClientRefusesWhatItCannotReach)
{
    // A stream port bound and released with no listener, so a connect to it is refused.
    const int closed = UnusedPort(SOCK_STREAM);
    const struct {
        const char* address;
        int port;
    } cases[] = {
        {"127.0.0.1", closed}, {"127.0.0.1", 0}, {"127.0.0.1", -1}, {"127.0.0.1", 65536},
        {"not.an.address", 80}, {"", 80},       {nullptr, 80},
    };
    Owner owner;
    for (const auto& c : cases) {
        CTcpClientThread client(&owner.hwnd, 1);
        // The streamed text names the failing case, printing "null" for the null address.
        EXPECT_EQ(client.Connect(c.address, c.port), kTcpUnreachable) << (c.address ? c.address : "null") << ":" << c.port;
        EXPECT_FALSE(client.Running());
        EXPECT_EQ(client.Write("x", 1), kSendFailed);
    }
    PumpEvents(20);
    // None of the failed connects or writes posts anything to the owner, even after a short pump.
    EXPECT_TRUE(owner.messages.empty());
}

TEST(PelmoraSockets, DisconnectTellsTheOwnerAndDestructionTellsNobody)
{
    Fd listener;
    const int port = Listen(listener);
    Owner owner;
    {
        CTcpClientThread client(&owner.hwnd, 7);
        ASSERT_EQ(client.Connect("127.0.0.1", port), 0);
        Fd peer(::accept(listener.fd, nullptr, nullptr));
        // Disconnect itself is expected to post exactly one close, as the wait below checks.
        client.Disconnect();
        EXPECT_FALSE(client.Running());
        ASSERT_TRUE(PumpUntil([&] { return owner.Count(UM_TCP_CLOSE) == 1; }, kWaitMs));
    }
    // Cleared so the second block counts only what client 8 posts.
    owner.messages.clear();
    {
        // Bytes in flight when the client goes: what its thread queued finds it gone.
        auto client = std::make_unique<CTcpClientThread>(&owner.hwnd, 8);
        ASSERT_EQ(client->Connect("127.0.0.1", port), 0);
        Fd peer(::accept(listener.fd, nullptr, nullptr));
        ASSERT_EQ(::send(peer.fd, "late", 4, 0), 4);
        // Waiting for the first block shows the client's thread is running and delivering before
        // "later" is sent.
        ASSERT_TRUE(PumpUntil([&] { return owner.Count(UM_TCP_RECEIVE) == 1; }, kWaitMs));
        owner.messages.clear();
        ASSERT_EQ(::send(peer.fd, "later", 5, 0), 5);
        // The client goes while "later" may be in flight; the test expects neither a receive nor a
        // close to reach the owner afterwards.
        client.reset();
        // Pumps so any message queued before destruction would be delivered and counted.
        PumpEvents(100);
    }
    EXPECT_EQ(owner.Count(UM_TCP_RECEIVE), 0);
    EXPECT_EQ(owner.Count(UM_TCP_CLOSE), 0);
}

TEST(PelmoraSockets, TheEndpointReceivesDatagramsAndListsEachSenderOnce)
{
    // The frame is never shown; the list box is its child, and Destroy at the end removes both.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "senders");
    auto* list = new wxListBox(frame, wxID_ANY);
    Owner owner;
    CUdpEndpoint endpoint(&owner.hwnd);
    endpoint.AttachList(list);
    std::vector<std::string> datagrams;
    owner.onMessage = [&](const Message& m) {
        if (m.msg == UM_UDP_RECEIVE)
            datagrams.emplace_back(reinterpret_cast<const char*>(endpoint.Received()), endpoint.ReceivedLength());
    };
    // A free UDP port, taken by the endpoint's Start.
    const int port = UnusedPort(SOCK_DGRAM);
    ASSERT_EQ(endpoint.Start(port), 0);
    ASSERT_TRUE(endpoint.Running());

    // Sent until the loop is surely there; each one that arrives is counted.
    ASSERT_TRUE(PumpUntil(
        [&] {
            // EXPECT inside the condition, so a failed send is reported without ending the wait.
            EXPECT_EQ(UdpUnicast("127.0.0.1", port, "ping", 4), 0);
            return !datagrams.empty();
        },
        kWaitMs));
    EXPECT_EQ(datagrams.front(), "ping");
    // The lParam of a receive carries the sender's address in the form ParseIpAddress gives for
    // the same text.
    EXPECT_EQ(owner.Last(UM_UDP_RECEIVE)->lParam, static_cast<LPARAM>(ParseIpAddress("127.0.0.1")));

    // The module's ways of sending, all to this machine.
    const std::size_t before = datagrams.size();
    // Pointing the broadcast address at loopback keeps SendBroadcast on this machine.
    endpoint.SetBroadcastAddress("127.0.0.1");
    EXPECT_EQ(endpoint.SendBroadcast(port, "broadcast", 9), 0);
    EXPECT_EQ(endpoint.SendTo("127.0.0.1", port, "unicast", 7), 0);
    EXPECT_EQ(UdpSendFromPort(UnusedPort(SOCK_DGRAM), "127.0.0.1", port, "ttl64", 5), 0);
    EXPECT_EQ(UdpBroadcast(port, "helper", 6, "127.0.0.1"), 0);
    // Pings still on their way may come between them.
    const auto arrived = [&](const char* text) {
        // The search starts at before so that the earlier pings cannot satisfy it.
        return std::find(datagrams.begin() + static_cast<long>(before), datagrams.end(), text) != datagrams.end();
    };
    // The result is ignored here; the loop below reports each missing text on its own.
    PumpUntil([&] { return arrived("broadcast") && arrived("unicast") && arrived("ttl64") && arrived("helper"); },
              kWaitMs);
    for (const char* text : {"broadcast", "unicast", "ttl64", "helper"})
        EXPECT_TRUE(arrived(text)) << text;

    EXPECT_EQ(endpoint.Senders().Texts(), std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(list->GetCount(), 1u);
    EXPECT_EQ(list->GetString(0), "127.0.0.1");
    endpoint.Stop();
    EXPECT_FALSE(endpoint.Running());
    // No failure was posted during the whole run.
    EXPECT_EQ(owner.Count(UM_UDP_FAILURE), 0);
    frame->Destroy();
}

TEST(PelmoraSockets, TheEndpointListsNoMoreThanItsBoundOfSenders)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "senders");
    auto* list = new wxListBox(frame, wxID_ANY);
    Owner owner;
    CUdpEndpoint endpoint(&owner.hwnd);
    endpoint.AttachList(list);
    const int port = UnusedPort(SOCK_DGRAM);
    ASSERT_EQ(endpoint.Start(port), 0);
    ASSERT_TRUE(PumpUntil(
        [&] {
            UdpUnicast("127.0.0.1", port, "ping", 4);
            return owner.Count(UM_UDP_RECEIVE) > 0;
        },
        kWaitMs));

    // Every address of 127.0.0.0/8 is this machine: each sender below is another one of them.
    const int senders = static_cast<int>(SenderList::kMaxSenders) + 44;
    const sockaddr_in to = Loopback(port);
    for (int i = 0; i < senders; ++i) {
        Fd fd(::socket(AF_INET, SOCK_DGRAM, 0));
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7F010000u + 1 + static_cast<std::uint32_t>(i));  // 127.1.x.y
        ASSERT_EQ(::bind(fd.fd, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0) << i;
        ASSERT_EQ(::sendto(fd.fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 1) << i;
        // One at a time, so that none is lost to a full receive queue on a busy machine.
        const auto sender = static_cast<LPARAM>(SwapOctets(ntohl(from.sin_addr.s_addr)));
        ASSERT_TRUE(PumpUntil([&] { return owner.Last(UM_UDP_RECEIVE)->lParam == sender; }, kWaitMs)) << i;
    }
    // Every datagram was signalled; the list stopped growing at its bound.
    EXPECT_GE(owner.Count(UM_UDP_RECEIVE), senders);
    EXPECT_EQ(endpoint.Senders().Texts().size(), SenderList::kMaxSenders);
    EXPECT_EQ(list->GetCount(), SenderList::kMaxSenders);
    // Index 0 is still the ping's sender, so the earliest entries stay once the bound is reached.
    EXPECT_EQ(list->GetString(0), "127.0.0.1");
    endpoint.Stop();
    frame->Destroy();
}

TEST(PelmoraSockets, AStartedEndpointHoldsItsPortAtOnce)
{
    Owner owner;
    CUdpEndpoint endpoint(&owner.hwnd);
    const int port = UnusedPort(SOCK_DGRAM);
    ASSERT_EQ(endpoint.Start(port), 0);
    // No other socket can take the port now, and the one datagram sent at once is heard.
    Fd other(::socket(AF_INET, SOCK_DGRAM, 0));
    const sockaddr_in at = Loopback(port);
    // The bind fails at once, showing that Start holds the port before it returns.
    EXPECT_NE(::bind(other.fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    // A single send with no retry, which is heard only because the port is already bound.
    EXPECT_EQ(UdpUnicast("127.0.0.1", port, "once", 4), 0);
    EXPECT_TRUE(PumpUntil([&] { return owner.Count(UM_UDP_RECEIVE) == 1; }, kWaitMs));
    endpoint.Stop();
}

TEST(PelmoraSockets, APortThatCannotBeBoundEndsTheLoop)
{
    // Another socket holds the port on every address.
    Fd holder(::socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Binding to INADDR_ANY holds the chosen port on every local address, so the endpoint's own
    // bind must fail.
    ASSERT_EQ(::bind(holder.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);
    const int port = BoundPort(holder.fd);

    Owner owner;
    CUdpEndpoint endpoint(&owner.hwnd);
    // Start still returns 0; the bind failure is reported later, as a message and through
    // LoopResult.
    ASSERT_EQ(endpoint.Start(port), 0);
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(UM_UDP_FAILURE) == 1; }, kWaitMs));
    EXPECT_EQ(owner.Last(UM_UDP_FAILURE)->wParam, 0u);
    EXPECT_EQ(owner.Last(UM_UDP_FAILURE)->lParam, kUdpBindFailed);
    EXPECT_EQ(endpoint.LoopResult(), kUdpLoopBindFailed);
}

TEST(PelmoraSockets, PortsAndAddressesAreCheckedBeforeAnythingIsSent)
{
    Owner owner;
    CUdpEndpoint endpoint(&owner.hwnd);
    // Each of these lies outside 1 to 65535 and is refused before the endpoint starts.
    for (int port : {0, -1, 65536, 100000})
        EXPECT_EQ(endpoint.Start(port), kBadUdpPort) << port;
    EXPECT_FALSE(endpoint.Running());

    const int closed = UnusedPort(SOCK_STREAM);
    const struct {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        {"broadcast, port 0", UdpBroadcast(0, "x", 1, "127.0.0.1"), kBadUdpPort},
        {"broadcast, port 65536", UdpBroadcast(65536, "x", 1, "127.0.0.1"), kBadUdpPort},
        {"endpoint broadcast, port -1", endpoint.SendBroadcast(-1, "x", 1), kBadUdpPort},
        {"unicast, no address", UdpUnicast("", 9000, "x", 1), kNeedUdpAddress},
        {"unicast, null address", UdpUnicast(nullptr, 9000, "x", 1), kNeedUdpAddress},
        {"unicast, port 0", UdpUnicast("127.0.0.1", 0, "x", 1), kBadUdpPort},
        {"unicast, port 65536", UdpUnicast("127.0.0.1", 65536, "x", 1), kBadUdpPort},
        {"from a port, local port 0", UdpSendFromPort(0, "127.0.0.1", 9000, "x", 1), kBadUdpPort},
        {"tcp, no address", TcpSendOnce("", 9000, "x", 1), kNeedTcpAddress},
        {"tcp, port 0", TcpSendOnce("127.0.0.1", 0, "x", 1), kBadTcpPort},
        {"tcp, port 65536", TcpSendOnce("127.0.0.1", 65536, "x", 1), kBadTcpPort},
        {"tcp, nobody listens", TcpSendOnce("127.0.0.1", closed, "x", 1), kConnectFailed},
        {"connect test, nobody listens", CUdpEndpoint::ConnectTest("127.0.0.1", closed), 0},
        {"connect test, port 0", CUdpEndpoint::ConnectTest("127.0.0.1", 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(PelmoraSockets, OneShotTcpSendAndConnectTestReachAListener)
{
    Fd listener;
    const int port = Listen(listener);
    // ConnectTest returns 1 when the listener answers.
    EXPECT_EQ(CUdpEndpoint::ConnectTest("127.0.0.1", port), 1);
    // Accepting the ConnectTest connection first makes the next accept return TcpSendOnce's
    // connection.
    Fd first(::accept(listener.fd, nullptr, nullptr));
    EXPECT_EQ(TcpSendOnce("127.0.0.1", port, "frame", 5), 0);
    Fd peer(::accept(listener.fd, nullptr, nullptr));
    EXPECT_EQ(ReadPeer(peer.fd, 5), "frame");
}

TEST(PelmoraSockets, TheAsyncLinkReportsWithPelmorasMessages)
{
    Fd listener;
    const int port = Listen(listener);
    Owner owner;
    CAsyncTCPClient link;
    // The notification target is set before Create, and every message of this link carries 5 in
    // lParam.
    SetPelmoraNotification(link, &owner.hwnd, 5);
    ASSERT_TRUE(link.Create());
    int error = 0;
    ASSERT_TRUE(link.Connect("127.0.0.1", static_cast<unsigned>(port), &error));
    Fd peer(::accept(listener.fd, nullptr, nullptr));
    // Both a connect report and at least one send notice are expected; a wParam of 0 on the
    // connect means no error.
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(UM_TCP_CONNECT) == 1 && owner.Count(UM_TCP_SEND) >= 1; }, kWaitMs));
    EXPECT_EQ(owner.Last(UM_TCP_CONNECT)->wParam, 0u);
    EXPECT_EQ(owner.Last(UM_TCP_CONNECT)->lParam, 5);

    std::string got;
    // The hook is installed only after the connect checks and reads up to 64 bytes per receive
    // notice.
    owner.onMessage = [&](const Message& m) {
        if (m.msg == UM_TCP_ASYNC_RECEIVE) {
            char buf[64];
            const int n = link.Receive(buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
        }
    };
    ASSERT_EQ(::send(peer.fd, "GL\r", 3, 0), 3);
    ASSERT_TRUE(PumpUntil([&] { return got == "GL\r"; }, kWaitMs));
    EXPECT_EQ(owner.Last(UM_TCP_ASYNC_RECEIVE)->lParam, 5);
    EXPECT_EQ(owner.Count(UM_SOCK_RECEIVE), 0);  // the host's message stays the host's

    ::close(peer.fd);
    peer.fd = -1;
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(UM_TCP_CLOSE) == 1; }, kWaitMs));
    EXPECT_EQ(owner.Last(UM_TCP_CLOSE)->lParam, 5);

    // A connect that fails is reported with its error.
    Owner refused;
    CAsyncTCPClient other;
    SetPelmoraNotification(other, &refused.hwnd, 6);
    ASSERT_TRUE(other.Create());
    // A connect to a closed port may fail at once or stay pending; the error then comes in error
    // or in the connect message's wParam, and both paths are accepted.
    const bool pending = other.Connect("127.0.0.1", static_cast<unsigned>(UnusedPort(SOCK_STREAM)), &error);
    if (pending) {
        ASSERT_TRUE(PumpUntil([&] { return refused.Count(UM_TCP_CONNECT) == 1; }, kWaitMs));
        EXPECT_NE(refused.Last(UM_TCP_CONNECT)->wParam, 0u);
        EXPECT_EQ(refused.Last(UM_TCP_CONNECT)->lParam, 6);
    } else {
        EXPECT_NE(error, 0);
    }
}

TEST(PelmoraSockets, TheLocalAddress)
{
    EXPECT_EQ(HostAddressText("localhost"), "127.0.0.1");
    // An empty name yields this fixed failure text, not an empty string.
    EXPECT_EQ(HostAddressText(""), "gethostbyname failure.");
    // The failure text reads as no address at all.
    EXPECT_EQ(ParseIpAddressHost("gethostbyname failure."), 0u);
    EXPECT_EQ(ParseIpAddressHost(HostAddressText("localhost").c_str()), 0x7F000001u);
}

}  // namespace
