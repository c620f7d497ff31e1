// A scale that answers by a script, written apart from the simulated scales: one TCP listener
// on loopback, or one pseudo-terminal, on a thread of its own. It reads request frames as
// the scales take them ("W" or "R", a kind letter, a 4-byte address, ",", a 2-byte length,
// ":", the data of a write, ":", the sum, CR) and answers each as the script says: accepted,
// refused with a code, a data reply (sound or with a wrong sum), or nothing. Every frame and
// every connection is counted and stamped with the time it came.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedScale {
public:
    using Clock = std::chrono::steady_clock;

    // What the scale does with a request. The first `answered` requests are answered soundly
    // whatever the rest says (-1: every one); the later ones as the flags say, a silent scale
    // answering none of them.
    struct Script {
        int answered = -1;
        bool silent = false;
        bool refuseWrites = false;
        bool refuseReads = false;
        std::uint8_t code = 1;      // of a refusal
        bool damageData = false;    // data replies carry a wrong sum
        int dataLength = -1;        // data replies carry this many bytes, sum right; -1: as asked
        bool damageAcks = false;    // writes are answered "G?" CR
        int refuseEvery = 0;        // every Nth request refused with the code (writes and reads)
        int dropLinks = 0;          // so many requests have their link closed unanswered (-1: all)
    };

    struct Frame {
        std::vector<std::uint8_t> bytes;
        char command = 0;           // 'W' or 'R'
        char kind = 0;
        std::uint32_t address = 0;
        int length = 0;             // of the data written, or wanted
        bool sumOk = false;
        int connection = -1;        // index into Connections(); -1 on the pseudo-terminal
        Clock::time_point at{};
    };
    struct Connection {
        Clock::time_point opened{};
        Clock::time_point closed{};  // Clock::time_point{} while open
    };

    ScriptedScale();
    explicit ScriptedScale(const Script& script);
    ~ScriptedScale();
    ScriptedScale(const ScriptedScale&) = delete;
    ScriptedScale& operator=(const ScriptedScale&) = delete;

    // A listener on 127.0.0.1 at a port the system chooses; 0 when none could be made.
    unsigned short ListenTcp();
    // From now on no connect to the listener completes: it takes no more connections, and its
    // queue is full, so the system answers none.
    void StopAccepting();
    // A pseudo-terminal that a serial port may open; its path, or "" when none could be made.
    std::string OpenPty();

    void SetScript(const Script& script);
    // What a read of this kind and address is answered with; an "L" read with no record
    // there is refused with code 7, an "F" read gets zeros where nothing was written.
    void SetRecord(char kind, std::uint32_t address, std::vector<std::uint8_t> bytes);
    // What the scale holds of a kind at an address, as the writes it accepted left it.
    std::vector<std::uint8_t> Written(char kind, std::uint32_t address) const;

    std::vector<Frame> Frames() const;
    std::size_t FrameCount() const;
    std::vector<Connection> Connections() const;
    // Frames that came after a moment, and the last moment one came.
    std::size_t FramesAfter(Clock::time_point t) const;
    Clock::time_point LastFrameAt() const;

    // Waits (the calling thread, not the toolkit's loop) until cond holds of the frames.
    bool WaitFrames(const std::function<bool(const std::vector<Frame>&)>& cond,
                    std::chrono::milliseconds limit) const;

private:
    struct Peer {
        int fd = -1;
        int connection = -1;
        std::vector<std::uint8_t> pending;
    };
    void Run();
    void Take(Peer& peer, const std::uint8_t* bytes, std::size_t n);
    // drop: the link is to be closed instead of answered.
    std::vector<std::uint8_t> Answer(const Frame& f, bool& drop);
    void Close(Peer& peer);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Script m_script;
    int m_requests = 0;
    int m_dropped = 0;
    std::vector<int> m_fillers;  // connections that fill the queue of a listener that accepts no more
    std::map<std::pair<char, std::uint32_t>, std::vector<std::uint8_t>> m_records;
    std::vector<Frame> m_frames;
    std::vector<Connection> m_connections;

    int m_listen = -1;
    int m_ptyMaster = -1;
    int m_ptySlave = -1;  // held open, so that the master reads on when the port closes
    int m_wake[2] = {-1, -1};
    std::vector<Peer> m_peers;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A loopback port whose connects are refused: bound and kept without listening, so that no
// other program on the machine is given it while a test counts on nobody answering there.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    unsigned short Port() const { return m_port; }  // 0 when none could be had

private:
    int m_fd = -1;
    unsigned short m_port = 0;
};
