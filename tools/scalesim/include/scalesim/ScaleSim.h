// Networked scales played on 127.0.0.1 for tests and the demo: one listener per scale, a
// memory image per scale, the scale's reply grammar, and faults that tests can inject.
// A scale may also answer on a pseudo-terminal in place of a serial line.
// One thread of its own runs every socket; every accessor is safe from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace scalesim {

constexpr int PLU_RECORD_SIZE = 160;
constexpr int PLU_CAPACITY = 2000;                 // record indices 0..1999
constexpr std::uint32_t MEMORY_SIZE = 0x1000000;   // byte-addressed memory of kind "F"
constexpr int MAX_REPLY_DATA = 512;                // the host takes no longer data reply
constexpr int MAX_FRAME_DATA = 1024;               // longer writes are refused, never stored
constexpr std::size_t MAX_PENDING_OUTPUT = 1 << 20;  // a host that never reads loses its link
constexpr std::size_t MAX_FRAME_LOG = 100000;        // frames kept for Frames(), newest last
constexpr std::size_t MAX_CONNECTIONS = 8;           // open links a scale keeps; more are closed at once

// Rejection codes the simulated scale sends after "N".
constexpr std::uint8_t REJECT_BAD_FRAME = 1;     // punctuation, checksum or data length wrong
constexpr std::uint8_t REJECT_OUT_OF_RANGE = 2;  // unknown kind, address or length outside memory
constexpr std::uint8_t REJECT_NO_RECORD = 7;     // "L": no record at that index, or PLU memory full

enum class Fault {
    None,
    Reject,     // answer "N" and the plan's code; the memory is not touched
    Silent,     // take the frame and answer nothing; the memory is not touched
    Drop,       // close the connection on the frame; the memory is not touched
    Damage,     // carry the frame out, answer wrongly: a data reply's checksum is off by one,
                // a short reply starts with a NUL byte (the host drops it as noise)
    Duplicate,  // carry the frame out and send the reply twice
    Slow,       // carry the frame out and answer after the plan's delay; later replies of the
                // link wait behind it; a link closed meanwhile never gets it
    Noise,      // carry the frame out and send one to three stray bytes just before the reply
    Mixed,      // each frame draws, with the plan's chance, one fault of the plan's mix
};

struct FaultPlan {
    FaultPlan() = default;
    FaultPlan(Fault f, std::uint8_t code = REJECT_NO_RECORD, int count = -1,
              std::chrono::milliseconds slowDelay = std::chrono::milliseconds(400), std::vector<Fault> faults = {},
              int chance = 10, std::uint32_t start = 1)
        : fault(f), rejectCode(code), frames(count), delay(slowDelay), mix(std::move(faults)), percent(chance),
          seed(start)
    {
    }

    Fault fault = Fault::None;
    std::uint8_t rejectCode = REJECT_NO_RECORD;
    int frames = -1;  // how many of the next frames it applies to; -1 = until changed
    std::chrono::milliseconds delay{400};  // of Slow
    std::vector<Fault> mix;                // of Mixed: the faults drawn from
    int percent = 10;                      // of Mixed: the chance that a frame gets one
    std::uint32_t seed = 1;                // of Mixed and Noise: the same seed, the same faults
    int after = 0;  // frames served soundly before the plan applies: a fault deep in a transfer
};

// The stray bytes of Noise: line garbage and bytes that begin or continue a reply.
inline constexpr std::uint8_t NOISE_BYTES[] = {0x00, 0xFF, 'x', 'w', 'W', 'G', 'N', ':', 0x7F, '\n', ',', '7'};

// A complete request frame as the scale received it.
struct ReceivedFrame {
    std::vector<std::uint8_t> bytes;  // as received (a refused over-long body is not kept)
    char command = 0;                 // 'W' or 'R'
    char kind = 0;
    std::uint32_t address = 0;
    std::uint16_t length = 0;
    bool checksumOk = false;
    Fault fault = Fault::None;        // the fault that was applied to it
    std::vector<std::uint8_t> reply;  // the bytes the scale sent back for it
    std::chrono::steady_clock::time_point received{};  // when its last byte was read
};

class ScaleSimulator {
public:
    ScaleSimulator();
    ~ScaleSimulator();
    ScaleSimulator(const ScaleSimulator&) = delete;
    ScaleSimulator& operator=(const ScaleSimulator&) = delete;

    // A new scale listening on 127.0.0.1:port (0 takes a free port): its index, or -1
    // when the port cannot be had. Scales may be added before or after Start.
    int AddScale(std::uint16_t port = 0);
    int ScaleCount() const;
    std::uint16_t Port(int scale) const;

    bool Start();
    void Stop();  // for good: closes every listener and connection; the memory stays readable

    // Memory of kind "F"; bytes never written read as 0.
    std::vector<std::uint8_t> ReadMemory(int scale, std::uint32_t address, std::size_t length) const;
    void WriteMemory(int scale, std::uint32_t address, const std::vector<std::uint8_t>& bytes);

    // PLU records of kind "L" by record index; a write places a record by its PLU number.
    std::optional<std::vector<std::uint8_t>> PluRecord(int scale, int index) const;
    std::optional<std::vector<std::uint8_t>> PluRecordByNumber(int scale, std::uint32_t pluNo) const;
    void SetPluRecord(int scale, int index, const std::vector<std::uint8_t>& record);
    int PluCount(int scale) const;

    // What the scale answers to bytes received on a link of its own, without a socket
    // (fuzzing, quick checks). Faults apply as on a socket; Drop starts the link afresh.
    std::vector<std::uint8_t> FeedBytes(int scale, const std::uint8_t* data, std::size_t size);

    // The scale also answers on a pseudo-terminal, as a scale on an RS-232C line: the path of
    // the terminal's line end (what Config/ComPorts.ini maps a COM port to), or "" when none
    // could be made. The memory, replies, faults and frame log are the scale's own; Drop
    // cannot hang up a line, so it takes the frame silently and starts the line's reader afresh.
    std::string AttachPty(int scale);
    std::string PtyPath(int scale) const;

    std::vector<ReceivedFrame> Frames(int scale) const;
    void ClearFrames(int scale);
    // Waits until the scale has received at least count frames since it was made or cleared.
    bool WaitForFrames(int scale, std::size_t count, std::chrono::milliseconds timeout) const;
    // Frames received since the scale was made or cleared, counted whether logged or not.
    std::size_t FrameCount(int scale) const;
    // Whether every scale logs its frames for Frames() (the default). A timed run that checks
    // only the memory turns the log off: a hundred scales' log of a long download costs the
    // simulator more than the host it measures. Turning it off empties the logs.
    void KeepFrameLog(bool keep);

    void SetFault(int scale, const FaultPlan& plan);
    FaultPlan GetFault(int scale) const;

    int OpenConnections(int scale) const;
    int AcceptedConnections(int scale) const;
    bool WaitForConnections(int scale, int accepted, std::chrono::milliseconds timeout) const;

    struct Scale;  // internal

private:
    void Run();
    void Wake();
    void ServeLine(Scale& s, short events, std::uint8_t* buf, std::size_t size);
    void WatchLine(int ep, int scale, Scale& s);
    Scale* At(int scale) const;  // nullptr for an unknown index

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::unique_ptr<Scale>> scales_;
    std::thread thread_;
    bool stop_ = false;
    bool rescan_ = true;  // scales or lines added since the run's last turn
    bool running_ = false;
    bool keepLog_ = true;
    int wake_[2] = {-1, -1};
};

// The ports of the 127.0.0.1 scales of a scale list file ([IPLIST], keys IP000..IP199,
// values "address:port,kind.name"), in key order. Empty when the file cannot be read.
std::vector<std::uint16_t> LocalScalePorts(const std::string& listPath);

}  // namespace scalesim
