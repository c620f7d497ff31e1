// Pelmora's network classes for the serial-to-LAN module: the asynchronous TCP link, a TCP
// client with a receive thread of its own, a UDP endpoint with a receive loop, and one-shot
// helpers. Nothing in the program uses them yet.
// The threads never call into windows: what they receive goes to the user-interface thread by
// value, and the owner hears of it there.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/AsyncTcpClient.h"
#include "pelmora/model/NetSetup.h"
#include "platform/winmsg.h"

class wxListBox;

namespace pelmora {

// Messages to the owner window, lParam the identifier (or the sender's address).
enum : UINT {
    UM_UDP_FAILURE = 1034,      // wParam 0, lParam 2000 (bind) or 2001 (receive)
    UM_UDP_RECEIVE = 1035,      // lParam the sender, first octet in the lowest byte
    UM_TCP_RECEIVE = 1224,      // the threaded client received a block
    UM_TCP_CLOSE = 1225,        // either client: the link ended
    UM_TCP_CONNECT = 1226,      // the asynchronous client: wParam the error, 0 when connected
    UM_TCP_SEND = 1227,         // the asynchronous client: ready to send
    UM_TCP_ASYNC_RECEIVE = 1228,  // the asynchronous client: bytes wait
};
enum : int { kUdpBindFailed = 2000, kUdpReceiveFailed = 2001, kUdpLoopBindFailed = 2002 };
// The threaded client's connect when the system gives no socket.
enum : int { kTcpNoSocket = 1000 };

// Pelmora's asynchronous link is the host's, reporting to its owner with Pelmora's messages.
void SetPelmoraNotification(CAsyncTCPClient& client, HWND owner, int id);

// What a receive thread hands to the user-interface thread outlives neither the object nor the
// opening that made it: each opening has one of these, cleared when it ends.
struct SocketSession {
    std::atomic<void*> owner{nullptr};
};

// A TCP client with its own receive thread. Each received block is kept in the 1024-byte
// buffer while the owner handles UM_TCP_RECEIVE.
class CTcpClientThread {
public:
    static constexpr int kBufferSize = 1024;

    CTcpClientThread(HWND owner, int id);
    ~CTcpClientThread();  // stops the thread and closes the socket
    CTcpClientThread(const CTcpClientThread&) = delete;
    CTcpClientThread& operator=(const CTcpClientThread&) = delete;

    // 0 when connected and the thread runs; kTcpNoSocket when no socket can be made,
    // kTcpUnreachable for an address or port that is not valid or a failed connect.
    int Connect(const char* address, int port);
    // 0, or 1006 when the bytes could not be sent.
    int Write(const void* data, int length);
    int WriteByte(std::uint8_t byte) { return Write(&byte, 1); }
    // Ends the thread (the owner hears UM_TCP_CLOSE) and closes the socket.
    void Disconnect();

    const std::uint8_t* Received() const { return m_buffer; }
    int ReceivedLength() const { return m_received; }
    const std::string& ServerAddress() const { return m_serverAddress; }
    int ServerPort() const { return m_serverPort; }
    bool Running() const { return m_thread.joinable(); }

private:
    void Loop(std::shared_ptr<SocketSession> session);
    void Deliver(const std::shared_ptr<SocketSession>& session, std::vector<std::uint8_t> block, bool closed);

    HWND m_owner;
    int m_id;
    std::atomic<bool> m_stop{false};
    int m_socket = -1;
    int m_wake[2] = {-1, -1};  // the stop event
    std::thread m_thread;
    std::shared_ptr<SocketSession> m_session;
    std::uint8_t m_buffer[kBufferSize] = {};
    int m_received = 0;
    std::string m_serverAddress;
    int m_serverPort = 0;
};

// A UDP socket bound to a local port, receiving in a loop of its own. Each datagram is kept in
// the 1024-byte buffer while the owner handles UM_UDP_RECEIVE; its sender joins the list (and
// the attached list box) unless it is there.
class CUdpEndpoint {
public:
    static constexpr int kBufferSize = 1024;

    explicit CUdpEndpoint(HWND owner);
    ~CUdpEndpoint();
    CUdpEndpoint(const CUdpEndpoint&) = delete;
    CUdpEndpoint& operator=(const CUdpEndpoint&) = delete;

    void AttachList(wxListBox* list) { m_list = list; }
    // Starts the receive loop on the port: 0, or 1001 for a port out of range. A port that
    // cannot be bound reaches the owner as UM_UDP_FAILURE with 2000, and the loop ends.
    int Start(int port);
    void Stop();
    bool Running() const { return m_thread.joinable(); }
    // 2002 once the loop ended because it could not bind, else 0.
    int LoopResult() const { return m_loopResult; }

    // Broadcast on the port (SO_BROADCAST); the address is 255.255.255.255 unless set, which
    // tests keep on this machine.
    int SendBroadcast(int port, const void* data, int length);
    void SetBroadcastAddress(const std::string& address) { m_broadcastAddress = address; }
    int SendTo(const char* address, int port, const void* data, int length);
    // 1 when a TCP connection to the address and port can be made, else 0.
    static int ConnectTest(const char* address, int port);

    const std::uint8_t* Received() const { return m_buffer; }
    int ReceivedLength() const { return m_received; }
    const SenderList& Senders() const { return m_senders; }

private:
    void Loop(std::shared_ptr<SocketSession> session, bool bound);

    HWND m_owner;
    wxListBox* m_list = nullptr;
    std::atomic<bool> m_stop{false};
    int m_port = 0;
    int m_socket = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::shared_ptr<SocketSession> m_session;
    std::atomic<int> m_loopResult{0};
    std::uint8_t m_buffer[kBufferSize] = {};
    int m_received = 0;
    SenderList m_senders;
    std::string m_broadcastAddress = "255.255.255.255";
};

// One-shot helpers, each making and closing its own socket; 0 or a result code.
int UdpBroadcast(int port, const void* data, int length, const char* broadcastAddress = "255.255.255.255");
// From the bound local port, with the multicast time to live 64.
int UdpSendFromPort(int localPort, const char* address, int port, const void* data, int length);
int UdpUnicast(const char* address, int port, const void* data, int length);
int TcpSendOnce(const char* address, int port, const void* data, int length);

// The host name's first IPv4 address as text, or "gethostbyname failure.".
std::string HostAddressText(const std::string& hostName);
// This machine's address, first octet in the highest byte (0 when it has none).
std::uint32_t GetLocalIPAddress();

}  // namespace pelmora
