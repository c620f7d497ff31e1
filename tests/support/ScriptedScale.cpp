/*
 * A scripted scale on loopback TCP or a pseudo-terminal. A background thread polls a wake pipe,
 * the listener, the pty master and every accepted link, rebuilds the host's W and R frames from
 * each link's bytes, records every frame and connection, and answers by the current Script. The
 * test thread adds endpoints with ListenTcp or OpenPty, and each of these writes to the wake pipe
 * so the thread polls the new descriptor at once. Shared state lives under m_mutex, and the
 * accessors return copies of it. RefusingPort binds a loopback port without listening on it.
 */
#include "ScriptedScale.h"
#include "TimeFactor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t CR = 13;
constexpr std::size_t HEADER = 10;  // letter, kind, address (4), ",", length (2), ":"
// A write whose header claims a longer body is treated as noise, and Take skips past its first
// byte.
constexpr std::size_t MAX_BODY = 4096;

// The sum that seals a frame: every byte from the address up to the ":" before the sum.
std::uint8_t Sum(const std::uint8_t* from, std::size_t count)
{
    unsigned s = 0;
    for (std::size_t i = 0; i < count; ++i)
        s += from[i];
    // Only the low 8 bits are kept: bytes summing to 300 give 44.
    return static_cast<std::uint8_t>(s);
}

// A zero-byte write or an error other than EAGAIN or EINTR gives up silently and leaves the rest
// unsent; a full buffer waits up to 100 ms for room and tries again.
void WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return;
        }
    }
}

}  // namespace

ScriptedScale::ScriptedScale() : ScriptedScale(Script()) {}

ScriptedScale::ScriptedScale(const Script& script) : m_script(script)
{
    // If the pipe fails, both ends stay -1, and poll ignores a negative descriptor in its set.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
    // The thread starts last, once m_script and the wake pipe exist.
    m_thread = std::thread([this] { Run(); });
}

ScriptedScale::~ScriptedScale()
{
    // The wake byte returns the thread from poll at once instead of after its 200 ms timeout. The
    // join comes before the peers are closed, because Run owns m_peers.
    m_stop = true;
    if (m_wake[1] >= 0) {
        const char b = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
    }
    m_thread.join();
    for (Peer& p : m_peers)
        Close(p);
    for (int fd : m_fillers)
        ::close(fd);
    // The pty master is closed here, not through Close on Run's local pty Peer.
    for (int fd : {m_listen, m_ptyMaster, m_ptySlave, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

unsigned short ScriptedScale::ListenTcp()
{
    // Binding with port 0 lets the system choose one, which getsockname then reads. Any failure
    // returns 0, and the fixture asserts against that.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Run reads m_listen under the lock on each pass; the wake byte makes it poll the listener
        // now.
        m_listen = fd;
    }
    const char b = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
    return ntohs(a.sin_port);
}

void ScriptedScale::StopAccepting()
{
    // Detaching m_listen first makes Run's accepting check fail, so nothing more is accepted from
    // this socket.
    int listen = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        listen = m_listen;
        m_listen = -1;
    }
    if (listen < 0)
        return;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(listen, reinterpret_cast<sockaddr*>(&a), &len);
    // A backlog of 0 holds one connection that nobody takes; once it and a second wait, the
    // system drops every further connect's first packet, and the connect never completes.
    ::listen(listen, 0);
    // Three non-blocking connects to the listener's own address fill the zero backlog as described
    // above. The fillers and the listener stay open in m_fillers until the destructor, so later
    // connects hang rather than being accepted or refused.
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            break;
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        m_fillers.push_back(fd);
    }
    m_fillers.push_back(listen);
    const char b = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
}

// Returns the slave's path, or an empty string when any step fails.
std::string ScriptedScale::OpenPty()
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0)
        return {};
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        return {};
    }
    char name[128] = {};
    if (::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return {};
    }
    // Raw from the start: no echo of a frame back to the host before its port sets the line up.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios t{};
        if (::tcgetattr(slave, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave, TCSANOW, &t);
        }
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ptyMaster = master;
        m_ptySlave = slave;
    }
    const char b = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
    return name;
}

void ScriptedScale::SetScript(const Script& script)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_script = script;
    // Resetting the counters makes `answered` and `dropLinks` count from this script on, not from
    // the first frame.
    m_requests = 0;
    m_dropped = 0;
}

void ScriptedScale::SetRecord(char kind, std::uint32_t address, std::vector<std::uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reads of this kind and address return these bytes; Written later shows what writes stored
    // there, or an empty vector when nothing was stored.
    m_records[{kind, address}] = std::move(bytes);
}

std::vector<std::uint8_t> ScriptedScale::Written(char kind, std::uint32_t address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_records.find({kind, address});
    return it == m_records.end() ? std::vector<std::uint8_t>() : it->second;
}

std::vector<ScriptedScale::Frame> ScriptedScale::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::size_t ScriptedScale::FrameCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.size();
}

std::vector<ScriptedScale::Connection> ScriptedScale::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

std::size_t ScriptedScale::FramesAfter(Clock::time_point t) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_frames.begin(), m_frames.end(), [&](const Frame& f) { return f.at > t; }));
}

ScriptedScale::Clock::time_point ScriptedScale::LastFrameAt() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames.empty() ? Clock::time_point{} : m_frames.back().at;
}

bool ScriptedScale::WaitFrames(const std::function<bool(const std::vector<Frame>&)>& cond,
                               std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked again on each notify from Run, under the lock. The limit is scaled
    // by test_time::Scaled, and the result is the condition's final value.
    return m_changed.wait_for(lock, test_time::Scaled(limit), [&] { return cond(m_frames); });
}

void ScriptedScale::Close(Peer& peer)
{
    // Closing is idempotent through fd = -1. Only a peer with a connection index gets its close
    // time recorded.
    if (peer.fd < 0)
        return;
    ::close(peer.fd);
    peer.fd = -1;
    if (peer.connection >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections[static_cast<std::size_t>(peer.connection)].closed = Clock::now();
    }
}

void ScriptedScale::Run()
{
    Peer pty;
    while (!m_stop) {
        int listen = -1;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            listen = m_listen;
            if (pty.fd < 0 && m_ptyMaster >= 0)
                pty.fd = m_ptyMaster;
        }
        // The descriptor set is rebuilt on each pass: 0 is the wake pipe, 1 the listener, 2 the
        // pty, and 3 onward each peer in m_peers order.
        const std::size_t polled = m_peers.size();
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({listen, POLLIN, 0});
        fds.push_back({pty.fd, POLLIN, 0});
        for (const Peer& p : m_peers)
            fds.push_back({p.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0) {
            char drain[64];
            // Every queued wake byte is drained; the non-blocking read stops with EAGAIN.
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
        }
        bool accepting = false;
        {
            // A listener that has stopped accepting while this thread polled it takes nothing.
            std::lock_guard<std::mutex> lock(m_mutex);
            accepting = listen >= 0 && listen == m_listen;
        }
        if (accepting && (fds[1].revents & POLLIN) != 0) {
            const int fd = ::accept4(listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The new connection's index is the peer's connection number, and
                // Frame::connection and Close refer back to it.
                m_connections.push_back({Clock::now(), {}});
                m_peers.push_back({fd, static_cast<int>(m_connections.size()) - 1, {}});
                m_changed.notify_all();
            }
        }
        std::uint8_t block[2048];
        if (pty.fd >= 0 && (fds[2].revents & POLLIN) != 0) {
            // The pty is never closed here; a read of zero or an error is just skipped.
            const ssize_t n = ::read(pty.fd, block, sizeof block);
            if (n > 0)
                Take(pty, block, static_cast<std::size_t>(n));
        }
        // Only the peers that were polled: one accepted just now has no entry in fds yet.
        for (std::size_t i = 0; i < polled; ++i) {
            if ((fds[3 + i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t n = ::read(m_peers[i].fd, block, sizeof block);
            if (n > 0)
                Take(m_peers[i], block, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                Close(m_peers[i]);
        }
        // Closed peers are removed only after the loop, so indices into fds stay aligned with
        // m_peers while it runs.
        m_peers.erase(std::remove_if(m_peers.begin(), m_peers.end(), [](const Peer& p) { return p.fd < 0; }),
                      m_peers.end());
    }
}

// A link's bytes collect in pending until whole frames can be cut from the front; a partial frame
// waits for the next read.
void ScriptedScale::Take(Peer& peer, const std::uint8_t* bytes, std::size_t n)
{
    auto& in = peer.pending;
    in.insert(in.end(), bytes, bytes + n);
    for (;;) {
        // Whatever cannot begin a frame is read past, a byte at a time.
        while (!in.empty() && in[0] != 'W' && in[0] != 'R')
            in.erase(in.begin());
        if (in.size() < HEADER)
            return;
        // A frame without its separators at offsets 6 and 9 is resynced by dropping one byte.
        if (in[6] != ',' || in[9] != ':') {
            in.erase(in.begin());
            continue;
        }
        // The length is big-endian: bytes 0x01, 0x00 give 256. `<<` binds tighter than `|`.
        const std::size_t length = static_cast<std::size_t>(in[7]) << 8 | in[8];
        const bool write = in[0] == 'W';
        if (write && length > MAX_BODY) {
            in.erase(in.begin());
            continue;
        }
        // A read has no body, only sum and CR after the header: 12 bytes. A write of 5 bytes is 10
        // + 5 + ':' + sum + CR = 18 bytes.
        const std::size_t size = write ? HEADER + length + 3 : HEADER + 2;
        if (in.size() < size)
            return;
        Frame f;
        f.bytes.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
        f.command = static_cast<char>(f.bytes[0]);
        f.kind = static_cast<char>(f.bytes[1]);
        f.address = static_cast<std::uint32_t>(f.bytes[2]) << 24 | static_cast<std::uint32_t>(f.bytes[3]) << 16 |
                    static_cast<std::uint32_t>(f.bytes[4]) << 8 | f.bytes[5];
        f.length = static_cast<int>(length);
        // The sum covers the address up to the ":" just before it.
        f.sumOk = f.bytes[size - 1] == CR && f.bytes[size - 3] == ':' &&
                  f.bytes[size - 2] == Sum(f.bytes.data() + 2, size - 4);
        f.connection = peer.connection;
        f.at = Clock::now();
        std::vector<std::uint8_t> reply;
        bool drop = false;
        {
            // Answer runs under the lock, because it reads m_script and m_records, which the test
            // thread also sets.
            std::lock_guard<std::mutex> lock(m_mutex);
            reply = Answer(f, drop);
            m_frames.push_back(std::move(f));
            m_changed.notify_all();
        }
        // Only a network link can be dropped. Any bytes still buffered for it are discarded along
        // with the closed descriptor.
        if (drop && peer.connection >= 0) {
            Close(peer);
            return;
        }
        if (!reply.empty())
            WriteAll(peer.fd, reply);
    }
}

std::vector<std::uint8_t> ScriptedScale::Answer(const Frame& f, bool& drop)
{
    const Script& s = m_script;
    // The first `answered` requests since SetScript get normal answers, and the script acts only
    // after that; a negative `answered` never scripts anything. The checks run in order: silence,
    // then drop, then bad sum, then refusals, then acks and data.
    const bool scripted = s.answered >= 0 && m_requests >= s.answered;
    ++m_requests;
    if (scripted && s.silent)
        return {};
    // A negative dropLinks drops every scripted request; otherwise only the first dropLinks are
    // dropped.
    if (scripted && (s.dropLinks < 0 || m_dropped < s.dropLinks)) {
        ++m_dropped;
        drop = true;
        return {};
    }
    if (!f.sumOk)
        return {'N', 2};
    const bool write = f.command == 'W';
    if (scripted && ((write && s.refuseWrites) || (!write && s.refuseReads)))
        return {'N', s.code};
    // The count includes this request, so refuseEvery 3 refuses the 3rd, 6th and so on since
    // SetScript.
    if (scripted && s.refuseEvery > 0 && m_requests % s.refuseEvery == 0)
        return {'N', s.code};
    if (write) {
        if (scripted && s.damageAcks)
            return {'G', '?', CR};
        // A write stores only its body, from after the header up to its length.
        m_records[{f.kind, f.address}].assign(f.bytes.begin() + HEADER, f.bytes.begin() + HEADER + f.length);
        return {'G', static_cast<std::uint8_t>(f.kind), CR};
    }
    std::vector<std::uint8_t> data;
    const auto it = m_records.find({f.kind, f.address});
    if (it != m_records.end())
        data = it->second;
    else if (f.kind == 'L')
        return {'N', 7};
    // dataLength overrides the asked length. Asked for 64 with dataLength 20, the record is cut to
    // 20 bytes and the header says 20, so the sum still matches.
    const int length = scripted && s.dataLength >= 0 ? s.dataLength : f.length;
    data.resize(static_cast<std::size_t>(length), 0);
    // The reply reuses the request's header, turned into a W frame with the new length.
    std::vector<std::uint8_t> reply(f.bytes.begin(), f.bytes.begin() + HEADER);
    reply[0] = 'W';
    reply[7] = static_cast<std::uint8_t>(length >> 8);
    reply[8] = static_cast<std::uint8_t>(length);
    reply.insert(reply.end(), data.begin(), data.end());
    reply.push_back(':');
    // The reply's sum spans the same range that Take checks, from the address through the ':' just
    // pushed.
    std::uint8_t sum = Sum(reply.data() + 2, reply.size() - 2);
    if (scripted && s.damageData)
        sum = static_cast<std::uint8_t>(sum + 1);
    reply.push_back(sum);
    reply.push_back(CR);
    return reply;
}

RefusingPort::RefusingPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // m_port is set only when both bind and getsockname succeed. No listen follows, so a connect
    // finds no listener on the port.
    if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        m_port = ntohs(a.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
