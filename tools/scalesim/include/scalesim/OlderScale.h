// The older serial scale that Pelmora talks to, played on a pseudo-terminal: PLU memory,
// ingredient texts, the sale frames it sends by itself, and faults (silence, damaged bytes).
// Its protocol has no checksums: every command begins with 0xA5; a read is answered with
// "w" 0x01 and then, for the number, 74 bytes or 0x00 0x00; writes get no answer.
// One thread of its own serves the line; every accessor is safe from any thread.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace scalesim {

constexpr int OLDER_PLU_BODY = 70;        // what follows the number of a PLU write
constexpr int OLDER_INGREDIENT_TEXT = 160;  // four lines of 40 bytes
constexpr int OLDER_SALE_FRAME = 84;
constexpr int OLDER_PLU_LAST = 1000;
constexpr int OLDER_INGREDIENT_LAST = 200;

enum class OlderFault {
    None,
    Silent,  // takes every command, answers nothing
    Damage,  // answers with the last byte of each answer inverted
    Short,   // a record's answer lacks its last 10 bytes
    Reject,  // a read's number is answered with 0x00 0xFF
    Slow,    // answers one byte every 30 ms
};

class OlderScale {
public:
    using Clock = std::chrono::steady_clock;

    OlderScale();
    ~OlderScale();
    OlderScale(const OlderScale&) = delete;
    OlderScale& operator=(const OlderScale&) = delete;

    // The path of the line end a COM port is mapped to, or "" when no terminal can be had.
    std::string Start();
    void Stop();

    void SetFault(OlderFault fault);

    // PLU memory by number; a body is 70 bytes (shorter is padded with zeros).
    void SetPlu(int number, std::vector<std::uint8_t> body);
    std::optional<std::vector<std::uint8_t>> Plu(int number) const;
    std::map<int, std::vector<std::uint8_t>> Plus() const;
    std::optional<std::vector<std::uint8_t>> Ingredient(int number) const;
    std::map<int, std::vector<std::uint8_t>> Ingredients() const;

    // The numbers that reads asked for, in order.
    std::vector<int> Asked() const;
    // Every byte received with the time it came.
    std::vector<std::uint8_t> Received() const;
    std::vector<Clock::time_point> ReceivedTimes() const;
    // Bytes that began no command the scale knows.
    std::size_t Stray() const;

    // Sends bytes in one write, as the scale sends its sale frames; false when not started.
    bool Send(const std::vector<std::uint8_t>& bytes);
    // A sale frame: 0xA5 and 83 data bytes (shorter data is padded with zeros).
    static std::vector<std::uint8_t> SaleFrame(const std::vector<std::uint8_t>& data);

    // Waits until the condition, checked under the scale's lock on every change, holds.
    bool WaitUntil(const std::function<bool(const OlderScale&)>& condition, std::chrono::milliseconds timeout) const;

private:
    void Run();
    void Take(std::uint8_t b);
    void Answer(std::vector<std::uint8_t> bytes);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::thread m_thread;
    int m_master = -1;
    int m_hold = -1;
    int m_wake[2] = {-1, -1};
    bool m_stop = false;
    std::string m_path;

    OlderFault m_fault = OlderFault::None;
    std::map<int, std::vector<std::uint8_t>> m_plus;
    std::map<int, std::vector<std::uint8_t>> m_ingredients;
    std::vector<int> m_asked;
    std::vector<std::uint8_t> m_received;
    std::vector<Clock::time_point> m_times;
    std::size_t m_stray = 0;

    // The command being read: its bytes so far and how many it needs.
    std::vector<std::uint8_t> m_command;
    std::size_t m_need = 0;
    bool m_numberAwaited = false;  // "w" 0x01 sent, the number of a read follows
};

}  // namespace scalesim
