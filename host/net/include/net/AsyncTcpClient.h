// The host's TCP link to a scale; Pelmora's network classes use it with messages of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "common/PluginApi.h"
#include "platform/asyncsocket.h"

// An asynchronous TCP link: socket events become messages sent at once to the target window.
class CAsyncTCPClient : public CAsyncSocket {
public:
    CAsyncTCPClient();
    ~CAsyncTCPClient() override;  // closes the socket

    void SetNotification(HWND target, int index, UINT receive, UINT send, UINT connect, UINT close);
    // True when connected or pending; false with the socket error when it failed at once.
    bool Connect(const char* host, unsigned port, int* error);
    // Bytes that the socket cannot take yet are kept and written when it can; -1 when not connected.
    int Send(const void* data, int length) override;
    void Close() override;
    int Index() const { return m_index; }
    // Bytes accepted by Send but not yet handed to the system.
    std::size_t Unsent() const { return m_unsent.size(); }

protected:
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnConnect(int error) override;
    void OnClose(int error) override;

private:
    void Flush();

    HWND m_target = nullptr;
    int m_index = 0;
    char m_peerName[128] = {};
    unsigned m_peerPort = 0;
    UINT m_msgReceive = UM_SOCK_RECEIVE;
    UINT m_msgSend = UM_SOCK_SEND;
    UINT m_msgConnect = UM_SOCK_CONNECT;
    UINT m_msgClose = UM_SOCK_CLOSE;
    std::vector<std::uint8_t> m_unsent;
};
