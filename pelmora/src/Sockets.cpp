/*
 * Wraps POSIX sockets for talking to modules by dotted-quad IPv4 address. It has a TCP client and
 * a UDP endpoint, each with one receiving thread, plus one-shot helpers that open, use and close a
 * socket per call. Each receiving thread polls its socket together with a wake pipe, so Disconnect
 * or Stop can break a blocked poll with one byte and then join the thread before closing its
 * descriptors. Received data and failures reach the owner window only on the user-interface
 * thread, queued with CallAfter. There a weak reference to the object's SocketSession finds the
 * object only while it still owns that session. Results are integer codes, with kSocketOk for
 * success.
 */
#include "Sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <wx/app.h>
#include <wx/listbox.h>

#include "common/IpHelpers.h"

namespace pelmora {

namespace {

// A connect to a host that never answers gives up after this long instead of the system's minutes.
constexpr int kConnectSeconds = 5;
// How long the UDP loop waits after a failed receive before trying again.
constexpr int kReceiveRetryMs = 1000;

// Port 0 is refused, so a caller cannot ask the system for any free port.
bool PortOk(int port) { return port >= 1 && port <= 65535; }

// A dotted quad only: these classes talk to modules by address, never by name.
bool MakeAddress(const char* address, int port, sockaddr_in& out)
{
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton returns 1 only for a valid dotted quad, so a host name such as "localhost" or a
    // null address fails here.
    return address != nullptr && ::inet_pton(AF_INET, address, &out.sin_addr) == 1;
}

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool MakeWake(int wake[2])
{
    // Non-blocking, so a second Signal before the thread reads cannot block the writer;
    // close-on-exec like the sockets.
    return ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0;
}

void Signal(int wake[2])
{
    // Does nothing when the write end is already closed (-1). The byte's value is never read,
    // because the loops only check that the pipe is readable.
    if (wake[1] >= 0) {
        const char b = 1;
        [[maybe_unused]] const auto n = ::write(wake[1], &b, 1);
    }
}

// Stops a receiving thread through its wake pipe, waits for it, and closes what it used.
void EndLoop(std::atomic<bool>& stop, int wake[2], std::thread& thread, int& socket)
{
    // The order matters. The flag and the byte wake the thread out of poll, and the join waits
    // until it has left. Only then are the socket and the pipe closed, so the thread never polls a
    // descriptor that has been closed or reused.
    stop = true;
    Signal(wake);
    if (thread.joinable())
        thread.join();
    CloseFd(socket);
    CloseFd(wake[0]);
    CloseFd(wake[1]);
}

void LimitConnectTime(int fd)
{
    // With SO_SNDTIMEO set, a blocking connect on this socket returns with an error after
    // kConnectSeconds instead of waiting for the system's own timeout.
    timeval tv{kConnectSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// First octet in the lowest byte, as the address lies in memory on the wire's order.
std::uint32_t SenderValue(const sockaddr_in& from)
{
    const std::uint32_t a = ntohl(from.sin_addr.s_addr);
    return (a >> 24) | ((a >> 8) & 0xFF00u) | ((a << 8) & 0xFF0000u) | (a << 24);
}

// Runs on the user-interface thread, or nowhere when there is none.
template <class Fn>
void QueueCall(Fn fn)
{
    // CallAfter runs the function later from the main event loop, so the callers' code that
    // touches windows never runs on the receiving thread.
    if (wxTheApp != nullptr)
        wxTheApp->CallAfter(std::move(fn));
}

// A port of this machine on every address, for a socket to bind.
sockaddr_in AnyAddress(int port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    return local;
}

int SendDatagram(int fd, const char* address, int port, const void* data, int length)
{
    sockaddr_in to;
    MakeAddress(address, port, to);
    // A negative length sends nothing; as 0 then differs from length, the result is kSendToFailed.
    const ssize_t n = ::sendto(fd, data, length > 0 ? static_cast<std::size_t>(length) : 0, MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return n == length ? kSocketOk : kSendToFailed;
}

bool AddressOk(const char* address)
{
    sockaddr_in to;
    // Null and empty strings fail before MakeAddress is tried.
    return address != nullptr && *address != '\0' && MakeAddress(address, 1, to);
}

}  // namespace

void SetPelmoraNotification(CAsyncTCPClient& client, HWND owner, int id)
{
    // The UM_TCP_* messages this program uses for a CAsyncTCPClient's receive, send, connect and
    // close notices.
    client.SetNotification(owner, id, UM_TCP_ASYNC_RECEIVE, UM_TCP_SEND, UM_TCP_CONNECT, UM_TCP_CLOSE);
}

// ------------------------------------------------------------------ CTcpClientThread

CTcpClientThread::CTcpClientThread(HWND owner, int id) : m_owner(owner), m_id(id) {}

CTcpClientThread::~CTcpClientThread()
{
    // Clearing the session's owner first makes any receive or close still queued for the UI thread
    // find no object and do nothing once this one is gone.
    if (m_session != nullptr)
        m_session->owner = nullptr;
    Disconnect();
}

int CTcpClientThread::Connect(const char* address, int port)
{
    // A new connection drops the old session's owner, so nothing queued from the previous link
    // reaches the window as if it came from this one.
    if (m_session != nullptr)
        m_session->owner = nullptr;
    Disconnect();
    // Address and port are stored before they are checked, so they are kept even when the connect
    // fails.
    m_serverAddress = address != nullptr ? address : "";
    m_serverPort = port;
    sockaddr_in to;
    if (!PortOk(port) || !MakeAddress(address, port, to))
        return kTcpUnreachable;
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return kTcpNoSocket;
    LimitConnectTime(m_socket);
    // The wake pipe is made only after the connect succeeds. If either step fails, the socket is
    // closed and the result is kTcpUnreachable, even when only the pipe failed.
    if (::connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 || !MakeWake(m_wake)) {
        CloseFd(m_socket);
        return kTcpUnreachable;
    }
    m_stop = false;
    m_session = std::make_shared<SocketSession>();
    m_session->owner = this;
    // The thread holds its own shared_ptr to the session, so the session lives until the thread
    // ends even after m_session is replaced.
    m_thread = std::thread(&CTcpClientThread::Loop, this, m_session);
    return kSocketOk;
}

int CTcpClientThread::Write(const void* data, int length)
{
    if (m_socket < 0 || data == nullptr || length < 0)
        return kSendFailed;
    const auto* p = static_cast<const std::uint8_t*>(data);
    int sent = 0;
    // send may take only part of the block, so the loop keeps sending from where it stopped. EINTR
    // retries; a zero or failed send gives up with kSendFailed. A length of 0 sends nothing and
    // reports kSocketOk.
    while (sent < length) {
        const ssize_t n = ::send(m_socket, p + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return kSendFailed;
        sent += static_cast<int>(n);
    }
    return kSocketOk;
}

void CTcpClientThread::Disconnect()
{
    // Calling this on its own leaves the session's owner set, so the loop's final close notice
    // still reaches the owner as UM_TCP_CLOSE.
    EndLoop(m_stop, m_wake, m_thread, m_socket);
}

void CTcpClientThread::Loop(std::shared_ptr<SocketSession> session)
{
    std::uint8_t block[kBufferSize];
    for (;;) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // EINTR is not a failure: the revents are checked and the loop polls again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        // A stop request ends the loop even when data is waiting; the closing Deliver below still
        // runs.
        if (m_stop || (fds[1].revents & POLLIN) != 0)
            break;
        if (fds[0].revents == 0)
            continue;
        // Blocks until one comes back empty.
        for (;;) {
            const ssize_t n = ::recv(m_socket, block, sizeof block, MSG_DONTWAIT);
            if (n > 0) {
                Deliver(session, std::vector<std::uint8_t>(block, block + n), false);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                break;
            // The peer closed the link (an empty read that poll called ready) or it failed.
            Deliver(session, {}, true);
            return;
        }
    }
    // Reached on a stop or a poll failure, so the owner gets one close notice either way.
    Deliver(session, {}, true);
}

void CTcpClientThread::Deliver(const std::shared_ptr<SocketSession>& session, std::vector<std::uint8_t> block, bool closed)
{
    // Only a weak reference goes into the queued call. If the session has been replaced or ended
    // by the time the call runs, lock fails and the block is dropped.
    std::weak_ptr<SocketSession> weak = session;
    QueueCall([weak, block = std::move(block), closed]() {
        const std::shared_ptr<SocketSession> s = weak.lock();
        auto* self = s != nullptr ? static_cast<CTcpClientThread*>(s->owner.load()) : nullptr;
        if (self == nullptr)
            return;
        if (closed) {
            SendMessage(self->m_owner, UM_TCP_CLOSE, 0, self->m_id);
            return;
        }
        // The block is copied into the object's buffer and its size stored before SendMessage, so
        // the owner's handler can read them during the call; the next delivery overwrites both.
        std::memcpy(self->m_buffer, block.data(), block.size());
        self->m_received = static_cast<int>(block.size());
        SendMessage(self->m_owner, UM_TCP_RECEIVE, 0, self->m_id);
    });
}

// ------------------------------------------------------------------ CUdpEndpoint

CUdpEndpoint::CUdpEndpoint(HWND owner) : m_owner(owner) {}

CUdpEndpoint::~CUdpEndpoint()
{
    // Same as the TCP client: queued datagrams and failures that run after this object is gone
    // find no owner.
    if (m_session != nullptr)
        m_session->owner = nullptr;
    Stop();
}

int CUdpEndpoint::Start(int port)
{
    if (m_session != nullptr)
        m_session->owner = nullptr;
    Stop();
    if (!PortOk(port))
        return kBadUdpPort;
    if (!MakeWake(m_wake))
        return kSocketFailed;
    m_port = port;
    m_stop = false;
    // Reset on each start; the thread sets it when the bind fails.
    m_loopResult = 0;
    m_session = std::make_shared<SocketSession>();
    m_session->owner = this;
    // Bound here, so that a sender may rely on the port as soon as Start returns; a failure
    // still reaches the owner from the receiving thread, as every other one does.
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = AnyAddress(port);
    const bool bound =
        m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    // Start returns kSocketOk even when the bind failed; the thread reports that through the
    // owner.
    m_thread = std::thread(&CUdpEndpoint::Loop, this, m_session, bound);
    return kSocketOk;
}

void CUdpEndpoint::Stop()
{
    EndLoop(m_stop, m_wake, m_thread, m_socket);
}

void CUdpEndpoint::Loop(std::shared_ptr<SocketSession> session, bool bound)
{
    const std::weak_ptr<SocketSession> weak = session;
    // Each failure becomes a UM_UDP_FAILURE message on the UI thread carrying the code, sent only
    // while this object still owns the session.
    const auto fail = [weak](int code) {
        QueueCall([weak, code]() {
            const std::shared_ptr<SocketSession> s = weak.lock();
            auto* self = s != nullptr ? static_cast<CUdpEndpoint*>(s->owner.load()) : nullptr;
            if (self != nullptr)
                SendMessage(self->m_owner, UM_UDP_FAILURE, 0, code);
        });
    };
    if (!bound) {
        m_loopResult = kUdpLoopBindFailed;
        fail(kUdpBindFailed);
        return;
    }
    std::uint8_t block[kBufferSize];
    // Unlike the TCP loop, this one exits on a stop without sending any notice.
    while (!m_stop) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            break;
        if (m_stop || (fds[1].revents & POLLIN) != 0)
            break;
        if (fds[0].revents == 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_socket, block, sizeof block, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            if (m_stop)
                break;
            // A receive error is reported each time it happens.
            fail(kUdpReceiveFailed);
            // A pause before the next try; a stop ends it at once.
            pollfd wake = {m_wake[0], POLLIN, 0};
            ::poll(&wake, 1, kReceiveRetryMs);
            continue;
        }
        // The sender is kept in SenderValue's order and passed to the owner as the message's
        // LPARAM.
        const std::uint32_t sender = SenderValue(from);
        QueueCall([weak, sender, datagram = std::vector<std::uint8_t>(block, block + n)]() {
            const std::shared_ptr<SocketSession> s = weak.lock();
            auto* self = s != nullptr ? static_cast<CUdpEndpoint*>(s->owner.load()) : nullptr;
            if (self == nullptr)
                return;
            std::memcpy(self->m_buffer, datagram.data(), datagram.size());
            self->m_received = static_cast<int>(datagram.size());
            const std::string text = SenderText(sender);
            // The sender's text is appended to the list box only when m_senders.Add returns true
            // and a list box has been set.
            if (self->m_senders.Add(text) && self->m_list != nullptr)
                self->m_list->Append(text);
            SendMessage(self->m_owner, UM_UDP_RECEIVE, 0, static_cast<LPARAM>(sender));
        });
    }
}

int CUdpEndpoint::SendBroadcast(int port, const void* data, int length)
{
    // Opens a new socket for each call; the endpoint's bound receiving socket is not used for
    // sending.
    return UdpBroadcast(port, data, length, m_broadcastAddress.c_str());
}

int CUdpEndpoint::SendTo(const char* address, int port, const void* data, int length)
{
    return UdpUnicast(address, port, data, length);
}

// Only tests whether a TCP connect succeeds within kConnectSeconds, then closes. Returns 1 or 0,
// with 0 also for a bad address or port or no socket.
int CUdpEndpoint::ConnectTest(const char* address, int port)
{
    sockaddr_in to;
    if (!PortOk(port) || !MakeAddress(address, port, to))
        return 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    LimitConnectTime(fd);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    CloseFd(fd);
    return ok ? 1 : 0;
}

// ------------------------------------------------------------------ one-shot helpers

int UdpBroadcast(int port, const void* data, int length, const char* broadcastAddress)
{
    if (!PortOk(port))
        return kBadUdpPort;
    if (!AddressOk(broadcastAddress))
        return kNeedUdpAddress;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kSocketFailed;
    const int on = 1;
    int result = kSetOptionFailed;
    // SO_BROADCAST must be set before sendto accepts a broadcast address; if setting it fails the
    // result stays kSetOptionFailed.
    if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0)
        result = SendDatagram(fd, broadcastAddress, port, data, length);
    CloseFd(fd);
    return result;
}

int UdpSendFromPort(int localPort, const char* address, int port, const void* data, int length)
{
    if (!AddressOk(address))
        return kNeedUdpAddress;
    if (!PortOk(port) || !PortOk(localPort))
        return kBadUdpPort;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kSocketFailed;
    // Binding to localPort makes the receiver see that port as the datagram's source port.
    const sockaddr_in local = AnyAddress(localPort);
    const int ttl = 64;
    // The codes narrow down: kBindFailed if the bind fails, kSetOptionFailed if the bind worked
    // but the option did not, otherwise the send's own result.
    int result = kBindFailed;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
        result = kSetOptionFailed;
        // The TTL of 64 applies only when address is a multicast group.
        if (::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0)
            result = SendDatagram(fd, address, port, data, length);
    }
    CloseFd(fd);
    return result;
}

int UdpUnicast(const char* address, int port, const void* data, int length)
{
    if (!AddressOk(address))
        return kNeedUdpAddress;
    if (!PortOk(port))
        return kBadUdpPort;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kSocketFailed;
    const int result = SendDatagram(fd, address, port, data, length);
    CloseFd(fd);
    return result;
}

int TcpSendOnce(const char* address, int port, const void* data, int length)
{
    if (!AddressOk(address))
        return kNeedTcpAddress;
    if (!PortOk(port))
        return kBadTcpPort;
    sockaddr_in to;
    // Cannot fail here, because AddressOk has already parsed the same address.
    MakeAddress(address, port, to);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kSocketFailed;
    LimitConnectTime(fd);
    int result = kConnectFailed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
        // A single send on a fresh link. Anything short of the whole block counts as kSendFailed,
        // and the link is closed at once either way.
        const ssize_t n = ::send(fd, data, length > 0 ? static_cast<std::size_t>(length) : 0, MSG_NOSIGNAL);
        result = n == length ? kSocketOk : kSendFailed;
    }
    CloseFd(fd);
    return result;
}

std::string HostAddressText(const std::string& hostName)
{
    // The same text comes back for an empty name, a failed lookup and a failed conversion.
    const std::string failure = "gethostbyname failure.";
    if (hostName.empty())
        return failure;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // Only IPv4 results are asked for, and only the first one found is used.
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return failure;
    char text[INET_ADDRSTRLEN] = "";
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    return ok ? std::string(text) : failure;
}

std::uint32_t GetLocalIPAddress()
{
    char name[256] = "";
    // One byte is kept back for the closing NUL. On a failure the name is emptied, and
    // HostAddressText returns its failure text.
    if (::gethostname(name, sizeof name - 1) != 0)
        name[0] = '\0';
    return ParseIpAddressHost(HostAddressText(name).c_str());
}

}  // namespace pelmora
