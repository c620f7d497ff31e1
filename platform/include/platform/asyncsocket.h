// The framework's asynchronous socket: a TCP stream that never blocks and whose events come as
// calls on the user-interface thread, from the toolkit's main loop, as soon as the loop sees
// them. The toolkit's own sockets post their events for the application's idle time and set
// their watches up anew for every read and write, which costs each reply several system calls
// and turns of the loop.
//
// Events as the system knows them: OnConnect once the connect is made or failed; OnSend once
// after the connect and once after a Send that could not take everything; OnReceive while
// bytes wait (again only after Receive was called); OnClose once when the peer closed or reset
// the link. A handler may close or destroy the socket.
#pragma once

#include <memory>

class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();  // closes the socket
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // A TCP stream socket; false with GetLastError() when the system has none to give.
    bool Create();
    // To a dotted IPv4 address. True when made or pending (OnConnect follows from the loop);
    // false with GetLastError() when it failed at once.
    bool Connect(const char* address, unsigned port);
    // Bytes the system took (maybe fewer than length), or -1 with GetLastError().
    virtual int Send(const void* data, int length);
    // Bytes read, 0 when the peer closed the link, or -1 with GetLastError().
    virtual int Receive(void* buffer, int length);
    virtual void Close();
    bool IsConnected() const;
    // Bytes have come that nobody has read yet (their OnReceive may still be on its way).
    bool HasUnread() const;
    // The system's error number of the last call that failed.
    int GetLastError() const;

protected:
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
