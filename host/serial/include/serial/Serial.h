// The RS-232C port: line and handshake, one reader thread, the receive ring,
// and each received block announced to the owner window on the user-interface
// thread. Morvane's serial panel and Pelmora's link panel each own one while
// their port is open; they differ only in their SerialSettings.
// Every member is called on the user-interface thread. The reader stamps each
// block with the time it read it and hands it over by value with a queued call;
// it never waits for that thread, so the owner may close or destroy the port
// from inside its data handler. A queued call hands over what was held when it
// was queued; what came meanwhile waits for the event loop to come round (paint
// and input first), so a line faster than the window never starves it.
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

class wxIdleEvent;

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
    // Blocks the reader holds for the owner at most; with that many waiting it reads no more
    // (the kernel's buffer and the line's flow control hold the rest).
    static constexpr std::size_t kHeldBlocks = 64;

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

    // The receive ring; used on the user-interface thread only. Each byte keeps the time
    // the reader read it (PutRxByte: now).
    void PutRxByte(std::uint8_t byte);
    int GetRxByte();
    // The oldest bytes of the ring that were read together, at most `maximum`, and when they
    // were read; 0 on an empty ring.
    int GetRxBlock(std::uint8_t* buffer, int maximum, std::chrono::steady_clock::time_point& receivedAt);
    // Hands every block the reader has read to the owner now, ahead of the queued calls: a
    // deadline is then judged after what the port has received, however long the queue
    // takes to come round. Nothing while the owner's data handler runs.
    void DeliverReceived();

    // Kept for the programs that may want them; nothing calls them today.
    int OpenLogFile(const std::string& path);
    void NotifyClosed();
    int WriteString(const char* text);

    std::string LastErrorText() const;
    // Bytes read but not yet handed to the owner.
    std::size_t HeldBytes() const;
    bool IsOpen() const { return m_open != 0; }
    bool IsReaderRunning() const { return m_reader.joinable(); }

private:
    struct ReceivedBlock {
        std::vector<std::uint8_t> bytes;
        std::chrono::steady_clock::time_point receivedAt;
    };
    // One per opening. The reader goes on reading while its blocks wait for the
    // user-interface thread, up to kHeldBlocks blocks; one queued call at a time
    // hands over the blocks held when it was queued. The next call is queued only
    // once the event loop has come round again.
    struct Session {
        std::mutex lock;
        Cserial* port = nullptr;  // cleared when the opening ends
        std::deque<ReceivedBlock> held;
        std::size_t batch = 0;    // leading held blocks that the queued call hands over
        bool queued = false;      // a call is queued or handing over
        bool awaitingTurn = false;  // a call has handed over; the next waits for the loop's next turn
        bool delivering = false;  // the owner's data handler runs; user-interface thread only
        bool deferred = false;    // the queued call came while it ran
    };
    struct RxMark {
        std::size_t count;
        std::chrono::steady_clock::time_point receivedAt;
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
    static bool HeldFull(Session& session);
    void HoldBlock(Session& session, const std::uint8_t* bytes, int count);
    static void QueueHandOver(const std::shared_ptr<Session>& session);
    static void AwaitTurn(const std::shared_ptr<Session>& session);
    static void OnLoopTurn(wxIdleEvent& event);
    static std::vector<std::weak_ptr<Session>>& TurnWaiters();
    static void Deliver(const std::shared_ptr<Session>& session, bool all);
    void DeliverBlocks(const std::shared_ptr<Session>& session, const std::deque<ReceivedBlock>& blocks);
    void PutRx(std::uint8_t byte, std::chrono::steady_clock::time_point receivedAt);
    std::uint8_t TakeRx();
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
    std::deque<RxMark> m_rxMarks;  // the ring's bytes, oldest first, by receive time

    // One per opening: blocks queued for an opening that has ended find it gone.
    std::shared_ptr<Session> m_session;
    std::shared_ptr<Session> m_readerSession;  // the reader's, while it runs

    std::mutex m_outLock;  // the writes left pending, flushed by the reader
    std::deque<PendingWrite> m_pending;
};
