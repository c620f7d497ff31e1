// The RS-232C port: line and handshake, one reader thread, the receive ring,
// and each received block announced to the owner window on the user-interface
// thread. Morvane's serial panel and Pelmora's link panel each own one while
// their port is open; they differ only in their SerialSettings.
// Every member is called on the user-interface thread. The reader hands each
// block over by value with a queued call and never waits for that thread, so
// the owner may close or destroy the port from inside its data handler.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/PluginApi.h"
#include "serial/SerialLine.h"

struct SerialSettings {
    std::size_t ringSize = 8196;       // receive ring
    std::size_t readBlockSize = 8196;  // most bytes one read takes
    // Write time-out: writeMultiplierPerBaud x baud rate milliseconds a byte,
    // plus writeConstantMs; the rest of a write still unsent then is dropped.
    // Both 0: a write waits as long as it takes.
    unsigned writeMultiplierPerBaud = 2;
    unsigned writeConstantMs = 0;
    bool dropLinesOnClose = false;  // clear DTR and purge both ways before closing
    std::string notOpenText = "Connection Fail";  // WriteString on a closed port
};
SerialSettings MorvaneSerialSettings();
SerialSettings PelmoraSerialSettings();

class Cserial {
public:
    enum : int { RX_EMPTY = 4096 };  // GetRxByte on an empty ring

    explicit Cserial(SerialSettings settings = MorvaneSerialSettings());
    ~Cserial();
    Cserial(const Cserial&) = delete;
    Cserial& operator=(const Cserial&) = delete;

    // Where Config\ComPorts.ini is looked up.
    void SetProgramDirectory(const std::string& directory) { m_programDirectory = directory; }
    void SetNotify(HWND window, UINT dataMessage, UINT closedMessage);
    void SetHandshake(int dtrDsr, int rtsCts, int xonXoff);
    void SetLineParameters(int portIndex, int baudRate, int byteSize, int stopBits, int parity);

    int OpenPort();
    int SetupConnection();
    void StartReader();
    void ResumeReader();
    void StopReader();
    int ClosePort();

    // 0 also when the line did not take every byte at once: the rest goes on
    // from a copy ("WriteBlock[0001]IO_PENDING"); WriteChar counts that as 1.
    int WriteBlock(const void* bytes, int count);
    int WriteChar(std::uint8_t byte);
    int ReadBlock(std::uint8_t* buffer, int maximum);
    unsigned CancelPending();

    // The receive ring; used on the user-interface thread only.
    void PutRxByte(std::uint8_t byte);
    int GetRxByte();

    // Kept for the programs that may want them; nothing calls them today.
    int OpenLogFile(const std::string& path);
    void NotifyClosed();
    int WriteString(const char* text);

    std::string LastErrorText() const;
    bool IsOpen() const { return m_open != 0; }
    bool IsReaderRunning() const { return m_reader.joinable(); }

private:
    // One per opening. The reader reads no further while a block of its
    // waits for the user-interface thread, as the owner once made it wait.
    struct Session {
        Cserial* port;  // cleared when the opening ends
        std::atomic<bool> inFlight{false};
    };
    struct PendingWrite {
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
        std::uint64_t timeoutMs = 0;  // 0: none
        bool started = false;
        std::chrono::steady_clock::time_point deadline;
    };
    enum class WriteStart { Done, Pending, Failed };

    static int SerialWatchThread(Cserial* port);
    int WatchLoop();
    bool QueueBlock(const std::uint8_t* bytes, int count);
    void DeliverBlock(const std::vector<std::uint8_t>& block);
    void RecordFailure(const char* name, int code, unsigned systemError);
    void SetErrorText(const std::string& text);
    void ApplyModemLines();
    WriteStart StartWrite(const std::uint8_t* bytes, std::size_t count, unsigned& systemError);
    void FlushPendingLocked(std::chrono::steady_clock::time_point now);
    int PollTimeoutLocked(std::chrono::steady_clock::time_point now) const;
    void WakeReader();

    const SerialSettings m_settings;
    std::string m_programDirectory;

    std::uint8_t m_dtrDsr = 0;
    std::uint8_t m_rtsCts = 0;
    std::uint8_t m_xonXoff = 0;
    int m_fd = -1;
    std::thread m_reader;
    int m_wake[2] = {-1, -1};  // wakes the reader: stop, resume, new output
    std::atomic<int> m_stop{0};
    std::atomic<int> m_resumed{0};

    mutable std::mutex m_errorLock;
    std::string m_lastError;

    std::FILE* m_log = nullptr;
    int m_logOn = 0;

    int m_portIndex = 0;
    int m_baudRate = 9600;
    std::uint8_t m_parity = NOPARITY;
    std::uint8_t m_stopBits = ONESTOPBIT;
    std::uint8_t m_byteSize = 8;
    int m_open = 0;
    HWND m_owner = nullptr;
    UINT m_dataMessage = 0;
    UINT m_closedMessage = 0;

    std::vector<std::uint8_t> m_ring;
    std::size_t m_rxWrite = 0;
    std::size_t m_rxRead = 0;
    std::size_t m_rxCount = 0;

    // One per opening: blocks queued for an opening that has ended find it gone.
    std::shared_ptr<Session> m_session;
    std::shared_ptr<Session> m_readerSession;  // the reader's, while it runs

    std::mutex m_outLock;  // the writes left pending, flushed by the reader
    std::deque<PendingWrite> m_pending;
};
