// Pseudo-terminals in place of serial lines: the test holds the master end,
// the port under test opens the other end through Config/ComPorts.ini.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/PluginApi.h"

class Cserial;

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool Ok() const { return m_master >= 0; }
    int Master() const { return m_master; }
    const std::string& SlavePath() const { return m_slavePath; }
    void CloseMaster();

    // Writes everything (waiting while the line is full); false on an error.
    bool Write(const void* bytes, std::size_t count);
    // Reads until count bytes came or nothing came for quietMs.
    std::vector<std::uint8_t> Read(std::size_t count, int quietMs);

private:
    int m_master = -1;
    std::string m_slavePath;
};

// A program directory of its own, with Config/ComPorts.ini.
class TempProgramDir {
public:
    TempProgramDir();
    ~TempProgramDir();
    const std::string& Path() const { return m_path; }
    void MapPort(int number, const std::string& device);

private:
    std::string m_path;
};

// The window a port announces its data to: drains the ring on every data
// message, the way the serial panel does, and records what it saw.
struct OwnerWindow {
    OwnerWindow();
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND Hwnd() { return &m_hwnd; }
    void Reset();  // forgets what it saw

    Cserial* port = nullptr;
    UINT dataMessage = UM_SERIAL_DATA;
    UINT closedMessage = 1055;
    std::vector<std::uint8_t> received;
    std::vector<std::size_t> blockSizes;  // bytes drained by each data message
    int dataMessages = 0;
    int closedMessages = 0;
    int unexpected = 0;  // other messages, non-zero parameters, a thread other than the creator's
    std::function<void(OwnerWindow&)> onData;  // after the ring was drained

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND__ m_hwnd;
    std::uint64_t m_thread;
};

// n bytes that run through every value, different for each seed.
std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed = 0);

// Threads and open descriptors of this process, for leak checks.
int ThreadCount();
int OpenDescriptorCount();

// The far end of a line streaming as fast as the pseudo-terminal takes it: a count modulo
// kPeriod, a prime, so that a loss of any whole number of kernel buffers shows.
class Streamer {
public:
    static constexpr unsigned kPeriod = 251;

    explicit Streamer(int master);
    ~Streamer();
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;
    std::uint64_t Written() const { return m_written; }

private:
    void Run();

    int m_master;
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_written{0};
    std::thread m_thread;
};
