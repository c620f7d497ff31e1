// What the network tests share: scale frames built byte by byte, the test
// plug-in's own exports, and a bare TCP peer that answers with scripted blocks.
#pragma once

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/FrameChecksum.h"
#include "common/PluginApi.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes PacketHeader(char command, char kind, std::uint32_t address, std::uint16_t length)
{
    return {static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(kind),
            static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address), ',',
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), ':'};
}

// Adds ":", the checksum (every byte from the address on, plus 0x3A) and CR.
inline Bytes Sealed(Bytes f)
{
    f.push_back(':');
    f.push_back(FrameChecksum(f.data() + 2, f.size() - 3));
    f.push_back(13);
    return f;
}

inline Bytes WritePacket(char kind, std::uint32_t address, const Bytes& data)
{
    Bytes f = PacketHeader('W', kind, address, static_cast<std::uint16_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return Sealed(f);
}

inline Bytes ReadPacket(char kind, std::uint32_t address, std::uint16_t length)
{
    Bytes f = PacketHeader('R', kind, address, length);
    f.pop_back();  // Sealed adds the ":"
    return Sealed(f);
}

// The frame followed by its CommandTag, as an editor hands it over.
inline Bytes WithTag(const Bytes& frame, std::uint32_t tag)
{
    Bytes b = frame;
    b.resize(frame.size() + 4);
    std::memcpy(b.data() + frame.size(), &tag, 4);
    return b;
}

inline Bytes Pattern(std::size_t n, int seed)
{
    Bytes d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed));
    return d;
}

// The test plug-in's exports, looked up in the library the view has loaded.
struct TestPluginExports {
    LRESULT (*SendCommand)(int scaleIndex, const void* frame, int length) = nullptr;
    LRESULT (*SendLocal)(int code, int scaleIndex) = nullptr;
    int (*AutoSent)(int scale) = nullptr;

    bool Bind(const std::string& path)
    {
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (lib == nullptr)
            return false;
        SendCommand = reinterpret_cast<decltype(SendCommand)>(dlsym(lib, "TestPlugin_SendCommand"));
        SendLocal = reinterpret_cast<decltype(SendLocal)>(dlsym(lib, "TestPlugin_SendLocal"));
        AutoSent = reinterpret_cast<decltype(AutoSent)>(dlsym(lib, "TestPlugin_AutoSent"));
        dlclose(lib);  // the view keeps its own reference
        return SendCommand != nullptr && SendLocal != nullptr && AutoSent != nullptr;
    }
    // A tagged frame, with the length in the message being the frame's alone.
    LRESULT Send(int scaleIndex, const Bytes& frame, std::uint32_t tag) const
    {
        const Bytes tagged = WithTag(frame, tag);
        return SendCommand(scaleIndex, tagged.data(), static_cast<int>(frame.size()));
    }
};

// A peer on 127.0.0.1 that answers the n-th block it receives with the n-th scripted block.
class RawScale {
public:
    struct Reply {
        Bytes bytes;      // empty: the block gets no answer
        int delayMs = 0;  // how long the answer takes
    };
    explicit RawScale(const std::vector<Bytes>& replies) : RawScale(Replies(replies)) {}
    // hold: read nothing, with a small receive buffer, until Release.
    explicit RawScale(std::vector<Reply> replies, bool hold = false)
        : m_replies(replies.begin(), replies.end()), m_hold(hold)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        if (hold) {
            const int small = 4096;
            ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~RawScale()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        if (m_conn >= 0)
            ::shutdown(m_conn, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    int Accepted() const { return m_accepted; }
    void Release() { m_hold = false; }
    size_t ReceivedSize() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }
    std::uint16_t Port() const { return m_port; }
    Bytes Received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    static std::vector<Reply> Replies(const std::vector<Bytes>& blocks)
    {
        std::vector<Reply> r;
        for (const Bytes& b : blocks)
            r.push_back({b, 0});
        return r;
    }

    // One link after the other, as a scale that the host reconnects to.
    void Run()
    {
        while (!m_stop) {
            const int conn = ::accept(m_listen, nullptr, nullptr);
            if (conn < 0)
                return;
            ++m_accepted;
            m_conn = conn;
            Serve(conn);
            m_conn = -1;
            ::close(conn);
        }
    }
    void Serve(int conn)
    {
        std::uint8_t buf[2048];
        while (!m_stop) {
            if (m_hold) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const ssize_t n = ::recv(conn, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            Reply reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.insert(m_received.end(), buf, buf + n);
                if (!m_replies.empty()) {
                    reply = m_replies.front();
                    m_replies.pop_front();
                }
            }
            if (reply.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            if (!reply.bytes.empty())
                ::send(conn, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
        }
    }

    int m_listen = -1;
    std::atomic<int> m_conn{-1};
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::deque<Reply> m_replies;
    std::atomic<int> m_accepted{0};
    std::atomic<bool> m_hold{false};
    Bytes m_received;
    std::thread m_thread;
};
