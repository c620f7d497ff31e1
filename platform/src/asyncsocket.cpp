/*
 * Gives CAsyncSocket a non-blocking IPv4 TCP client whose connect, send, receive and close events
 * reach the owner's virtual handlers from the event loop, never from inside the call that caused
 * them. Impl owns the descriptor and a loop source: UpdateWatch picks the readiness to watch from
 * the connecting or connected state and the read-armed and write-wanted flags, and SetDue asks for
 * a loop call when an event is pending without readiness, such as a connect that finished at once
 * or a lost link. OnLoopSource turns each wakeup into handler calls in the order send, receive,
 * close. Create comes before Connect, and Send and Receive fail with ENOTCONN until OnConnect has
 * reported success.
 */
#include "platform/asyncsocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "loopsource.h"

class CAsyncSocket::Impl final : private CLoopSource::Client {
public:
    explicit Impl(CAsyncSocket* owner) : m_owner(owner), m_source(this) {}
    ~Impl() { Close(); }

    // Closing first resets every flag and drops any earlier descriptor, so a socket can be created
    // again; on failure the errno is kept for GetLastError.
    bool Create()
    {
        Close();
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            m_error = errno;
        return m_fd >= 0;
    }

    bool Connect(const char* address, unsigned port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (m_fd < 0 || m_connecting || m_connected) {
            Fail(m_fd < 0 ? EBADF : EISCONN);
            return false;
        }
        // Only a dotted IPv4 literal is taken, since inet_pton resolves no host names. A port
        // above 65535 is refused here, before the 16-bit value filled in above is used: 70000
        // would have wrapped to 4464.
        if (address == nullptr || port > 0xFFFF || ::inet_pton(AF_INET, address, &a.sin_addr) != 1) {
            Fail(EINVAL);
            return false;
        }
        const bool atOnce = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
        if (!atOnce && errno != EINPROGRESS) {
            Fail(errno);
            return false;
        }
        m_connecting = true;
        if (atOnce) {
            // The connect event still comes from the loop, as always.
            m_connectedAtOnce = true;
            m_source.SetDue();
        } else {
            UpdateWatch();
        }
        return true;
    }

    int Send(const void* data, int length)
    {
        if (!m_connected)
            return Fail(ENOTCONN);
        if (data == nullptr || length < 0)
            return Fail(EINVAL);
        const ssize_t n = ::send(m_fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        const int error = n < 0 ? errno : 0;
        if (n < 0 && !WouldBlock(error)) {
            Lost();
            return Fail(error);
        }
        // A would-block -1 also passes this test, so both a partial and a refused send ask for the
        // send event. For example, if 6000 of 10000 bytes are taken, Send returns 6000 and the
        // rest is sent again from OnSend.
        if (n < length) {
            // The send event tells when the system can take more.
            m_writeWanted = true;
            UpdateWatch();
        }
        return n < 0 ? Fail(error) : static_cast<int>(n);
    }

    int Receive(void* buffer, int length)
    {
        if (!m_connected)
            return Fail(ENOTCONN);
        if (buffer == nullptr || length <= 0)
            return Fail(EINVAL);
        const ssize_t n = ::recv(m_fd, buffer, static_cast<std::size_t>(length), 0);
        const int error = n < 0 ? errno : 0;
        // Any Receive re-arms receive events, even one that reads nothing, because OnLoopSource
        // disarms them before each OnReceive.
        if (!m_readArmed) {
            m_readArmed = true;  // reading asks for the next receive event
            UpdateWatch();
        }
        // A zero read is the peer's orderly close. It and any hard error only mark the link lost;
        // OnClose comes later from the loop.
        if (n == 0 || (n < 0 && !WouldBlock(error)))
            Lost();
        return n < 0 ? Fail(error) : static_cast<int>(n);
    }

    bool HasUnread() const
    {
        int n = 0;
        return m_connected && m_fd >= 0 && ::ioctl(m_fd, FIONREAD, &n) == 0 && n > 0;
    }

    void Close()
    {
        m_source.Watch(-1, 0);
        m_source.ClearDue();
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_connecting = m_connectedAtOnce = m_connected = m_lost = m_writeWanted = false;
        m_readArmed = true;
    }

    bool IsConnected() const { return m_connected; }
    int Error() const { return m_error; }

private:
    // Keeps the error and gives the -1 of a failed call.
    int Fail(int error)
    {
        m_error = error;
        return -1;
    }
    // EINTR is treated like a full buffer: nothing is retried here, and the caller gets -1 and
    // waits for the next event.
    static bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

    // The link is gone: the close event follows from the loop, once.
    void Lost()
    {
        m_lost = true;
        m_source.SetDue();
    }

    void UpdateWatch()
    {
        // While connecting, only writability is watched, because it marks the end of the connect.
        // Once connected, writability is watched only while a send waits; otherwise a socket that
        // is nearly always writable would wake the loop each time.
        unsigned events = 0;
        if (m_connecting)
            events = G_IO_OUT;
        else if (m_connected)
            events = (m_readArmed ? G_IO_IN : 0) | (m_writeWanted ? G_IO_OUT : 0);
        // A link that reports nothing more is not watched: the loop would see its hang-up for ever.
        m_source.Watch(m_connecting || (m_connected && !m_lost) ? m_fd : -1, events);
    }

    void OnLoopSource(unsigned events) override
    {
        // Any handler may close or delete this socket. After each handler call, an expired copy or
        // a dropped connection ends the dispatch before members are touched again.
        const std::weak_ptr<bool> alive = m_alive;
        if (m_fd < 0)
            return;
        if (m_connecting) {
            OnConnecting(events);
            return;
        }
        if (!m_connected)
            return;
        if ((events & G_IO_OUT) != 0 && m_writeWanted) {
            m_writeWanted = false;
            UpdateWatch();
            m_owner->OnSend(0);
            if (alive.expired() || !m_connected)
                return;
        }
        if ((events & G_IO_IN) != 0 && m_readArmed) {
            // Until the handler reads, no more receive events, as the system does.
            m_readArmed = false;
            m_owner->OnReceive(0);
            if (alive.expired() || !m_connected)
                return;
            if (!m_readArmed)
                UpdateWatch();
        }
        // A hang-up that arrives together with readable data is reported after OnReceive, in the
        // same wakeup.
        if ((events & (G_IO_HUP | G_IO_ERR)) != 0)
            m_lost = true;
        // m_lost may also come from Send or Receive by way of the due call. m_connected is cleared
        // before OnClose, so later wakeups stop at the !m_connected test and the close is reported
        // once.
        if (m_lost) {
            m_connected = false;
            m_source.ClearDue();
            UpdateWatch();
            m_owner->OnClose(0);
        }
    }

    void OnConnecting(unsigned events)
    {
        int error = 0;
        if (!m_connectedAtOnce) {
            if ((events & (G_IO_OUT | G_IO_HUP | G_IO_ERR)) == 0)
                return;
            socklen_t length = sizeof error;
            // SO_ERROR holds the connect's outcome, such as ECONNREFUSED; if it cannot be read,
            // getsockopt's own errno is reported instead.
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            sockaddr_in peer{};
            socklen_t peerLength = sizeof peer;
            // ENOTCONN from getpeername with no SO_ERROR means the wakeup came early, and the
            // connect is still pending.
            if (error == 0 && ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
                if (errno == ENOTCONN)
                    return;  // still on its way
                error = errno;
            }
        }
        m_connecting = m_connectedAtOnce = false;
        if (error != 0) {
            Fail(error);
            UpdateWatch();
            m_owner->OnConnect(error);
            return;
        }
        const std::weak_ptr<bool> alive = m_alive;
        m_connected = true;
        m_readArmed = true;
        UpdateWatch();
        m_owner->OnConnect(0);
        // The system's send event follows the connect, before anything can be received.
        if (!alive.expired() && m_connected && !m_writeWanted)
            m_owner->OnSend(0);
    }

    CAsyncSocket* m_owner;
    CLoopSource m_source;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_fd = -1;
    int m_error = 0;
    bool m_connecting = false;
    bool m_connectedAtOnce = false;
    bool m_connected = false;
    bool m_lost = false;
    // Whether a receive event may be delivered: cleared as one is, set again by the next Receive.
    bool m_readArmed = true;
    bool m_writeWanted = false;
};

CAsyncSocket::CAsyncSocket() : m_impl(std::make_unique<Impl>(this)) {}
CAsyncSocket::~CAsyncSocket() = default;

bool CAsyncSocket::Create() { return m_impl->Create(); }
bool CAsyncSocket::Connect(const char* address, unsigned port) { return m_impl->Connect(address, port); }
int CAsyncSocket::Send(const void* data, int length) { return m_impl->Send(data, length); }
int CAsyncSocket::Receive(void* buffer, int length) { return m_impl->Receive(buffer, length); }
void CAsyncSocket::Close() { m_impl->Close(); }
bool CAsyncSocket::IsConnected() const { return m_impl->IsConnected(); }
bool CAsyncSocket::HasUnread() const { return m_impl->HasUnread(); }
int CAsyncSocket::GetLastError() const { return m_impl->Error(); }

// The default handlers ignore their events; a subclass overrides those it needs.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
