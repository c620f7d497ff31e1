/*
 * Wraps CAsyncSocket so that socket events become SendMessage calls to the target window, with the
 * link index as lParam. Send writes at once when nothing waits, else queues bytes in m_unsent.
 * OnSend flushes that queue and reports a send only once it is empty. Close and OnClose drop
 * queued bytes.
 */
#include "net/AsyncTcpClient.h"

#include <algorithm>
#include <cstdio>

namespace {
// Link output that the system has not taken yet; a scale that reads nothing for this long is dead anyway.
constexpr std::size_t MAX_UNSENT = 1 << 20;
}  // namespace

CAsyncTCPClient::CAsyncTCPClient() = default;
CAsyncTCPClient::~CAsyncTCPClient() = default;

void CAsyncTCPClient::SetNotification(HWND target, int index, UINT receive, UINT send, UINT connect, UINT close)
{
    m_target = target;
    m_index = index;
    m_msgReceive = receive;
    m_msgSend = send;
    m_msgConnect = connect;
    m_msgClose = close;
}

bool CAsyncTCPClient::Connect(const char* host, unsigned port, int* error)
{
    // A null host is stored as an empty string; longer names are cut to fit the buffer.
    std::snprintf(m_peerName, sizeof m_peerName, "%s", host != nullptr ? host : "");
    m_peerPort = port;
    if (CAsyncSocket::Connect(m_peerName, port))
        return true;
    if (error != nullptr)
        *error = GetLastError();
    return false;
}

int CAsyncTCPClient::Send(const void* data, int length)
{
    if (!IsConnected() || data == nullptr || length < 0)
        return -1;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t written = 0;
    // Writing while bytes wait would put new bytes ahead of older ones, so it queues behind them;
    // a negative socket result counts as zero written.
    if (m_unsent.empty())
        written = static_cast<std::size_t>(std::max(0, CAsyncSocket::Send(bytes, length)));
    if (written < static_cast<std::size_t>(length)) {
        // Kept in order for the next send event.
        const std::size_t rest = static_cast<std::size_t>(length) - written;
        // Over the cap nothing is queued and the short count is returned, e.g. 0 for 300 bytes
        // with the queue 100 bytes below the cap.
        if (m_unsent.size() + rest > MAX_UNSENT)
            return static_cast<int>(written);
        m_unsent.insert(m_unsent.end(), bytes + written, bytes + length);
    }
    return length;
}

void CAsyncTCPClient::Flush()
{
    if (m_unsent.empty() || !IsConnected())
        return;
    const int n = CAsyncSocket::Send(m_unsent.data(), static_cast<int>(m_unsent.size()));
    if (n > 0)
        m_unsent.erase(m_unsent.begin(), m_unsent.begin() + n);
}

void CAsyncTCPClient::Close()
{
    CAsyncSocket::Close();
    m_unsent.clear();
}

void CAsyncTCPClient::OnReceive(int error)
{
    if (error == 0)
        SendMessage(m_target, m_msgReceive, 0, m_index);
}

void CAsyncTCPClient::OnSend(int error)
{
    // Once after the connect, and once a write that had to wait has gone out whole.
    Flush();
    if (error == 0 && m_unsent.empty())
        SendMessage(m_target, m_msgSend, 0, m_index);
}

void CAsyncTCPClient::OnConnect(int error)
{
    SendMessage(m_target, m_msgConnect, static_cast<WPARAM>(error), m_index);
}

void CAsyncTCPClient::OnClose(int error)
{
    m_unsent.clear();
    if (error == 0)
        SendMessage(m_target, m_msgClose, 0, m_index);
}
